#include "push/quote_dispatch.h"

#include <string>

#include "api/quote_record.h"
#include "push/neeq_handlers.h"
#include "push/quote_recorder.h"
#include "push/realtime_handlers.h"
#include "push/stock_connect_handlers.h"
#include "store/level_writers.h"
#include "store/snapshot.h"
#include "support/log_writer.h"
#include "veloshell/host_markets.h"

namespace vs {

using namespace veloapi;

namespace {

[[gnu::noinline]] void WritePushLine(int32_t regId, int32_t results, int32_t kind) {
    WriteLog(TodayLogPath(),
             "iRegID:[" + std::to_string(regId) + "]iResults:[" + std::to_string(results) + "]lpResultid:[" +
                 std::to_string(kind) + "]",
             kLogTrace);
}

// The threshold is looked at in the dispatch itself: the line is built (out of line) only
// when it is written.
[[gnu::always_inline]] inline void LogPush(int32_t regId, int32_t results, int32_t kind) {
    if (LogEnabled(kLogTrace)) WritePushLine(regId, results, kind);
}

bool HongKongTypes(const PushContext &ctx) { return ctx.settings && ctx.settings->HGTGetHqFromHK.load(); }

// A simple quote (data kind 3): its real-time step, then the NEEQ step or the minute line.
// Quote is the message itself, or the recorder's capture of it (DealNEEQSIMPLEQUOTE always
// reads the message).
template <class Quote>
[[gnu::always_inline]] inline void HandleSimpleQuote(PushContext &ctx, char market, IPushMessage *message,
                                                     const Quote &quote) {
    FoundRecord found; // the minute line's step looks the record up again only for another code
    DealSIMPLEQUOTE(ctx, market, quote, &found);
    if (market == VS_MARKET_NEEQ)
        DealNEEQSIMPLEQUOTE(ctx, market, message);
    else
        UpdateMinuteLine(ctx, market, quote, &found);
}

[[gnu::always_inline]] inline void HandleKind(PushContext &ctx, int32_t kind, char market, IPushMessage *message) {
    switch (kind) {
    case 2:
        DealMinute(ctx, market, message);
        break;
    case 3:
        HandleSimpleQuote(ctx, market, message, message);
        break;
    case 5:
        DealBIDOFF(ctx, market, message);
        break;
    case 6:
        DealNEEQZSLevel(ctx, market, message);
        break;
    case 7:
        DealNEEQZSOrder(ctx, market, message);
        break;
    case 12:
        DealNEEQZSOrderLevel(ctx, market, message);
        break;
    case 17:
        DealHKTVCM(ctx, market, message);
        break;
    case 18:
        DealHKTCAS(ctx, market, message);
        break;
    case 19:
        DealSGTQUOTA(ctx, market, message);
        break;
    default:
        break;
    }
}

// Everything from the message's objects.
[[gnu::always_inline]] inline void DispatchRead(PushContext &ctx, int32_t regId, IPushMessage *message, int32_t results, const int32_t *resultId) {
    // A null result pointer carries no data kind: logged as 0, handled by nobody.
    const int32_t kind = resultId ? *resultId : 0;
    LogPush(regId, results, kind);
    if (!message || !resultId) return;
    char market;
    int32_t marketType;
    {
        ApiRef<ICodeInfo> info(message->CodeInfo(nullptr));
        if (!info) return;
        marketType = info->MarketType();
        market = HostMarketOfPush(marketType, HongKongTypes(ctx));
    }
    if (!market) return;
    if (ctx.feedActivity) ctx.feedActivity->CountPush(marketType);
    HandleKind(ctx, kind, market, message);
}

// [Record] File on: the recorder's capture reads the message, and the dispatch takes the
// market type from what it read. A simple quote's handlers take their values from the
// capture too (but DealNEEQSIMPLEQUOTE's), so for such a push the quote API sees the
// capture's read sequence only; the handlers of other kinds read their objects again.
void DispatchRecorded(PushContext &ctx, int32_t regId, IPushMessage *message, int32_t results,
                      const int32_t *resultId) {
    const bool hongKongTypes = HongKongTypes(ctx);
    RecordedPush push;
    char market; // the capture's HostMarketOfPush
    if (!ctx.recorder->RecordPush(regId, message, results, resultId, hongKongTypes, &push, &market)) {
        DispatchRead(ctx, regId, message, results, resultId); // not captured: read as without a recorder
        return;
    }
    LogPush(regId, results, push.kind);
    if (!message || !resultId || !(push.parts & kPartCodeInfo)) return;
    if (!market) return;
    if (ctx.feedActivity) ctx.feedActivity->CountPush(push.info.marketType);
    if (push.kind != 3) {
        HandleKind(ctx, push.kind, market, message);
        return;
    }
    HandleSimpleQuote(ctx, market, message, CapturedQuote(ctx, push));
}

} // namespace

void DispatchQuotePush(PushContext &ctx, int32_t regId, IPushMessage *message, int32_t results,
                       const int32_t *resultId) {
    if (ctx.recorder)
        DispatchRecorded(ctx, regId, message, results, resultId);
    else
        DispatchRead(ctx, regId, message, results, resultId);
}

} // namespace vs
