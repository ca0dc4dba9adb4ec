// The stand-in's requests: configuration, connection events, market information, stock
// information and its objects, batch requests, the Level-2 account, injected failures.
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "sim_fixture.h"
#include "sim_ref.h"

namespace simtest {
namespace {

// Drives the simulated quote API through sim and steers it through ctl, which sets the clock,
// starts push rounds, injects failures and reports the true values behind the answers. A test
// usually calls StartDefault() first, then compares what the API's objects say with GetTruth().
// Connection events and pushes arrive through callbacks in the shared Recorder, so tests wait for
// them or clear it before counting. Returned objects are reference counted and normally wrapped
// with Hold(), and tests that take raw pointers release them by hand. ReadLog() returns the whole
// log as raw bytes, or an empty string if the file can't be opened.
std::string ReadLog() {
    std::ifstream file(BinFolder() + "veloapi_sim.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST_F(SimTest, ConnectsEveryConfiguredTypeWithItsConnectionNumber) {
    StartDefault();
    std::vector<ConnectEvent> events = Recorder::Get().Connects();
    ASSERT_EQ(events.size(), 20u);
    // The table is in the order of the events, so the test fixes the sequence of types as well as
    // the number of the connection that serves them.
    const struct { int32_t type, connection; } expected[] = {
        {0x101, 1}, {0x102, 1}, {0x10B, 1}, {0x201, 2}, {0x202, 2}, {0x506, 3}, {0x502, 3},
        {0x503, 3}, {0x507, 4}, {0xD01, 5}, {0xD02, 5}, {0x303, 6}, {0x304, 6}, {0x305, 6},
        {0x306, 6}, {0x30D, 6}, {0x1103, 7}, {0x1104, 7}, {0x1105, 7}, {0x1106, 7}};
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].type, expected[i].type) << i;
        EXPECT_EQ(events[i].connection, expected[i].connection) << i;
        // 6 is the state of a connected market, the same value that the market information gives
        // as its status.
        EXPECT_EQ(events[i].state, 6) << i;
    }
}

TEST_F(SimTest, MarketInfoAnswersStatusAndCodeListsOfServedTypesOnly) {
    ctl.SetConnectDelay(-1); // no automatic connect: the status starts at 0
    const std::string name = WriteConfig("sim_test.xml", ProviderXml());
    ASSERT_EQ(sim.InitApi(name.c_str(), &Recorder::OnConnect, 100000), 0);
    // InitApi is called directly here instead of through StartDefault(), so the test sets the flag
    // itself.
    started_ = true;
    // 99 is neither of the expected results, so the 0 below must have been written by the call.
    int32_t result = 99;
    auto before = Hold(sim.GetSupportMarketInfo(0x101, 200, &result));
    ASSERT_TRUE(before);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(before->Status(), 0);

    // The answer is the number of markets connected, the same 20 types as in the default
    // configuration.
    ASSERT_EQ(ctl.RestoreMarket(VA_SIM_ALL_MARKETS), 20);
    EXPECT_EQ(Hold(sim.GetSupportMarketInfo(0x101, 200, &result))->Status(), 6);

    for (int32_t board : {0x502, 0x503}) {
        auto info = Hold(sim.GetSupportMarketInfo(board, 200, &result));
        ASSERT_TRUE(info);
        ASSERT_GT(info->CodeCount(), 0);
        std::set<std::string> codes;
        for (int32_t i = 0; i < info->CodeCount(); ++i) {
            auto entry = Hold(info->CodeEntry(i));
            ASSERT_TRUE(entry);
            codes.insert(entry->Code());
        }
        // A set drops duplicates, so equal sizes mean that no code is listed twice.
        EXPECT_EQ(codes.size(), static_cast<size_t>(info->CodeCount()));
        // The two boards have different lists, so each is looked up with a code of its own.
        EXPECT_EQ(codes.count(board == 0x502 ? "00700" : "08083"), 1u);
        EXPECT_EQ(info->CodeEntry(info->CodeCount()), nullptr);
    }
    // A type that is not served gives no object, and the reason comes back through the result
    // argument.
    EXPECT_EQ(sim.GetSupportMarketInfo(0x307, 200, &result), nullptr);
    EXPECT_EQ(result, -1);
}

