#include "market/market_index.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "fake_env.h"
#include "fake_quote_api.h"
#include "support/log_writer.h"

namespace vs {
namespace {

using testkit::FakeQuoteApi;
using testkit::Answer;
using testkit::MarketAnswer;
using testkit::NoObject;

class MarketIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedLevel_ = gLogLevel.load();
        gLogLevel = 5;
        logFile_ = env().ExecutableFolder() + "market_index_test.log";
        std::remove(logFile_.c_str());
    }
    void TearDown() override {
        gLogLevel = savedLevel_;
        std::remove(logFile_.c_str());
    }
    std::string Log() const {
        std::ifstream in(logFile_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    int LinesWith(const std::string &text) const {
        const std::string log = Log();
        int count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) count++;
        return count;
    }

    testkit::FakeClockEnv clock_;
    ScopedEnv scope_{&clock_};
    FakeQuoteApi fake_;
    ProviderSettings settings_;
    std::string logFile_;
    QuoteApiFunctions functions_ = fake_.Functions();
    std::atomic<bool> firstCheck_{false}; // the module's switch
    MarketIndex index_{functions_, settings_, logFile_, firstCheck_};
    int32_t savedLevel_ = 0;
};

TEST_F(MarketIndexTest, MarketTableOverEveryMarketFunctionAndLevel) {
    struct Case {
        char market;
        int32_t function;
        int32_t shLevel, szLevel;
        int32_t expected;
    } cases[] = {
        // Shanghai and Shenzhen follow the level; options under 500000 whatever the level.
        {'1', 600001, 0, 0, 0x101}, {'1', 600001, 1, 0, 0x201}, {'1', 600001, 2, 0, 0},
        {'1', 600001, -1, 0, 0},    {'1', 500000, 2, 0, 0xD01}, {'1', 0, 1, 1, 0x201},
        {'2', 600001, 0, 0, 0x102}, {'2', 600001, 0, 1, 0x202}, {'2', 600002, 1, 5, 0},
        {'2', 500000, 0, 7, 0xD02},
        // Futures exchanges: futures types, option types under 500000.
        {'5', 600001, 0, 0, 0x303}, {'5', 500000, 0, 0, 0x1103},
        {'a', 600001, 0, 0, 0x306}, {'a', 500000, 0, 0, 0x1106},
        {'b', 600016, 0, 0, 0x305}, {'b', 500000, 0, 0, 0x1105},
        {'c', 700000, 0, 0, 0x304}, {'c', 500000, 0, 0, 0x1104},
        // Markets without option types answer 500000 like any other function.
        {'9', 600001, 0, 0, 0x10B}, {'9', 500000, 0, 0, 0x10B},
        {'d', 600001, 0, 0, 0x30D}, {'d', 500000, 0, 0, 0x30D},
        {'J', 600001, 0, 0, 0x507}, {'J', 500000, 0, 0, 0x507},
        {'I', 600001, 0, 0, 0x506}, {'I', 500000, 0, 0, 0x506},
        // Outside the table, including other cases of the letters.
        {'3', 600001, 0, 0, 0}, {'3', 500000, 0, 0, 0}, {'A', 600001, 0, 0, 0}, {'j', 600001, 0, 0, 0},
        {'i', 500000, 0, 0, 0}, {'\0', 600001, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Changed after index_ was built, so the levels must be read from the settings on each
        // request. Each market reads only its own level: '2' with levels 1/5 answers 0, although 1
        // would be valid for '1'.
        settings_.SHLevel = c.shLevel;
        settings_.SZLevel = c.szLevel;
        EXPECT_EQ(index_.ApiMarketType(c.market, "600000", c.function), c.expected)
            << "market " << c.market << " function " << c.function << " levels " << c.shLevel << "/" << c.szLevel;
    }
    EXPECT_EQ(fake_.MarketInfoRequests(0x502) + fake_.MarketInfoRequests(0x503), 0) << "HGTGetHqFromHK off never asks for the Hong Kong lists";
}

// The first 'I' request fills the list from both boards, and from then on a code is answered by
// the board it came from. A code in neither list gets 0, not the 0x506 used while the list is
// empty. The function plays no part: 08001 gets 0x503 even with 500000.
TEST_F(MarketIndexTest, HongKongListIsFilledOnceAndPicksTheBoard) {
    settings_.HGTGetHqFromHK = true;
    // The single answer repeats, so it serves both the readiness check and the list request. Of
    // its six codes only "00700" and " 00005 " are kept; "00005" without the blanks is therefore
    // not found below.
    fake_.ScriptMarket(0x502, {Answer(6, {"00700", " 00005 ", "   ", "", nullptr, "00700"})});
    fake_.ScriptMarket(0x503, {Answer(6, {"08001"})});

    struct Case {
        const char *code;
        int32_t function;
        int32_t expected;
    } cases[] = {
        {"00700", 600001, 0x502}, {" 00005 ", 600001, 0x502}, {"08001", 500000, 0x503},
        {"99999", 600001, 0},     {"00005", 600001, 0},       {"", 600001, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(index_.ApiMarketType('I', c.code, c.function), c.expected) << "[" << c.code << "]";

    // Blank codes are left out, a code is kept as it came, a repeated code once.
    EXPECT_EQ(index_.HongKongCodeCount(), 3);
    // One readiness check and one list per board, on the first request only.
    EXPECT_EQ(fake_.MarketInfoRequests(0x502), 2);
    EXPECT_EQ(fake_.MarketInfoRequests(0x503), 2);
    for (int32_t size : fake_.MarketInfoSizes()) EXPECT_EQ(size, 200);
    EXPECT_TRUE(fake_.AllReleasedOnce());
    // The main board gives five entries, as its null code yields none, and the growth board one.
    // Blank and repeated codes are left out of the list, but their entries must be released all
    // the same.
    EXPECT_EQ(fake_.ObjectsHandedOut(), 4 + 6); // four market objects, six code entries
}

TEST_F(MarketIndexTest, BoardsThatAreNotReadyLeaveTheListEmpty) {
    settings_.HGTGetHqFromHK = true;
    // Status 5 stops the fill before the list request, so the code in this answer is never read
    // and no failure is logged. The request falls back to 0x506.
    fake_.ScriptMarket(0x502, {Answer(5, {"00700"})});
    // 0x503 has no answer at all.
    EXPECT_EQ(index_.ApiMarketType('I', "00700", 600001), 0x506);
    EXPECT_EQ(index_.ApiMarketType('I', "00700", 600001), 0x506);
    EXPECT_EQ(index_.HongKongCodeCount(), 0);
    EXPECT_EQ(fake_.MarketInfoRequests(0x502), 2) << "asked again on the next request, readiness only";
    EXPECT_EQ(LinesWith("代码列表失败"), 0);
    EXPECT_TRUE(fake_.AllReleasedOnce());
}

TEST_F(MarketIndexTest, MainBoardListFailureIsLoggedAndServesShanghaiConnect) {
    settings_.HGTGetHqFromHK = true;
    // Ready, but the list request brings no object; the next request succeeds.
    fake_.ScriptMarket(0x502, {Answer(6, {}), NoObject(), Answer(6, {}), Answer(6, {"00700"})});
    // Not touched by the first request: the main board's check and list come before anything is
    // asked of 0x503.
    fake_.ScriptMarket(0x503, {Answer(6, {"08001"})});

    // Uses the first two answers, ready and then no object. The list stays empty, so the next
    // request starts again with answers three and four.
    EXPECT_EQ(index_.ApiMarketType('I', "00700", 600001), 0x506);
    EXPECT_EQ(LinesWith("获取港股主板代码列表失败，请检查Velo服务器及连接！\r\n"), 1);
    EXPECT_EQ(fake_.MarketInfoRequests(0x503), 0) << "the growth board is not asked after a main-board failure";
    EXPECT_EQ(index_.HongKongCodeCount(), 0);

    EXPECT_EQ(index_.ApiMarketType('I', "00700", 600001), 0x502);
    EXPECT_EQ(index_.ApiMarketType('I', "08001", 600001), 0x503);
    EXPECT_TRUE(fake_.AllReleasedOnce());
}

TEST_F(MarketIndexTest, GrowthBoardListFailureKeepsTheMainBoardCodes) {
    settings_.HGTGetHqFromHK = true;
    fake_.ScriptMarket(0x502, {Answer(6, {"00700"})});
    // The repeated last answer would fail again if the board were asked again; the single log line
    // at the end shows that it is not.
    fake_.ScriptMarket(0x503, {Answer(6, {}), NoObject()});

    // Still 0x506, although 00700 is already in the list by now: the request during which the fill
    // failed does not use it.
    EXPECT_EQ(index_.ApiMarketType('I', "00700", 600001), 0x506);
    EXPECT_EQ(LinesWith("获取港股创业板代码列表失败，请检查Velo服务器及连接！\r\n"), 1);
    EXPECT_EQ(LinesWith("获取港股主板代码列表失败"), 0);
    // The list has the main board's codes now: later requests are answered from it.
    EXPECT_EQ(index_.ApiMarketType('I', "00700", 600001), 0x502);
    // A list that is not empty counts as filled, so the growth board is not fetched again and its
    // codes get 0.
    EXPECT_EQ(index_.ApiMarketType('I', "08001", 600001), 0);
    EXPECT_EQ(LinesWith("代码列表失败"), 1);
    EXPECT_TRUE(fake_.AllReleasedOnce());
}

// Three checks use up the three answers, and only status 6 sets the flag. Flag 4 covers 0x305 and
// 0x1105, so the second type is ready without ever being asked.
TEST_F(MarketIndexTest, MarketNotYetInitialisedIsAskedOnEveryCheckUntilItIs) {
    fake_.ScriptMarket(0x305, {Answer(5), NoObject(), Answer(6)});
    EXPECT_FALSE(index_.IsMarketReady(0x305));
    EXPECT_FALSE(index_.IsMarketReady(0x305));
    EXPECT_FALSE(index_.ReadyFlag(4));
    EXPECT_TRUE(index_.IsMarketReady(0x305));
    EXPECT_TRUE(index_.ReadyFlag(4));
    // From the flag now, for both types it covers.
    EXPECT_TRUE(index_.IsMarketReady(0x305));
    EXPECT_TRUE(index_.IsMarketReady(0x1105));
    EXPECT_EQ(fake_.MarketInfoRequests(0x305), 3);
    EXPECT_EQ(fake_.MarketInfoRequests(0x1105), 0);
    EXPECT_TRUE(fake_.AllReleasedOnce());

    // 773 is 0x305 and 4357 is 0x1105. The check line is written even when the flag answers, hence
    // four lines for three requests; the initialised line comes only from a request that found the
    // market ready.
    EXPECT_EQ(LinesWith(":检查市场[773]状态\r\n"), 4);
    EXPECT_EQ(LinesWith(":检查市场[4357]状态\r\n"), 1);
    EXPECT_EQ(LinesWith(":市场[773]已经初始化!\r\n"), 1);
}

TEST_F(MarketIndexTest, TypesWithoutAFlagAreAlwaysAsked) {
    fake_.ScriptMarket(0x502, {Answer(6)});
    fake_.ScriptMarket(0, {Answer(6)});
    // With no flag to remember the answer, each check costs a request and writes its own
    // initialised line; 1282 below is 0x502.
    for (int i = 0; i < 3; i++) EXPECT_TRUE(index_.IsMarketReady(0x502));
    EXPECT_TRUE(index_.IsMarketReady(0));
    EXPECT_EQ(fake_.MarketInfoRequests(0x502), 3);
    EXPECT_EQ(fake_.MarketInfoRequests(0), 1);
    for (int flag = 0; flag < kMarketFlagCount; flag++) EXPECT_FALSE(index_.ReadyFlag(flag)) << flag;
    EXPECT_EQ(LinesWith("市场[1282]已经初始化!"), 3);
}

TEST_F(MarketIndexTest, LogThresholdZeroKeepsOnlyTheInitialisedLine) {
    gLogLevel = 0;
    fake_.ScriptMarket(0x101, {Answer(6)});
    EXPECT_TRUE(index_.IsMarketReady(0x101));
    EXPECT_EQ(LinesWith("检查市场"), 0);
    EXPECT_EQ(LinesWith(":市场[257]已经初始化!\r\n"), 1);
}

TEST_F(MarketIndexTest, OnlyTheFirstCheckOfTheModuleWaits) {
    firstCheck_ = true;
    fake_.ScriptMarket(0x101, {Answer(5)});
    EXPECT_FALSE(index_.IsMarketReady(0x101));
    EXPECT_EQ(clock_.TotalSleptMs(), 100u);
    EXPECT_FALSE(firstCheck_.load());
    EXPECT_FALSE(index_.IsMarketReady(0x101));
    MarketIndex another(functions_, settings_, logFile_, firstCheck_);
    EXPECT_FALSE(another.IsMarketReady(0x101));
    EXPECT_EQ(clock_.TotalSleptMs(), 100u);
}

// Types 0x101 and 0x201 share a flag while 0xD01 has its own; 0x303 and 0x1103 share one. The -1
// rows have no flag and are asked each time.
TEST_F(MarketIndexTest, ReadyFlagsCoverTheirTypes) {
    const struct {
        int32_t type;
        int flag;
    } cases[] = {
        {0x101, 0}, {0x201, 0}, {0x102, 1}, {0x202, 1}, {0x303, 2}, {0x1103, 2}, {0x306, 3},  {0x1106, 3},
        {0x305, 4}, {0x1105, 4}, {0x304, 5}, {0x1104, 5}, {0x307, 6}, {0x10B, 7},  {0xD01, 8},  {0xD02, 9},
        {0x506, 10}, {0x507, 11}, {0x30D, 12}, {0x502, -1}, {0x503, -1}, {0, -1},  {0x1107, -1}, {0x301, -1},
    };
    for (const auto &c : cases) EXPECT_EQ(ReadyFlagOf(c.type), c.flag) << std::hex << c.type;
}

// The callback covers fewer types than the ready flags: 0x303, 0x305 and 0x307 have a ready flag,
// but a connection event leaves it alone. Their rows expect -1, which matches no flag, so all must
// stay clear.
TEST_F(MarketIndexTest, ConnectionCallbackSetsAndClearsOnlyItsTypes) {
    const struct {
        int32_t type;
        int flag;
    } cases[] = {
        {0x101, 0}, {0x201, 0}, {0x102, 1}, {0x202, 1}, {0x10B, 7}, {0xD01, 8}, {0xD02, 9},
        {0x506, 10}, {0x507, 11}, {0x30D, 12}, {0x303, -1}, {0x1103, -1}, {0x305, -1}, {0x307, -1}, {0x502, -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ConnectionFlagOf(c.type), c.flag) << std::hex << c.type;
        // Without this, flags set by earlier rows would still be up and fail the comparison.
        index_.ClearReadyFlags();
        index_.SetConnectionReady(c.type, true);
        for (int flag = 0; flag < kMarketFlagCount; flag++)
            EXPECT_EQ(index_.ReadyFlag(flag), flag == c.flag) << std::hex << c.type << " flag " << flag;
    }
    // 0x102 and 0x202 share flag 1, so setting it through one type makes the other ready, and
    // clearing it through either takes that away from both.
    index_.SetConnectionReady(0x202, true);
    EXPECT_TRUE(index_.IsMarketReady(0x102)) << "answered from the flag";
    index_.SetConnectionReady(0x102, false);
    EXPECT_FALSE(index_.IsMarketReady(0x202)) << "no answer scripted: asked and not ready";
    EXPECT_EQ(fake_.MarketInfoRequests(0x202), 1);
}

TEST_F(MarketIndexTest, CodeConversionThroughTheCodeMap) {
    EXPECT_EQ(index_.HostToApiCode("1,600000"), "600000") << "empty map";
    EXPECT_EQ(index_.ApiToHostCode("600000"), "600000");
    EXPECT_EQ(index_.HostToApiCode("1,"), "");
    EXPECT_EQ(index_.HostToApiCode(""), "");

    index_.AddCodeMapping("1,000001", "999999");
    index_.AddCodeMapping("1,000001", "888888"); // the first of two equal keys stays; each map on its own
    index_.AddCodeMapping("2,000001", "999999"); // the value is known: the reverse map keeps 1,000001
    index_.AddCodeMapping("I,abc", "HKABC");

    struct Case {
        const char *key, *api;
    } forward[] = {{"1,000001", "999999"}, {"2,000001", "999999"}, {"I,ABC", "HKABC"}, {"1,000002", "000002"}};
    for (const Case &c : forward) EXPECT_EQ(index_.HostToApiCode(c.key), c.api) << c.key;
    EXPECT_EQ(index_.ApiToHostCode("999999"), "000001");
    EXPECT_EQ(index_.ApiToHostCode("888888"), "000001");
    EXPECT_EQ(index_.ApiToHostCode("777777"), "777777");
    EXPECT_EQ(index_.ApiToHostCode("hkabc"), "abc");
    // A push's code is converted in place, with the same answers.
    const auto inPlace = [&](const char *api) {
        CodeText code(api);
        index_.ApiToHostCode(code);
        return code.str();
    };
    for (const char *api : {"999999", "888888", "777777", "hkabc", "HKABC"})
        EXPECT_EQ(inPlace(api), index_.ApiToHostCode(api)) << api;
    EXPECT_EQ(inPlace("999999"), "000001");

    settings_.UseUHQ = true; // the map is never used in the new server mode
    EXPECT_EQ(index_.HostToApiCode("1,000001"), "000001");
    EXPECT_EQ(index_.ApiToHostCode("999999"), "999999");
    EXPECT_EQ(inPlace("999999"), "999999");
}

// Pushes convert codes without a lock once the map is loaded. Mappings added later (no
// provider does, the map is loaded before the quote API starts) still reach the lookups
// that follow, and a lookup beside an add sees the map before or after it, never a part.
TEST_F(MarketIndexTest, CodeMapLookupsBesideLaterMappings) {
    index_.AddCodeMapping("1,000001", "999999");
    EXPECT_EQ(index_.ApiToHostCode("999999"), "000001");
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> pushes;
    for (int t = 0; t < 2; t++)
        pushes.emplace_back([&] {
            while (!done.load()) {
                if (index_.ApiToHostCode("999999") != "000001") wrong++;
                const std::string later = index_.ApiToHostCode("X100");
                if (later != "X100" && later != "100") wrong++;
            }
        });
    for (int i = 0; i < 200; i++) index_.AddCodeMapping("2," + std::to_string(100 + i), "X" + std::to_string(100 + i));
    done = true;
    for (std::thread &push : pushes) push.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(index_.ApiToHostCode("X299"), "299");
    EXPECT_EQ(index_.HostToApiCode("2,299"), "X299");
    EXPECT_EQ(index_.ApiToHostCode("999999"), "000001");
}

} // namespace
} // namespace vs
