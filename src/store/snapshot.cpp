/*
 * Fills a store block with the current values of one code, in two stages: the readers copy an API
 * object's values into plain structs without a lock, then short writes under the caller's guard
 * move them into the block. Because pushes may write the same block between the stages, each write
 * made with a SnapshotSince first compares the record's push counts and gives way to a newer push.
 * The public fetches run their steps inside RunFetch. A level read that ended in an error is
 * thrown only after its levels were applied, so whatever came earlier in the fetch stays written.
 */
#include "store/snapshot.h"

#include <cstring>
#include <exception>
#include <stdexcept>

#include "store/fetch_steps.h"
#include "store/level_writers.h"
#include "support/extended.h"
#include "support/gbk_text.h"
#include "support/log_writer.h"
#include "support/pascal_text.h"
#include "support/short_string.h"
#include "support/time_keys.h"
#include "veloshell/host_markets.h"

namespace vs {

using namespace veloapi;

using fetch::kAllData;
using fetch::RunFetch;
using fetch::StockInfoOf;

namespace {

// Returns a reference, so the fallback for a context without a log file has to be a static string
// that outlives the call.
const std::string &LogFileOf(const SnapshotContext &ctx) {
    static const std::string none;
    return ctx.logFile ? *ctx.logFile : none;
}

// No push has written prices (or levels) since the fetch began. Called under the guard.
bool PricesUnchanged(const SnapshotSince *since) { return !since || since->now->prices == since->before.prices; }
bool LevelsUnchanged(const SnapshotSince *since) { return !since || since->now->levels == since->before.levels; }
// The fetch's own write of the record's prices (or levels), counted as a push's is.
void CountPrices(const SnapshotSince *since) {
    if (since) since->now->prices++;
}
// Called under the guard together with the write it counts, so a reader holding the same guard
// sees the new count and the new values together.
void CountLevels(const SnapshotSince *since) {
    if (since) since->now->levels++;
}

// Runs write under guard when there is one.
template <class Write>
void Guarded(RecordLock *guard, Write write) {
    // Without a guard the write runs unlocked, so such a caller must own the block alone.
    if (!guard) {
        write();
        return;
    }
    std::lock_guard<RecordLock> lock(*guard);
    write();
}

// The fields of a store block that a fetch writes from a simple quote.
void WriteQuoteBlock(TQuoteRecord *block, const SimpleQuoteValues &q, bool withFuturesValue) {
    block->Time = NowTimeInt();
    block->Status = q.status;
    block->Last = q.last;
    block->Open = q.open;
    block->High = q.high;
    block->Low = q.low;
    block->Volume = static_cast<double>(q.volume);
    block->PrevClose = q.prevClose;
    // PrevClose has to be assigned before this test. With last 0 and previous close 12.5 the block
    // ends up with Last 12.5; a negative last is replaced the same way.
    if (block->Last < kMissingPrice) block->Last = block->PrevClose;
    block->Amount = q.amount;
    // The block's own market decides here, and it must match the market the values were read for:
    // for another market the reader leaves the limits at 0.
    if (IsFuturesMarket(block->Market)) {
        block->UpLimit = q.upper;
        block->DownLimit = q.lower;
        // Without withFuturesValue the struct still holds its default 0, and copying that would
        // wipe a futures value already in the block.
        if (withFuturesValue) block->FuturesValue = q.futuresValue;
    }
}

// The store fetch of SnapshotQuote (push registration, option block) and RefreshQuote.
void FetchQuoteBlock(const SnapshotContext &ctx, TQuoteRecord *block, const std::string &apiCode,
                     SZOptionExtra *option, int32_t apiMarketType, PushCallback callback, bool withFuturesValue,
                     RecordLock *guard, const SnapshotSince *since = nullptr) {
    if (!block) return;
    ApiRef<IStockInfo> info = StockInfoOf(ctx, apiCode, apiMarketType);
    if (!info) return;
    {
        // The inner scope releases the quote object before the order book is requested.
        ApiRef<ISimpleQuote> quote(info->SimpleQuote(callback, kAllData));
        if (quote) {
            // The market code the caller set decides which values the fetch asks for.
            char market = 0;
            // Copied out under the guard so that the API reads that follow can run with no lock
            // held.
            Guarded(guard, [&] { market = block->Market; });
            const SimpleQuoteValues values =
                ReadBlockQuote(quote.get(), IsFuturesMarket(market), withFuturesValue, option != nullptr);
            Guarded(guard, [&] {
                // Tested under the same guard as the write, so no push that takes the guard can
                // land between the two. If before.prices is 7 and a push has made the count 8,
                // both the prices and the option block are left as they are.
                if (!PricesUnchanged(since)) return;
                CountPrices(since);
                WriteQuoteBlock(block, values, withFuturesValue);
                if (option) WriteOptionBlock(option, values);
            });
        }
    }
    // Reached even when the quote was absent or its write gave way to a push: prices and levels
    // are independent parts with separate counts.
    ApiRef<IOrderBook> book(info->OrderBook(callback, kAllData));
    if (book) {
        const BookLevels levels = ReadRealBidOffer(LogFileOf(ctx), book.get());
        Guarded(guard, [&] {
            if (!LevelsUnchanged(since)) return;
            CountLevels(since);
            ApplyRealBidOffer(block, levels);
        });
        // Thrown after the guard is released and after the levels that came with the error were
        // applied, so the failure is reported without losing them.
        if (levels.error) throw std::runtime_error(levels.error);
    }
}
} // namespace

void WriteNeeqPrices(TNeeqQuoteRecord *block, const SimpleQuoteValues &q) {
    block->Last = q.last;
    block->Open = q.open;
    block->High = q.high;
    block->Low = q.low;
    block->Volume = static_cast<double>(q.volume);
    block->PrevClose = q.prevClose;
    // Same fallback as in WriteQuoteBlock, and it likewise depends on PrevClose being assigned
    // first.
    if (block->Last < kMissingPrice) block->Last = block->PrevClose;
    block->Amount = q.amount;
}

namespace {
// Last, open, high, low, volume, previous close, amount: the order of a block's fetch.
void ReadBlockPrices(ISimpleQuote *quote, SimpleQuoteValues &v) {
    v.last = quote->Last();
    v.open = quote->Open();
    v.high = quote->High();
    v.low = quote->Low();
    v.volume = quote->Volume();
    v.prevClose = quote->PrevClose();
    v.amount = quote->Amount();
}
} // namespace

SimpleQuoteValues ReadBlockQuote(ISimpleQuote *quote, bool futures, bool withFuturesValue, bool withOption) {
    SimpleQuoteValues v;
    v.status = quote->Status();
    ReadBlockPrices(quote, v);
    // For other markets the limits are not asked for and keep their default 0.
    if (futures) {
        v.upper = quote->UpperLimit();
        v.lower = quote->LowerLimit();
        if (withFuturesValue) v.futuresValue = quote->FuturesValue();
    }
    if (withOption) {
        v.optionValue = quote->OptionValue();
        v.optionInt = quote->OptionInt();
        // Relies on the zero-filled optionText of a fresh struct: the copy writes no terminator
        // itself. "ABCDEFG" becomes "ABCDE" with the sixth byte still 0.
        CopyOptionText(v.optionText, quote->OptionText());
    }
    return v;
}

// Status, limits and option values stay at their defaults; WriteNeeqPrices reads none of them.
SimpleQuoteValues ReadNeeqQuote(ISimpleQuote *quote) {
    SimpleQuoteValues v;
    ReadBlockPrices(quote, v);
    return v;
}

// Does not share ReadBlockPrices because the previous close comes second here and the sequence of
// API calls is part of the contract.
SimpleQuoteValues ReadHostQuotePrices(ISimpleQuote *quote) {
    SimpleQuoteValues v;
    v.last = quote->Last();
    v.prevClose = quote->PrevClose();
    v.open = quote->Open();
    v.high = quote->High();
    v.low = quote->Low();
    v.volume = quote->Volume();
    v.amount = quote->Amount();
    v.upper = quote->UpperLimit();
    v.lower = quote->LowerLimit();
    return v;
}

void SnapshotQuote(const SnapshotContext &ctx, TQuoteRecord *block, const std::string &apiCode, SZOptionExtra *option,
                   int32_t apiMarketType, RecordLock *guard, const SnapshotSince *since) {
    RunFetch(ctx, [&] {
        FetchQuoteBlock(ctx, block, apiCode, option, apiMarketType, ctx.pushCallback, false, guard, since);
    });
}

void RefreshQuote(const SnapshotContext &ctx, TQuoteRecord *block, const std::string &apiCode, int32_t apiMarketType,
                  RecordLock *guard) {
    // The null callback means no push is registered. With no since given, the counts are neither
    // compared nor moved, so the values read replace whatever the block holds.
    RunFetch(ctx, [&] { FetchQuoteBlock(ctx, block, apiCode, nullptr, apiMarketType, nullptr, true, guard); });
}

void SnapshotNeeqQuote(const SnapshotContext &ctx, TNeeqQuoteRecord *block, const std::string &apiCode,
                       int32_t apiMarketType, RecordLock *guard, const SnapshotSince *since) {
    RunFetch(ctx, [&] {
        if (!block) return;
        ApiRef<IStockInfo> info = StockInfoOf(ctx, apiCode, apiMarketType);
        if (!info) return;
        {
            ApiRef<ISimpleQuote> quote(info->SimpleQuote(ctx.pushCallback, kAllData));
            if (quote) {
                const SimpleQuoteValues q = ReadNeeqQuote(quote.get());
                Guarded(guard, [&] {
                    if (PricesUnchanged(since)) WriteNeeqPrices(block, q);
                });
            }
        }
        {
            ApiRef<INeeqLevels> levels(info->NeeqLevels(ctx.pushCallback, kAllData));
            if (levels) {
                const BookLevels read = ReadNEEQZSLevel(LogFileOf(ctx), levels.get());
                Guarded(guard, [&] {
                    if (LevelsUnchanged(since)) ApplyNEEQZSLevel(block, read);
                });
                // Ends the fetch before the maker orders are requested; prices and levels written
                // so far remain.
                if (read.error) throw std::runtime_error(read.error);
            }
        }
        ApiRef<INeeqOrders> orders(info->NeeqOrders(ctx.pushCallback, kAllData));
        if (orders) {
            const MakerOrders read = ReadNEEQZSOrder(LogFileOf(ctx), orders.get());
            Guarded(guard, [&] {
                // Orders share the levels count with the investor levels, so a push that moved it
                // since the fetch began holds back both.
                if (LevelsUnchanged(since)) ApplyNEEQZSOrder(block, read);
            });
            if (read.error) throw std::runtime_error(read.error);
        }
    });
}


} // namespace vs