TEST_F(SimTest, ConfigurationFaultsFailInitApiWithAReason) {
    const struct {
        const char *file;
        const char *text; // null: no file at all
        const char *reason;
    } cases[] = {
        {"sim_missing.xml", nullptr, "cannot open"},
        {"sim_bad1.xml", "<?xml version=\"1.0\"?>\r\n<other/>", "outside <supportmkt>"},
        {"sim_bad2.xml", "<supportmkt loglevel=\"7\">\r\n<connection user=\"u\" password=\"p\">", "no </supportmkt>"},
        {"sim_bad3.xml", "<supportmkt><connection user=\"u\"><markets><market mktname=\"x\"/></markets></connection></supportmkt>",
         "without a valid mkttype"},
        {"sim_bad4.xml", "<supportmkt><connection><markets><market mkttype=\"0xZZ\"/></markets></connection></supportmkt>",
         "without a valid mkttype"},
        {"sim_bad5.xml", "<supportmkt><connection user=\"u", "unterminated element"},
    };
    for (const auto &c : cases) {
        // Removes what an earlier run may have left; otherwise the case without a file could find
        // one.
        std::remove((BinFolder() + c.file).c_str());
        if (c.text) WriteConfig(c.file, c.text);
        EXPECT_NE(sim.InitApi(c.file, &Recorder::OnConnect, 100000), 0) << c.file;
        // A failed InitApi must leave nothing running that could answer requests.
        EXPECT_EQ(sim.GetStockInfo(0x101, "600000"), nullptr) << c.file;
        const std::string log = ReadLog();
        // The log grows from case to case, so the search starts at the latest failure. Searching
        // from the top could match the reason of an earlier case.
        const size_t line = log.rfind("InitApi failed");
        ASSERT_NE(line, std::string::npos) << c.file;
        EXPECT_NE(log.find(c.reason, line), std::string::npos) << c.file << ": " << log.substr(line);
        EXPECT_NE(log.find(c.file, line), std::string::npos) << c.file;
    }
    // A caller that retries at once does not fill the log with the same line.
    const size_t before = ReadLog().size();
    // The last case above already logged this very failure, so three more of the same kind add no
    // byte to the log.
    for (int i = 0; i < 3; ++i) EXPECT_NE(sim.InitApi("sim_bad5.xml", &Recorder::OnConnect, 100000), 0);
    EXPECT_EQ(ReadLog().size(), before);
    // A null name is a different failure. It ends the run of equal ones, and only then does the
    // log say how often the last was repeated.
    EXPECT_NE(sim.InitApi(nullptr, &Recorder::OnConnect, 100000), 0);
    EXPECT_NE(ReadLog().find("failed the same way 3 more times", before), std::string::npos);
    // There is nothing to shut down, as no InitApi succeeded.
    EXPECT_EQ(sim.UnInitApi(), -1);
    EXPECT_TRUE(Recorder::Get().Connects().empty());
}

TEST_F(SimTest, AbsoluteNameAndSecondInitApi) {
    const std::string name = WriteConfig("sim_small.xml", "<supportmkt><connection user=\"a\" password=\"b\"><markets>"
                                                          "<market mkttype=\"0x101\"/><market mkttype=\"0x307\"/>"
                                                          "</markets></connection></supportmkt>");
    ASSERT_EQ(sim.InitApi((BinFolder() + name).c_str(), &Recorder::OnConnect, 100000), 0);
    started_ = true;
    // The API is already running, so a second start is refused even with a valid configuration.
    EXPECT_NE(sim.InitApi(name.c_str(), &Recorder::OnConnect, 100000), 0);
    // Connection events come after InitApi has returned, so the test has to wait for the first
    // one.
    ASSERT_TRUE(WaitFor([] { return !Recorder::Get().Connects().empty(); }));
    EXPECT_EQ(Recorder::Get().Connects().size(), 1u); // 0x307 is not simulated
    EXPECT_EQ(sim.GetStockInfo(0x102, "000001"), nullptr);
}

