// The class library's sorted string list with a value per entry: an ordered array of
// keys searched by halving, duplicates ignored (the first value of a key stays). The
// comparison is a parameter: SortedStringList uses CompareTextUserLocale; the code-keyed
// lists of the market layer bring their own.
//
// Not guarded: the owner guards a list that more than one thread reaches.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_compare.h"

namespace vs {

using KeyCompare = int (*)(const std::string &, const std::string &);

// Binary search over keys sorted by compare. True when key is present, with its index;
// otherwise false with the index at which it would be inserted.
bool FindSortedKey(const std::vector<std::string> &keys, const std::string &key, KeyCompare compare,
                   int32_t &index);

template <class T>
class SortedKeyList {
public:
    explicit SortedKeyList(KeyCompare compare) : compare_(compare) {}

    bool Find(const std::string &key, int32_t &index) const { return FindSortedKey(keys_, key, compare_, index); }
    int32_t IndexOf(const std::string &key) const {
        int32_t index;
        return Find(key, index) ? index : -1;
    }
    // The index of the key; an existing key keeps its value and the new one is dropped.
    int32_t Add(const std::string &key, T value = T()) {
        int32_t index;
        if (Find(key, index)) return index;
        keys_.insert(keys_.begin() + index, key);
        values_.insert(values_.begin() + index, std::move(value));
        return index;
    }
    // The value of the key, or null.
    T *Lookup(const std::string &key) {
        int32_t index;
        return Find(key, index) ? &values_[index] : nullptr;
    }
    const T *Lookup(const std::string &key) const {
        int32_t index;
        return Find(key, index) ? &values_[index] : nullptr;
    }
    void Delete(int32_t index) {
        keys_.erase(keys_.begin() + index);
        values_.erase(values_.begin() + index);
    }
    void Clear() {
        keys_.clear();
        values_.clear();
    }

    int32_t Count() const { return static_cast<int32_t>(keys_.size()); }
    const std::string &Key(int32_t index) const { return keys_[index]; }
    T &Value(int32_t index) { return values_[index]; }
    const T &Value(int32_t index) const { return values_[index]; }

private:
    KeyCompare compare_;
    std::vector<std::string> keys_;
    std::vector<T> values_;
};

// Keys compared case-insensitively in the user's locale.
template <class T = int32_t>
class SortedStringList : public SortedKeyList<T> {
public:
    SortedStringList() : SortedKeyList<T>(&CompareTextUserLocale) {}
};

} // namespace vs
