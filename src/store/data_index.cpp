#include "store/data_index.h"

#include "support/gbk_text.h"

namespace vs {

uint32_t LockSlot(const RecordLock *lock) {
    return LockSlotOfAddress(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(lock)));
}

uint32_t LockSlotOfAddress(uint64_t address) {
    const uint32_t low = static_cast<uint32_t>(address);
    // On a 64-bit build a lock at a 4 GiB boundary would read as "no lock" (the slot of a
    // short form); the upper half names it then. On i686 the slot is the whole address.
    return low != 0 ? low : static_cast<uint32_t>(address >> 32);
}

std::unique_ptr<TDataIndex> NewDataIndex(StoreKind store, char market, const std::string &code,
                                         int32_t apiMarketType, uint8_t outputMode) {
    auto record = std::make_unique<TDataIndex>();
    record->Store = store;
    record->Market = market;
    CopyCodeToField(record->Code, code);
    record->ApiMarketType = apiMarketType;
    record->OutputMode = outputMode;
    record->Quote = NewSharedBlock<TQuoteRecord>();
    record->NotifyList = std::make_unique<TDataList>(&record->Lock);
    if (store == StoreKind::RealTime) {
        record->MinuteList = std::make_unique<TDataList>(&record->Lock, kMinuteLineDaySlots);
        record->SecondList = std::make_unique<TDataList>(&record->Lock);
        record->Quote->Market = market;
        CopyCodeToField(record->Quote->Code, code);
        record->Quote->Lock = LockSlot(&record->Lock);
    } else {
        record->Neeq = NewSharedBlock<TNeeqQuoteRecord>();
        record->Neeq->Market = market;
        CopyCodeToField(record->Neeq->Code, code);
        record->Neeq->Lock = LockSlot(&record->Lock);
    }
    return record;
}

void AddWindowHandle(TDataIndex *record, int kind, uint32_t handle) {
    if (!record || handle == 0 || (kind != 1 && kind != 2)) return;
    std::lock_guard<RecordLock> lock(record->Lock);
    AddWindowHandle(kind == 1 ? record->RealTimeWindows : record->MinuteWindows, handle);
}

} // namespace vs
