#include "store/host_quote.h"

#include <cassert>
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

// One pass over the shown values in the item's order. Full: every value is converted (the
// item is new); otherwise only those whose bits differ from the shown ones, in the groups
// whose write count moved (HostQuoteShown).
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
    const bool pricesWritten = Full || record.Pushed.prices != shown.written.prices;
    const bool levelsWritten = Full || record.Pushed.levels != shown.written.levels;
    shown.written = record.Pushed;

    if (pricesWritten) {
        price(shown.prices[0], q.Last, target->Last);
        price(shown.prices[1], q.PrevClose, target->PrevClose);
        price(shown.prices[2], q.Open, target->Open);
        price(shown.prices[3], q.High, target->High);
        price(shown.prices[4], q.Low, target->Low);
        price(shown.prices[5], q.Volume, target->Volume);
        price(shown.prices[6], q.Amount, target->Amount);
    }
    if (levelsWritten) {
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
#ifndef NDEBUG
    // A writer of a record's prices or levels that does not count its write leaves the item
    // behind the record: debug builds hold every refresh against a full rebuild.
    THostQuote rebuilt;
    FillHostQuote(record, &rebuilt);
    assert(std::memcmp(&rebuilt, &item->quote, sizeof rebuilt) == 0 && "an uncounted write of prices or levels");
#endif
}

} // namespace vs
