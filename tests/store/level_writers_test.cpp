/*
 * Drives the level readers and writers with scripted books and checks which calls they make and
 * which slots they write. A LevelScript holds the levels and the call log, and two thin adapters
 * present it as an order book or as NEEQ investor levels, so one table of cases covers both.
 * Reading yields a BookLevels value and applying it writes the record; the update functions do
 * both and then throw if a level was missing. The script is shared by reference, so it must
 * outlive its adapters, and its log grows until a test clears it.
 */
#include "store/level_writers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness/quote_object.h"
#include "support/log_writer.h"

namespace vs {
namespace {

using veloapi::BookLevel;

// Levels 0 to 11 of a book; the bid at missingBid and the ask at missingAsk are null.
// Every call is recorded in order.
struct LevelScript {
    int32_t count = 0;
    // The default -1 matches no level index, so nothing is missing unless a test sets it.
    int32_t missingBid = -1, missingAsk = -1;
    std::vector<std::string> calls;
    // Two entries more than the ten levels a record takes, so a count of 12 is backed by real
    // levels and a request for index 10 would show up in the log.
    BookLevel bids[12], asks[12];

    LevelScript() {
        for (int i = 0; i < 12; i++) {
            bids[i] = {10.0 + i, 100u + static_cast<uint32_t>(i)};
            // Entry 1 has volume 0xFFFFFF01: 4294967041 read unsigned, -255 as int32_t. The two
            // kinds of record expect different readings of the same bits.
            asks[i] = {20.0 + i, 0xFFFFFF00u + static_cast<uint32_t>(i)}; // negative as NEEQ volumes
        }
    }
    int32_t Count() {
        calls.push_back("count");
        return count;
    }
    const BookLevel *Bid(int32_t i) {
        // Logged before the null answer, so a request for the missing level still appears in the
        // expected calls. The index must be 0 to 11.
        calls.push_back("bid" + std::to_string(i));
        return i == missingBid ? nullptr : &bids[i];
    }
    const BookLevel *Ask(int32_t i) {
        calls.push_back("ask" + std::to_string(i));
        return i == missingAsk ? nullptr : &asks[i];
    }
};

class ScriptedBook : public harness::Uncounted<veloapi::IOrderBook> {
public:
    explicit ScriptedBook(LevelScript &s) : s_(s) {}
    int32_t VA_CALL LevelCount() override { return s_.Count(); }
    const BookLevel *VA_CALL Bid(int32_t i) override { return s_.Bid(i); }
    const BookLevel *VA_CALL Ask(int32_t i) override { return s_.Ask(i); }

private:
    LevelScript &s_;
};

class ScriptedNeeqLevels : public harness::Uncounted<veloapi::INeeqLevels> {
public:
    explicit ScriptedNeeqLevels(LevelScript &s) : s_(s) {}
    // This and the next two methods log nothing, so the expected call lists hold count, bid and
    // ask requests alone.
    int32_t VA_CALL TimeStamp() override { return 0; }
    void VA_CALL Slot4() override {}
    void VA_CALL Slot5() override {}
    int32_t VA_CALL LevelCount() override { return s_.Count(); }
    const BookLevel *VA_CALL Bid(int32_t i) override { return s_.Bid(i); }
    const BookLevel *VA_CALL Ask(int32_t i) override { return s_.Ask(i); }

private:
    LevelScript &s_;
};

class LogThreshold {
public:
    // The exchange sets the new level and hands back the old one in one step; the destructor
    // restores it, so the global level does not leak into other tests, even on an early return.
    explicit LogThreshold(int32_t level) : previous_(gLogLevel.exchange(level)) {}
    ~LogThreshold() { gLogLevel = previous_; }

private:
    int32_t previous_;
};

// Neither marker equals a scripted value (prices run from 10 to 31, volumes from 100 to 111 or
// from 0xFFFFFF00), so a slot that was written cannot pass for an untouched one.
constexpr double kEarlierPrice = -7.0;
constexpr uint32_t kEarlierVolume = 77;

// The read of a book: the calls in order, then levels 0 to `read`-1 written and the rest
// as they were, for an order book and for NEEQ investor levels, with and without the
// level-5 lines (each has a loop of its own).
TEST(LevelWritersTest, LevelsReadInOrderUpToTheFirstMissingOne) {
    struct Case {
        const char *what;
        int32_t count, missingBid, missingAsk;
        // Counts levels with both sides present. With ask 6 missing it is 6, although bid 6 was
        // returned.
        int32_t read;
        bool fails;
        std::vector<std::string> calls; // after "count"
    };
    // Bid and ask alternate level by level: pairs(2) is bid0, ask0, bid1, ask1.
    const auto pairs = [](int n) {
        std::vector<std::string> calls;
        for (int i = 0; i < n; i++) calls.insert(calls.end(), {"bid" + std::to_string(i), "ask" + std::to_string(i)});
        return calls;
    };
    const auto with = [](std::vector<std::string> calls, std::vector<std::string> more) {
        calls.insert(calls.end(), more.begin(), more.end());
        return calls;
    };
    const Case cases[] = {
        {"a full book", 10, -1, -1, 10, false, pairs(10)},
        {"more than ten: indexes from 10 are never asked", 12, -1, -1, 10, false, pairs(10)},
        {"three levels", 3, -1, -1, 3, false, pairs(3)},
        {"no level", 0, -1, -1, 0, false, {}},
        {"a negative count", -4, -1, -1, 0, false, {}},
        {"bid 4 missing: its ask is not asked", 10, 4, -1, 4, true, with(pairs(4), {"bid4"})},
        {"ask 6 missing: bid 6 is not written", 8, -1, 6, 6, true, with(pairs(6), {"bid6", "ask6"})},
        {"the first bid missing", 10, 0, -1, 0, true, {"bid0"}},
        {"the last ask missing", 10, -1, 9, 9, true, with(pairs(9), {"bid9", "ask9"})},
    };
    for (const int32_t threshold : {0, 5}) {
        // Scoped to the loop body, so the earlier level is back before the next threshold is set.
        LogThreshold logLevel(threshold);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", log threshold " + std::to_string(threshold));
            LevelScript s;
            s.count = c.count;
            s.missingBid = c.missingBid;
            s.missingAsk = c.missingAsk;

            TQuoteRecord block;
            // Zeroing the whole record gives every byte a known value, which the byte-wise
            // comparison at the end depends on.
            std::memset(&block, 0, sizeof block);
            block.Market = '1';
            TNeeqQuoteRecord neeq;
            std::memset(&neeq, 0, sizeof neeq);
            for (int l = 0; l < VS_BOOK_LEVELS; l++) {
                block.BidPrice[l] = block.AskPrice[l] = neeq.InvestorBidPrice[l] = neeq.InvestorAskPrice[l] = kEarlierPrice;
                block.BidVolume[l] = block.AskVolume[l] = kEarlierVolume;
                neeq.InvestorBidVolume[l] = neeq.InvestorAskVolume[l] = static_cast<int32_t>(kEarlierVolume);
            }
            // Copied after the markers are in place, so the copies show the records exactly as the
            // writers find them.
            TQuoteRecord blockBefore = block;
            TNeeqQuoteRecord neeqBefore = neeq;

            ScriptedBook book(s);
            const BookLevels levels = ReadRealBidOffer(std::string(), &book);
            EXPECT_EQ(s.calls, with({"count"}, c.calls));
            EXPECT_TRUE(levels.present);
            // The count is kept as the book reported it, even 12 or -4; it is `read` that stays
            // within 0 to 10.
            EXPECT_EQ(levels.count, c.count);
            EXPECT_EQ(levels.read, c.read);
            // The read itself does not throw. It carries the error along with the levels read so
            // far, so they can still be applied.
            EXPECT_EQ(levels.error != nullptr, c.fails);
            ApplyRealBidOffer(&block, levels);

            // Without this the second reader's calls would follow the first's and the comparison
            // would fail.
            s.calls.clear();
            ScriptedNeeqLevels investor(s);
            const BookLevels neeqLevels = ReadNEEQZSLevel(std::string(), &investor);
            EXPECT_EQ(s.calls, with({"count"}, c.calls));
            EXPECT_EQ(neeqLevels.read, c.read);
            ApplyNEEQZSLevel(&neeq, neeqLevels);

            for (int l = 0; l < VS_BOOK_LEVELS; l++) {
                SCOPED_TRACE(l);
                // With `read` 4, levels 0 to 3 must hold the script's values and levels 4 to 9 the
                // markers.
                const bool read = l < c.read;
                // Copied out: the levels are packed.
                const double bidPrice = read ? static_cast<double>(s.bids[l].price) : kEarlierPrice;
                const double askPrice = read ? static_cast<double>(s.asks[l].price) : kEarlierPrice;
                const uint32_t bidVolume = read ? static_cast<uint32_t>(s.bids[l].volume) : kEarlierVolume;
                const uint32_t askVolume = read ? static_cast<uint32_t>(s.asks[l].volume) : kEarlierVolume;
                EXPECT_EQ(block.BidPrice[l], bidPrice);
                EXPECT_EQ(block.BidVolume[l], bidVolume);
                EXPECT_EQ(block.AskPrice[l], askPrice);
                EXPECT_EQ(block.AskVolume[l], askVolume);
                EXPECT_EQ(neeq.InvestorBidPrice[l], bidPrice);
                EXPECT_EQ(neeq.InvestorBidVolume[l], static_cast<int32_t>(bidVolume));
                EXPECT_EQ(neeq.InvestorAskPrice[l], askPrice);
                EXPECT_EQ(neeq.InvestorAskVolume[l], static_cast<int32_t>(askVolume));
            }
            // Nothing outside the level arrays changes.
            std::memcpy(blockBefore.BidPrice, block.BidPrice, sizeof(LevelArrays));
            // One copy starting at the first array takes in all four, which relies on them lying
            // together as in LevelArrays. Once these bytes are equal, any remaining difference is
            // a write outside the levels.
            std::memcpy(neeqBefore.InvestorBidPrice, neeq.InvestorBidPrice, sizeof(LevelArrays));
            EXPECT_EQ(std::memcmp(&blockBefore, &block, sizeof block), 0);
            EXPECT_EQ(std::memcmp(&neeqBefore, &neeq, sizeof neeq), 0);
        }
    }
}