TEST_F(SimTest, StockInfoObjectsCarryTheTruth) {
    StartDefault();
    // The Level-2 types 0x201 and 0x202 have ten price levels, the others here five.
    const struct { int32_t type; const char *code; int32_t levels; } cases[] = {
        {0x101, "600000", 5}, {0x201, "600000", 10}, {0x202, "300750", 10}, {0x304, "CU2603", 5}, {0x10B, "430047", 5}};
    for (const auto &c : cases) {
        VaSimTruth truth;
        ASSERT_EQ(ctl.GetTruth(c.type, c.code, &truth), 0);
        auto info = Hold(sim.GetStockInfo(c.type, c.code));
        ASSERT_TRUE(info) << c.code;
        auto quote = Hold(info->SimpleQuote(nullptr, -1));
        auto book = Hold(info->OrderBook(nullptr, -1));
        auto code = Hold(info->CodeInfo(nullptr));
        ASSERT_TRUE(quote && book && code);
        // Exact comparison of doubles is right here, since the object should pass on the true
        // value without computing anything.
        EXPECT_EQ(quote->Last(), truth.last);
        EXPECT_EQ(quote->PrevClose(), truth.prevClose);
        EXPECT_EQ(quote->UpperLimit(), truth.upperLimit);
        EXPECT_EQ(quote->Volume(), truth.volume);
        EXPECT_GE(quote->Last(), quote->LowerLimit());
        EXPECT_LE(quote->Last(), quote->UpperLimit());
        EXPECT_GT(quote->LowerLimit(), 0);
        EXPECT_EQ(book->LevelCount(), c.levels);
        // The plus sign makes a temporary copy of the field. The macro takes its arguments by
        // reference, and a field of a packed struct could not be bound that way.
        EXPECT_EQ(+book->Bid(0)->price, truth.bidPrice[0]);
        EXPECT_EQ(+book->Ask(c.levels - 1)->volume, truth.askVolume[c.levels - 1]);
        // Levels count from 0, so the index equal to the count is the first one past the end and
        // gives null.
        EXPECT_EQ(book->Bid(c.levels), nullptr);
        EXPECT_STREQ(code->ApiCode(), truth.code);
        EXPECT_STREQ(code->Name(), truth.name);
        EXPECT_EQ(code->MarketType(), c.type);
    }
    // The universe's spelling and names, GBK bytes.
    auto futures = Hold(sim.GetStockInfo(0x304, "CU2603"));
    // The request was in upper case, but the object answers with the spelling of the universe.
    EXPECT_STREQ(Hold(futures->CodeInfo(nullptr))->ApiCode(), "cu2603");
    // The temporaries live until the end of the whole statement, so the name stays valid while it
    // is compared.
    EXPECT_STREQ(Hold(Hold(sim.GetStockInfo(0x101, "600000"))->CodeInfo(nullptr))->Name(), "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0");
    // A code outside the universe is generated; bad codes and types are not served.
    auto other = Hold(sim.GetStockInfo(0x101, "603999"));
    ASSERT_TRUE(other);
    // The literal is split because a hex escape takes in as many hex digits as follow; the digits
    // of 603999 would otherwise become part of the last one.
    EXPECT_STREQ(Hold(other->CodeInfo(nullptr))->Name(), "\xC4\xA3\xC4\xE2" "603999");
    EXPECT_EQ(sim.GetStockInfo(0x101, ""), nullptr);
    EXPECT_EQ(sim.GetStockInfo(0x101, "60 0000"), nullptr);
    EXPECT_EQ(sim.GetStockInfo(0x101, nullptr), nullptr);
    EXPECT_EQ(sim.GetStockInfo(0x999, "600000"), nullptr);
    EXPECT_EQ(sim.GetStockInfo(0x307, "600000"), nullptr);
}

