#include "store/quote_store.h"

#include <mutex>

namespace vs {

namespace {
// The key as the case-insensitive list compares it: ASCII letters a to z upper-cased.
std::string FoldedKey(const std::string &key) {
    std::string folded = key;
    for (char &c : folded)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return folded;
}
} // namespace

RecordStore::~RecordStore() { ReleaseAll(); }

TDataIndex *RecordStore::Find(const std::string &key) const {
    const std::string folded = FoldedKey(key);
    std::shared_lock<std::shared_mutex> lock(mutex_);
    auto it = byKey_.find(folded);
    return it == byKey_.end() ? nullptr : it->second;
}

int32_t RecordStore::IndexOf(const std::string &key) const {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    return list_.IndexOf(key);
}

TDataIndex *RecordStore::Add(const std::string &key, std::unique_ptr<TDataIndex> record) {
    if (!record) return Find(key);
    std::unique_lock<std::shared_mutex> lock(mutex_);
    int32_t index;
    if (list_.Find(key, index)) return list_.Value(index); // the given record is released
    // Ownership passes only once the insertion succeeded; a throw leaves it with record.
    TDataIndex *raw = record.get();
    std::string folded = FoldedKey(key);
    list_.Add(key, raw);
    try {
        byKey_.emplace(std::move(folded), raw);
    } catch (...) {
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
    byKey_.clear();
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
