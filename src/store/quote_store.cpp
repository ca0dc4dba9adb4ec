#include "store/quote_store.h"

#include <cstdint>
#include <cstring>
#include <mutex>

namespace vs {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// ASCII letters a to z upper-cased, as the case-insensitive list compares keys.
inline unsigned char Fold(char c) {
    const unsigned char b = static_cast<unsigned char>(c);
    return (b >= 'a' && b <= 'z') ? static_cast<unsigned char>(b - 'a' + 'A') : b;
}

// Fold on eight bytes at once: a byte below 0x80 that lies in 'a'..'z' loses 0x20.
inline uint64_t FoldWord(uint64_t w) {
    const uint64_t low7 = w & ~kHighBits; // no carry leaves a byte below
    const uint64_t fromA = low7 + kOnes * (0x80 - 'a');
    const uint64_t pastZ = low7 + kOnes * (0x80 - 'z' - 1);
    const uint64_t lower = fromA & ~pastZ & ~w & kHighBits;
    return w - (lower >> 2);
}

inline uint64_t LoadWord(const char *p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The first n (< 8) bytes at p, zero-padded, with fixed-size loads only.
inline uint64_t LoadPart(const char *p, size_t n) {
    uint64_t w = 0;
    unsigned shift = 0;
    if (n & 4) {
        uint32_t part;
        std::memcpy(&part, p, 4);
        w = part;
        p += 4;
        shift = 32;
    }
    if (n & 2) {
        uint16_t part;
        std::memcpy(&part, p, 2);
        w |= static_cast<uint64_t>(part) << shift;
        p += 2;
        shift += 16;
    }
    if (n & 1) w |= static_cast<uint64_t>(static_cast<unsigned char>(*p)) << shift;
    return w;
}

// Bit 5 of every byte cleared: what folding changes (it clears that bit of 'a' to 'z'), so
// a word and its folded form give the same masked word and hash the same without a fold.
constexpr uint64_t kCaseBits = 0x2020202020202020ULL;

// A key's hash is a machine word: on a 32-bit build every 64-bit multiply would be three,
// so the words are mixed as 32-bit halves there.
using KeyHash = size_t;

#if SIZE_MAX > 0xFFFFFFFFu
inline KeyHash Mix(KeyHash h, uint64_t w) {
    h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
    return h ^ (h >> 32);
}

inline KeyHash Finish(KeyHash h) {
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ULL;
    return h ^ (h >> 32);
}

// The hash of a key whose tail is at most kShortTail bytes, from its head, its size and
// the tail's two zero-padded words, folded or not.
[[gnu::always_inline]] inline KeyHash ShortKeyHash(uint16_t head, uint32_t size, uint64_t word0, uint64_t word1) {
    const uint64_t h = (head | (static_cast<uint64_t>(size) << 16)) ^ (word0 & ~kCaseBits) * 0x9E3779B97F4A7C15ULL ^
                       (word1 & ~kCaseBits) * 0xC2B2AE3D27D4EB4FULL;
    return Finish(h);
}
#else
inline KeyHash Mix32(KeyHash h, uint32_t w) {
    h = (h ^ w) * 0x9E3779B9u;
    return h ^ (h >> 16);
}

inline KeyHash Mix(KeyHash h, uint64_t w) {
    return Mix32(Mix32(h, static_cast<uint32_t>(w)), static_cast<uint32_t>(w >> 32));
}

inline KeyHash Finish(KeyHash h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    return h ^ (h >> 16);
}

// The same from the masked words' 32-bit halves.
[[gnu::always_inline]] inline KeyHash ShortKeyHash(uint16_t head, uint32_t size, uint64_t word0, uint64_t word1) {
    const uint64_t m0 = word0 & ~kCaseBits, m1 = word1 & ~kCaseBits;
    const uint32_t h = (head | size << 16) ^ static_cast<uint32_t>(m0) * 0x9E3779B1u ^
                       static_cast<uint32_t>(m0 >> 32) * 0x85EBCA77u ^ static_cast<uint32_t>(m1) * 0xC2B2AE3Du ^
                       static_cast<uint32_t>(m1 >> 32) * 0x27D4EB2Fu;
    return Finish(h);
}
#endif

// The first n (1 to 8) bytes at p, folded and zero-padded.
inline uint64_t FoldedWordAt(const char *p, size_t n) { return FoldWord(n >= 8 ? LoadWord(p) : LoadPart(p, n)); }

// Long tails: the folded bytes equal the stored (already folded) ones, eight at a time.
bool TailMatches(const char *tail, const char *stored, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        if (FoldWord(LoadWord(tail + i)) != LoadWord(stored + i)) return false;
    return i == n || FoldWord(LoadPart(tail + i, n - i)) == LoadPart(stored + i, n - i);
}

// Tails up to this many bytes sit in the entry as two folded words (a market, "|" and a
// code of 16 bytes); longer ones in a block of their own.
constexpr size_t kShortTail = 16;
constexpr size_t kEntriesPerBlock = 256;
constexpr size_t kFirstTableSize = 64;

} // namespace

// A key is its first two bytes (the market and "|" in a code key), folded, and the rest,
// the tail, so a lookup by market and code hashes and compares the key it would build. A
// short tail is held as two folded, zero-padded words, which the hash and the comparison
// share.
struct FoldedKeyIndex::Probe {
    KeyHash hash;
    uint64_t words[2] = {0, 0};
    uint32_t size;
    uint16_t head;
    const char *tail;
    size_t tailSize;