TEST_F(SimTest, MinuteDataRunsFromTheSessionOpening) {
    StartDefault();
    // A session includes its opening minute, so 10:00 is minute 31 after 9:30, 46 after 9:15 and
    // 61 after 9:00. The lunch break adds none: 12:30 still has the 121 of the morning and 13:01
    // is number 122. After the close the count stays at 241.
    const struct { int32_t time, type, count; } cases[] = {
        {92959, 0x101, 0},  {93000, 0x101, 1},   {100000, 0x101, 31},  {113000, 0x101, 121}, {123000, 0x101, 121},
        {130100, 0x101, 122}, {150000, 0x101, 241}, {170000, 0x101, 241}, {100000, 0x303, 46}, {100000, 0x1103, 46},
        {100000, 0x304, 61}, {100000, 0x1106, 61}, {100000, 0x30D, 31},
    };
    for (const auto &c : cases) {
        // The clock is set before the request, because the number of minutes depends on it.
        ctl.SetTimeOfDay(c.time);
        VaSimTruth truth;
        auto info = Hold(sim.GetStockInfo(c.type, "X1"));
        auto minutes = Hold(info->MinuteData(nullptr, -1));
        ASSERT_TRUE(minutes);
        int32_t count = -1;
        EXPECT_EQ(minutes->Count(&count), 0);
        EXPECT_EQ(count, c.count) << c.time << " " << c.type;
        auto quote = Hold(info->SimpleQuote(nullptr, -1));
        // The quote gives the index of the newest minute, one less than the count. Before the
        // opening there is no minute and the index is 0 instead of -1.
        EXPECT_EQ(quote->MinuteIndex(), c.count > 0 ? c.count - 1 : 0);
        ASSERT_EQ(ctl.GetTruth(c.type, "X1", &truth), 0);
        if (count > 0) {
            // The newest minute ends at the current price, so the minute line and the quote agree.
            EXPECT_EQ(minutes->Item(count - 1)->price, truth.last);
            EXPECT_GT(minutes->Item(0)->averagePrice, 0);
            EXPECT_GT(minutes->Item(0)->volume, 0);
        }
        // This also covers the time before the opening, where the count is 0 and even the first
        // item is null.
        EXPECT_EQ(minutes->Item(count), nullptr);
    }
}

TEST_F(SimTest, StockConnectAndNeeqObjectsOnlyWhereTheyBelong) {
    StartDefault();
    const int32_t kinds[] = {3, 17, 18, 19};
    for (int32_t type : {0x101, 0x10B, 0x506, 0x507})
        ASSERT_EQ(sim.SubStock(1, type, type, type == 0x10B ? "430047" : type == 0x101 ? "600000" : "00700", 4, kinds,
                               &Recorder::OnPush, -1), 0);
    // One push per code and kind: 4 codes times 4 kinds.
    ASSERT_EQ(ctl.PushRoundNow(), 16);
    std::set<int64_t> flags;
    for (const PushRecord &p : Recorder::Get().Pushes()) {
        // These two are the Stock Connect types. The quota, vcm, cas and status objects have to be
        // there for them and absent for the others.
        const bool hk = p.type == 0x506 || p.type == 0x507;
        EXPECT_EQ(p.quota, hk) << p.type;
        EXPECT_EQ(p.vcm, hk) << p.type;
        EXPECT_EQ(p.cas, hk) << p.type;
        EXPECT_EQ(p.status, hk) << p.type;
        EXPECT_EQ(p.neeqLevels, p.type == 0x10B) << p.type;
        EXPECT_EQ(p.neeqOrders, p.type == 0x10B) << p.type;
        EXPECT_EQ(p.neeqCombined, p.type == 0x10B) << p.type;
        // The clock stands at 10:00, which is 31 minutes from 9:30 with both ends counted.
        EXPECT_EQ(p.minuteCount, 31);
        if (p.status) flags.insert(p.sgtFlags);
    }
    // The mask leaves room for bit 0 and bits 20 to 23; a flag elsewhere gives a result other than
    // 0.
    for (int64_t f : flags) EXPECT_EQ(f & ~int64_t(0xF00001), 0) << f;
    auto neeq = Hold(sim.GetStockInfo(0x10B, "430047"));
    auto levels = Hold(neeq->NeeqLevels(nullptr, -1));
    auto orders = Hold(neeq->NeeqOrders(nullptr, -1));
    ASSERT_TRUE(levels && orders);
    EXPECT_EQ(levels->LevelCount(), 5);
    // The time is written as HHMMSS, so this is 10:00:00.
    EXPECT_EQ(levels->TimeStamp(), 100000);
    EXPECT_LE(orders->BidCount(), 6);
    EXPECT_EQ(orders->Bid(orders->BidCount()), nullptr);
    // An ordinary stock has no NEEQ levels, so the call gives null, not an empty object.
    EXPECT_EQ(Hold(sim.GetStockInfo(0x101, "600000"))->NeeqLevels(nullptr, -1), nullptr);
}

