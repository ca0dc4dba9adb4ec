// The class library's sorted string list with a value per entry: keys in order, searched
// by halving, duplicates ignored (the first value of a key stays). The
// comparison is a parameter: SortedStringList uses CompareTextUserLocale; the code-keyed
// lists of the market layer bring their own.
//
// Not guarded: the owner guards a list that more than one thread reaches.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_compare.h"
#include "support/chunk_counts.h"

namespace vs {

using KeyCompare = int (*)(const std::string &, const std::string &);

// Asks the processor for the cache lines of a range ahead of their use.
inline void PrefetchBytes(const void *start, size_t bytes) {
    const char *at = static_cast<const char *>(start);
    for (size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(at + offset);
}

// Binary search over keys sorted by compare. True when key is present, with its index;
// otherwise false with the index at which it would be inserted.
bool FindSortedKey(const std::vector<std::string> &keys, const std::string &key, KeyCompare compare,
                   int32_t &index);

// The entries are kept in key order in chunks of at most kChunkMax, so an insert moves a
// chunk's worth of entries, not the whole list, and the chunks' entry counts sit in a tree
// of partial sums, so no insert walks the later chunks: filling a list of n keys stays
// close to n log n. Positions are global indexes over the chunks, as in one ordered array.
template <class T>
class SortedKeyList {
public:
    explicit SortedKeyList(KeyCompare compare) : compare_(compare) {}

    bool Find(const std::string &key, int32_t &index) const {
        size_t chunk;
        int32_t local;
        bool found = Locate(key, chunk, local);
        index = chunks_.empty() ? 0 : counts_.Before(chunk) + local;
        return found;
    }
    int32_t IndexOf(const std::string &key) const {
        int32_t index;
        return Find(key, index) ? index : -1;
    }
    // The index of the key; an existing key keeps its value and the new one is dropped.
    int32_t Add(const std::string &key, T value = T()) {
        if (chunks_.empty()) {
            chunks_.emplace_back();
            RecountChunks();
        }
        size_t chunk;
        int32_t local;
        if (Locate(key, chunk, local)) return counts_.Before(chunk) + local;
        Chunk &c = chunks_[chunk];
        c.keys.insert(c.keys.begin() + local, key);
        c.values.insert(c.values.begin() + local, std::move(value));
        if (static_cast<size_t>(local) + 1 == c.keys.size()) c.KeepLast();
        const int32_t index = counts_.Before(chunk) + local;
        if (c.keys.size() > kChunkMax) {
            Split(chunk);
            RecountChunks(); // once per kChunkMax / 2 inserts at most
        } else {
            counts_.Change(chunk, 1);
        }
        ++count_;
        return index;
    }
    // The value of the key, or null.
    T *Lookup(const std::string &key) {
        size_t chunk;
        int32_t local;
        return Locate(key, chunk, local) ? &chunks_[chunk].values[local] : nullptr;
    }
    const T *Lookup(const std::string &key) const {
        size_t chunk;
        int32_t local;
        return Locate(key, chunk, local) ? &chunks_[chunk].values[local] : nullptr;
    }
    void Delete(int32_t index) {
        int32_t local;
        const size_t chunk = counts_.ChunkAt(index, local);
        Chunk &c = chunks_[chunk];
        c.keys.erase(c.keys.begin() + local);
        c.values.erase(c.values.begin() + local);
        if (static_cast<size_t>(local) == c.keys.size()) c.KeepLast();
        if (c.keys.empty()) {
            chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk));
            RecountChunks();
        } else {
            counts_.Change(chunk, -1);
        }
        --count_;
    }
    void Clear() {
        chunks_.clear();
        RecountChunks();
        count_ = 0;
    }

    int32_t Count() const { return count_; }
    const std::string &Key(int32_t index) const {
        int32_t local;
        const size_t chunk = counts_.ChunkAt(index, local);
        return chunks_[chunk].keys[static_cast<size_t>(local)];
    }
    T &Value(int32_t index) {
        int32_t local;
        const size_t chunk = counts_.ChunkAt(index, local);
        return chunks_[chunk].values[static_cast<size_t>(local)];
    }
    const T &Value(int32_t index) const {
        int32_t local;
        const size_t chunk = counts_.ChunkAt(index, local);
        return chunks_[chunk].values[static_cast<size_t>(local)];
    }

    static constexpr size_t kChunkMax = 64;

private:
    struct Chunk {
        std::vector<std::string> keys;
        std::vector<T> values;
        // A copy of keys.back(): the search over the chunks reads it from the chunk array
        // itself instead of from each chunk's key array (a cache miss per step in a large
        // list).
        std::string last;
        void KeepLast() {
            if (!keys.empty()) last = keys.back();
        }
    };

    // The chunk that holds the key or would take it, and the position in it.
    bool Locate(const std::string &key, size_t &chunk, int32_t &local) const {
        chunk = 0;
        local = 0;
        if (chunks_.empty()) return false;
        // The first chunk whose last key is not below the key; the last chunk otherwise.
        size_t low = 0, high = chunks_.size() - 1;
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (compare_(chunks_[middle].last, key) < 0) low = middle + 1;
            else high = middle;
        }
        chunk = low;
        const Chunk &c = chunks_[chunk];
        // The search below reads the chunk's keys one dependent step after the other, and
        // an insert then moves about half of them and of the values: asking for all their
        // lines at once lets a large list's cache misses overlap instead of queueing.
        PrefetchBytes(c.keys.data(), c.keys.size() * sizeof(std::string));
        PrefetchBytes(c.values.data(), c.values.size() * sizeof(T));
        return FindSortedKey(c.keys, key, compare_, local);
    }
    void Split(size_t chunk) {
        Chunk upper;
        Chunk &lower = chunks_[chunk];
        const size_t half = lower.keys.size() / 2;
        upper.keys.assign(std::make_move_iterator(lower.keys.begin() + static_cast<std::ptrdiff_t>(half)),
                          std::make_move_iterator(lower.keys.end()));
        upper.values.assign(std::make_move_iterator(lower.values.begin() + static_cast<std::ptrdiff_t>(half)),
                            std::make_move_iterator(lower.values.end()));
        upper.last = std::move(lower.last);
        lower.keys.resize(half);
        lower.values.erase(lower.values.begin() + static_cast<std::ptrdiff_t>(half), lower.values.end());
        lower.KeepLast();
        chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk) + 1, std::move(upper));
    }
    // Builds the counts anew after chunks were added or removed.
    void RecountChunks() {
        std::vector<int32_t> counts(chunks_.size());
        for (size_t i = 0; i < chunks_.size(); ++i) counts[i] = static_cast<int32_t>(chunks_[i].keys.size());
        counts_.Rebuild(counts);
    }

    KeyCompare compare_;
    std::vector<Chunk> chunks_; // in key order, none empty
    ChunkCounts counts_;        // the entries of each chunk
    int32_t count_ = 0;
};

// Keys compared case-insensitively in the user's locale.
template <class T = int32_t>
class SortedStringList : public SortedKeyList<T> {
public:
    SortedStringList() : SortedKeyList<T>(&CompareTextUserLocale) {}
};

} // namespace vs
