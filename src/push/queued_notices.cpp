/*
 * Prepares the store for destruction in two passes over both record lists. The first gathers,
 * under each record's lock, the addresses that queued notices may carry, and the matching messages
 * are then removed; the second releases the records. The order matters, because the addresses can
 * no longer be collected once a record is gone.
 */
#include "push/queued_notices.h"

#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "platform/platform.h"
#include "veloshell/host_abi.h"

namespace vs {

namespace {

// Lives until the process ends, like the notices that may still point into it.
struct KeptRecords {
    std::mutex mutex;
    std::vector<std::unique_ptr<TDataIndex>> records;
};
KeptRecords &Kept() {
    // Never deleted, because a plain static object would be destroyed at exit and take the records
    // along.
    static KeptRecords *kept = new KeptRecords;
    return *kept;
}

// What a notification of the record may carry as its lParam.
void CollectData(TDataIndex &record, std::unordered_set<intptr_t> &data) {
    std::lock_guard<RecordLock> lock(record.Lock);
    if (record.NotifyList) data.insert(reinterpret_cast<intptr_t>(record.NotifyList->AsVsList()));
    if (record.Neeq) data.insert(reinterpret_cast<intptr_t>(record.Neeq.get()));
}

bool HasWindowOutOfReach(TDataIndex &record, Env &e) {
    std::lock_guard<RecordLock> lock(record.Lock);
    for (uint32_t window : record.RealTimeWindows)
        if (window != 0 && e.QueueOutOfReach(window)) return true;
    return false;
}

} // namespace

size_t WithdrawQueuedNotices(QuoteStore &store) {
    Env &e = env();
    std::unordered_set<intptr_t> data;
    for (RecordStore *records : {&store.FRealList, &store.FNeeqList})
        records->ForEach([&](const std::string &, TDataIndex *record) { CollectData(*record, data); });
    size_t removed = 0;
    // With no addresses nothing could match, so the queue search is skipped.
    if (!data.empty())
        removed = e.RemoveQueuedMessages(VS_WM_QUOTE, [&](intptr_t lParam) { return data.count(lParam) != 0; });
    for (RecordStore *records : {&store.FRealList, &store.FNeeqList}) {
        auto kept = records->ReleaseAllBut([&](TDataIndex &record) { return HasWindowOutOfReach(record, e); });
        if (kept.empty()) continue;
        KeptRecords &k = Kept();
        std::lock_guard<std::mutex> lock(k.mutex);
        // Moving the pointer leaves the record at its address, so an lParam into it stays valid.
        for (auto &record : kept) k.records.push_back(std::move(record));
    }
    return removed;
}

size_t KeptRecordCount() {
    KeptRecords &k = Kept();
    std::lock_guard<std::mutex> lock(k.mutex);
    return k.records.size();
}

} // namespace vs