TEST_F(SimTest, BatchRequestAnswersFromTheSameMarket) {
    StartDefault();
    auto request = Hold(sim.CreatRealTimeEX());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->ItemCount(), 0);
    const char *codes[] = {"600000", "600036", "bad code", "601318"};
    // Armed before the request, so the first order book asked for, the one of 600000, is the one
    // that goes missing.
    ctl.DropNextObjects(VA_SIM_OBJ_ORDER_BOOK, 1);
    ASSERT_EQ(sim.GetRealTimeEx(request.get(), 0x101, 4, codes, 0), 0);
    // The code with a blank is skipped without failing the request, and the items after it move
    // up.
    ASSERT_EQ(request->ItemCount(), 3);
    const char *served[] = {"600000", "600036", "601318"};
    for (int32_t i = 0; i < 3; ++i) {
        auto item = Hold(request->Item(i));
        ASSERT_TRUE(item);
        EXPECT_STREQ(item->ApiCode(), served[i]);
        VaSimTruth truth;
        ctl.GetTruth(0x101, served[i], &truth);
        EXPECT_EQ(Hold(item->SimpleQuote())->Last(), truth.last);
        auto book = Hold(item->OrderBook());
        // A dropped order book does not take the rest of its item along: the quote was still
        // there.
        if (i == 0) {
            EXPECT_FALSE(book); // the dropped one
        }
        else EXPECT_EQ(+book->Bid(0)->price, truth.bidPrice[0]);
    }
    EXPECT_EQ(request->Item(3), nullptr);
    EXPECT_NE(sim.GetRealTimeEx(request.get(), 0x307, 1, codes, 0), 0);
    EXPECT_NE(sim.GetRealTimeEx(nullptr, 0x101, 1, codes, 0), 0);
    // The array holds just four codes, so a count that is too large has to be refused before the
    // codes are read.
    EXPECT_NE(sim.GetRealTimeEx(request.get(), 0x101, 4001, codes, 0), 0);
    // A count of 0 is valid and empties the request object, which still held the three items of
    // the first answer.
    ASSERT_EQ(sim.GetRealTimeEx(request.get(), 0x102, 0, codes, 0), 0);
    EXPECT_EQ(request->ItemCount(), 0);
}

// Lays out the 96 bytes as two halves of 48, the user first and the password at offset 48. Copying
// at most 47 characters into the cleared block leaves a closing zero in both halves, so a longer
// name is cut off. The size is written out because an array parameter is really a pointer and
// sizeof would give the pointer's size.
void AccountBlock(char block[96], const char *user, const char *password) {
    std::memset(block, 0, 96);
    std::strncpy(block, user, 47);
    std::strncpy(block + 48, password, 47);
}

TEST_F(SimTest, LevelTwoAccountIsCheckedAgainstTheConfiguration) {
    StartDefault();
    // Drops the events of the start, so that the counts below begin at 0.
    Recorder::Get().Clear();
    char block[96];
    AccountBlock(block, "u1", "wrong");
    // The call accepts the block even though the password is wrong. The verdict comes later, as a
    // connection event with state -2.
    ASSERT_EQ(sim.SetApiParam(0, block), 0);
    ASSERT_TRUE(WaitFor([] { return Recorder::Get().Connects().size() >= 2; }));
    std::vector<ConnectEvent> events = Recorder::Get().Connects();
    // Only the two Level-2 types report; the other markets stay connected, as the check of 0x101
    // shows.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, 0x201);
    EXPECT_EQ(events[0].state, -2);
    EXPECT_EQ(events[1].type, 0x202);
    EXPECT_EQ(events[1].state, -2);
    EXPECT_EQ(ctl.MarketState(0x201), -2);
    EXPECT_EQ(ctl.MarketState(0x101), 6);

    AccountBlock(block, "u1", "p1");
    ASSERT_EQ(sim.SetApiParam(0, block), 0);
    // The recorder was not cleared again, so the second pair makes four events in total and starts
    // at index 2.
    ASSERT_TRUE(WaitFor([] { return Recorder::Get().Connects().size() >= 4; }));
    EXPECT_EQ(Recorder::Get().Connects()[2].state, 6);
    EXPECT_EQ(ctl.MarketState(0x202), 6);
    EXPECT_NE(sim.SetApiParam(1, block), 0);
    EXPECT_NE(sim.SetApiParam(0, nullptr), 0);
}

