#include "store/host_quote_fetch.h"
#include "store/level_writers.h"
#include "store/snapshot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "extended_bytes.h"
#include "fake_env.h"
#include "fake_quote_api.h"
#include "harness/quote_object.h"
#include "support/short_string.h"
#include "veloshell/vs_list.h"

namespace vs {
namespace {

using testkit::ExtendedAt;
using testkit::ExtendedOf;
using testkit::FakeInstrument;
using testkit::FakeQuoteApi;


// Price and volume both rise by 1 per level: Levels(3, 50.0, 500) gives 50/500, 51/501 and 52/502.
// A value found in a record therefore tells which level and which list it came from.
std::vector<veloapi::BookLevel> Levels(int count, double price0, uint32_t volume0) {
    std::vector<veloapi::BookLevel> levels;
    for (int i = 0; i < count; i++) levels.push_back({price0 + i, volume0 + static_cast<uint32_t>(i)});
    return levels;
}

// The single quote fields all have different values, so a fetch that mixes up two of them is
// noticed. Both book sides get 12 levels, two more than the ten a quote block is checked for.
FakeInstrument Instrument(int32_t type, const std::string &code) {
    FakeInstrument i;
    i.marketType = type;
    i.apiCode = code;
    i.name = "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0\xB9\xC9"; // five double-byte characters
    i.quote.status = 'T';
    i.quote.open = 10.1;
    i.quote.high = 10.9;
    i.quote.low = 9.8;
    i.quote.last = 10.4;
    i.quote.prevClose = 10.2;
    i.quote.upper = 11.22;
    i.quote.lower = 9.18;
    i.quote.amount = 123456.5;
    i.quote.volume = 4200;
    i.quote.futuresValue = 77.5;
    i.quote.optionValue = 1.25;
    i.quote.optionInt = 9;
    i.quote.optionText = "ABCDEFG";
    i.bids = Levels(12, 10.0, 100);
    i.asks = Levels(12, 20.0, 200);
    return i;
}

class SnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        functions_ = api_.Functions();
        // The context points at functions_ and holds no copy, so a test can still replace an entry
        // after SetUp and the next fetch uses it.
        ctx_.api = &functions_;
        ctx_.market = &market_;
        ctx_.logFile = &logFile_;
        ctx_.showMsg = [this](const std::string &text) { messages_.push_back(text); };
        ctx_.pushCallback = nullptr;
        // A baseline is taken because the count is static and shared by all tests; only the
        // difference made by this test matters.
        liveAtStart_ = FakeQuoteApi::LiveObjects();
        // The fixed time shows up in the results: 101530 in the Time field and 20261222101530 in a
        // failure message.
        clock_.SetNow(2026, 12, 22, 10, 15, 30);
    }
    void TearDown() override { EXPECT_EQ(FakeQuoteApi::LiveObjects(), liveAtStart_) << "an object was not released"; }

    testkit::FakeClockEnv clock_;
    ScopedEnv scoped_{&clock_};
    FakeQuoteApi api_;
    QuoteApiFunctions functions_;
    ProviderSettings settings_;
    std::string logFile_;
    std::atomic<bool> firstMarketCheck_{false};
    // Constructed from functions_, settings_, logFile_ and firstMarketCheck_, so these four must
    // stay declared above it.
    MarketIndex market_{functions_, settings_, logFile_, firstMarketCheck_};
    SnapshotContext ctx_;
    std::vector<std::string> messages_;
    int liveAtStart_ = 0;
};

// Exactly the four futures codes, over every byte a market code can be ('d' and the
// neighbours of each code are not).
TEST(FuturesMarketTest, OnlyTheFourFuturesCodes) {
    for (int code = 0; code < 256; code++) {
        const char market = static_cast<char>(code);
        const bool futures = market == '5' || market == 'a' || market == 'b' || market == 'c';
        EXPECT_EQ(IsFuturesMarket(market), futures) << "market code " << code;
    }
}

