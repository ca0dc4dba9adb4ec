// subscibe: dispatch by function number, list normalisation, the per-kind entries and the
// trigger of the automatic unsubscription.
#include <gtest/gtest.h>

#include "market/market_index.h"
#include "subscription_fixture.h"

namespace vs {
namespace {

using testkit::SubscriptionTest;

class SubscibeTest : public SubscriptionTest {
protected:
    void SetUp() override {
        SubscriptionTest::SetUp();
        Ready({0x101, 0x102});
        Instrument(0x101, "600000");
        Instrument(0x101, "600001");
        Instrument(0x102, "000001");
    }
};

TEST_F(SubscibeTest, FunctionNumberSelectsTheEntryAndItsRequestLine) {
    struct Case {
        int32_t function;
        const char *line; // null: no request line
        size_t subscribed; // codes subscribed at the quote API (null line: none)
    } cases[] = {
        {600001, "订阅实时,市场:上海L1 深圳L1订阅串:1,600000|", 1},
        {600016, "订阅实时,市场:上海L1 深圳L1订阅串:1,600000|", 1},
        {600002, "订阅分时,市场:上海L1 深圳L1订阅串:1,600000|", 1},
        {600005, "订阅高频,市场:上海L1 深圳L1订阅串:1,600000|", 0},
        {600019, "订阅涨跌速,市场:上海L1 深圳L1订阅串:1,600000|", 0}, // the entry is the speed window
        {600003, nullptr, 0},
        {0, nullptr, 0},
    };
    for (const Case &c : cases) {
        testkit::RemoveFile(logFile_);
        fake_.ClearCalls();
        EXPECT_EQ(Subscibe("1,600000", c.function), 0) << c.function;
        if (c.line) {
            EXPECT_TRUE(LogHas(c.line)) << c.function;
        } else {
            EXPECT_TRUE(Log().empty()) << c.function << ": a function outside the table does nothing";
        }
        EXPECT_EQ(Calls().size(), c.subscribed) << c.function;
    }
    EXPECT_TRUE(sink_.Texts().empty());
}

TEST_F(SubscibeTest, RequestLineNamesTheDataLevels) {
    provider_->Settings().SZLevel = 1;
    Ready({0x202});
    EXPECT_EQ(Subscibe("", 600001), 0);
    EXPECT_TRUE(LogHas("订阅实时,市场:上海L1 深圳L2订阅串:|")) << "an empty list is normalised to one bar";
    provider_->SetLevel(2);
    EXPECT_EQ(Subscibe("|", 600005), 0);
    EXPECT_TRUE(LogHas("订阅高频,市场:上海L2 深圳L2订阅串:|"));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(SubscibeTest, ListEdgesAreWalkedAsNormalised) {
    // A leading bar and a missing last bar: the same list.
    EXPECT_EQ(Subscibe("|1,600000|2,000001", 600001), 0);
    EXPECT_TRUE(LogHas("订阅实时,市场:上海L1 深圳L1订阅串:1,600000|2,000001|"));
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[0].code, "600000");
    EXPECT_EQ(Calls()[1].code, "000001");

    // An empty first code ends the walk.
    fake_.ClearCalls();
    EXPECT_EQ(Subscibe("1,|1,600001|", 600001), 0);
    EXPECT_TRUE(Calls().empty());

    // Two leading bars lose only the first: the entry left starts with a bar and names
    // market '|', which no market answers for.
    EXPECT_EQ(Subscibe("||1,600001|", 600001), -1);
    EXPECT_TRUE(LogHas("订阅实时,市场:上海L1 深圳L1订阅串:|1,600001|"));
    EXPECT_EQ(sink_.Texts(), std::vector<std::string>{"服务器连接超时...."});
    EXPECT_TRUE(Calls().empty());
}

TEST_F(SubscibeTest, FailingSecondCodeStopsTheWalkAndReachesTheMessageLog) {
    fake_.SetMarketStatus(0x102, 0); // Shenzhen never becomes ready
    EXPECT_EQ(Subscibe("1,600000|2,000001|1,600001|", 600001), -1);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].code, "600000") << "the codes before the failing one stay subscribed";
    EXPECT_EQ(sink_.Texts(), std::vector<std::string>{"服务器连接超时...."});
    EXPECT_EQ(Real("1|600001"), nullptr) << "the third code is not tried";
    EXPECT_EQ(SubKeys(), std::vector<std::string>{"1|600000|600001"});
}