    // Inlined into the lookups: the push path's hash is a handful of instructions.
    [[gnu::always_inline]] Probe(uint16_t headBytes, size_t keySize, const char *tailBytes, size_t tailLength)
        : size(static_cast<uint32_t>(keySize)), head(headBytes), tail(tailBytes), tailSize(tailLength) {
        if (tailSize <= kShortTail) {
            if (tailSize > 0) words[0] = FoldedWordAt(tail, tailSize);
            if (tailSize > 8) words[1] = FoldedWordAt(tail + 8, tailSize - 8);
            hash = ShortKeyHash(head, size, words[0], words[1]);
        } else {
            KeyHash h = head | (static_cast<KeyHash>(keySize) << 16);
            size_t i = 0;
            for (; i + 8 <= tailSize; i += 8) h = Mix(h, FoldWord(LoadWord(tail + i)));
            if (i < tailSize) h = Mix(h, FoldWord(LoadPart(tail + i, tailSize - i)));
            hash = Finish(h);
        }
    }
    static Probe OfKey(std::string_view key) {
        if (key.size() < 2) return Probe(key.empty() ? 0 : Fold(key[0]), key.size(), key.data(), 0);
        return Probe(static_cast<uint16_t>(Fold(key[0]) | Fold(key[1]) << 8), key.size(), key.data() + 2,
                     key.size() - 2);
    }
};

struct FoldedKeyIndex::Entry {
    KeyHash hash = 0;
    TDataIndex *record = nullptr;
    uint32_t size = 0;
    uint16_t head = 0;
    // A short tail's folded words; a long tail's folded bytes are at longTail.
    union {
        uint64_t words[2] = {0, 0};
        const char *longTail;
    };

    bool Matches(const Probe &probe) const {
        if (hash != probe.hash || size != probe.size || head != probe.head) return false;
        if (probe.tailSize <= kShortTail) return words[0] == probe.words[0] && words[1] == probe.words[1];
        return TailMatches(probe.tail, longTail, probe.tailSize);
    }
};

struct FoldedKeyIndex::Table {
    explicit Table(size_t size) : mask(size - 1), slots(new std::atomic<const Entry *>[size]) {
        for (size_t i = 0; i < size; i++) slots[i].store(nullptr, std::memory_order_relaxed);
    }
    size_t Size() const { return mask + 1; }
    // Stores an entry in the first free slot from its hash on; a table is at most half used.
    void Place(const Entry *entry) {
        size_t at = entry->hash & mask;
        while (slots[at].load(std::memory_order_relaxed)) at = (at + 1) & mask;
        slots[at].store(entry, std::memory_order_release);
    }