// The account is kept until InitApi, so the first event of a Level-2 type is already the refusal.
// The password fits the configuration but the user doesn't, and both have to match.
TEST_F(SimTest, AccountGivenBeforeInitApiDecidesTheFirstLevelTwoState) {
    char block[96];
    AccountBlock(block, "someone", "p1");
    ASSERT_EQ(sim.SetApiParam(0, block), 0);
    StartDefault();
    for (const ConnectEvent &e : Recorder::Get().Connects())
        EXPECT_EQ(e.state, e.type == 0x201 || e.type == 0x202 ? -2 : 6) << e.type;
}

TEST_F(SimTest, InjectedFailuresAndDroppedObjects) {
    StartDefault();
    EXPECT_EQ(ctl.FailNextCalls("NoSuchFunction", 1), -1);
    // The failure is used up by the next call of that name, and the one after it works again.
    ASSERT_EQ(ctl.FailNextCalls("GetStockInfo", 1), 0);
    EXPECT_EQ(sim.GetStockInfo(0x101, "600000"), nullptr);
    auto info = Hold(sim.GetStockInfo(0x101, "600000"));
    ASSERT_TRUE(info);
    ASSERT_EQ(ctl.FailNextCalls("SubStock", 2), 0);
    const int32_t kinds[] = {3, 5};
    EXPECT_NE(sim.SubStock(1, 0x101, 0x101, "600000", 2, kinds, &Recorder::OnPush, -1), 0);
    EXPECT_NE(sim.SubStock(1, 0x101, 0x101, "600000", 2, kinds, &Recorder::OnPush, -1), 0);
    EXPECT_EQ(sim.SubStock(1, 0x101, 0x101, "600000", 2, kinds, &Recorder::OnPush, -1), 0);
    ctl.FailNextCalls("GetTotalSendbytes", 1);
    // A failing byte counter answers -1, which can't be mistaken for a count.
    EXPECT_EQ(sim.GetTotalSendbytes(), -1);
    ctl.FailNextCalls("GetSupportMarketInfo", 1);
    int32_t result = 0;
    EXPECT_EQ(sim.GetSupportMarketInfo(0x101, 200, &result), nullptr);

    // This drop acts on an object made from stock information that is already held, so the calls
    // on it fail while the object itself stays usable.
    ASSERT_EQ(ctl.DropNextObjects(VA_SIM_OBJ_SIMPLE_QUOTE, 2), 0);
    EXPECT_EQ(info->SimpleQuote(nullptr, -1), nullptr);
    EXPECT_EQ(info->SimpleQuote(nullptr, -1), nullptr);
    EXPECT_TRUE(Hold(info->SimpleQuote(nullptr, -1)));
    ctl.DropNextObjects(VA_SIM_OBJ_STOCK_INFO, 1);
    EXPECT_EQ(sim.GetStockInfo(0x101, "600000"), nullptr);
    // The end marker is a bound for the kinds, not a kind, and is refused.
    EXPECT_EQ(ctl.DropNextObjects(VA_SIM_OBJ_KIND_END, 1), -1);
}

// Random drops: a fixed sequence per seed, at about the asked rate, off again with 0.
TEST_F(SimTest, RandomDropsFollowTheSeed) {
    StartDefault();
    // Records 400 requests as a string, x for a dropped object and a dot for a delivered one.
    // Setting the seed at the start of each run restarts the sequence, which is what makes two
    // runs comparable.
    auto pattern = [&](uint32_t seed, int32_t permille) {
        EXPECT_EQ(ctl.DropObjectsAtRandom(seed, permille), 0);
        std::string dropped;
        for (int i = 0; i < 400; ++i) {
            veloapi::IStockInfo *info = sim.GetStockInfo(0x101, "600000");
            dropped += info ? '.' : 'x';
            // The raw pointer carries a reference that has to be given back, or the delivered
            // objects would pile up.
            if (info) info->Release();
        }
        return dropped;
    };
    const std::string first = pattern(7, 250);
    EXPECT_EQ(pattern(7, 250), first);
    EXPECT_NE(pattern(8, 250), first);
    const auto drops = std::count(first.begin(), first.end(), 'x');
    // 250 per mille of 400 requests is 100 expected drops, and the bounds allow 40 either way. As
    // the seed is fixed, the outcome does not vary between runs.
    EXPECT_GT(drops, 60);
    EXPECT_LT(drops, 140);
    EXPECT_EQ(pattern(7, 1000), std::string(400, 'x'));
    EXPECT_EQ(pattern(7, 0), std::string(400, '.'));
    // The rate is in thousandths, so 1000 is the largest one accepted.
    EXPECT_EQ(ctl.DropObjectsAtRandom(7, 1001), -1);
    ctl.DropObjectsAtRandom(7, 1000);
    // Dropping is at its full rate here, so an object coming back proves that the reset switched
    // it off.
    ctl.ResetControls();
    veloapi::IStockInfo *info = sim.GetStockInfo(0x101, "600000");
    ASSERT_NE(info, nullptr);
    info->Release();
}

