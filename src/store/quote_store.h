// The provider's two stores of records under the code key ("<market>|<code>"): FRealList
// for every function number but VS_FUNC_NEEQ_MARKET_MAKING, FNeeqList for that one.
//
// The host's thread adds records while the quote API's threads look them up. A lookup by
// key takes no lock (FoldedKeyIndex); an add holds the writer lock only to file a prepared
// record, so a push never waits on a subscription. Records are
// removed only by ReleaseAll and ReleaseAllBut, when the provider is destroyed after the
// quote API's last callback, so a record found stays valid until then.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "market/hq_data_list.h"
#include "support/code_text.h"
#include "store/data_index.h"
#include "veloshell/function_numbers.h"

namespace vs {

constexpr int32_t kNeeqFunction = VS_FUNC_NEEQ_MARKET_MAKING;

// The records by code key, for the push path's lookup: open addressing over a table of
// pointers to entries that hold the key's hash, the record and the folded key (ASCII letters
// upper-cased, every other byte as it is).
//
// Insert-only until cleared, one writer at a time (the store's writer lock), readers
// without any lock: an entry is written whole before its slot is published (release), a
// grown table is filled before it is published, and a replaced table stays alive until
// Clear, since a reader may still be probing it. Clear must not run beside a reader.
class FoldedKeyIndex {
public:
    FoldedKeyIndex();
    ~FoldedKeyIndex();
    FoldedKeyIndex(const FoldedKeyIndex &) = delete;
    FoldedKeyIndex &operator=(const FoldedKeyIndex &) = delete;

    TDataIndex *Find(std::string_view key) const;
    // The record of the key "<market>|<code>", without building the key.
    TDataIndex *Find(char market, std::string_view code) const;
    // The same for the push path: a short code's padded words are the probe's as they are.
    TDataIndex *Find(char market, const CodeText &code) const;
    // The key must not be in the index yet.
    void Insert(std::string_view key, TDataIndex *record);
    void Clear();

private:
    struct Entry;
    struct Table;
    struct Probe;
    TDataIndex *Lookup(const Probe &probe) const;
    TDataIndex *LookupShort(size_t hash, uint32_t size, uint16_t head, uint64_t word0, uint64_t word1) const;
    void Grow();

    std::atomic<Table *> table_{nullptr};
    // Written by the writer only: every table made (the last is the current one), the
    // entries in blocks that never move, and how many entries are in use.
    std::vector<std::unique_ptr<Table>> tables_;
    std::vector<std::unique_ptr<Entry[]>> blocks_;
    std::vector<std::unique_ptr<char[]>> longTails_;
    size_t used_ = 0;
};

class RecordStore {
public:
    RecordStore() = default;
    ~RecordStore();
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;

    // The record under the key, or null, without a lock. Keys differ only in bytes other
    // than the case of ASCII letters.
    TDataIndex *Find(std::string_view key) const { return byKey_.Find(key); }
    // The same for the key CodeKey(market, code), without building it.
    TDataIndex *Find(char market, std::string_view code) const { return byKey_.Find(market, code); }
    TDataIndex *Find(char market, const CodeText &code) const { return byKey_.Find(market, code); }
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
        for (;;) {
            {
                std::shared_lock<std::shared_mutex> lock(mutex_);
                if (unordered_.empty()) {
                    for (int32_t i = 0; i < list_.Count(); i++) visit(list_.Key(i), list_.Value(i));
                    return;
                }
            }
            std::unique_lock<std::shared_mutex> lock(mutex_);
            OrderLocked();
        }
    }

private:
    // Files the records added since the last ordered read into the key order; the writer
    // lock is held.
    void OrderLocked() const;

    mutable std::shared_mutex mutex_;
    // Key order, kept only when asked for (positions, walks): records are added to
    // unordered_ and filed into list_ in one merge by the first ordered read after them, so
    // a subscription of many codes does not pay an ordered insert per code.
    mutable THQDataList<TDataIndex *> list_{false};
    mutable std::vector<std::pair<std::string, TDataIndex *>> unordered_;
    // The same records by the key as the list compares it, so a push finds its record
    // without a search through the ordered keys and without the lock.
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
