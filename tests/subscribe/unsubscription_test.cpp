// unSubBatch, unSub and UnBookFunc.
#include <gtest/gtest.h>

#include "market/market_index.h"
#include "subscription_fixture.h"

namespace vs {
namespace {

using testkit::SubscriptionTest;

// Log lines and messages print these market types in decimal: 0x101 is 257, 0x102 is 258 and 0x10B
// is 267. Some tests use codes without an instrument here, such as 600003, and those still get a
// record when subscribed.
class UnsubscriptionTest : public SubscriptionTest {
protected:
    void SetUp() override {
        SubscriptionTest::SetUp();
        Ready({0x101, 0x102, 0x10B, 0xD01});
        for (const char *code : {"600000", "600001", "600002"}) Instrument(0x101, code);
        Instrument(0x102, "000001");
    }
};

// Null, an empty string and a lone bar all count as an empty list: result 0, even with a window
// given.
TEST_F(UnsubscriptionTest, EmptyBatchDoesNothing) {
    for (const char *list : {"", "|", static_cast<const char *>(nullptr)}) {
        EXPECT_EQ(provider_->unSubBatch(list, 7), 0);
    }
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(Calls().empty());
}

// The NEEQ entry leaves a log line but makes no quote API call, and the walk goes on to the next
// entry. The last entry also shows that the closing bar may be missing.
TEST_F(UnsubscriptionTest, BatchUnsubscribesRealTimeKindsExceptNeeq) {
    EXPECT_EQ(provider_->unSubBatch("9,430001|1,600000", 0), 0);
    EXPECT_TRUE(LogHas("[unSub]触发覆盖订阅逻辑[iExch=267][sRealCode=430001]"));
    EXPECT_TRUE(LogHas("[unSubBatch]发生退订逻辑[iExch=257][sRealCode=600000]"));
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, 0);
    EXPECT_EQ(calls[0].marketType, 0x101);
    EXPECT_EQ(calls[0].marketType2, 0x101);
    EXPECT_EQ(calls[0].code, "600000");
    EXPECT_EQ(calls[0].kinds, (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(calls[0].callback, &OnQuotePush);
    EXPECT_EQ(calls[0].flag, -1);
    EXPECT_TRUE(sink_.Texts().empty());
}

// Entries are handled in order with no rollback: 600000 is already unsubscribed when market 2
// fails, and 600001 behind it is not tried.
TEST_F(UnsubscriptionTest, BatchStopsAtAMarketThatIsNotReady) {
    fake_.SetMarketStatus(0x102, 0);
    const uint32_t sleptBefore = env_->TotalSleptMs();
    EXPECT_EQ(provider_->unSubBatch("1,600000|2,000001|1,600001|", 0), -1);
    EXPECT_EQ(env_->TotalSleptMs(), sleptBefore) << "a single check, no wait";
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, "600000");
    EXPECT_EQ(sink_.Texts(), std::vector<std::string>{"市场258还未初始化!请稍等再查询"});
}

// Market '1' alone would lead to 0x101, as it does for 600000. The record made by subscribeex
// holds 0xD01, and both ways of unsubscribing must use that type to name the same instrument.
TEST_F(UnsubscriptionTest, RecordKnowsTheMarketTypeOfItsFirstSubscription) {
    Instrument(0xD01, "10000001");
    SubscribeEx("1|", "10000001|", "500000|");
    // Drops the subscription's own calls, so that indexes 0 and 1 below are the batch and the
    // single unsubscription.
    fake_.ClearCalls();
    EXPECT_EQ(provider_->unSubBatch("1,10000001|", 0), 0);
    EXPECT_EQ(provider_->unSub('1', "10000001", 0), 0);
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].marketType, 0xD01);
    EXPECT_EQ(calls[1].marketType, 0xD01);
    EXPECT_EQ(calls[1].operation, 2);
}

// unSub sends operation 2 where the batch sends 0, and it needs no earlier subscription. For NEEQ
// it logs, returns 0 and leaves the call count at 1.
TEST_F(UnsubscriptionTest, UnSubOverlaysOneCodeExceptNeeq) {
    EXPECT_EQ(provider_->unSub('2', "000001", 12345), 0);
    EXPECT_TRUE(LogHas("[unSub]触发覆盖订阅逻辑[iExch=258][sRealCode=000001]"));
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, 2);
    EXPECT_EQ(calls[0].marketType, 0x102);
    EXPECT_EQ(calls[0].code, "000001");
    EXPECT_EQ(calls[0].kinds, (std::vector<int32_t>{3, 5}));

    EXPECT_EQ(provider_->unSub('9', "430001", 0), 0);
    EXPECT_TRUE(LogHas("[unSub]股转市场未触发覆盖订阅逻辑[iExch=267][sRealCode=430001]"));
    EXPECT_EQ(Calls().size(), 1u);

    fake_.SetMarketStatus(0x102, 0);
    // Market 0x102 was already found ready above, so the provider's own ready flag is cleared
    // along with the fake's status.
    provider_->Market().SetConnectionReady(0x102, false);
    EXPECT_EQ(provider_->unSub('2', "000002", 0), -1);
    EXPECT_EQ(sink_.Texts(), std::vector<std::string>{"市场258还未初始化!请稍等再查询"});
}