TEST_F(SimTest, ReferencesAreCountedPerObject) {
    StartDefault();
    const int32_t base = ctl.ObjectsAlive();
    // Starting up leaves no object behind, so the later counts are those of this test alone.
    EXPECT_EQ(base, 0);
    veloapi::IStockInfo *info = sim.GetStockInfo(0x101, "600000");
    veloapi::ISimpleQuote *quote = info->SimpleQuote(nullptr, -1);
    EXPECT_EQ(ctl.ObjectsAlive(), 2);
    // A new object starts with one reference, owned by the caller; AddRef and Release return the
    // count after the change.
    EXPECT_EQ(quote->AddRef(), 2u);
    EXPECT_EQ(quote->Release(), 1u);
    // A pointer that is not null shows that a failed QueryInterface clears the output and does not
    // just leave it alone.
    void *other = reinterpret_cast<void *>(1);
    EXPECT_NE(quote->QueryInterface(nullptr, &other), 0);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(info->Release(), 0u);
    EXPECT_EQ(ctl.ObjectsAlive(), 1); // the quote outlives its stock information
    double last = quote->Last();
    EXPECT_GT(last, 0);
    EXPECT_EQ(quote->Release(), 0u);
    EXPECT_EQ(ctl.ObjectsAlive(), 0);
}

TEST_F(SimTest, SeedMakesTheMarketRepeatable) {
    StartDefault();
    // Subscribes the code, then notes its true price after each of 20 push rounds.
    auto walk = [&] {
        const int32_t kinds[] = {3};
        sim.SubStock(1, 0x102, 0x102, "000001", 1, kinds, &Recorder::OnPush, -1);
        std::vector<double> prices;
        for (int i = 0; i < 20; ++i) {
            ctl.PushRoundNow();
            VaSimTruth truth;
            ctl.GetTruth(0x102, "000001", &truth);
            prices.push_back(truth.last);
        }
        return prices;
    };
    ctl.Reseed(7);
    std::vector<double> first = walk();
    // The second walk begins where the first one began, so reseeding must also bring back the
    // starting prices. Otherwise the walk would go on from the last price and differ.
    ctl.Reseed(7);
    EXPECT_EQ(walk(), first);
    ctl.Reseed(8);
    EXPECT_NE(walk(), first);
    EXPECT_NE(std::set<double>(first.begin(), first.end()).size(), 1u); // it does move
}

TEST_F(SimTest, TrafficCountersGrowAndClear) {
    StartDefault();
    // Cleared first, because starting and connecting may already have counted some bytes.
    sim.ClearTotalSendbytes();
    sim.ClearTotalRecebytes();
    EXPECT_EQ(sim.GetTotalSendbytes(), 0);
    EXPECT_EQ(sim.GetTotalRecebytes(), 0);
    const int32_t kinds[] = {3, 5};
    sim.SubStock(1, 0x101, 0x101, "600000", 2, kinds, &Recorder::OnPush, -1);
    // The subscription alone counts as sent data, and the push round after it as received data.
    const int64_t sent = sim.GetTotalSendbytes();
    EXPECT_GT(sent, 0);
    ctl.PushRoundNow();
    const int64_t received = sim.GetTotalRecebytes();
    EXPECT_GT(received, 0);
    // A plain request counts in both directions, so both totals have to rise above the values
    // noted before.
    Hold(Hold(sim.GetStockInfo(0x101, "600000"))->SimpleQuote(nullptr, -1));
    EXPECT_GT(sim.GetTotalSendbytes(), sent);
    EXPECT_GT(sim.GetTotalRecebytes(), received);
}

} // namespace
} // namespace simtest
