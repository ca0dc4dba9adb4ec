#include "store/level_writers.h"

#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "store/snapshot.h"
#include "support/pascal_text.h"
#include "support/log_writer.h"

namespace vs {

using namespace veloapi;

namespace {

// With an empty separator the number runs into the price: level 1 at 10.5 with volume 300 ends in
// "110.5|300", with ": " it ends in "1: 10.5|300".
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
// NEEQ investor levels the bid line; NEEQ volumes are logged signed, as they are stored).
struct LevelTexts {
    const char *absent;
    const char *countPrefix;
    const char *askPrefix;
    const char *bidPrefix;
    const char *separator;
    // Affects the log only; the levels are fetched bid first either way.
    bool askLineFirst;
    bool volumeAs32;
};

// Kept out of line: the loop without log lines carries none of their code.
[[gnu::noinline, gnu::cold]] void WriteLevelLines(const std::string &logFile, const LevelTexts &texts, int32_t index,
                                                 const BookLevel &bid, const BookLevel &ask) {
    const auto volume = [&](const BookLevel &level) -> int64_t {
        return texts.volumeAs32 ? static_cast<int32_t>(level.volume) : static_cast<int64_t>(level.volume);
    };
    const std::string askLine = LevelLine(texts.askPrefix, index + 1, texts.separator, ask.price, volume(ask));
    const std::string bidLine = LevelLine(texts.bidPrefix, index + 1, texts.separator, bid.price, volume(bid));
    WriteLog(logFile, texts.askLineFirst ? askLine : bidLine, kLogData);
    WriteLog(logFile, texts.askLineFirst ? bidLine : askLine, kLogData);
}

// Levels 0 to n-1, the bid before the ask of each, copied into out; returns how many were
// read (a missing one ends the read). Log writes each level's two lines; the instance
// without them tests nothing for them.
template <bool Log, class Levels>
int32_t ReadLevelValues(Levels *levels, int32_t n, LevelArrays &out, const std::string &logFile,
                        const LevelTexts &texts) {
#pragma GCC unroll 10
    for (int32_t i = 0; i < n; i++) {
        const BookLevel *bid = levels->Bid(i);
        if (!bid) return i;
        const BookLevel *ask = levels->Ask(i);
        if (!ask) return i;
        out.bidPrice[i] = bid->price;
        out.bidVolume[i] = bid->volume;
        out.askPrice[i] = ask->price;
        out.askVolume[i] = ask->volume;
        if (Log) WriteLevelLines(logFile, texts, i, *bid, *ask);
    }
    return n;
}

// The count line, then levels 0 to n-1 with their lines: out of line, so the read
// without log lines keeps none of their registers or stack.
template <class Levels>
[[gnu::noinline, gnu::cold]] int32_t ReadLoggedLevels(Levels *levels, int32_t count, int32_t n, LevelArrays &out,
                                                      const std::string &logFile, const LevelTexts &texts) {
    WriteLog(logFile, texts.countPrefix + std::to_string(count), kLogData);
    return ReadLevelValues<true>(levels, n, out, logFile, texts);
}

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
    const int32_t count = levels->LevelCount();
    r.count = count;
    const int32_t n = count >= VS_BOOK_LEVELS ? VS_BOOK_LEVELS : count > 0 ? count : 0;
    // A full book (the usual push) is read by a copy of the loop that tests no count.
    const int32_t read = LogEnabled(kLogData)   ? ReadLoggedLevels(levels, count, n, r.values, logFile, texts)
                         : n == VS_BOOK_LEVELS ? ReadLevelValues<false>(levels, VS_BOOK_LEVELS, r.values, logFile, texts)
                                               : ReadLevelValues<false>(levels, n, r.values, logFile, texts);
    r.read = read;
    if (read < n) r.error = kLevelMissing;
    return r;
}

// The first `read` levels (1 to 9) into the four arrays that start at `arrays`.
[[gnu::noinline]] void WriteSomeLevelArrays(char *arrays, const LevelArrays &from, int32_t read) {
    const size_t prices = static_cast<size_t>(read) * sizeof(double);
    const size_t volumes = static_cast<size_t>(read) * sizeof(uint32_t);
    std::memcpy(arrays + offsetof(LevelArrays, bidPrice), from.bidPrice, prices);
    std::memcpy(arrays + offsetof(LevelArrays, bidVolume), from.bidVolume, volumes);
    std::memcpy(arrays + offsetof(LevelArrays, askPrice), from.askPrice, prices);
    std::memcpy(arrays + offsetof(LevelArrays, askVolume), from.askVolume, volumes);
}

// The levels read into the four arrays that start at `arrays`, laid out as LevelArrays
// (checked below for both blocks): all ten, the usual read, as one copy.
inline void WriteLevelArrays(void *arrays, const BookLevels &levels) {
    const int32_t read = levels.read;
    if (read == VS_BOOK_LEVELS)
        std::memcpy(arrays, &levels.values, sizeof levels.values);
    else if (read > 0)
        WriteSomeLevelArrays(static_cast<char *>(arrays), levels.values, read);
}

// A block's four level arrays, given by their offsets and the size of the last, lie as in
// LevelArrays, so one copy of LevelArrays fills exactly them.
constexpr bool LaidOutAsLevelArrays(size_t bidPrice, size_t bidVolume, size_t askPrice, size_t askVolume,
                                    size_t lastSize) {
    return bidVolume - bidPrice == offsetof(LevelArrays, bidVolume) &&
           askPrice - bidPrice == offsetof(LevelArrays, askPrice) &&
           askVolume - bidPrice == offsetof(LevelArrays, askVolume) && lastSize == sizeof(LevelArrays::askVolume);
}
static_assert(LaidOutAsLevelArrays(offsetof(TQuoteRecord, BidPrice), offsetof(TQuoteRecord, BidVolume),
                                   offsetof(TQuoteRecord, AskPrice), offsetof(TQuoteRecord, AskVolume),
                                   sizeof(TQuoteRecord::AskVolume)),
              "a quote block's order book");
static_assert(LaidOutAsLevelArrays(offsetof(TNeeqQuoteRecord, InvestorBidPrice),
                                   offsetof(TNeeqQuoteRecord, InvestorBidVolume),
                                   offsetof(TNeeqQuoteRecord, InvestorAskPrice),
                                   offsetof(TNeeqQuoteRecord, InvestorAskVolume),
                                   sizeof(TNeeqQuoteRecord::InvestorAskVolume)),
              "a NEEQ block's investor levels");

} // namespace

