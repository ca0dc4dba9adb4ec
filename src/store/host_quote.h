// FillHostQuote: a real-time store record as the host quote record THostQuote; and the
// notification item of an output-mode-1 record, a THostQuote kept current in place.
#pragma once

#include <cstdint>

#include "store/data_index.h"
#include "store/level_writers.h"
#include "veloshell/records.h"

namespace vs {

// Overwrites all 1392 bytes of target from the record's code, market code, name, quote
// block and price information; changes nothing else. The caller holds record.Lock.
// The name is cut to 8 bytes at a GBK character boundary, so the host never sees half a
// character; volumes of the order book are read unsigned; numbers become exact extended.
void FillHostQuote(const TDataIndex &record, THostQuote *target);

// What a THostQuote item shows of its record besides its own bytes. The item's prices
// and levels are compared only when the record's count of their writes (PushCounts: every
// writer of a record's prices or levels counts its write) moved since the item last showed
// them: a simple quote leaves the levels as they were, an order book the prices. The order
// book's push brings the item's levels up to date itself, in the pass that writes the
// block (ApplyBookLevels), so its notice finds them current; a refresh after any other
// write of the levels compares each level's extended bytes with the item's. The limit
// prices have a count of their own (the simple quote, the VCM and CAS bands and the band's
// expiry count their writes). Prices are compared as bits, so that a NaN is not rewritten
// on every push and -0.0 replaces 0.0.
struct HostQuoteShown {
    uint64_t prices[7];    // last, previous close, open, high, low, volume, amount
    uint64_t limits[3];    // upper and lower limit price, third price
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
// holds record.Lock.
void RefreshHostQuote(const TDataIndex &record, HostQuoteItem *item);

// An order book's levels into the record's block (ApplyRealBidOffer), counted as a write
// of the levels. When the record's item shows its levels as they are and the push is told
// (notify), the item's level slots are written in the same pass, from the values read:
// only the shown levels whose values differ from the block's, each once, with its new
// value. Otherwise the item is left to the next refresh. The caller holds record.Lock.
void ApplyBookLevels(TDataIndex &record, const BookLevels &levels, bool notify);

} // namespace vs
