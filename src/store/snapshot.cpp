#include "store/snapshot.h"

#include <exception>
#include <stdexcept>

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
const char kLevelMissing[] = "档位数据为空";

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

// No push has written prices (or levels) since the fetch began. Called under the guard.
bool PricesUnchanged(const SnapshotSince *since) { return !since || since->now->prices == since->before.prices; }
bool LevelsUnchanged(const SnapshotSince *since) { return !since || since->now->levels == since->before.levels; }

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
                     std::mutex *guard, const SnapshotSince *since = nullptr) {
    if (!block) return;
    ApiRef<IStockInfo> info = StockInfoOf(ctx, apiCode, apiMarketType);
    if (!info) return;
    {
        ApiRef<ISimpleQuote> quote(info->SimpleQuote(callback, kAllData));
        if (quote) {
            const SimpleQuoteValues values = ReadSimpleQuote(quote.get());
            Guarded(guard, [&] {
                if (!PricesUnchanged(since)) return;
                WriteQuoteBlock(block, values, withFuturesValue);
                if (option) WriteOptionBlock(option, values);
            });
        }
    }
    ApiRef<IOrderBook> book(info->OrderBook(callback, kAllData));
    if (book) {
        const BookLevels levels = ReadRealBidOffer(LogFileOf(ctx), book.get());
        Guarded(guard, [&] {
            if (LevelsUnchanged(since)) ApplyRealBidOffer(block, levels);
        });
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

std::string LevelLine(const char *prefix, int32_t number, const char *separator, double price, int64_t volume) {
    std::string line = prefix;
    line += std::to_string(number);
    line += separator;
    line += FloatToStr(price);
    line += '|';
    line += std::to_string(volume);
    return line;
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
                   int32_t apiMarketType, std::mutex *guard, const SnapshotSince *since) {
    RunFetch(ctx, [&] {
        FetchQuoteBlock(ctx, block, apiCode, option, apiMarketType, ctx.pushCallback, false, guard, since);
    });
}

void RefreshQuote(const SnapshotContext &ctx, TQuoteRecord *block, const std::string &apiCode, int32_t apiMarketType,
                  std::mutex *guard) {
    RunFetch(ctx, [&] { FetchQuoteBlock(ctx, block, apiCode, nullptr, apiMarketType, nullptr, true, guard); });
}

void SnapshotNeeqQuote(const SnapshotContext &ctx, TNeeqQuoteRecord *block, const std::string &apiCode,
                       int32_t apiMarketType, std::mutex *guard, const SnapshotSince *since) {
    RunFetch(ctx, [&] {
        if (!block) return;
        ApiRef<IStockInfo> info = StockInfoOf(ctx, apiCode, apiMarketType);
        if (!info) return;
        {
            ApiRef<ISimpleQuote> quote(info->SimpleQuote(ctx.pushCallback, kAllData));
            if (quote) {
                const SimpleQuoteValues q = ReadSimpleQuote(quote.get());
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
                if (read.error) throw std::runtime_error(read.error);
            }
        }
        ApiRef<INeeqOrders> orders(info->NeeqOrders(ctx.pushCallback, kAllData));
        if (orders) {
            const MakerOrders read = ReadNEEQZSOrder(LogFileOf(ctx), orders.get());
            Guarded(guard, [&] {
                if (LevelsUnchanged(since)) ApplyNEEQZSOrder(block, read);
            });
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

// ---- Level writers ----

BookLevels ReadRealBidOffer(const std::string &logFile, IOrderBook *book) {
    BookLevels r;
    if (!book) {
        if (LogEnabled(kLogTrace)) WriteLog(logFile, "OnUpdateRealBidOffer传入买卖档为空!", kLogTrace);
        return r;
    }
    r.present = true;
    r.count = book->LevelCount();
    const bool log = LogEnabled(kLogData);
    if (log) WriteLog(logFile, "UpdateRealBidOffer行情，档位:" + std::to_string(r.count), kLogData);
    for (int32_t i = 0; i < r.count && i < VS_BOOK_LEVELS; i++) {
        const BookLevel *bid = book->Bid(i);
        const BookLevel *ask = bid ? book->Ask(i) : nullptr;
        if (!bid || !ask) {
            r.error = kLevelMissing;
            break;
        }
        r.bid[i] = *bid;
        r.ask[i] = *ask;
        r.read = i + 1;
        if (log) {
            WriteLog(logFile, LevelLine("UpdateRealBidOffer档位行情卖", i + 1, "", ask->price, ask->volume), kLogData);
            WriteLog(logFile, LevelLine("UpdateRealBidOffer档位行情买", i + 1, "", bid->price, bid->volume), kLogData);
        }
    }
    return r;
}

void ApplyRealBidOffer(TQuoteRecord *block, const BookLevels &levels) {
    if (!block || !levels.present) return;
    for (int32_t i = 0; i < levels.read; i++) {
        block->BidPrice[i] = levels.bid[i].price;
        block->BidVolume[i] = levels.bid[i].volume;
        block->AskPrice[i] = levels.ask[i].price;
        block->AskVolume[i] = levels.ask[i].volume;
    }
    if (levels.read > 0 && IsFuturesMarket(block->Market)) {
        block->FutBidPrice1 = levels.bid[0].price;
        block->FutBidVolume1 = static_cast<double>(levels.bid[0].volume);
        block->FutAskPrice1 = levels.ask[0].price;
        block->FutAskVolume1 = static_cast<double>(levels.ask[0].volume);
    }
}

void UpdateRealBidOffer(const std::string &logFile, TQuoteRecord *block, IOrderBook *book) {
    const BookLevels levels = ReadRealBidOffer(logFile, book);
    ApplyRealBidOffer(block, levels);
    if (levels.error) throw std::runtime_error(levels.error);
}

BookLevels ReadNEEQZSLevel(const std::string &logFile, INeeqLevels *levels) {
    BookLevels r;
    if (!levels) {
        if (LogEnabled(kLogTrace)) WriteLog(logFile, "OnUpdateNEEQZSLevel传入股转做市投资者档位行情为空!", kLogTrace);
        return r;
    }
    r.present = true;
    r.count = levels->LevelCount();
    const bool log = LogEnabled(kLogData);
    if (log) WriteLog(logFile, "UpdateNEEQZSLevel行情，档位:" + std::to_string(r.count), kLogData);
    for (int32_t i = 0; i < r.count && i < VS_BOOK_LEVELS; i++) {
        const BookLevel *bid = levels->Bid(i);
        const BookLevel *ask = bid ? levels->Ask(i) : nullptr;
        if (!bid || !ask) {
            r.error = kLevelMissing;
            break;
        }
        r.bid[i] = *bid;
        r.ask[i] = *ask;
        r.read = i + 1;
        if (log) {
            WriteLog(logFile,
                     LevelLine("UpdateNEEQZSLevel买档位行情", i + 1, ": ", bid->price, static_cast<int32_t>(bid->volume)),
                     kLogData);
            WriteLog(logFile,
                     LevelLine("UpdateNEEQZSLevel卖档位行情", i + 1, ": ", ask->price, static_cast<int32_t>(ask->volume)),
                     kLogData);
        }
    }
    return r;
}

void ApplyNEEQZSLevel(TNeeqQuoteRecord *block, const BookLevels &levels) {
    if (!block || !levels.present) return;
    for (int32_t i = 0; i < levels.read; i++) {
        block->InvestorBidPrice[i] = levels.bid[i].price;
        block->InvestorBidVolume[i] = static_cast<int32_t>(levels.bid[i].volume);
        block->InvestorAskPrice[i] = levels.ask[i].price;
        block->InvestorAskVolume[i] = static_cast<int32_t>(levels.ask[i].volume);
    }
}

void UpdateNEEQZSLevel(const std::string &logFile, TNeeqQuoteRecord *block, INeeqLevels *levels) {
    const BookLevels read = ReadNEEQZSLevel(logFile, levels);
    ApplyNEEQZSLevel(block, read);
    if (read.error) throw std::runtime_error(read.error);
}

MakerOrders ReadNEEQZSOrder(const std::string &logFile, INeeqOrders *orders) {
    MakerOrders r;
    if (!orders) {
        if (LogEnabled(kLogTrace)) WriteLog(logFile, "OnUpdateNEEQZSOrder传入股转做市做市商申报行情为空!", kLogTrace);
        return r;
    }
    r.present = true;
    r.bidCount = orders->BidCount();
    r.askCount = orders->AskCount();
    const bool log = LogEnabled(kLogData);
    if (log)
        WriteLog(logFile,
                 "UpdateNEEQZSOrder行情，买档位: " + std::to_string(r.bidCount) + ", 卖档位: " +
                     std::to_string(r.askCount),
                 kLogData);
    // Ask orders first, then bid orders.
    for (int32_t i = 0; i < r.askCount && i < VS_BOOK_LEVELS; i++) {
        const BookLevel *ask = orders->Ask(i);
        if (!ask) {
            r.error = kLevelMissing;
            return r;
        }
        r.ask[i] = *ask;
        r.askRead = i + 1;
        if (log)
            WriteLog(logFile,
                     LevelLine("UpdateNEEQZSOrder卖档位行情", i + 1, ": ", ask->price, static_cast<int32_t>(ask->volume)),
                     kLogData);
    }
    for (int32_t i = 0; i < r.bidCount && i < VS_BOOK_LEVELS; i++) {
        const BookLevel *bid = orders->Bid(i);
        if (!bid) {
            r.error = kLevelMissing;
            return r;
        }
        r.bid[i] = *bid;
        r.bidRead = i + 1;
        if (log)
            WriteLog(logFile,
                     LevelLine("UpdateNEEQZSOrder买档位行情", i + 1, ": ", bid->price, static_cast<int32_t>(bid->volume)),
                     kLogData);
    }
    return r;
}

void ApplyNEEQZSOrder(TNeeqQuoteRecord *block, const MakerOrders &orders) {
    if (!block || !orders.present) return;
    // A negative count clears every order (nothing is written outside the arrays).
    const int32_t asks = orders.askCount < 0 ? 0 : orders.askCount > VS_BOOK_LEVELS ? VS_BOOK_LEVELS : orders.askCount;
    const int32_t bids = orders.bidCount < 0 ? 0 : orders.bidCount > VS_BOOK_LEVELS ? VS_BOOK_LEVELS : orders.bidCount;
    for (int32_t i = 0; i < orders.askRead; i++) {
        block->MakerAskPrice[i] = orders.ask[i].price;
        block->MakerAskVolume[i] = static_cast<int32_t>(orders.ask[i].volume);
    }
    if (orders.askRead < asks) return; // the read failed among the asks
    for (int32_t i = asks; i < VS_BOOK_LEVELS; i++) {
        block->MakerAskPrice[i] = 0;
        block->MakerAskVolume[i] = 0;
    }
    for (int32_t i = 0; i < orders.bidRead; i++) {
        block->MakerBidPrice[i] = orders.bid[i].price;
        block->MakerBidVolume[i] = static_cast<int32_t>(orders.bid[i].volume);
    }
    if (orders.bidRead < bids) return;
    for (int32_t i = bids; i < VS_BOOK_LEVELS; i++) {
        block->MakerBidPrice[i] = 0;
        block->MakerBidVolume[i] = 0;
    }
}

void UpdateNEEQZSOrder(const std::string &logFile, TNeeqQuoteRecord *block, INeeqOrders *orders) {
    const MakerOrders read = ReadNEEQZSOrder(logFile, orders);
    ApplyNEEQZSOrder(block, read);
    if (read.error) throw std::runtime_error(read.error);
}

} // namespace vs
