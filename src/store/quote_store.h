// The provider's two stores of records under the code key ("<market>|<code>"): FRealList
// for every function number but VS_FUNC_NEEQ_MARKET_MAKING, FNeeqList for that one.
//
// The host's thread adds records while the quote API's threads look them up: lookups
// share a reader lock, an add holds the writer lock only to insert a prepared record, so
// a push never waits on a subscription for longer than one insertion. Records are
// removed only by ReleaseAll, when the provider is destroyed, so a record found stays
// valid until then.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "market/hq_data_list.h"
#include "store/data_index.h"
#include "veloshell/function_numbers.h"

namespace vs {

constexpr int32_t kNeeqFunction = VS_FUNC_NEEQ_MARKET_MAKING;

// The records by code key, for the push path's lookup: open addressing over slots that hold
// the key's hash, the record and the folded key (ASCII letters upper-cased), so a lookup
// usually touches one slot. Insert-only until cleared; not guarded (the store guards it).
class FoldedKeyIndex {
public:
    TDataIndex *Find(const std::string &key) const;
    // The key must not be in the index yet.
    void Insert(const std::string &key, TDataIndex *record);
    void Clear();

private:
    struct Slot {
        uint64_t hash = 0;
        TDataIndex *record = nullptr; // null: a free slot
        std::string folded;
    };
    void Grow();
    std::vector<Slot> slots_; // a power of two, at most half used
    size_t used_ = 0;
};

class RecordStore {
public:
    RecordStore() = default;
    ~RecordStore();
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;

    // The record under the key, or null. Keys differ only in bytes other than the case of
    // ASCII letters.
    TDataIndex *Find(const std::string &key) const;
    // The record's position in key order, or -1.
    int32_t IndexOf(const std::string &key) const;
    // Files a prepared record under the key and returns it; when the key is already
    // there, the given record is released and the existing one returned.
    TDataIndex *Add(const std::string &key, std::unique_ptr<TDataIndex> record);
    // Releases every record with everything it owns, each exactly once.
    void ReleaseAll();
    // Empties the store like ReleaseAll, except that the records keep() accepts are handed
    // back whole instead of released.
    std::vector<std::unique_ptr<TDataIndex>> ReleaseAllBut(const std::function<bool(TDataIndex &)> &keep);
    int32_t Count() const;

    // Visits the records in key order under the reader lock; visit must not add records.
    template <class Visit>
    void ForEach(Visit visit) const {
        std::shared_lock<std::shared_mutex> lock(mutex_);
        for (int32_t i = 0; i < list_.Count(); i++) visit(list_.Key(i), list_.Value(i));
    }

private:
    mutable std::shared_mutex mutex_;
    THQDataList<TDataIndex *> list_{false}; // key order: positions, walks
    // The same records by the key as the list compares it, so a push finds its record
    // without a search through the ordered keys.
    FoldedKeyIndex byKey_;
};

class QuoteStore {
public:
    RecordStore FRealList;
    RecordStore FNeeqList;

    // The store of a function number: FNeeqList for VS_FUNC_NEEQ_MARKET_MAKING, FRealList otherwise.
    RecordStore &ForFunction(int32_t function) { return function == kNeeqFunction ? FNeeqList : FRealList; }
    StoreKind KindForFunction(int32_t function) const {
        return function == kNeeqFunction ? StoreKind::Neeq : StoreKind::RealTime;
    }
    // FRealList first, then FNeeqList.
    void ReleaseAll() {
        FRealList.ReleaseAll();
        FNeeqList.ReleaseAll();
    }
};

// The code key of a record: the host market character, "|" and the whole code.
std::string CodeKey(char market, const std::string &code);

} // namespace vs
