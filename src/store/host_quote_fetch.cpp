/*
 * Turns the quote API's objects into THostQuote records, either one code's into a record the
 * caller owns or a batch result's into new records appended to a list. Both paths share the two
 * writers below, which convert prices and volumes into the record's extended slots. A slot is
 * written only when its source is there, so the record must start zero-filled. The single fetch
 * stops at its first failure, which RunFetch reports; the batch drops a failure and goes on with
 * the next section.
 */
#include "store/host_quote_fetch.h"

#include <stdexcept>

#include "store/fetch_steps.h"
#include "store/level_writers.h"
#include "support/extended.h"
#include "support/gbk_text.h"
#include "support/short_string.h"
#include "veloshell/vs_list.h"

namespace vs {

using namespace veloapi;
using fetch::kAllData;
using fetch::RunFetch;
using fetch::StockInfoOf;

namespace {

constexpr size_t kBatchCodeChars = 255;
constexpr size_t kHostNameBytes = 8;

// Prices of a simple quote into a THostQuote, as received.
void WriteHostPrices(THostQuote *target, const SimpleQuoteValues &q) {
    DoubleToExtended(q.last, target->Last);
    DoubleToExtended(q.prevClose, target->PrevClose);
    DoubleToExtended(q.open, target->Open);
    DoubleToExtended(q.high, target->High);
    DoubleToExtended(q.low, target->Low);
    DoubleToExtended(static_cast<double>(q.volume), target->Volume);
    DoubleToExtended(q.amount, target->Amount);
    DoubleToExtended(q.upper, target->UpLimit);
    DoubleToExtended(q.lower, target->DownLimit);
}

// Levels 1 to 5 of an order book into a THostQuote.
void WriteHostLevels(THostQuote *target, IOrderBook *book) {
    // A book of 10 levels fills the 5 slots; one of 3 fills slots 0 to 2 and leaves the last two
    // as they were.
    const int32_t count = book->LevelCount();
    for (int32_t i = 0; i < count && i < VS_HOST_BOOK_LEVELS; i++) {
        const BookLevel *bid = book->Bid(i);
        if (!bid) throw std::runtime_error(kLevelMissing);
        DoubleToExtended(bid->price, target->BidPrice[i]);
        UInt32ToExtended(bid->volume, target->BidVolume[i]);
        const BookLevel *ask = book->Ask(i);
        // The throw undoes nothing: earlier levels and this level's bid stay in the record.
        if (!ask) throw std::runtime_error(kLevelMissing);
        DoubleToExtended(ask->price, target->AskPrice[i]);
        UInt32ToExtended(ask->volume, target->AskVolume[i]);
    }
}

} // namespace

void FetchHostQuote(const SnapshotContext &ctx, THostQuote *target, const std::string &apiCode,
                    int32_t apiMarketType) {
    RunFetch(ctx, [&] {
        if (!target) return;
        // Set before the lookup, so a code without stock information still gets its flag.
        WriteShortString(target->Flag, "0");
        ApiRef<IStockInfo> info = StockInfoOf(ctx, apiCode, apiMarketType);
        if (!info) return;
        {
            ApiRef<ICodeInfo> codeInfo(info->CodeInfo(nullptr));
            if (codeInfo) {
                const char *name = codeInfo->Name();
                // One ASCII character followed by four two-byte ones makes 9 bytes and is cut to
                // 7, not 8.
                WriteShortString(target->Name, GbkCut(name ? name : "", kHostNameBytes));
            }
        }
        {
            ApiRef<ISimpleQuote> quote(info->SimpleQuote(nullptr, kAllData));
            if (quote) WriteHostPrices(target, ReadHostQuotePrices(quote.get()));
        }
        ApiRef<IOrderBook> book(info->OrderBook(nullptr, kAllData));
        if (book) WriteHostLevels(target, book.get());
    });
}

void BatchToHostQuotes(const SnapshotContext &ctx, VsList *target, IBatchRequest *batch, char hostMarket) {
    if (!target || !batch) return;
    const int32_t count = batch->ItemCount();
    for (int32_t index = 0; index < count; index++) {
        SharedBlock<THostQuote> record = NewSharedBlock<THostQuote>();
        ApiRef<IBatchItem> item;
        // Each section's failure ends that section only.
        try {
            item.reset(batch->Item(index));
            if (!item) continue;
            WriteShortString(record->Market, std::string(1, hostMarket));
            const char *apiCode = item->ApiCode();
            std::string code = apiCode ? apiCode : "";
            if (ctx.market) code = ctx.market->ApiToHostCode(code);
            WriteShortString(record->Code, code.substr(0, kBatchCodeChars));
        } catch (...) {
        }
        // Reached after a failure too: if Item threw, there is nothing to read; if only the code
        // conversion threw, the item goes on without its code.
        if (!item) continue;
        try {
            ApiRef<IOrderBook> book(item->OrderBook());
            // Leaves the whole item, not just this section: the record is freed, not appended.
            if (!book) continue;
            WriteHostLevels(record.get(), book.get());
        } catch (...) {
        }
        try {
            ApiRef<ISimpleQuote> quote(item->SimpleQuote());
            if (!quote) continue;
            WriteHostPrices(record.get(), ReadHostQuotePrices(quote.get()));
        } catch (...) {
        }
        // The list owns the record only once Add returns an index; until then the SharedBlock
        // frees it.
        if (target->ops && target->ops->Add(target, record.get()) >= 0) record.release();
    }
}

} // namespace vs