// Their own failures stay inside: -1 and the message log, nothing raised.
TEST_F(UnsubscriptionTest, FailuresAreCaughtAndReported) {
    env_->failSleep = true;
    // Together with failSleep this makes the market check throw. The flag is set again before each
    // call so that each one takes that path.
    gFirstMarketCheck = true;
    EXPECT_EQ(provider_->unSubBatch("1,600000|", 0), -1);
    gFirstMarketCheck = true;
    EXPECT_EQ(provider_->unSub('1', "600000", 0), -1);
    gFirstMarketCheck = true;
    EXPECT_EQ(object_->table->unSubBatch(object_, "1,600000|", 0), -1);
    // The text is the method name directly followed by the exception's text, with no separator.
    // The third comes through the host's function table and reads like the first.
    EXPECT_EQ(sink_.Texts(), (std::vector<std::string>{"TClassHqProvider.unSubBatchsleep failed",
                                                       "TClassHqProvider.unSubsleep failed",
                                                       "TClassHqProvider.unSubBatchsleep failed"}));
    EXPECT_TRUE(Calls().empty());
}

// Window 7 leaves both lists of 600000 in one call, turning {7, 8} into {0, 8}: the slot is zeroed
// and 8 does not move up. 600001 has no record and ends the walk, so 600002 keeps its window.
TEST_F(UnsubscriptionTest, UnBookFuncDetachesTheWindowUntilACodeWithoutRecord) {
    Subscibe("1,600000|1,600002|", 600001, 7, 0);
    Subscibe("1,600000|", 600001, 8, 0);
    AddWindowHandle(Real("1|600000"), 2, 7);
    EXPECT_EQ(provider_->UnBookFunc("1|", "600000|600001|600002|", 7), -1);
    EXPECT_EQ(Real("1|600000")->RealTimeWindows, (WindowArray{0, 8}));
    EXPECT_EQ(Real("1|600000")->MinuteWindows, (WindowArray{0, 0}));
    EXPECT_EQ(Real("1|600002")->RealTimeWindows, (WindowArray{7, 0})) << "behind the code without a record";
    // The three calls are those of the subscriptions above.
    EXPECT_TRUE(Calls().size() == 3u) << "the quote API is told nothing";

    // A freed slot takes the next registration.
    Subscibe("1,600000|", 600001, 9, 0);
    EXPECT_EQ(Real("1|600000")->RealTimeWindows, (WindowArray{9, 8}));
    EXPECT_TRUE(sink_.Texts().empty());
}

// UnBookFunc is expected to return -1 even where it detaches a window, so the result says nothing
// about success; the window arrays do.
TEST_F(UnsubscriptionTest, UnBookFuncEdges) {
    Subscibe("1,600000|2,000001|", 600001, 7, 0);
    EXPECT_EQ(provider_->UnBookFunc("1|", "600000|", 0), -1) << "window 0 detaches nothing";
    EXPECT_EQ(Real("1|600000")->RealTimeWindows, (WindowArray{7, 0}));

    // A shorter market list repeats its last market: 2|000001 is looked up as 1|000001.
    EXPECT_EQ(provider_->UnBookFunc("1", "600000|000001", 7), -1);
    EXPECT_EQ(Real("1|600000")->RealTimeWindows, (WindowArray{0, 0}));
    EXPECT_EQ(Real("2|000001")->RealTimeWindows, (WindowArray{7, 0}));

    // A window that holds two slots of a record loses one per call, the first one.
    Subscibe("1,600003|", 600001, 8, 0);
    Subscibe("1,600003|", 600001, 7, 0);
    AddWindowHandle(Real("1|600003"), 2, 7);
    // The slots are {8, 7} before this call and {0, 7} after it, so the next registration lands in
    // front of the 7 already there.
    EXPECT_EQ(provider_->UnBookFunc("1|", "600003|", 8), -1);
    AddWindowHandle(Real("1|600003"), 1, 7); // takes the freed slot: 7 twice
    ASSERT_EQ(Real("1|600003")->RealTimeWindows, (WindowArray{7, 7}));
    EXPECT_EQ(provider_->UnBookFunc("1|", "600003|", 7), -1);
    EXPECT_EQ(Real("1|600003")->RealTimeWindows, (WindowArray{0, 7}));
    EXPECT_EQ(provider_->UnBookFunc("1|", "600003|", 7), -1);
    EXPECT_EQ(Real("1|600003")->RealTimeWindows, (WindowArray{0, 0}));

    EXPECT_EQ(provider_->UnBookFunc("", "600000|", 7), -1);
    EXPECT_EQ(provider_->UnBookFunc("1|", "", 7), -1);
    EXPECT_EQ(provider_->UnBookFunc(nullptr, nullptr, 7), -1);
    // Exactly three texts: a missing market or code list is reported, while the earlier calls that
    // returned -1 stayed silent. An empty or null market prints as #0, an empty or null code list
    // as nothing.
    EXPECT_EQ(sink_.Texts(), (std::vector<std::string>{
                                 "取分时行情失败，代码或者市场为空\r市场：#0,代码：600000|",
                                 "取分时行情失败，代码或者市场为空\r市场：1|,代码：",
                                 "取分时行情失败，代码或者市场为空\r市场：#0,代码：",
                             }));
    // The rejected calls return before touching any record, so window 7 is still registered.
    EXPECT_EQ(Real("2|000001")->RealTimeWindows, (WindowArray{7, 0}));
}

} // namespace
} // namespace vs