    const size_t mask; // a power of two less one
    const std::unique_ptr<std::atomic<const Entry *>[]> slots; // null: a free slot
};

FoldedKeyIndex::FoldedKeyIndex() = default;
FoldedKeyIndex::~FoldedKeyIndex() = default;

[[gnu::always_inline]] inline TDataIndex *FoldedKeyIndex::Lookup(const Probe &probe) const {
    const Table *table = table_.load(std::memory_order_acquire);
    if (!table) return nullptr;
    const size_t mask = table->mask;
    const std::atomic<const Entry *> *slots = table->slots.get();
    for (size_t at = probe.hash & mask;; at = (at + 1) & mask) {
        const Entry *entry = slots[at].load(std::memory_order_acquire);
        if (!entry) return nullptr;
        if (entry->Matches(probe)) return entry->record;
    }
}

TDataIndex *FoldedKeyIndex::Find(std::string_view key) const { return Lookup(Probe::OfKey(key)); }

TDataIndex *FoldedKeyIndex::Find(char market, std::string_view code) const {
    return Lookup(Probe(static_cast<uint16_t>(Fold(market) | '|' << 8), code.size() + 2, code.data(), code.size()));
}

[[gnu::always_inline]] inline TDataIndex *FoldedKeyIndex::LookupShort(size_t hash, uint32_t size, uint16_t head,
                                                                       uint64_t word0, uint64_t word1) const {
    const Table *table = table_.load(std::memory_order_acquire);
    if (!table) return nullptr;
    const size_t mask = table->mask;
    const std::atomic<const Entry *> *slots = table->slots.get();
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Entry *entry = slots[at].load(std::memory_order_acquire);
        if (!entry) return nullptr;
        // An entry of this size holds a short tail too.
        if (entry->hash == hash && entry->size == size && entry->head == head && entry->words[0] == word0 &&
            entry->words[1] == word1)
            return entry->record;
    }
}

TDataIndex *FoldedKeyIndex::Find(char market, const CodeText &code) const {
    static_assert(CodeText::kPadded == kShortTail, "a padded code is a short tail's two words");
    if (code.size() > kShortTail) return Find(market, code.view());
    // The padded words as they are: hashed without a fold and compared first as they are, so
    // a code the fold leaves alone (digits, capitals: nearly every code) is never folded.
    const uint64_t word0 = LoadWord(code.Padded()), word1 = LoadWord(code.Padded() + 8);
    const uint16_t head = static_cast<uint16_t>(Fold(market) | '|' << 8);
    const uint32_t size = static_cast<uint32_t>(code.size() + 2);
    const KeyHash hash = ShortKeyHash(head, size, word0, word1);
    if (TDataIndex *record = LookupShort(hash, size, head, word0, word1)) return record;
    const uint64_t folded0 = FoldWord(word0), folded1 = FoldWord(word1);
    if (folded0 == word0 && folded1 == word1) return nullptr;
    return LookupShort(hash, size, head, folded0, folded1);
}

void FoldedKeyIndex::Insert(std::string_view key, TDataIndex *record) {
    const Probe probe = Probe::OfKey(key);
    // Everything that may throw comes first, so a failed insert leaves the index as it was.
    const Table *current = table_.load(std::memory_order_relaxed);
    if (!current || (used_ + 1) * 2 > current->Size()) Grow();
    if (used_ == blocks_.size() * kEntriesPerBlock) {
        blocks_.reserve(blocks_.size() + 1);
        blocks_.emplace_back(new Entry[kEntriesPerBlock]);
    }
    std::unique_ptr<char[]> longTail;
    if (probe.tailSize > kShortTail) {
        longTails_.reserve(longTails_.size() + 1);
        longTail.reset(new char[probe.tailSize]);
        for (size_t i = 0; i < probe.tailSize; i++) longTail[i] = static_cast<char>(Fold(probe.tail[i]));
    }

    Entry &entry = blocks_[used_ / kEntriesPerBlock][used_ % kEntriesPerBlock];
    entry.hash = probe.hash;
    entry.record = record;
    entry.size = probe.size;
    entry.head = probe.head;
    if (longTail) {
        entry.longTail = longTail.get();
        longTails_.push_back(std::move(longTail));
    } else {
        entry.words[0] = probe.words[0];
        entry.words[1] = probe.words[1];
    }
    table_.load(std::memory_order_relaxed)->Place(&entry);
    ++used_;
}

