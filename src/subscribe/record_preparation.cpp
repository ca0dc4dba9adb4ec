#include "subscribe/record_preparation.h"

#include <mutex>

namespace vs {

uint8_t NewRecordOutputMode(uint8_t iOutMode) { return iOutMode == 0 ? 0 : 1; }

void ApplySubscriberOutputMode(TDataIndex &record, uint8_t iOutMode) {
    if (iOutMode != 0) return;
    std::lock_guard<RecordLock> lock(record.Lock);
    record.OutputMode = 0;
}

PreparedRecord FindOrPrepareRecord(QuoteStore &stores, int32_t function, char market, const std::string &code,
                                   int32_t apiMarketType, uint8_t newOutputMode) {
    RecordStore &store = stores.ForFunction(function);
    const std::string key = CodeKey(market, code);
    PreparedRecord prepared;
    prepared.record = store.Find(key);
    if (prepared.record) {
        prepared.existed = true;
        return prepared;
    }
    std::unique_ptr<TDataIndex> fresh =
        NewDataIndex(stores.KindForFunction(function), market, code, apiMarketType, newOutputMode);
    // The address is taken before the move empties fresh; if Add returns a different one, another
    // thread's record was filed first and is used.
    TDataIndex *made = fresh.get();
    prepared.record = store.Add(key, std::move(fresh));
    prepared.existed = prepared.record != made;
    return prepared;
}

} // namespace vs