TEST(LevelWritersTest, FuturesBlocksGetLevelOneCopiesWhenALevelWasRead) {
    LevelScript s;
    ScriptedBook book(s);
    for (const char market : {'5', 'a', 'b', 'c', 'd', '1'}) {
        SCOPED_TRACE(std::string(1, market));
        // Of the markets tried here, 'd' and '1' must leave the futures fields at zero.
        const bool futures = market != 'd' && market != '1';
        TQuoteRecord block;
        std::memset(&block, 0, sizeof block);
        block.Market = market;
        s.count = 0;
        ApplyRealBidOffer(&block, ReadRealBidOffer(std::string(), &book));
        EXPECT_EQ(block.FutBidPrice1, 0.0) << "no level read, no copy";
        // The same block is applied again, now with two levels; the copies must come from level 0,
        // with bid 10.0 and volume 100.
        s.count = 2;
        ApplyRealBidOffer(&block, ReadRealBidOffer(std::string(), &book));
        EXPECT_EQ(block.FutBidPrice1, futures ? 10.0 : 0.0);
        EXPECT_EQ(block.FutBidVolume1, futures ? 100.0 : 0.0);
        EXPECT_EQ(block.FutAskPrice1, futures ? 20.0 : 0.0);
        // 0xFFFFFF00 is 4294967040; a signed reading would give -256.
        EXPECT_EQ(block.FutAskVolume1, futures ? 4294967040.0 : 0.0) << "read unsigned";
    }
}

TEST(LevelWritersTest, UpdateThrowsAfterWritingTheLevelsBeforeTheMissingOne) {
    LevelScript s;
    s.count = 5;
    s.missingAsk = 2;
    TQuoteRecord block;
    std::memset(&block, 0, sizeof block);
    block.Market = '1';
    ScriptedBook book(s);
    EXPECT_THROW(UpdateRealBidOffer(std::string(), &block, &book), std::runtime_error);
    EXPECT_EQ(block.AskPrice[1], 21.0);
    // Bid 2 was available, but its ask was not, so neither side of level 2 is written.
    EXPECT_EQ(block.BidPrice[2], 0.0);
    TNeeqQuoteRecord neeq;
    std::memset(&neeq, 0, sizeof neeq);
    // The script still has ask 2 missing, so the investor levels also stop after levels 0 and 1.
    ScriptedNeeqLevels investor(s);
    EXPECT_THROW(UpdateNEEQZSLevel(std::string(), &neeq, &investor), std::runtime_error);
    EXPECT_EQ(neeq.InvestorAskVolume[1], static_cast<int32_t>(0xFFFFFF01u));
    EXPECT_EQ(neeq.InvestorBidPrice[2], 0.0);
}

} // namespace
} // namespace vs
