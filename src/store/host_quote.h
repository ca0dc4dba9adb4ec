// FillHostQuote: a real-time store record as the host quote record THostQuote; and the
// notification item of an output-mode-1 record, a THostQuote kept current in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "store/data_index.h"
#include "store/level_writers.h"
#include "support/extended.h"
#include "veloshell/records.h"

namespace vs {

// Overwrites all 1392 bytes of target from the record's code, market code, name, quote
// block and price information; changes nothing else. The caller holds record.Lock.
// The name is cut to 8 bytes at a GBK character boundary, so the host never sees half a
// character; volumes of the order book are read unsigned; numbers become exact extended.
void FillHostQuote(const TDataIndex &record, THostQuote *target);

// What a THostQuote item shows of its record besides its own bytes. The item's prices,
// levels and limit prices are compared only when the record's count of their writes
// (PushCounts: every writer counts its write) moved since the item last showed them: a
// simple quote leaves the levels as they were, an order book the prices and limits. The
// simple quote's and the order book's pushes bring the item's values up to date
// themselves, in the pass that writes the block (ApplyQuotePrices, ApplyBookLevels):
// each value whose bits differ from the block's is converted into its slot, so a NaN is
// not rewritten on every push and -0.0 replaces 0.0, and their notice finds the item
// current. A refresh after any other write compares each value's extended bytes with the
// item's.
struct HostQuoteShown {
    PushCounts written;    // the record's write counts the item shows
    bool named;            // the record had its name (a name is set once, never changed)
};

// The notification item of an output-mode-1 record: the THostQuote the host reads in
// place, first, so the list's item is its address; what it shows right behind it. One
// block of the shared allocator: the host's Delete of the item frees both.
struct HostQuoteItem {
    THostQuote quote;
    HostQuoteShown shown;
};

// A new item filled in full (as FillHostQuote). Throws std::bad_alloc. The caller holds
// record.Lock.
SharedBlock<HostQuoteItem> NewHostQuoteItem(const TDataIndex &record);

// Brings an item up to the record in one pass, writing only the fields whose value
// changed since the item was made or last refreshed: the host may be reading it, so no
// field is ever blanked and each changed field is written once, with its new value.
// Afterwards the item holds exactly the bytes FillHostQuote would give. A record's code
// and market never change, so they are written only when the item is made. The caller
// holds record.Lock. Inline: a simple quote's or order book's notice finds what its push
// wrote shown already, and then pays no call.
void RefreshHostQuoteFields(const TDataIndex &record, HostQuoteItem *item);
#ifndef NDEBUG
void HoldRefreshAgainstRebuild(const TDataIndex &record, const HostQuoteItem &item);
#endif
inline void RefreshHostQuote(const TDataIndex &record, HostQuoteItem *item) {
    const PushCounts &shown = item->shown.written;
    if ((item->shown.named || record.Name[0] == 0) && shown.prices == record.Pushed.prices &&
        shown.levels == record.Pushed.levels && shown.limits == record.Pushed.limits) {
#ifndef NDEBUG
        HoldRefreshAgainstRebuild(record, *item);
#endif
        return;
    }
    RefreshHostQuoteFields(record, item);
}

// The record's own item when its notification list holds it first (output mode 1), or
// none: the item a push keeps current in place. The caller holds record.Lock (the host's
// Delete takes it too).
inline HostQuoteItem *ShownHostQuoteItem(const TDataIndex &record) {
    const TDataList *list = record.NotifyList.get();
    if (record.OutputMode != 1 || !list) return nullptr;
    void *const item = list->Item(0);
    return item && item == record.HostQuoteItem ? static_cast<HostQuoteItem *>(item) : nullptr;
}

// An order book's levels into the record's block (ApplyRealBidOffer), counted as a write
// of the levels. When the record's item shows its levels as they are and the push is told
// (notify), the item's level slots are written in the same pass, from the values read:
// only the shown levels whose values differ from the block's, each once, with its new
// value. Otherwise the item is left to the next refresh. The caller holds record.Lock.
void ApplyBookLevels(TDataIndex &record, const BookLevels &levels, bool notify);

// The seven prices of a simple quote, as the block holds them, and its limit prices (not
// written while a VCM band holds them).
struct QuotePrices {
    double last, prevClose, open, high, low, volume, amount;
    double upper, lower;
    bool limits;
};

// What the handlers' passes share, inline: a push pays no call for them.
namespace host_quote_pass {

inline uint64_t BitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Where a value differs from the block's (which still holds what the item shows), its
// slot gets the new one.
inline void ShowChange(double was, double now, uint8_t *slot) {
    if (BitsOf(was) != BitsOf(now)) DoubleToExtended(now, slot);
}

#ifndef NDEBUG
// Debug builds: the item's bytes from..to after a pass that writes them with the block are
// those of a full rebuild (a record without a window is told nothing, so no refresh holds
// them against one).
void HoldAgainstRebuild(const TDataIndex &record, const HostQuoteItem &item, size_t from, size_t to);
#endif

} // namespace host_quote_pass

// A simple quote's prices into the record's block and its limit prices into the price
// information, each counted as a write; the item's slots in the same pass, as
// ApplyBookLevels does for the levels. Inline: it is the simple quote's own step. The
// caller holds record.Lock.
[[gnu::always_inline]] inline void ApplyQuotePrices(TDataIndex &record, const QuotePrices &p, bool notify) {
    using namespace host_quote_pass;
    HostQuoteItem *const item = notify ? ShownHostQuoteItem(record) : nullptr;
    if (p.limits) {
        const bool current = item && item->shown.written.limits == record.Pushed.limits;
        record.Pushed.limits++;
        TPriceInfoExtra &info = *record.PriceInfo;
        if (current) {
            ShowChange(info.UpLimitPrice, p.upper, item->quote.UpLimit);
            ShowChange(info.DownLimitPrice, p.lower, item->quote.DownLimit);
            item->shown.written.limits = record.Pushed.limits;
        }
        info.UpLimitPrice = p.upper;
        info.DownLimitPrice = p.lower;
#ifndef NDEBUG
        if (current) HoldAgainstRebuild(record, *item, offsetof(THostQuote, UpLimit), offsetof(THostQuote, Pad1034));
#endif
    }
    const bool current = item && item->shown.written.prices == record.Pushed.prices;
    record.Pushed.prices++;
    TQuoteRecord *const block = record.Quote.get();
    if (current) {
        if (block) {
            THostQuote &target = item->quote;
            ShowChange(block->Last, p.last, target.Last);
            ShowChange(block->PrevClose, p.prevClose, target.PrevClose);
            ShowChange(block->Open, p.open, target.Open);
            ShowChange(block->High, p.high, target.High);
            ShowChange(block->Low, p.low, target.Low);
            ShowChange(block->Volume, p.volume, target.Volume);
            ShowChange(block->Amount, p.amount, target.Amount);
        }
        item->shown.written.prices = record.Pushed.prices;
    }
    if (!block) return;
    block->Last = p.last;
    block->Open = p.open;
    block->High = p.high;
    block->Low = p.low;
    block->PrevClose = p.prevClose;
    block->Volume = p.volume;
    block->Amount = p.amount;
#ifndef NDEBUG
    if (current) HoldAgainstRebuild(record, *item, offsetof(THostQuote, Last), offsetof(THostQuote, BidPrice));
#endif
}

} // namespace vs