// The instrument type is 0x101 in all eight cases and just block.Market differs, so it is the
// market character already in the block that decides whether the futures fields are filled. It
// must be set before each fetch.
TEST_F(SnapshotTest, QuoteBlockFieldsAndFuturesOnlyFields) {
    struct Case {
        char market;
        bool futures;
    };
    for (Case c : {Case{'1', false}, Case{'2', false}, Case{'d', false}, Case{'9', false}, Case{'5', true},
                   Case{'a', true}, Case{'b', true}, Case{'c', true}}) {
        SCOPED_TRACE(std::string(1, c.market));
        api_.SetInstrument(Instrument(0x101, "AB600000"));
        TQuoteRecord block;
        std::memset(&block, 0, sizeof block);
        block.Market = c.market;
        SZOptionExtra option;
        SnapshotQuote(ctx_, &block, "ab600000", &option, 0x101);

        EXPECT_EQ(api_.StockInfoRequests().back().code, "AB600000") << "the code is upper-cased";
        // The time is packed as hour * 10000 + minute * 100 + second, so 10:15:30 becomes 101530.
        EXPECT_EQ(block.Time, 101530);
        EXPECT_EQ(block.Status, 'T');
        EXPECT_EQ(block.Last, 10.4);
        EXPECT_EQ(block.Open, 10.1);
        EXPECT_EQ(block.High, 10.9);
        EXPECT_EQ(block.Low, 9.8);
        EXPECT_EQ(block.PrevClose, 10.2);
        EXPECT_EQ(block.Volume, 4200.0);
        EXPECT_EQ(block.Amount, 123456.5);
        EXPECT_EQ(option.Value20, 1.25);
        EXPECT_EQ(option.Value21, 9);
        // Five of the seven characters of ABCDEFG are kept, followed by a terminating zero.
        EXPECT_STREQ(option.Text22, "ABCDE");
        // 12 levels: levels 1 to 10.
        for (int i = 0; i < 10; i++) {
            EXPECT_EQ(block.BidPrice[i], 10.0 + i);
            EXPECT_EQ(block.BidVolume[i], 100u + i);
            EXPECT_EQ(block.AskPrice[i], 20.0 + i);
            EXPECT_EQ(block.AskVolume[i], 200u + i);
        }
        // For markets '5', 'a', 'b' and 'c' the limits are filled and the first book level is
        // copied into the Fut fields. For the others the zeros from the memset must survive.
        EXPECT_EQ(block.UpLimit, c.futures ? 11.22 : 0.0);
        EXPECT_EQ(block.DownLimit, c.futures ? 9.18 : 0.0);
        EXPECT_EQ(block.FutBidPrice1, c.futures ? 10.0 : 0.0);
        EXPECT_EQ(block.FutAskPrice1, c.futures ? 20.0 : 0.0);
        EXPECT_EQ(block.FutBidVolume1, c.futures ? 100.0 : 0.0);
        EXPECT_EQ(block.FutAskVolume1, c.futures ? 200.0 : 0.0);
        EXPECT_EQ(block.FuturesValue, 0.0) << "only the refresh carries the futures value";

        // Clearing the block again keeps values of the snapshot from satisfying the checks on the
        // refresh. It also wipes Market, which has to be set once more.
        std::memset(&block, 0, sizeof block);
        block.Market = c.market;
        RefreshQuote(ctx_, &block, "AB600000", 0x101);
        EXPECT_EQ(block.FuturesValue, c.futures ? 77.5 : 0.0);
        EXPECT_EQ(block.UpLimit, c.futures ? 11.22 : 0.0);
        EXPECT_EQ(block.Last, 10.4);
    }
    EXPECT_TRUE(messages_.empty());
}

