#include "store/host_quote.h"

#include <cassert>
#include <cstddef>
#include <cstring>

#include "support/extended.h"
#include "support/gbk_text.h"

namespace vs {

namespace {

using namespace host_quote_pass;
constexpr size_t kHostCodeChars = 32;
constexpr size_t kHostNameBytes = 8;

// A short string written into a zeroed field: length byte, then the bytes.
void PutShortString(uint8_t *field, const char *text, size_t length) {
    // The caller caps the length to the field, as it is not checked here; bytes after the text
    // keep the zeros of the memset.
    field[0] = static_cast<uint8_t>(length);
    std::memcpy(field + 1, text, length);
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

// A value converted aside and written only when its bytes differ from the slot's, as one
// copy of its 10 bytes.
template <class Convert>
inline void ShowIfDiffers(uint8_t *slot, Convert convert) {
    uint8_t bytes[kExtendedSize];
    convert(bytes);
    if (std::memcmp(bytes, slot, sizeof bytes) != 0) std::memcpy(slot, bytes, sizeof bytes);
}

// One pass over the shown values in the item's order. Full: every value is converted (the
// item is new); otherwise only the groups whose write count moved (HostQuoteShown), and
// in them only the values that differ from the shown ones.
template <bool Full>
void WriteValues(const TDataIndex &record, THostQuote *target, HostQuoteShown &shown) {
    const TQuoteRecord &q = record.Quote ? *record.Quote : kNoQuote;
    const TPriceInfoExtra &info = record.PriceInfo ? *record.PriceInfo : kNoPrices;
    const bool pricesWritten = Full || record.Pushed.prices != shown.written.prices;
    const bool levelsWritten = Full || record.Pushed.levels != shown.written.levels;
    const bool limitsWritten = Full || record.Pushed.limits != shown.written.limits;
    shown.written = record.Pushed;

    // Prices and levels written other than by a simple quote's or an order book's push
    // (which keep the item current themselves): the item's own bytes tell which differ.
    const auto show = [&](double value, uint8_t *slot) {
        if (Full) return DoubleToExtended(value, slot);
        ShowIfDiffers(slot, [&](uint8_t *out) { DoubleToExtended(value, out); });
    };
    if (pricesWritten) {
        show(q.Last, target->Last);
        show(q.PrevClose, target->PrevClose);
        show(q.Open, target->Open);
        show(q.High, target->High);
        show(q.Low, target->Low);
        show(q.Volume, target->Volume);
        show(q.Amount, target->Amount);
    }
    if (levelsWritten) {
#pragma GCC unroll 5
        for (int level = 0; level < VS_HOST_BOOK_LEVELS; level++) {
            show(q.BidPrice[level], target->BidPrice[level]);
            show(q.AskPrice[level], target->AskPrice[level]);
            if (Full) {
                UInt32ToExtended(q.BidVolume[level], target->BidVolume[level]);
                UInt32ToExtended(q.AskVolume[level], target->AskVolume[level]);
                continue;
            }
            ShowIfDiffers(target->BidVolume[level], [&](uint8_t *out) { UInt32ToExtended(q.BidVolume[level], out); });
            ShowIfDiffers(target->AskVolume[level], [&](uint8_t *out) { UInt32ToExtended(q.AskVolume[level], out); });
        }
    }
    if (limitsWritten) {
        show(info.UpLimitPrice, target->UpLimit);
        show(info.DownLimitPrice, target->DownLimit);
        show(info.ThirdPrice, target->ThirdPrice);
    }
}

// Levels 0 to n-1 of those read, where they differ from the block's (which still holds
// the values the item shows), into the item's level slots.
inline void ShowLevelsUpTo(int32_t n, const TQuoteRecord &block, const LevelArrays &v, THostQuote &target) {
    const auto show = ShowChange;
    const auto showVolume = [](uint32_t was, uint32_t now, uint8_t *slot) {
        if (was != now) UInt32ToExtended(now, slot);
    };
#pragma GCC unroll 5
    for (int32_t i = 0; i < n; i++) {
        show(block.BidPrice[i], v.bidPrice[i], target.BidPrice[i]);
        show(block.AskPrice[i], v.askPrice[i], target.AskPrice[i]);
        showVolume(block.BidVolume[i], v.bidVolume[i], target.BidVolume[i]);
        showVolume(block.AskVolume[i], v.askVolume[i], target.AskVolume[i]);
    }
}

// The shown levels of those read; a book of five or more levels (the usual push) by a copy
// of the loop that tests no count.
void ShowBookLevels(const TQuoteRecord &block, const BookLevels &levels, THostQuote &target) {
    if (levels.read >= VS_HOST_BOOK_LEVELS)
        ShowLevelsUpTo(VS_HOST_BOOK_LEVELS, block, levels.values, target);
    else
        ShowLevelsUpTo(levels.read, block, levels.values, target);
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

void RefreshHostQuoteFields(const TDataIndex &record, HostQuoteItem *item) {
    if (!item->shown.named && record.Name[0] != 0) {
        WriteName(record, &item->quote);
        item->shown.named = true;
    }
    const PushCounts &shown = item->shown.written;
    if (shown.prices != record.Pushed.prices || shown.levels != record.Pushed.levels ||
        shown.limits != record.Pushed.limits)
        WriteValues<false>(record, &item->quote, item->shown);
#ifndef NDEBUG
    HoldRefreshAgainstRebuild(record, *item);
#endif
}

#ifndef NDEBUG
// A writer of a record's prices or levels that does not count its write leaves the item
// behind the record: debug builds hold every refresh against a full rebuild.
void HoldRefreshAgainstRebuild(const TDataIndex &record, const HostQuoteItem &item) {
    THostQuote rebuilt;
    FillHostQuote(record, &rebuilt);
    assert(std::memcmp(&rebuilt, &item.quote, sizeof rebuilt) == 0 && "an uncounted write of prices or levels");
}
#endif

void ApplyBookLevels(TDataIndex &record, const BookLevels &levels, bool notify) {
    HostQuoteItem *const item = notify ? ShownHostQuoteItem(record) : nullptr;
    const bool current = item && item->shown.written.levels == record.Pushed.levels;
    record.Pushed.levels++;
    TQuoteRecord *const block = record.Quote.get();
    if (current) {
        if (block && levels.present) ShowBookLevels(*block, levels, item->quote);
        item->shown.written.levels = record.Pushed.levels;
    }
    ApplyRealBidOffer(block, levels);
#ifndef NDEBUG
    if (current) HoldAgainstRebuild(record, *item, offsetof(THostQuote, BidPrice), offsetof(THostQuote, UpLimit));
#endif
}

#ifndef NDEBUG
namespace host_quote_pass {
void HoldAgainstRebuild(const TDataIndex &record, const HostQuoteItem &item, size_t from, size_t to) {
    THostQuote rebuilt;
    FillHostQuote(record, &rebuilt);
    assert(std::memcmp(reinterpret_cast<const uint8_t *>(&rebuilt) + from,
                       reinterpret_cast<const uint8_t *>(&item.quote) + from, to - from) == 0 &&
           "the values shown in the pass that writes them");
}
} // namespace host_quote_pass
#endif

} // namespace vs
