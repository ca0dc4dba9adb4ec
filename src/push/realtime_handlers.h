// The real-time push handlers: they keep the FRealList records current from the quote
// API's pushes and tell the subscribed windows. Each takes the host market code of the push
// and the (borrowed) push message. A missing code information, data object or record ends
// a handler silently.
//
// Locking: a handler reads everything it needs from the quote API's objects first, then
// holds the record's lock while it writes the record, and posts its notifications after
// leaving it. Level-5 lines are built under the lock and written after it.
#pragma once

#include <cstdint>

#include "push/push_context.h"
#include "api/quote_api.h"
#include "api/quote_record.h"
#include "support/code_text.h"

namespace vs {

// Data kind 3: name, quote block, option block, limit prices (frozen for market I inside a
// VCM window), the Stock Connect quota of market J, futures fields, rise/fall speed; then
// the notification step.
void DealSIMPLEQUOTE(PushContext &ctx, char market, veloapi::IPushMessage *message);
// A simple-quote push that the recorder captured from its message, with what both of its
// handlers need, found once: the host code of its API code and the time it is handled at.
struct CapturedQuote {
    CapturedQuote(const PushContext &ctx, const veloapi::RecordedPush &push);
    const veloapi::RecordedPush &push;
    CodeText hostCode;
    int32_t now;
};
// The same from the capture: nothing is asked of the quote API again, and the record and
// notification are those the message itself gives.
void DealSIMPLEQUOTE(PushContext &ctx, char market, const CapturedQuote &captured);
// Data kind 5: the order book levels; then the notification step.
void DealBIDOFF(PushContext &ctx, char market, veloapi::IPushMessage *message);
// Data kind 3 after DealSIMPLEQUOTE (markets other than 9): the minute line's current
// minute. FMinuteIndex is written, but the handler works on its own copy of the index, and
// an index outside 0 to 1,440 is ignored. Posts nothing.
void UpdateMinuteLine(PushContext &ctx, char market, veloapi::IPushMessage *message);
void UpdateMinuteLine(PushContext &ctx, char market, const CapturedQuote &captured);
// Data kind 2: appends the minutes that the minute line lacks. Swallows its errors.
void DealMinute(PushContext &ctx, char market, veloapi::IPushMessage *message);

} // namespace vs