TEST_F(SubscibeTest, NewServerModeRefusesTimeSharingAndSpeedWithAnEmptyMessage) {
    provider_->Settings().UseUHQ = true;
    EXPECT_EQ(Subscibe("1,600000|", 600002), -1);
    EXPECT_TRUE(LogHas("使用新版行情服务器,暂不支持分时行情信息"));
    EXPECT_EQ(Subscibe("300|1,600000|", 600019), -1);
    EXPECT_TRUE(LogHas("新版行情服务器暂不支持订阅涨跌速"));
    EXPECT_EQ(sink_.Texts(), (std::vector<std::string>{"", ""}));
    for (const std::string &line : Log()) {
        EXPECT_EQ(line.find("订阅分时,市场:"), std::string::npos);
        EXPECT_EQ(line.find("订阅涨跌速,市场:"), std::string::npos);
    }
    EXPECT_EQ(Subscibe("1,600000|", 600001), 0) << "real-time quotes still subscribe";
    EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(SubscibeTest, AutomaticUnsubscriptionRunsOnlyForAWindowInModeOne) {
    struct Case {
        uint32_t window;
        uint8_t mode;
        int32_t function;
        bool runs;
    } cases[] = {
        {0, 1, 600001, false},
        {7, 0, 600001, false},
        {7, 2, 600001, false},
        {7, 1, 600001, true},
        {8, 1, 123456, true}, // whatever the function number
    };
    for (const Case &c : cases) {
        testkit::RemoveFile(logFile_);
        Subscibe("1,600000|", c.function, c.window, c.mode);
        const std::string line = "[subscibe]触发自动退订逻辑[pSud=1,600000|][iFunc=" + std::to_string(c.function) + "]";
        EXPECT_EQ(LogHas(line), c.runs) << c.window << "/" << int(c.mode);
        if (c.window) {
            EXPECT_EQ(HasWindowList(c.window), c.runs);
        }
    }
    EXPECT_EQ(WindowEntries(8), std::vector<std::string>{"1|600000=2"});
}

TEST_F(SubscibeTest, SpeedWindowIsNoCodeOfTheWindow) {
    EXPECT_EQ(Subscibe("300|1,600000|2,000001", 600019, 7, 1), 0);
    EXPECT_TRUE(LogHas("订阅涨跌速,市场:上海L1 深圳L1订阅串:300|1,600000|2,000001|"));
    EXPECT_TRUE(LogHas("[subscibe]触发自动退订逻辑[pSud=300|1,600000|2,000001][iFunc=600019]"));
    EXPECT_EQ(WindowEntries(7), (std::vector<std::string>{"1|600000=2", "2|000001=2"}));
    EXPECT_EQ(Subscibe("|300", 600019, 9, 1), 0) << "a list of only the speed window";
    EXPECT_FALSE(HasWindowList(9));
    EXPECT_EQ(Subscibe("abc|1,600000|", 600019), 0);
}

// A per-kind entry that fails is a failed request: its line, -1, nothing for the message
// log.
TEST_F(SubscibeTest, FailingEntryGivesMinusOneAndItsLine) {
    fake_.SetMarketStatus(0x101, 0);
    env_->failSleep = true; // the wait for the market fails
    EXPECT_EQ(Subscibe("1,600000|", 600001), -1);
    EXPECT_TRUE(LogHas("错误信息:OnBookFunc,Onsubscibereal,OnL1sleep failed"));
    EXPECT_EQ(Subscibe("1,600000|", 600016), -1);
    EXPECT_TRUE(LogHas("错误信息:OnBookFunc,Onsubscibereal,OnL2sleep failed"));
    EXPECT_TRUE(sink_.Texts().empty());
}

TEST_F(SubscibeTest, FailingAutomaticUnsubscriptionNeverReachesTheHost) {
    // The first Stock Connect lookup loads the Hong Kong lists; the market check it makes
    // fails.
    provider_->Settings().HGTGetHqFromHK = true;
    module_->State().switches.FirstMarketCheck = true;
    env_->failSleep = true;
    EXPECT_EQ(Subscibe("I,00700|", 600005, 7, 1), 0);
    EXPECT_TRUE(LogHas("错误信息:AutoUnsubscribe,sleep failed"));
    EXPECT_TRUE(object_->table->subscibe(object_, "I,00700|", 600005, 1, 1, 7) == 0);
}

} // namespace
} // namespace vs
