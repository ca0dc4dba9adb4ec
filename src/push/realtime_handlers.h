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

#include "push/push_common.h"
#include "push/push_context.h"
#include "api/quote_api.h"
#include "api/quote_record.h"
#include "support/code_text.h"

namespace vs {

struct TDataIndex;

// The record a simple quote's first handler found for its host code, handed to the minute
// line's handler of the same push, which then looks it up only when its own code differs
// (records stay until the store goes, so the pointer is good for the whole push).
// A code longer than CodeText::kPadded is not kept: that push looks its record up twice.
// It also hands on the time the first handler took for the push, so that both handlers
// stamp the same time and the clock is asked once, and the push's API code with its host
// code, so that the second handler maps the code only when the quote API gives another.
class FoundRecord {
public:
    void Keep(TDataIndex *record, char market, const CodeText &hostCode) {
        code_.KeepHost(hostCode);
        record_ = code_.HasHost() ? record : nullptr;
        market_ = market;
    }
    void KeepTime(int32_t now) {
        now_ = now;
        haveTime_ = true;
    }
    // The kept time, else the time `now` gives.
    template <class Now> int32_t TimeOr(Now now) const { return haveTime_ ? now_ : now(); }
    // The kept record when market and host code are the kept ones, else null.
    TDataIndex *For(char market, const CodeText &hostCode) const {
        if (!record_) return nullptr; // the rest is set only with a record
        return market == market_ && code_.IsHost(hostCode) ? record_ : nullptr;
    }
    // The push's codes: the first handler keeps the API code here, Keep the host code.
    KeptCode *Code() { return &code_; }
    const KeptCode *Code() const { return &code_; }

private:
    // Only the record, the time's flag and the codes' sizes start set: the rest is written
    // with them, and a push makes a FoundRecord every time (a 32-bit build cleared the
    // whole of it with a slow string store).
    TDataIndex *record_ = nullptr;
    char market_;
    int32_t now_;
    bool haveTime_ = false;
    KeptCode code_;
};

// Data kind 3: name, quote block, option block, limit prices (frozen for market I inside a
// VCM window), the Stock Connect quota of market J, futures fields, rise/fall speed; then
// the notification step.
void DealSIMPLEQUOTE(PushContext &ctx, char market, veloapi::IPushMessage *message);
void DealSIMPLEQUOTE(PushContext &ctx, char market, veloapi::IPushMessage *message, FoundRecord *found);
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
void DealSIMPLEQUOTE(PushContext &ctx, char market, const CapturedQuote &captured, FoundRecord *found);
// Data kind 5: the order book levels; then the notification step.
void DealBIDOFF(PushContext &ctx, char market, veloapi::IPushMessage *message);
// Data kind 3 after DealSIMPLEQUOTE (markets other than 9): the minute line's current
// minute. FMinuteIndex is written, but the handler works on its own copy of the index, and
// an index outside 0 to 1,440 is ignored. Posts nothing.
// Given the push's FoundRecord, it takes that record for a host code and market the same.
void UpdateMinuteLine(PushContext &ctx, char market, veloapi::IPushMessage *message);
void UpdateMinuteLine(PushContext &ctx, char market, veloapi::IPushMessage *message, const FoundRecord *found);
void UpdateMinuteLine(PushContext &ctx, char market, const CapturedQuote &captured, const FoundRecord *found);
// Data kind 2: appends the minutes that the minute line lacks. Swallows its errors.
void DealMinute(PushContext &ctx, char market, veloapi::IPushMessage *message);

} // namespace vs
