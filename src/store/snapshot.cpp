#include "store/snapshot.h"

#include <exception>
#include <stdexcept>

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

namespace {

constexpr int32_t kAllData = -1;
constexpr size_t kBatchCodeChars = 255;
constexpr size_t kHostNameBytes = 8;

std::string UpperAscii(const std::string &text) {
    std::string upper = text;
    for (char &c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

const std::string &LogFileOf(const SnapshotContext &ctx) {
    static const std::string none;
    return ctx.logFile ? *ctx.logFile : none;
}

// Runs write under guard when there is one.
template <class Write>
void Guarded(std::mutex *guard, Write write) {
    if (!guard) {
        write();
        return;
    }
    std::lock_guard<std::mutex> lock(*guard);
    write();
}

// "更新行情结构体出错:" with the date and time keys run together, then the failure's text.
void ReportFetchFailure(const SnapshotContext &ctx, const char *what) {
    if (!ctx.showMsg) return;
    std::string text = "更新行情结构体出错:";
    text += std::to_string(TodayInt());
    text += std::to_string(NowTimeInt());
    text += what ? what : "";
    ctx.showMsg(text);
}

// Runs a fetch; its failure is reported, never passed on.
template <class Fetch>
void RunFetch(const SnapshotContext &ctx, Fetch fetch) {
    try {
        fetch();
    } catch (const std::exception &e) {
        try {
            ReportFetchFailure(ctx, e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            ReportFetchFailure(ctx, "");
        } catch (...) {
        }
    }
}

ApiRef<IStockInfo> StockInfoOf(const SnapshotContext &ctx, const std::string &apiCode, int32_t apiMarketType) {
    if (!ctx.api || !ctx.api->GetStockInfo) return ApiRef<IStockInfo>();
    const std::string code = UpperAscii(apiCode);
    return ApiRef<IStockInfo>(ctx.api->GetStockInfo(apiMarketType, code.c_str()));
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
    if (block->Last < kMissingPrice) block->Last = block->PrevClose;
    block->Amount = q.amount;
    if (IsFuturesMarket(block->Market)) {
        block->UpLimit = q.upper;
        block->DownLimit = q.lower;
        if (withFuturesValue) block->FuturesValue = q.futuresValue;
    }
}

// The store fetch of SnapshotQuote (push registration, option block) and RefreshQuote.
void FetchQuoteBlock(const SnapshotContext &ctx, TQuoteRecord *block, const std::string &apiCode,
                     SZOptionExtra *option, int32_t apiMarketType, PushCallback callback, bool withFuturesValue,
                     std::mutex *guard) {
    if (!block) return;
    ApiRef<IStockInfo> info = StockInfoOf(ctx, apiCode, apiMarketType);
    if (!info) return;
    {
        ApiRef<ISimpleQuote> quote(info->SimpleQuote(callback, kAllData));
        if (quote) {
            const SimpleQuoteValues values = ReadSimpleQuote(quote.get());
            Guarded(guard, [&] {
                WriteQuoteBlock(block, values, withFuturesValue);
                if (option) WriteOptionBlock(option, values);
            });
        }
    }
    ApiRef<IOrderBook> book(info->OrderBook(callback, kAllData));
    if (book) {
        const BookLevels levels = ReadRealBidOffer(LogFileOf(ctx), book.get());
        Guarded(guard, [&] { ApplyRealBidOffer(block, levels); });
        if (levels.error) throw std::runtime_error(levels.error);
    }
}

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
    const int32_t count = book->LevelCount();
    for (int32_t i = 0; i < count && i < VS_HOST_BOOK_LEVELS; i++) {
        const BookLevel *bid = book->Bid(i);
        if (!bid) throw std::runtime_error(kLevelMissing);
        DoubleToExtended(bid->price, target->BidPrice[i]);
        UInt32ToExtended(bid->volume, target->BidVolume[i]);
        const BookLevel *ask = book->Ask(i);
        if (!ask) throw std::runtime_error(kLevelMissing);
        DoubleToExtended(ask->price, target->AskPrice[i]);
        UInt32ToExtended(ask->volume, target->AskVolume[i]);
    }
}


} // namespace

bool IsFuturesMarket(char market) {
    return market == VS_MARKET_CFFEX || market == VS_MARKET_ZHENGZHOU || market == VS_MARKET_DALIAN ||
           market == VS_MARKET_SHANGHAI_FUTURES;
}

void WriteOptionBlock(SZOptionExtra *option, const SimpleQuoteValues &q) {
    option->Value20 = q.optionValue;
    option->Value21 = q.optionInt;
    CopyCodeToField(option->Text22, std::string(q.optionText));
}

void WriteNeeqPrices(TNeeqQuoteRecord *block, const SimpleQuoteValues &q) {
    block->Last = q.last;
    block->Open = q.open;
    block->High = q.high;
    block->Low = q.low;
    block->Volume = static_cast<double>(q.volume);
    block->PrevClose = q.prevClose;
    if (block->Last < kMissingPrice) block->Last = block->PrevClose;
    block->Amount = q.amount;
}

SimpleQuoteValues ReadSimpleQuote(ISimpleQuote *quote) {
    SimpleQuoteValues v;
    v.status = quote->Status();
    v.open = quote->Open();
    v.high = quote->High();
    v.low = quote->Low();
    v.last = quote->Last();
    v.prevClose = quote->PrevClose();
    v.upper = quote->UpperLimit();
    v.lower = quote->LowerLimit();
    v.amount = quote->Amount();
    v.volume = quote->Volume();
    v.minuteIndex = quote->MinuteIndex();
    v.secondPart = quote->SecondPart();
    v.futuresValue = quote->FuturesValue();
    v.optionValue = quote->OptionValue();
    v.optionInt = quote->OptionInt();
    if (const char *text = quote->OptionText()) {
        for (size_t i = 0; i + 1 < sizeof v.optionText && text[i]; i++) v.optionText[i] = text[i];
    }
    v.value25 = quote->Value25();
    v.value32 = quote->Value32();
    v.value33 = quote->Value33();
    return v;
}

void SnapshotQuote(const SnapshotContext &ctx, TQuoteRecord *block, const std::string &apiCode, SZOptionExtra *option,
                   int32_t apiMarketType, std::mutex *guard) {
    RunFetch(ctx, [&] {
        FetchQuoteBlock(ctx, block, apiCode, option, apiMarketType, ctx.pushCallback, false, guard);
    });
}

void RefreshQuote(const SnapshotContext &ctx, TQuoteRecord *block, const std::string &apiCode, int32_t apiMarketType,
                  std::mutex *guard) {
    RunFetch(ctx, [&] { FetchQuoteBlock(ctx, block, apiCode, nullptr, apiMarketType, nullptr, true, guard); });
}

void SnapshotNeeqQuote(const SnapshotContext &ctx, TNeeqQuoteRecord *block, const std::string &apiCode,
                       int32_t apiMarketType, std::mutex *guard) {
    RunFetch(ctx, [&] {
        if (!block) return;
        ApiRef<IStockInfo> info = StockInfoOf(ctx, apiCode, apiMarketType);
        if (!info) return;
        {
            ApiRef<ISimpleQuote> quote(info->SimpleQuote(ctx.pushCallback, kAllData));
            if (quote) {
                const SimpleQuoteValues q = ReadSimpleQuote(quote.get());
                Guarded(guard, [&] { WriteNeeqPrices(block, q); });
            }
        }
        {
            ApiRef<INeeqLevels> levels(info->NeeqLevels(ctx.pushCallback, kAllData));
            if (levels) {
                const BookLevels read = ReadNEEQZSLevel(LogFileOf(ctx), levels.get());
                Guarded(guard, [&] { ApplyNEEQZSLevel(block, read); });
                if (read.error) throw std::runtime_error(read.error);
            }
        }
        ApiRef<INeeqOrders> orders(info->NeeqOrders(ctx.pushCallback, kAllData));
        if (orders) {
            const MakerOrders read = ReadNEEQZSOrder(LogFileOf(ctx), orders.get());
            Guarded(guard, [&] { ApplyNEEQZSOrder(block, read); });
            if (read.error) throw std::runtime_error(read.error);
        }
    });
}

void FetchHostQuote(const SnapshotContext &ctx, THostQuote *target, const std::string &apiCode,
                    int32_t apiMarketType) {
    RunFetch(ctx, [&] {
        if (!target) return;
        WriteShortString(target->Flag, "0");
        ApiRef<IStockInfo> info = StockInfoOf(ctx, apiCode, apiMarketType);
        if (!info) return;
        {
            ApiRef<ICodeInfo> codeInfo(info->CodeInfo(nullptr));
            if (codeInfo) {
                const char *name = codeInfo->Name();
                WriteShortString(target->Name, GbkCut(name ? name : "", kHostNameBytes));
            }
        }
        {
            ApiRef<ISimpleQuote> quote(info->SimpleQuote(nullptr, kAllData));
            if (quote) WriteHostPrices(target, ReadSimpleQuote(quote.get()));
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
        if (!item) continue;
        try {
            ApiRef<IOrderBook> book(item->OrderBook());
            if (!book) continue;
            WriteHostLevels(record.get(), book.get());
        } catch (...) {
        }
        try {
            ApiRef<ISimpleQuote> quote(item->SimpleQuote());
            if (!quote) continue;
            WriteHostPrices(record.get(), ReadSimpleQuote(quote.get()));
        } catch (...) {
        }
        if (target->ops && target->ops->Add(target, record.get()) >= 0) record.release();
    }
}

} // namespace vs