void FoldedKeyIndex::Grow() {
    const Table *old = table_.load(std::memory_order_relaxed);
    auto grown = std::make_unique<Table>(old ? old->Size() * 2 : kFirstTableSize);
    // The entries in the order they were made, block by block: one pass over their memory
    // instead of a jump to a cold entry per slot of the old table.
    for (size_t i = 0; i < used_; i++) grown->Place(&blocks_[i / kEntriesPerBlock][i % kEntriesPerBlock]);
    tables_.push_back(std::move(grown));
    // Filled before it is seen; the old table stays, for readers still in it.
    table_.store(tables_.back().get(), std::memory_order_release);
}

void FoldedKeyIndex::Clear() {
    table_.store(nullptr, std::memory_order_release);
    tables_.clear();
    blocks_.clear();
    longTails_.clear();
    used_ = 0;
}

RecordStore::~RecordStore() { ReleaseAll(); }

int32_t RecordStore::IndexOf(const std::string &key) const {
    {
        std::shared_lock<std::shared_mutex> lock(mutex_);
        if (unordered_.empty()) return list_.IndexOf(key);
    }
    std::unique_lock<std::shared_mutex> lock(mutex_);
    OrderLocked();
    return list_.IndexOf(key);
}

void RecordStore::OrderLocked() const {
    list_.AddMissing(unordered_);
    std::vector<std::pair<std::string, TDataIndex *>>().swap(unordered_); // its buffer is not kept
}

TDataIndex *RecordStore::Add(const std::string &key, std::unique_ptr<TDataIndex> record) {
    if (!record) return Find(key);
    std::unique_lock<std::shared_mutex> lock(mutex_);
    // The index compares keys as the ordered list does, so it alone tells a key that is
    // there already.
    if (TDataIndex *existing = byKey_.Find(key)) return existing; // the given record is released
    // Ownership passes only once the insertion succeeded; a throw leaves it with record.
    TDataIndex *raw = record.get();
    unordered_.emplace_back(key, raw);
    try {
        byKey_.Insert(key, raw);
    } catch (...) {
        unordered_.pop_back();
        throw;
    }
    record.release();
    return raw;
}

void RecordStore::ReleaseAll() {
    std::unique_lock<std::shared_mutex> lock(mutex_);
    for (int32_t i = 0; i < list_.Count(); i++) delete list_.Value(i);
    for (auto &entry : unordered_) delete entry.second;
    list_.Clear();
    unordered_.clear();
    byKey_.Clear();
}

std::vector<std::unique_ptr<TDataIndex>> RecordStore::ReleaseAllBut(const std::function<bool(TDataIndex &)> &keep) {
    std::vector<std::unique_ptr<TDataIndex>> kept;
    std::unique_lock<std::shared_mutex> lock(mutex_);
    OrderLocked(); // keep() sees the records in key order
    for (int32_t i = 0; i < list_.Count(); i++) {
        std::unique_ptr<TDataIndex> record(list_.Value(i));
        if (keep(*record)) kept.push_back(std::move(record));
    }
    list_.Clear();
    byKey_.Clear();
    return kept;
}

int32_t RecordStore::Count() const {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    return list_.Count() + static_cast<int32_t>(unordered_.size());
}

std::string CodeKey(char market, const std::string &code) {
    std::string key(1, market);
    key += '|';
    key += code;
    return key;
}

} // namespace vs
