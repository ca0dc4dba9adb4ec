// The level writers: they copy order books and NEEQ market-making levels out of the
// quote API's objects into store blocks, for the snapshot fetches and the push handlers.
#pragma once

#include <cstdint>
#include <string>

#include "api/quote_api.h"
#include "veloshell/records.h"

namespace vs {

// The failure text of an object that gave no level for an index below its count.
inline constexpr char kLevelMissing[] = "档位数据为空";

// Each is a read of the object (which writes the object's log lines into logFile) and an
// apply that only writes the block, so a caller can hold the block's lock for the apply
// alone. UpdateX is the two in a row; it throws std::runtime_error when the object gave
// no level for an index below its count, after applying the levels read before it.

// The values of the levels one read copied, laid out as a block's four level arrays (the
// order book's BidPrice to AskVolume, the NEEQ investor levels' alike), so a read of every
// level is applied as one copy. Volumes keep the object's bits (the NEEQ blocks' signed).
struct LevelArrays {
    double bidPrice[VS_BOOK_LEVELS];
    uint32_t bidVolume[VS_BOOK_LEVELS];
    double askPrice[VS_BOOK_LEVELS];
    uint32_t askVolume[VS_BOOK_LEVELS];
};

struct BookLevels {
    bool present = false;
    int32_t count = 0; // levels the object reported
    int32_t read = 0;  // levels read (at most 10)
    const char *error = nullptr; // set when the object gave no level for an index below its count
    // Only the first `read` of each array are set (nothing else is cleared or written).
    LevelArrays values;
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
    // Only the first bidRead and askRead orders are set.
    veloapi::BookLevel bid[VS_BOOK_LEVELS];
    veloapi::BookLevel ask[VS_BOOK_LEVELS];
};
MakerOrders ReadNEEQZSOrder(const std::string &logFile, veloapi::INeeqOrders *orders);
void ApplyNEEQZSOrder(TNeeqQuoteRecord *block, const MakerOrders &orders);
void UpdateNEEQZSOrder(const std::string &logFile, TNeeqQuoteRecord *block, veloapi::INeeqOrders *orders);

} // namespace vs
