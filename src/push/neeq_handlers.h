// The NEEQ market-making push handlers: they keep the FNeeqList records' NEEQ blocks
// current and tell the subscribed windows (mode 1: the block itself; other modes: a copy
// in the notification list). A missing object or record ends a handler silently. They do
// not touch the last-receive times. The quote API's objects are read before the record's
// lock is taken; the notifications are posted after it is left.
#pragma once

#include "push/push_context.h"
#include "api/quote_api.h"

namespace vs {

// Data kind 3 for market 9, after DealSIMPLEQUOTE: code, prices, volume, amount, limits.
void DealNEEQSIMPLEQUOTE(PushContext &ctx, char market, veloapi::IPushMessage *message);
// Data kind 6: investor levels.
void DealNEEQZSLevel(PushContext &ctx, char market, veloapi::IPushMessage *message);
// Data kind 7: market-maker orders.
void DealNEEQZSOrder(PushContext &ctx, char market, veloapi::IPushMessage *message);
// Data kind 12: the combined object's orders, then its levels.
void DealNEEQZSOrderLevel(PushContext &ctx, char market, veloapi::IPushMessage *message);

} // namespace vs
