#include "subscribe/subscription_snapshot.h"

#include <mutex>

#include "store/snapshot.h"
#include "support/gbk_text.h"

namespace vs {

void FetchSubscriptionSnapshot(const SnapshotContext &ctx, TDataIndex &record, char market, const std::string &code,
                               const std::string &apiCode, int32_t apiMarketType) {
    if (record.Store == StoreKind::Neeq) {
        {
            std::lock_guard<std::mutex> lock(record.Lock);
            record.Neeq->Market = market;
            CopyCodeToField(record.Neeq->Code, code);
        }
        SnapshotNeeqQuote(ctx, record.Neeq.get(), apiCode, apiMarketType, &record.Lock);
    } else {
        {
            std::lock_guard<std::mutex> lock(record.Lock);
            record.Quote->Market = market;
            CopyCodeToField(record.Quote->Code, code);
        }
        SnapshotQuote(ctx, record.Quote.get(), apiCode, record.Option.get(), apiMarketType, &record.Lock);
    }
}

} // namespace vs
