// Snapshot fetches: the current data of one code asked from the quote API and written into
// a store block (host records: host_quote_fetch.h; level writers: level_writers.h).
//
// Every object the quote API returns is held by an ApiRef and released exactly once; an
// absent object skips its step. No lock is held while the quote API is called: a fetch
// reads an object's values first and, when the caller names the block's guard, writes
// them under it (the library may call back on the same thread).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>

#include "api/api_ref.h"
#include "api/quote_api_binding.h"
#include "market/market_index.h"
#include "store/data_index.h"
#include "api/quote_api.h"
#include "veloshell/host_markets.h"
#include "veloshell/records.h"

namespace vs {

// What a fetch needs from the provider.
struct SnapshotContext {
    const QuoteApiFunctions *api = nullptr;
    const MarketIndex *market = nullptr;   // ApiToHostCode of batch items
    const std::string *logFile = nullptr;  // FLogFile: the level writers' lines
    // The message log: receives "更新行情结构体出错:" and the failure of a fetch.
    std::function<void(const std::string &)> showMsg;
    // OnQuotePush: the fetches of a subscription register it for later changes.
    veloapi::PushCallback pushCallback = nullptr;
};

// Futures markets: host market codes '5', 'a', 'b' and 'c' (not 'd'). Inline: every push
// asks.
// One bit test: the four codes lie within 64 of the first.
inline bool IsFuturesMarket(char market) {
    constexpr unsigned kFirst = VS_MARKET_CFFEX;
    constexpr uint64_t kFutures = 1ULL << (VS_MARKET_CFFEX - kFirst) | 1ULL << (VS_MARKET_ZHENGZHOU - kFirst) |
                                  1ULL << (VS_MARKET_DALIAN - kFirst) | 1ULL << (VS_MARKET_SHANGHAI_FUTURES - kFirst);
    const unsigned at = static_cast<unsigned char>(market) - kFirst;
    return at < 64 && (kFutures >> at & 1) != 0;
}

// Prices below this count as missing.
constexpr double kMissingPrice = 0.0000001;

// Every value of a simple-quote object, read once (each operation takes only the object).
struct SimpleQuoteValues {
    char status = 0;                                              // 3
    double open = 0, high = 0, low = 0, last = 0, prevClose = 0;  // 4..8
    double upper = 0, lower = 0, amount = 0;                      // 9..11
    int32_t volume = 0, minuteIndex = 0, secondPart = 0;          // 12..14
    double futuresValue = 0;                                      // 15
    double optionValue = 0;                                       // 20
    int32_t optionInt = 0;                                        // 21
    char optionText[6] = {};                                      // 22, at most 5 characters
    double value25 = 0, value32 = 0, value33 = 0;                 // 25, 32, 33
};
// The readers of a simple-quote object: each calls exactly the operations its fetch
// uses, once each, in the order the fetch writes them (the quote API sees that sequence).
// A store block's fetch: status, last, open, high, low, volume, previous close, amount;
// for a futures block the limit prices and (withFuturesValue) the futures value; then
// (withOption) the option block's three values.
SimpleQuoteValues ReadBlockQuote(veloapi::ISimpleQuote *quote, bool futures, bool withFuturesValue, bool withOption);
// A NEEQ block's fetch: last, open, high, low, volume, previous close, amount.
SimpleQuoteValues ReadNeeqQuote(veloapi::ISimpleQuote *quote);
// A THostQuote's fetch: last, previous close, open, high, low, volume, amount, limit prices.
SimpleQuoteValues ReadHostQuotePrices(veloapi::ISimpleQuote *quote);
// The option block's three values of a simple quote (the text cut to 5 characters and
// zero-filled behind its end, so it is copied whole). Inline: every simple-quote push writes it.
inline void WriteOptionValues(SZOptionExtra *option, double value, int32_t number, const char (&text)[6]) {
    static_assert(sizeof option->Text22 == sizeof text, "the option text fields match");
    option->Value20 = value;
    option->Value21 = number;
    std::memcpy(option->Text22, text, sizeof option->Text22);
}
inline void WriteOptionBlock(SZOptionExtra *option, const SimpleQuoteValues &q) {
    WriteOptionValues(option, q.optionValue, q.optionInt, q.optionText);
}
// Copies an option text of the quote API into a zero-filled field, cut to 5 characters.
inline void CopyOptionText(char (&field)[6], const char *text) {
    if (!text) return;
    for (size_t i = 0; i + 1 < sizeof field && text[i]; i++) field[i] = text[i];
}
// A NEEQ block's prices, volume and amount; a missing last price becomes the previous close.
void WriteNeeqPrices(TNeeqQuoteRecord *block, const SimpleQuoteValues &q);

// The subscription's fetch: time, status, prices, volume, amount (the last price falls back
// to the previous close), the futures limit prices, the option block and the order book,
// registering the push callback for the simple quote and the order book. The caller has
// set the block's market code and code. guard, when given, is held while the block and
// the option block are written. A failure is reported through ctx.showMsg; the block keeps
// what was written before it.
// since, when given, holds the record's push counts (read under guard) and their values
// before the fetch: a part whose count has moved is left as the newer push wrote it. A part
// the fetch writes counts as one write (the record's notification item compares only the
// parts whose count moved), so a fetch into a record's block passes since.
struct SnapshotSince {
    PushCounts *now = nullptr;
    PushCounts before;
};
void SnapshotQuote(const SnapshotContext &ctx, TQuoteRecord *block, const std::string &apiCode,
                   SZOptionExtra *option, int32_t apiMarketType, RecordLock *guard = nullptr,
                   const SnapshotSince *since = nullptr);
// The NEEQ market-making fetch: prices, volume and amount (no time, no status), investor
// levels and market-maker orders, registering the push callback for each.
void SnapshotNeeqQuote(const SnapshotContext &ctx, TNeeqQuoteRecord *block, const std::string &apiCode,
                       int32_t apiMarketType, RecordLock *guard = nullptr, const SnapshotSince *since = nullptr);
// As SnapshotQuote without push registration and without option block; a futures block
// also gets the futures value (448).
void RefreshQuote(const SnapshotContext &ctx, TQuoteRecord *block, const std::string &apiCode,
                  int32_t apiMarketType, RecordLock *guard = nullptr);

} // namespace vs
