#include "store/level_writers.h"

#include <stdexcept>

#include "store/snapshot.h"
#include "support/pascal_text.h"
#include "support/log_writer.h"

namespace vs {

using namespace veloapi;

namespace {

std::string LevelLine(const char *prefix, int32_t number, const char *separator, double price, int64_t volume) {
    std::string line = prefix;
    line += std::to_string(number);
    line += separator;
    line += FloatToStr(price);
    line += '|';
    line += std::to_string(volume);
    return line;
}

// What one read of bid and ask levels logs: the trace line for an absent object, the
// count line's prefix, each level's two lines (the order book logs the ask line first,
// NEEQ investor levels the bid line; NEEQ volumes are logged as 32-bit numbers).
struct LevelTexts {
    const char *absent;
    const char *countPrefix;
    const char *askPrefix;
    const char *bidPrefix;
    const char *separator;
    bool askLineFirst;
    bool volumeAs32;
};

// The one level loop of an order book and of NEEQ investor levels: up to 10 levels, the
// bid before the ask of each; a missing one ends the read with kLevelMissing.
template <class Levels>
BookLevels ReadLevels(const std::string &logFile, Levels *levels, const LevelTexts &texts) {
    BookLevels r;
    if (!levels) {
        if (LogEnabled(kLogTrace)) WriteLog(logFile, texts.absent, kLogTrace);
        return r;
    }
    r.present = true;
    r.count = levels->LevelCount();
    const bool log = LogEnabled(kLogData);
    if (log) WriteLog(logFile, texts.countPrefix + std::to_string(r.count), kLogData);
    // Counted in locals: the quote API's calls could otherwise change r in the compiler's eyes.
    const int32_t n = r.count < VS_BOOK_LEVELS ? r.count : VS_BOOK_LEVELS;
    int32_t read = 0;
    for (int32_t i = 0; i < n; i++) {
        const BookLevel *bid = levels->Bid(i);
        const BookLevel *ask = bid ? levels->Ask(i) : nullptr;
        if (!bid || !ask) {
            r.error = kLevelMissing;
            break;
        }
        r.bid[i] = *bid;
        r.ask[i] = *ask;
        read = i + 1;
        if (log) {
            const auto volume = [&](const BookLevel *level) {
                return texts.volumeAs32 ? static_cast<int32_t>(level->volume) : level->volume;
            };
            const std::string askLine = LevelLine(texts.askPrefix, i + 1, texts.separator, ask->price, volume(ask));
            const std::string bidLine = LevelLine(texts.bidPrefix, i + 1, texts.separator, bid->price, volume(bid));
            WriteLog(logFile, texts.askLineFirst ? askLine : bidLine, kLogData);
            WriteLog(logFile, texts.askLineFirst ? bidLine : askLine, kLogData);
        }
    }
    r.read = read;
    return r;
}

} // namespace

BookLevels ReadRealBidOffer(const std::string &logFile, IOrderBook *book) {
    static const LevelTexts texts = {"OnUpdateRealBidOffer传入买卖档为空!", "UpdateRealBidOffer行情，档位:",
                                     "UpdateRealBidOffer档位行情卖", "UpdateRealBidOffer档位行情买", "", true, false};
    return ReadLevels(logFile, book, texts);
}

void ApplyRealBidOffer(TQuoteRecord *block, const BookLevels &levels) {
    if (!block || !levels.present) return;
    const int32_t read = levels.read;
#pragma GCC unroll 10
    for (int32_t i = 0; i < read; i++) {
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
    static const LevelTexts texts = {"OnUpdateNEEQZSLevel传入股转做市投资者档位行情为空!", "UpdateNEEQZSLevel行情，档位:",
                                     "UpdateNEEQZSLevel卖档位行情", "UpdateNEEQZSLevel买档位行情", ": ", false, true};
    return ReadLevels(logFile, levels, texts);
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
