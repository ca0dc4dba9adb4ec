#include "subscribe/subscription_service.h"

#include "store/snapshot.h"
#include "subscribe/subscription_snapshot.h"

namespace vs {

SubscriptionService::SubscriptionService(SubscriptionBook &book, QuoteStore &store, MarketIndex &market,
                                         const QuoteApiFunctions &api, const ProviderSettings &settings,
                                         const std::string &logFile, const MessageLog &messages,
                                         veloapi::PushCallback pushCallback, RecordPreparer prepareRecord,
                                         const ModuleSwitches &switches, RefusedPosts &refusedPosts)
    : subscriptions_(book), store_(store), market_(market), api_(api), settings_(settings), FLogFile(logFile),
      messages_(messages), pushCallback_(pushCallback), prepareRecord_(prepareRecord),
      switches_(switches), refusedPosts_(refusedPosts) {}

void SubscriptionService::FetchSnapshot(TDataIndex &record, char market, const std::string &code,
                                        const std::string &apiCode, int32_t apiMarketType) {
    SnapshotContext ctx;
    ctx.api = &api_;
    ctx.market = &market_;
    ctx.logFile = &FLogFile;
    // The lambda holds this service by pointer, so the context must not be used after the service
    // is gone.
    ctx.showMsg = [this](const std::string &text) { ShowMsg(text); };
    ctx.pushCallback = pushCallback_;
    FetchSubscriptionSnapshot(ctx, record, market, code, apiCode, apiMarketType);
}

} // namespace vs
