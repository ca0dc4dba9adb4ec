// OnQuotePush's work: the trace line of every push, the host market of the push from its
// API market type, and the handlers of its data kind.
#pragma once

#include <cstdint>

#include "market/market_table.h" // HostMarketOfPush
#include "push/push_context.h"
#include "api/quote_api.h"

namespace vs {

// Logs the push at level 3 into the current day's file, then hands the (borrowed) message
// to the handlers of its data kind: 2 DealMinute; 3 DealSIMPLEQUOTE, then
// DealNEEQSIMPLEQUOTE for market 9 or UpdateMinuteLine for the others; 5 DealBIDOFF;
// 6, 7, 12 the NEEQ handlers; 17, 18, 19 the Stock Connect handlers; other kinds nothing.
// A missing message, code information or known market type ends the push. A handler's
// failure is passed on. With a recorder ([Record] File), the recorder captures the push
// first and the market type comes from its capture; a simple quote's handlers (but
// DealNEEQSIMPLEQUOTE) read the capture too, so the quote API sees the capture's read
// sequence only; the handlers of other kinds read their objects again.
void DispatchQuotePush(PushContext &ctx, int32_t regId, veloapi::IPushMessage *message, int32_t results,
                       const int32_t *resultId);

} // namespace vs
