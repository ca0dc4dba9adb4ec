#include "push/quote_dispatch.h"

#include <string>

#include "push/neeq_handlers.h"
#include "push/realtime_handlers.h"
#include "push/stock_connect_handlers.h"
#include "store/level_writers.h"
#include "store/snapshot.h"
#include "support/log_writer.h"
#include "veloshell/host_markets.h"

namespace vs {

using namespace veloapi;

void DispatchQuotePush(PushContext &ctx, int32_t regId, IPushMessage *message, int32_t results,
                       const int32_t *resultId) {
    RecordQuotePush(ctx.recorder, regId, message, results, resultId, ctx.settings);
    // A null result pointer carries no data kind: logged as 0, handled by nobody.
    const int32_t kind = resultId ? *resultId : 0;
    if (LogEnabled(kLogTrace))
        WriteLog(TodayLogPath(),
                 "iRegID:[" + std::to_string(regId) + "]iResults:[" + std::to_string(results) + "]lpResultid:[" +
                     std::to_string(kind) + "]",
                 kLogTrace);
    if (!message || !resultId) return;
    char market;
    int32_t marketType;
    {
        ApiRef<ICodeInfo> info(message->CodeInfo(nullptr));
        if (!info) return;
        marketType = info->MarketType();
        market = HostMarketOfPush(marketType, ctx.settings && ctx.settings->HGTGetHqFromHK.load());
    }
    if (!market) return;
    if (ctx.feedActivity) ctx.feedActivity->CountPush(marketType);
    switch (kind) {
    case 2:
        DealMinute(ctx, market, message);
        break;
    case 3:
        DealSIMPLEQUOTE(ctx, market, message);
        if (market == VS_MARKET_NEEQ)
            DealNEEQSIMPLEQUOTE(ctx, market, message);
        else
            UpdateMinuteLine(ctx, market, message);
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

} // namespace vs
