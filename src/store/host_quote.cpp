#include "store/host_quote.h"

#include <cstring>

#include "support/extended.h"
#include "support/gbk_text.h"

namespace vs {

namespace {
constexpr size_t kHostCodeChars = 32;
constexpr size_t kHostNameBytes = 8;

// A short string written into a zeroed field: length byte, then the bytes.
void PutShortString(uint8_t *field, const char *text, size_t length) {
    field[0] = static_cast<uint8_t>(length);
    std::memcpy(field + 1, text, length);
}

uint64_t BitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The name field (short string[8]) built aside and written as a whole, once.
void WriteName(const TDataIndex &record, THostQuote *target) {
    uint8_t field[sizeof target->Name] = {};
    size_t nameLength = strnlen(record.Name, sizeof record.Name);
    if (nameLength > kHostCodeChars) nameLength = kHostCodeChars;
    PutShortString(field, record.Name, GbkCutLength(record.Name, nameLength, kHostNameBytes));
    std::memcpy(target->Name, field, sizeof field);
}

// A record without a block shows zeros, as a zero-filled item does.
const TQuoteRecord kNoQuote = {};
const TPriceInfoExtra kNoPrices;

// Sixteen bytes at a time (SSE2 on x86-64; the compiler splits the chunks where a target
// lacks vectors), unaligned: a whole group of values is compared in a quarter of the
// instructions one compare per value takes.
typedef uint64_t Chunk __attribute__((vector_size(16)));

// ORs into acc the difference of the N bytes at a and b (N at least 16; the last chunk
// overlaps the one before it when N is no multiple of 16).
template <size_t N>
void AddDifference(Chunk &acc, const void *a, const void *b) {
    static_assert(N >= sizeof(Chunk), "a group fills a chunk");
    const auto *x = static_cast<const uint8_t *>(a);
    const auto *y = static_cast<const uint8_t *>(b);
#pragma GCC unroll 4
    for (size_t at = 0; at < N; at += sizeof(Chunk)) {
        const size_t from = at + sizeof(Chunk) <= N ? at : N - sizeof(Chunk);
        Chunk u, v;
        std::memcpy(&u, x + from, sizeof u);
        std::memcpy(&v, y + from, sizeof v);
        acc |= u ^ v;
    }
}

// Whether any of the record's first levels differs from the shown ones.
bool LevelsDiffer(const TQuoteRecord &q, const HostQuoteShown &shown) {
    constexpr size_t kPriceBytes = sizeof shown.bidPrice, kVolumeBytes = sizeof shown.bidVolume;
    static_assert(kPriceBytes == VS_HOST_BOOK_LEVELS * sizeof q.BidPrice[0] &&
                      kVolumeBytes == VS_HOST_BOOK_LEVELS * sizeof q.BidVolume[0],
                  "the shown levels hold the bytes of the record's first levels");
    Chunk acc = {0, 0};
    AddDifference<kPriceBytes>(acc, q.BidPrice, shown.bidPrice);
    AddDifference<kVolumeBytes>(acc, q.BidVolume, shown.bidVolume);
    AddDifference<kPriceBytes>(acc, q.AskPrice, shown.askPrice);
    AddDifference<kVolumeBytes>(acc, q.AskVolume, shown.askVolume);
    return (acc[0] | acc[1]) != 0;
}

// One pass over the shown values in the item's order. Full: every value is converted (the
// item is new); otherwise only those whose bits differ from the shown ones. When no level
// push came since the last refresh (a simple quote), the levels are compared whole first,
// as most often nothing in them changed; the count only saves compares, any change of the
// levels, whoever wrote it, is found.
template <bool Full>
void WriteValues(const TDataIndex &record, THostQuote *target, HostQuoteShown &shown) {
    const auto price = [&](uint64_t &was, double value, uint8_t *slot) {
        const uint64_t bits = BitsOf(value);
        if (!Full && bits == was) return;
        was = bits;
        DoubleToExtended(value, slot);
    };
    const auto volume = [&](uint32_t &was, uint32_t value, uint8_t *slot) {
        if (!Full && value == was) return;
        was = value;
        UInt32ToExtended(value, slot);
    };
    const TQuoteRecord &q = record.Quote ? *record.Quote : kNoQuote;
    const TPriceInfoExtra &info = record.PriceInfo ? *record.PriceInfo : kNoPrices;
    const bool levelsPushed = record.Pushed.levels != shown.levelPushes;
    shown.levelPushes = record.Pushed.levels;

    price(shown.prices[0], q.Last, target->Last);
    price(shown.prices[1], q.PrevClose, target->PrevClose);
    price(shown.prices[2], q.Open, target->Open);
    price(shown.prices[3], q.High, target->High);
    price(shown.prices[4], q.Low, target->Low);
    price(shown.prices[5], q.Volume, target->Volume);
    price(shown.prices[6], q.Amount, target->Amount);
    if (Full || levelsPushed || LevelsDiffer(q, shown)) {
#pragma GCC unroll 5
        for (int level = 0; level < VS_HOST_BOOK_LEVELS; level++) {
            price(shown.bidPrice[level], q.BidPrice[level], target->BidPrice[level]);
            price(shown.askPrice[level], q.AskPrice[level], target->AskPrice[level]);
            volume(shown.bidVolume[level], q.BidVolume[level], target->BidVolume[level]);
            volume(shown.askVolume[level], q.AskVolume[level], target->AskVolume[level]);
        }
    }
    price(shown.limits[0], info.UpLimitPrice, target->UpLimit);
    price(shown.limits[1], info.DownLimitPrice, target->DownLimit);
    price(shown.limits[2], info.ThirdPrice, target->ThirdPrice);
}

// Everything but the values, into a zero-filled target.
void WriteHeader(const TDataIndex &record, THostQuote *target) {
    const size_t codeLength = strnlen(record.Code, sizeof record.Code);
    const size_t shown = codeLength < kHostCodeChars ? codeLength : kHostCodeChars;
    PutShortString(target->Code, record.Code, shown);
    PutShortString(target->Code2, record.Code, shown);
    PutShortString(target->Market, &record.Market, 1);
    WriteName(record, target);
    PutShortString(target->Flag, "0", 1);
}

} // namespace

void FillHostQuote(const TDataIndex &record, THostQuote *target) {
    if (!target) return;
    std::memset(target, 0, sizeof *target);
    WriteHeader(record, target);
    HostQuoteShown unused;
    WriteValues<true>(record, target, unused);
}

SharedBlock<HostQuoteItem> NewHostQuoteItem(const TDataIndex &record) {
    SharedBlock<HostQuoteItem> item = NewSharedBlock<HostQuoteItem>(); // zero-filled
    WriteHeader(record, &item->quote);
    WriteValues<true>(record, &item->quote, item->shown);
    item->shown.named = record.Name[0] != 0;
    return item;
}

void RefreshHostQuote(const TDataIndex &record, HostQuoteItem *item) {
    if (!item->shown.named && record.Name[0] != 0) {
        WriteName(record, &item->quote);
        item->shown.named = true;
    }
    WriteValues<false>(record, &item->quote, item->shown);
}

} // namespace vs