// A fetch into a record's block writes a part only while no push has written it since the
// fetch began, and counts each part it writes as one more write (the record's notification
// item compares only the parts whose count moved).
TEST_F(SnapshotTest, RecordFetchWritesAndCountsOnlyThePartsNoPushWroteMeanwhile) {
    struct Case {
        const char *what;
        PushCounts before, now; // the counts when the fetch began, and when it writes
        bool pricesWritten, levelsWritten;
    };
    const Case cases[] = {
        {"no push meanwhile", {3, 5}, {3, 5}, true, true},
        {"a simple quote meanwhile", {3, 5}, {4, 5}, false, true},
        {"an order book meanwhile", {3, 5}, {3, 6}, true, false},
        {"both meanwhile", {3, 5}, {4, 6}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        api_.SetInstrument(Instrument(0x101, "600000"));
        TQuoteRecord block;
        std::memset(&block, 0, sizeof block);
        block.Market = '1';
        SZOptionExtra option;
        RecordLock guard;
        PushCounts counts = c.now;
        SnapshotSince since;
        since.now = &counts;
        since.before = c.before;
        SnapshotQuote(ctx_, &block, "600000", &option, 0x101, &guard, &since);

        EXPECT_EQ(block.Last, c.pricesWritten ? 10.4 : 0.0);
        EXPECT_EQ(block.BidPrice[0], c.levelsWritten ? 10.0 : 0.0);
        EXPECT_EQ(counts.prices, c.now.prices + (c.pricesWritten ? 1u : 0u));
        EXPECT_EQ(counts.levels, c.now.levels + (c.levelsWritten ? 1u : 0u));
    }
    EXPECT_TRUE(messages_.empty());
}

// One block passes through the missing-data cases in turn, so each step builds on what the step
// before left in it.
TEST_F(SnapshotTest, MissingLastPriceAndMissingObjects) {
    FakeInstrument i = Instrument(0x102, "000001");
    i.quote.last = 0;
    i.quote.prevClose = 10.5;
    i.hasBook = false;
    api_.SetInstrument(i);
    TQuoteRecord block;
    std::memset(&block, 0, sizeof block);
    block.Market = '2';
    // The instrument's bids start at 10.0, so a 3.5 found later can only be this preset value.
    block.BidPrice[0] = 3.5;
    SnapshotQuote(ctx_, &block, "000001", nullptr, 0x102);
    EXPECT_EQ(block.Last, 10.5) << "a missing last price becomes the previous close";
    EXPECT_EQ(block.BidPrice[0], 3.5) << "no order book: the levels stay";

    // No quote object: the order book is still applied.
    i.quote.last = 7;
    i.hasQuote = false;
    i.hasBook = true;
    api_.SetInstrument(i);
    SnapshotQuote(ctx_, &block, "000001", nullptr, 0x102);
    // The instrument now has a last price of 7, so 10.5 is the value left by the first fetch and
    // no quote field was written.
    EXPECT_EQ(block.Last, 10.5);
    EXPECT_EQ(block.BidPrice[0], 10.0);

    // An unknown code leaves the block untouched.
    TQuoteRecord before = block;
    SnapshotQuote(ctx_, &block, "999999", nullptr, 0x102);
    RefreshQuote(ctx_, &block, "999999", 0x102);
    EXPECT_EQ(std::memcmp(&before, &block, sizeof block), 0);

    // The host record keeps a missing last price as 0.
    i.hasQuote = true;
    i.quote.last = 0;
    api_.SetInstrument(i);
    THostQuote host;
    std::memset(&host, 0, sizeof host);
    FetchHostQuote(ctx_, &host, "000001", 0x102);
    // A previous close of 10.5 is available here too, yet it does not replace the missing last
    // price as it does in SnapshotQuote.
    EXPECT_EQ(ExtendedAt(host.Last), ExtendedOf(0.0));
    EXPECT_EQ(ExtendedAt(host.PrevClose), ExtendedOf(10.5));
    EXPECT_TRUE(messages_.empty());
}

// Long lists are fetched first and shorter ones then go into the same record. The levels beyond
// the shorter list show whether a writer keeps old values or clears them.
TEST_F(SnapshotTest, LevelWritersKeepOrClearLevelsTheObjectNoLongerHas) {
    TQuoteRecord block;
    std::memset(&block, 0, sizeof block);
    block.Market = '1';
    FakeInstrument i = Instrument(0x101, "600000");
    api_.SetInstrument(i);
    SnapshotQuote(ctx_, &block, "600000", nullptr, 0x101);
    i.bids = Levels(3, 50.0, 500);
    i.asks = Levels(3, 60.0, 600);
    api_.SetInstrument(i);
    SnapshotQuote(ctx_, &block, "600000", nullptr, 0x101);
    for (int l = 0; l < 10; l++) {
        // Levels 0 to 2 come from the second fetch, with bids 50 to 52. Levels 3 to 9 still hold
        // bids 13 to 19 from the first.
        EXPECT_EQ(block.BidPrice[l], l < 3 ? 50.0 + l : 10.0 + l) << l;
        EXPECT_EQ(block.AskVolume[l], l < 3 ? 600u + l : 200u + l) << l;
    }

    // NEEQ: investor levels stay like the order book; market-maker orders are cleared.
    FakeInstrument n = Instrument(0x10B, "430001");
    n.neeqBids = Levels(5, 1.0, 10);
    n.neeqAsks = Levels(5, 2.0, 20);
    n.makerBids = Levels(5, 3.0, 30);
    n.makerAsks = Levels(5, 4.0, 40);
    api_.SetInstrument(n);
    TNeeqQuoteRecord neeq;
    std::memset(&neeq, 0, sizeof neeq);
    SnapshotNeeqQuote(ctx_, &neeq, "430001", 0x10B);
    EXPECT_EQ(neeq.Last, 10.4);
    EXPECT_EQ(neeq.Volume, 4200.0);
    EXPECT_EQ(neeq.UpLimit, 0.0) << "the fetch writes no limit prices";
    n.neeqBids = Levels(2, 5.0, 50);
    n.neeqAsks = Levels(2, 6.0, 60);
    n.makerBids = Levels(4, 7.0, 70);
    // An empty side must be cleared as well: the first fetch left five maker asks in the record.
    n.makerAsks.clear();
    api_.SetInstrument(n);
    SnapshotNeeqQuote(ctx_, &neeq, "430001", 0x10B);
    for (int l = 0; l < 10; l++) {
        SCOPED_TRACE(l);
        // At index 4 the two rules part. The investor bid keeps 1.0 + 4 = 5.0 from the first
        // fetch, while the maker bid of 3.0 + 4 = 7.0 is reset to 0 because the second fetch has
        // just four maker bids. From index 5 on nothing was ever written.
        EXPECT_EQ(neeq.InvestorBidPrice[l], l < 2 ? 5.0 + l : l < 5 ? 1.0 + l : 0.0);
        EXPECT_EQ(neeq.InvestorAskVolume[l], l < 2 ? 60 + l : l < 5 ? 20 + l : 0);
        EXPECT_EQ(neeq.MakerBidPrice[l], l < 4 ? 7.0 + l : 0.0);
        EXPECT_EQ(neeq.MakerBidVolume[l], l < 4 ? 70 + l : 0);
        EXPECT_EQ(neeq.MakerAskPrice[l], 0.0);
        EXPECT_EQ(neeq.MakerAskVolume[l], 0);
    }

    // Absent objects change nothing.
    const TQuoteRecord before = block;
    UpdateRealBidOffer(logFile_, &block, nullptr);
    EXPECT_EQ(std::memcmp(&before, &block, sizeof block), 0);
    const TNeeqQuoteRecord neeqBefore = neeq;
    UpdateNEEQZSLevel(logFile_, &neeq, nullptr);
    UpdateNEEQZSOrder(logFile_, &neeq, nullptr);
    EXPECT_EQ(std::memcmp(&neeqBefore, &neeq, sizeof neeq), 0);
}

TEST_F(SnapshotTest, HostQuoteFetchNameFlagAndFiveLevels) {
    FakeInstrument i = Instrument(0x101, "600000");
    i.bids[0].volume = 0x80000001u; // read unsigned
    api_.SetInstrument(i);
    THostQuote host;
    std::memset(&host, 0, sizeof host);
    FetchHostQuote(ctx_, &host, "600000", 0x101);
    EXPECT_EQ(ReadShortString(host.Flag), "0");
    // The ten-byte name is cut to eight bytes, which is four whole double-byte characters.
    EXPECT_EQ(ReadShortString(host.Name), i.name.substr(0, 8));
    EXPECT_EQ(ExtendedAt(host.Last), ExtendedOf(10.4));
    EXPECT_EQ(ExtendedAt(host.Volume), ExtendedOf(4200.0));
    EXPECT_EQ(ExtendedAt(host.UpLimit), ExtendedOf(11.22));
    EXPECT_EQ(ExtendedAt(host.DownLimit), ExtendedOf(9.18));
    // Read as unsigned this is 2147483649; a signed 32-bit read would give a negative volume.
    EXPECT_EQ(ExtendedAt(host.BidVolume[0]), ExtendedOf(0x80000001u));
    for (int l = 0; l < 5; l++) {
        EXPECT_EQ(ExtendedAt(host.BidPrice[l]), ExtendedOf(10.0 + l));
        EXPECT_EQ(ExtendedAt(host.AskPrice[l]), ExtendedOf(20.0 + l));
        EXPECT_EQ(ExtendedAt(host.AskVolume[l]), ExtendedOf(200u + static_cast<uint32_t>(l)));
    }
    EXPECT_EQ(host.Reserved1344[0], 0) << "levels 6 to 10 never reach the host record";

    // A name whose 8th byte starts a double-byte character is cut before it.
    i.name = "A\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0";
    api_.SetInstrument(i);
    std::memset(&host, 0, sizeof host);
    FetchHostQuote(ctx_, &host, "600000", 0x101);
    // The name has 1 + 4 * 2 = 9 bytes. Eight bytes would include half of the fourth pair, so
    // seven remain.
    EXPECT_EQ(ReadShortString(host.Name), "A\xC6\xD6\xB7\xA2\xD2\xF8");

    // Unknown code: only the flag.
    std::memset(&host, 0, sizeof host);
    FetchHostQuote(ctx_, &host, "999999", 0x101);
    // Comparing with a zeroed record that has just Flag set proves that an unknown code writes no
    // other field.
    THostQuote flagOnly;
    std::memset(&flagOnly, 0, sizeof flagOnly);
    WriteShortString(flagOnly.Flag, "0");
    EXPECT_EQ(std::memcmp(&host, &flagOnly, sizeof host), 0);
}

// Of the four items, b lacks the order book and d the quote, and both are left out. A last price
// of 0 is no reason to skip, so c is delivered.
TEST_F(SnapshotTest, BatchSkipsItemsWithoutOrderBookOrQuote) {
    FakeInstrument a = Instrument(0x101, "600000");
    FakeInstrument b = Instrument(0x101, "600001");
    b.hasBook = false;
    FakeInstrument c = Instrument(0x101, "600002");
    c.quote.last = 0; // kept as 0
    FakeInstrument d = Instrument(0x101, "600003");
    d.hasQuote = false;
    for (const FakeInstrument &i : {a, b, c, d}) api_.SetInstrument(i);
    market_.AddCodeMapping("1,HOST02", "600002"); // ApiToHostCode maps 600002 back to HOST02

    veloapi::IBatchRequest *batch = functions_.CreatRealTimeEX();
    const char *codes[] = {"600000", "600001", "600002", "600003"};
    functions_.GetRealTimeEx(batch, 0x101, 4, codes, 0);
    VsList *list = vs_list_new();
    BatchToHostQuotes(ctx_, list, batch, '1');
    // The batch is released before the list is read, so the list items must hold their own values
    // and not depend on the batch.
    batch->Release();

    // This has to stop the test on failure, because items 0 and 1 are read next.
    ASSERT_EQ(list->count, 2);
    const auto *first = static_cast<const THostQuote *>(list->items[0]);
    const auto *second = static_cast<const THostQuote *>(list->items[1]);
    EXPECT_EQ(ReadShortString(first->Code), "600000");
    // The second item is the third code requested, since 600001 was skipped without leaving a gap.
    EXPECT_EQ(ReadShortString(second->Code), "HOST02");
    EXPECT_EQ(ReadShortString(first->Market), "1");
    EXPECT_EQ(ExtendedAt(first->Last), ExtendedOf(10.4));
    EXPECT_EQ(ExtendedAt(second->Last), ExtendedOf(0.0));
    EXPECT_EQ(ExtendedAt(first->BidPrice[4]), ExtendedOf(14.0));
    // No second code copy, name or flag.
    EXPECT_EQ(first->Code2[0], 0);
    EXPECT_EQ(first->Name[0], 0);
    EXPECT_EQ(first->Flag[0], 0);
    vs_list_free(list);
}

// A stock whose order book has no second level: the fetch fails after level 1.
class BrokenBook : public harness::Held<veloapi::IOrderBook> {
public:
    // Announcing three levels makes the fetch go on to index 1, where Bid and Ask return null.
    int32_t VA_CALL LevelCount() override { return 3; }
    const veloapi::BookLevel *VA_CALL Bid(int32_t i) override { return i == 0 ? &level : nullptr; }
    const veloapi::BookLevel *VA_CALL Ask(int32_t i) override { return i == 0 ? &level : nullptr; }
    veloapi::BookLevel level{8.5, 80};
};
class BrokenStock : public harness::Held<veloapi::IStockInfo> {
public:
    veloapi::IMinuteData *VA_CALL MinuteData(veloapi::PushCallback, int32_t) override { return nullptr; }
    VA_UNUSED_SLOT(4)
    veloapi::ISimpleQuote *VA_CALL SimpleQuote(veloapi::PushCallback, int32_t) override { return nullptr; }
    veloapi::IOrderBook *VA_CALL OrderBook(veloapi::PushCallback, int32_t) override {
        // Each caller receives a reference of its own and has to release it; the object itself is
        // a member and lives as long as the stock.
        book.AddRef();
        return &book;
    }
    veloapi::ICodeInfo *VA_CALL CodeInfo(void *) override { return nullptr; }
    VA_UNUSED_SLOT(8)
    VA_UNUSED_SLOT(9)
    VA_UNUSED_SLOT(10)
    VA_UNUSED_SLOT(11)
    VA_UNUSED_SLOT(12)
    VA_UNUSED_SLOT(13)
    veloapi::INeeqLevels *VA_CALL NeeqLevels(veloapi::PushCallback, int32_t) override { return nullptr; }
    VA_UNUSED_SLOT(15)
    veloapi::INeeqOrders *VA_CALL NeeqOrders(veloapi::PushCallback, int32_t) override { return nullptr; }
    BrokenBook book;
};
// Global because GetStockInfo is a plain function pointer and its replacement cannot capture
// anything from the fixture.
BrokenStock gBrokenStock;
veloapi::IStockInfo *VA_CALL BrokenGetStockInfo(int32_t, const char *) {
    gBrokenStock.AddRef();
    return &gBrokenStock;
}

// The simple-quote operations each fetch calls, in order: exactly those it writes, once
// each (a store block's limit prices and futures value only on futures markets).
TEST_F(SnapshotTest, EachFetchAsksTheQuoteForWhatItWritesInOrder) {
    using Sequence = std::vector<std::string>;
    const Sequence blockPrices = {"quote.7", "quote.4", "quote.5", "quote.6", "quote.12", "quote.8", "quote.11"};
    const auto cat = [](std::initializer_list<Sequence> parts) {
        Sequence all;
        for (const Sequence &p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // Only the simple quote's operations: the order books have their own writers.
    const auto quoteCalls = [](const Sequence &calls) {
        Sequence quote;
        for (const std::string &c : calls)
            if (c.rfind("quote.", 0) == 0) quote.push_back(c);
        return quote;
    };
    struct Case {
        const char *what;
        char market;
        std::function<void()> fetch;
        Sequence expected;
    };
    TQuoteRecord block;
    SZOptionExtra option;
    TNeeqQuoteRecord neeq;
    THostQuote host;
    const Case cases[] = {
        {"SnapshotQuote", '1', [&] { SnapshotQuote(ctx_, &block, "600000", &option, 0x101); },
         cat({{"quote.3"}, blockPrices, {"quote.20", "quote.21", "quote.22"}})},
        {"SnapshotQuote, futures", '5', [&] { SnapshotQuote(ctx_, &block, "600000", &option, 0x101); },
         cat({{"quote.3"}, blockPrices, {"quote.9", "quote.10", "quote.20", "quote.21", "quote.22"}})},
        {"RefreshQuote", '1', [&] { RefreshQuote(ctx_, &block, "600000", 0x101); }, cat({{"quote.3"}, blockPrices})},
        {"RefreshQuote, futures", 'a', [&] { RefreshQuote(ctx_, &block, "600000", 0x101); },
         cat({{"quote.3"}, blockPrices, {"quote.9", "quote.10", "quote.15"}})},
        {"SnapshotNeeqQuote", '9', [&] { SnapshotNeeqQuote(ctx_, &neeq, "600000", 0x101); }, blockPrices},
        {"FetchHostQuote", '1', [&] { FetchHostQuote(ctx_, &host, "600000", 0x101); },
         {"quote.7", "quote.8", "quote.4", "quote.5", "quote.6", "quote.12", "quote.11", "quote.9", "quote.10"}},
        {"BatchToHostQuotes", '1',
         [&] {
             veloapi::IBatchRequest *batch = functions_.CreatRealTimeEX();
             const char *codes[] = {"600000"};
             functions_.GetRealTimeEx(batch, 0x101, 1, codes, 0);
             VsList *list = vs_list_new();
             BatchToHostQuotes(ctx_, list, batch, '1');
             batch->Release();
             vs_list_free(list);
         },
         {"quote.7", "quote.8", "quote.4", "quote.5", "quote.6", "quote.12", "quote.11", "quote.9", "quote.10"}},
    };
    api_.SetInstrument(Instrument(0x101, "600000"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(&block, 0, sizeof block);
        block.Market = c.market;
        FakeQuoteApi::StartRecording();
        c.fetch();
        EXPECT_EQ(quoteCalls(FakeQuoteApi::StopRecording()), c.expected);
    }
}

// Levels go straight into the block, so a failure at the second one leaves the first written and
// the preset 4.0 untouched. The error reaches the caller as a message through showMsg.
TEST_F(SnapshotTest, FailureIsReportedAndKeepsWhatWasWritten) {
    functions_.GetStockInfo = &BrokenGetStockInfo;
    TQuoteRecord block;
    std::memset(&block, 0, sizeof block);
    block.Market = '1';
    block.BidPrice[1] = 4.0;
    SnapshotQuote(ctx_, &block, "600000", nullptr, 0x101);
    ASSERT_EQ(messages_.size(), 1u);
    // The text is made of a fixed prefix, the pinned clock time and the cause of the failure.
    EXPECT_EQ(messages_[0], "更新行情结构体出错:20261222101530档位数据为空");
    EXPECT_EQ(block.BidPrice[0], 8.5) << "the level before the failure stays written";
    EXPECT_EQ(block.BidPrice[1], 4.0);
    RefreshQuote(ctx_, &block, "600000", 0x101);
    EXPECT_EQ(messages_.size(), 2u);
    // Two fetches have failed by now, so a count back at 1 shows that the failure path gives up
    // its references too.
    EXPECT_EQ(gBrokenStock.References().Refs(), 1u) << "the stock object is released once per fetch";
    EXPECT_EQ(gBrokenStock.book.References().Refs(), 1u) << "the order book is released once per fetch";
}

} // namespace
} // namespace vs
