#include "subscribe/subscription_snapshot.h"

#include <mutex>

#include "store/snapshot.h"
#include "support/gbk_text.h"

namespace vs {

void FetchSubscriptionSnapshot(const SnapshotContext &ctx, TDataIndex &record, char market, const std::string &code,
                               const std::string &apiCode, int32_t apiMarketType) {
    // Pushes keep arriving while the quote API is asked (after a reconnect, or for a code
    // another window subscribed): what they wrote meanwhile is newer than the snapshot.
    SnapshotSince since;
    since.now = &record.Pushed;
    if (record.Store == StoreKind::Neeq) {
        {
            std::lock_guard<RecordLock> lock(record.Lock);
            record.Neeq->Market = market;
            CopyCodeToField(record.Neeq->Code, code);
            since.before = record.Pushed;
        }
        SnapshotNeeqQuote(ctx, record.Neeq.get(), apiCode, apiMarketType, &record.Lock, &since);
    } else {
        {
            std::lock_guard<RecordLock> lock(record.Lock);
            record.Quote->Market = market;
            CopyCodeToField(record.Quote->Code, code);
            since.before = record.Pushed;
        }
        SnapshotQuote(ctx, record.Quote.get(), apiCode, record.Option.get(), apiMarketType, &record.Lock, &since);
    }
}

} // namespace vs