BookLevels ReadRealBidOffer(const std::string &logFile, IOrderBook *book) {
    static const LevelTexts texts = {"OnUpdateRealBidOffer传入买卖档为空!", "UpdateRealBidOffer行情，档位:",
                                     "UpdateRealBidOffer档位行情卖", "UpdateRealBidOffer档位行情买", "", true, false};
    return ReadLevels(logFile, book, texts);
}

void ApplyRealBidOffer(TQuoteRecord *block, const BookLevels &levels) {
    if (!block || !levels.present) return;
    WriteLevelArrays(block->BidPrice, levels);
    if (levels.read > 0 && IsFuturesMarket(block->Market)) {
        block->FutBidPrice1 = levels.values.bidPrice[0];
        block->FutBidVolume1 = static_cast<double>(levels.values.bidVolume[0]);
        block->FutAskPrice1 = levels.values.askPrice[0];
        block->FutAskVolume1 = static_cast<double>(levels.values.askVolume[0]);
    }
}

void UpdateRealBidOffer(const std::string &logFile, TQuoteRecord *block, IOrderBook *book) {
    const BookLevels levels = ReadRealBidOffer(logFile, book);
    ApplyRealBidOffer(block, levels);
    // Thrown only after the apply, so the levels ahead of the missing one reach the block.
    if (levels.error) throw std::runtime_error(levels.error);
}

BookLevels ReadNEEQZSLevel(const std::string &logFile, INeeqLevels *levels) {
    static const LevelTexts texts = {"OnUpdateNEEQZSLevel传入股转做市投资者档位行情为空!", "UpdateNEEQZSLevel行情，档位:",
                                     "UpdateNEEQZSLevel卖档位行情", "UpdateNEEQZSLevel买档位行情", ": ", false, true};
    return ReadLevels(logFile, levels, texts);
}

void ApplyNEEQZSLevel(TNeeqQuoteRecord *block, const BookLevels &levels) {
    if (!block || !levels.present) return;
    WriteLevelArrays(block->InvestorBidPrice, levels);
}

void UpdateNEEQZSLevel(const std::string &logFile, TNeeqQuoteRecord *block, INeeqLevels *levels) {
    const BookLevels read = ReadNEEQZSLevel(logFile, levels);
    ApplyNEEQZSLevel(block, read);
    if (read.error) throw std::runtime_error(read.error);
}

// Bids and asks have separate counts here, so the paired loop of ReadLevels does not fit and each
// side keeps its own number of orders read.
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
            // A failure among the asks ends the whole read; the bids are then not requested.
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
    // A count of 12 becomes 10 and -1 becomes 0. The clamped count is what a complete read would
    // reach, so comparing it with the number read shows whether the side is complete.
    const int32_t bids = orders.bidCount < 0 ? 0 : orders.bidCount > VS_BOOK_LEVELS ? VS_BOOK_LEVELS : orders.bidCount;
    for (int32_t i = 0; i < orders.askRead; i++) {
        block->MakerAskPrice[i] = orders.ask[i].price;
        block->MakerAskVolume[i] = static_cast<int32_t>(orders.ask[i].volume);
    }
    // With 5 asks announced and 3 read, those 3 are written and everything else, bids included,
    // keeps its former values, because nothing is known about the unread orders.
    if (orders.askRead < asks) return; // the read failed among the asks
    // A complete side is replaced as a whole, unlike the levels above: after 5 asks, an update
    // with 3 zeroes slots 4 to 10.
    for (int32_t i = asks; i < VS_BOOK_LEVELS; i++) {
        block->MakerAskPrice[i] = 0;
        block->MakerAskVolume[i] = 0;
    }
    for (int32_t i = 0; i < orders.bidRead; i++) {
        block->MakerBidPrice[i] = orders.bid[i].price;
        block->MakerBidVolume[i] = static_cast<int32_t>(orders.bid[i].volume);
    }
    // The asks are complete by now; only the bids from the missing one on keep their former
    // values.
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
