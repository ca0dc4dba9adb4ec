// Snapshot fetches: the current data of one code asked from the quote API and written into
// a store block or a host record, the conversion of a batch result into host records, and
// the three level writers that copy order books and NEEQ market-making levels out of the
// quote API's objects (the push handlers use them too).
//
// Every object the quote API returns is held by an ApiRef and released exactly once; an
// absent object skips its step. No lock is held while the quote API is called: a fetch
// reads an object's values first and, when the caller names the block's guard, writes
// them under it (the library may call back on the same thread).
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "api/quote_api_binding.h"
#include "market/market_index.h"
#include "store/data_index.h"
#include "api/quote_api.h"
#include "veloshell/records.h"

namespace vs {

// Holds one reference of a quote API object and releases it once.
template <class T>
class ApiRef {
public:
    ApiRef() = default;
    explicit ApiRef(T *object) : object_(object) {}
    ~ApiRef() { reset(); }
    ApiRef(ApiRef &&other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    ApiRef &operator=(ApiRef &&other) noexcept {
        if (this != &other) {
            reset();
            object_ = other.object_;
            other.object_ = nullptr;
        }
        return *this;
    }
    ApiRef(const ApiRef &) = delete;
    ApiRef &operator=(const ApiRef &) = delete;

    T *get() const { return object_; }
    T *operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void reset(T *object = nullptr) {
        T *old = object_;
        object_ = object;
        if (old) old->Release();
    }

private:
    T *object_ = nullptr;
};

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

// Futures markets: host market codes '5', 'a', 'b' and 'c' (not 'd').
bool IsFuturesMarket(char market);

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
SimpleQuoteValues ReadSimpleQuote(veloapi::ISimpleQuote *quote);
// The option block's three values of a simple quote (the text cut to 5 characters).
void WriteOptionBlock(SZOptionExtra *option, const SimpleQuoteValues &q);
// A NEEQ block's prices, volume and amount; a missing last price becomes the previous close.
void WriteNeeqPrices(TNeeqQuoteRecord *block, const SimpleQuoteValues &q);

// The subscription's fetch: time, status, prices, volume, amount (the last price falls back
// to the previous close), the futures limit prices, the option block and the order book,
// registering the push callback for the simple quote and the order book. The caller has
// set the block's market code and code. guard, when given, is held while the block and
// the option block are written. A failure is reported through ctx.showMsg; the block keeps
// what was written before it.
// since, when given, holds the record's push counts (read under guard) and their values
// before the fetch: a part whose count has moved is left as the newer push wrote it.
struct SnapshotSince {
    const PushCounts *now = nullptr;
    PushCounts before;
};
void SnapshotQuote(const SnapshotContext &ctx, TQuoteRecord *block, const std::string &apiCode,
                   SZOptionExtra *option, int32_t apiMarketType, std::mutex *guard = nullptr,
                   const SnapshotSince *since = nullptr);
// The NEEQ market-making fetch: prices, volume and amount (no time, no status), investor
// levels and market-maker orders, registering the push callback for each.
void SnapshotNeeqQuote(const SnapshotContext &ctx, TNeeqQuoteRecord *block, const std::string &apiCode,
                       int32_t apiMarketType, std::mutex *guard = nullptr, const SnapshotSince *since = nullptr);
// As SnapshotQuote without push registration and without option block; a futures block
// also gets the futures value (448).
void RefreshQuote(const SnapshotContext &ctx, TQuoteRecord *block, const std::string &apiCode,
                  int32_t apiMarketType, std::mutex *guard = nullptr);
// Straight into a THostQuote that the caller zero-filled and gave its code and market: the
// flag "0", the name (8 bytes, cut at a GBK boundary), prices as received (no fallback of
// the last price), the limit prices and levels 1 to 5.
void FetchHostQuote(const SnapshotContext &ctx, THostQuote *target, const std::string &apiCode,
                    int32_t apiMarketType);
// Appends one new THostQuote (shared allocator; the list's owner frees it) per batch item
// that has an order book and a simple quote, in item order; market code and host code
// (ApiToHostCode, at most 255 characters), levels 1 to 5 and prices. A failure inside one
// step of an item ends that step only.
void BatchToHostQuotes(const SnapshotContext &ctx, VsList *target, veloapi::IBatchRequest *batch, char hostMarket);

// ---- Level writers ----
// Each is a read of the object (which writes the object's log lines into logFile) and an
// apply that only writes the block, so a caller can hold the block's lock for the apply
// alone. UpdateX is the two in a row; it throws std::runtime_error when the object gave
// no level for an index below its count, after applying the levels read before it.

struct BookLevels {
    bool present = false;
    int32_t count = 0; // levels the object reported
    int32_t read = 0;  // levels read (at most 10)
    const char *error = nullptr; // set when the object gave no level for an index below its count
    veloapi::BookLevel bid[VS_BOOK_LEVELS] = {};
    veloapi::BookLevel ask[VS_BOOK_LEVELS] = {};
};

// Order book: levels from the read count on keep their earlier values; level 1 of a
// futures block is also copied to 376..400.
BookLevels ReadRealBidOffer(const std::string &logFile, veloapi::IOrderBook *book);
void ApplyRealBidOffer(TQuoteRecord *block, const BookLevels &levels);
void UpdateRealBidOffer(const std::string &logFile, TQuoteRecord *block, veloapi::IOrderBook *book);

// NEEQ investor levels: levels from the read count on keep their earlier values.
BookLevels ReadNEEQZSLevel(const std::string &logFile, veloapi::INeeqLevels *levels);
void ApplyNEEQZSLevel(TNeeqQuoteRecord *block, const BookLevels &levels);
void UpdateNEEQZSLevel(const std::string &logFile, TNeeqQuoteRecord *block, veloapi::INeeqLevels *levels);

// NEEQ market-maker orders: unlike the other two, orders the object no longer has are
// cleared.
struct MakerOrders {
    bool present = false;
    int32_t bidCount = 0, askCount = 0; // as reported
    int32_t bidRead = 0, askRead = 0;   // read (at most 10 each)
    const char *error = nullptr;
    veloapi::BookLevel bid[VS_BOOK_LEVELS] = {};
    veloapi::BookLevel ask[VS_BOOK_LEVELS] = {};
};
MakerOrders ReadNEEQZSOrder(const std::string &logFile, veloapi::INeeqOrders *orders);
void ApplyNEEQZSOrder(TNeeqQuoteRecord *block, const MakerOrders &orders);
void UpdateNEEQZSOrder(const std::string &logFile, TNeeqQuoteRecord *block, veloapi::INeeqOrders *orders);

} // namespace vs
