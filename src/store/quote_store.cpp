/*
 * Keeps each record in an ordered list, for positions and walks, and in a hash index, for lookups
 * by key. Add and the release methods change both under the writer lock, so readers see them
 * agree. The index only borrows its pointers; records are deleted, or handed back, by walking the
 * list.
 */
#include "store/quote_store.h"

#include <mutex>

namespace vs {

namespace {

// ASCII letters a to z upper-cased, as the case-insensitive list compares keys.
inline char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// FNV-1a over the folded bytes.
uint64_t FoldedHash(const std::string &key) {
    uint64_t hash = 1469598103934665603ULL;
    for (char c : key) {
        hash ^= static_cast<unsigned char>(Fold(c));
        hash *= 1099511628211ULL;
    }
    return hash;
}

// Only key is folded here, so the first argument must be folded already: a stored A|X1 matches
// a|x1.
bool EqualsFolded(const std::string &folded, const std::string &key) {
    if (folded.size() != key.size()) return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (folded[i] != Fold(key[i])) return false;
    return true;
}

} // namespace

TDataIndex *FoldedKeyIndex::Find(const std::string &key) const {
    if (slots_.empty()) return nullptr;
    const uint64_t hash = FoldedHash(key);
    // The size is a power of two, so the mask replaces a modulo: with 64 slots, hash 130 starts at
    // slot 2.
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot &slot = slots_[at];
        // A free slot proves the key absent, because Insert takes the first free slot on the same
        // path and single entries are never removed. At most half the slots are used, so the probe
        // ends.
        if (!slot.record) return nullptr;
        if (slot.hash == hash && EqualsFolded(slot.folded, key)) return slot.record;
    }
}

void FoldedKeyIndex::Insert(const std::string &key, TDataIndex *record) {
    // The first insertion allocates 64 slots; the 33rd finds 66 > 64 and doubles them to 128.
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    std::string folded = key;
    for (char &c : folded) c = Fold(c);
    const uint64_t hash = FoldedHash(key);
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    while (slots_[at].record) at = (at + 1) & mask;
    slots_[at].hash = hash;
    slots_[at].record = record;
    slots_[at].folded = std::move(folded);
    ++used_;
}

void FoldedKeyIndex::Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    const size_t mask = slots_.size() - 1;
    for (Slot &slot : old) {
        if (!slot.record) continue;
        // The stored hash is reused, but the wider mask can give a record another home slot, so
        // each is probed afresh.
        size_t at = slot.hash & mask;
        while (slots_[at].record) at = (at + 1) & mask;
        slots_[at] = std::move(slot);
    }
}

void FoldedKeyIndex::Clear() {
    slots_.clear();
    used_ = 0;
}

RecordStore::~RecordStore() { ReleaseAll(); }

TDataIndex *RecordStore::Find(const std::string &key) const {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    return byKey_.Find(key);
}

int32_t RecordStore::IndexOf(const std::string &key) const {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    return list_.IndexOf(key);
}

TDataIndex *RecordStore::Add(const std::string &key, std::unique_ptr<TDataIndex> record) {
    if (!record) return Find(key);
    std::unique_lock<std::shared_mutex> lock(mutex_);
    int32_t index;
    // Searched under the writer lock, so of two threads adding the same key the later one gets the
    // earlier one's record.
    if (list_.Find(key, index)) return list_.Value(index); // the given record is released
    // Ownership passes only once the insertion succeeded; a throw leaves it with record.
    TDataIndex *raw = record.get();
    list_.Add(key, raw);
    try {
        byKey_.Insert(key, raw);
    } catch (...) {
        // Undoes the list entry so that list and index still agree; record still owns the object
        // and frees it as the exception leaves.
        list_.Delete(list_.IndexOf(key));
        throw;
    }
    record.release();
    return raw;
}

void RecordStore::ReleaseAll() {
    std::unique_lock<std::shared_mutex> lock(mutex_);
    for (int32_t i = 0; i < list_.Count(); i++) delete list_.Value(i);
    list_.Clear();
    byKey_.Clear();
}

std::vector<std::unique_ptr<TDataIndex>> RecordStore::ReleaseAllBut(const std::function<bool(TDataIndex &)> &keep) {
    std::vector<std::unique_ptr<TDataIndex>> kept;
    std::unique_lock<std::shared_mutex> lock(mutex_);
    for (int32_t i = 0; i < list_.Count(); i++) {
        // A record that keep rejects is deleted at the end of its iteration. keep runs under the
        // writer lock, so it must not call back into this store.
        std::unique_ptr<TDataIndex> record(list_.Value(i));
        if (keep(*record)) kept.push_back(std::move(record));
    }
    list_.Clear();
    byKey_.Clear();
    return kept;
}

int32_t RecordStore::Count() const {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    return list_.Count();
}

std::string CodeKey(char market, const std::string &code) {
    std::string key(1, market);
    key += '|';
    key += code;
    return key;
}

} // namespace vs
