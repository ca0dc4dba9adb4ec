// The automatic unsubscription of a window: which earlier codes are dropped, which are
// kept, and what the window's entries remember.
#include <gtest/gtest.h>

#include "subscription_fixture.h"

namespace vs {
namespace {

using testkit::SubscriptionTest;

class AutoUnsubscribeTest : public SubscriptionTest {
protected:
    void SetUp() override {
        SubscriptionTest::SetUp();
        Ready({0x101, 0x102, 0x10B});
        for (const char *code : {"600000", "600001", "600002", "60000"}) Instrument(0x101, code);
    }
    // The codes unsubscribed at the quote API since the last ClearCalls.
    std::vector<std::string> Dropped() {
        std::vector<std::string> codes;
        for (const auto &call : CallsOf(0)) codes.push_back(call.code);
        return codes;
    }
};

TEST_F(AutoUnsubscribeTest, FirstSeenWindowDropsNothingAndRemembersTheCodes) {
    EXPECT_EQ(Subscibe("1,600000|1,600001|", 600001, 7, 1, 1), 0);
    EXPECT_TRUE(Dropped().empty());
    for (const std::string &line : Log()) EXPECT_EQ(line.find("[unSubBatch]"), std::string::npos);
    EXPECT_EQ(WindowEntries(7), (std::vector<std::string>{"1|600000=2", "1|600001=2"}));

    // bAutoUnsub 0: kept entries; an entry already there keeps its state.
    EXPECT_EQ(Subscibe("1,600001|1,600002|", 600001, 7, 1, 0), 0);
    EXPECT_EQ(WindowEntries(7), (std::vector<std::string>{"1|600000=2", "1|600001=2", "1|600002=1"}));
    EXPECT_EQ(Dropped(), std::vector<std::string>{"600000"});
}

TEST_F(AutoUnsubscribeTest, CodesNoLongerNamedAreDroppedOnEveryPass) {
    Subscibe("1,600000|1,600001|", 600001, 7, 1, 1);
    fake_.ClearCalls();
    Subscibe("1,600001|1,600002|", 600001, 7, 1, 1);
    EXPECT_EQ(Dropped(), std::vector<std::string>{"600000"});
    EXPECT_TRUE(LogHas("[unSubBatch]发生退订逻辑[iExch=257][sRealCode=600000]"));
    // The dropped code stays remembered as automatic and is dropped again while missing.
    EXPECT_EQ(WindowEntries(7), (std::vector<std::string>{"1|600000=2", "1|600001=2", "1|600002=2"}));
    fake_.ClearCalls();
    Subscibe("1,600001|1,600002|", 600001, 7, 1, 1);
    EXPECT_EQ(Dropped(), std::vector<std::string>{"600000"});
    // Kept entries are never dropped.
    Subscibe("1,600000|", 600001, 8, 1, 0);
    fake_.ClearCalls();
    Subscibe("1,600001|", 600001, 8, 1, 1);
    EXPECT_TRUE(Dropped().empty());
}

TEST_F(AutoUnsubscribeTest, CodeNamedInsideALongerEntryCountsAsWanted) {
    Subscibe("1,60000|", 600001, 7, 1, 1);
    fake_.ClearCalls();
    Subscibe("1,600001|", 600001, 7, 1, 1); // "1,60000" occurs in "1,600001"
    EXPECT_TRUE(Dropped().empty());
}

TEST_F(AutoUnsubscribeTest, CodeOfARawCopyRecordIsKeptForGood) {
    Subscibe("1,600000|", 600001, 7, 1, 1);
    Subscibe("1,600000|", 600001, 8, 0, 1); // the record moves to mode 0
    fake_.ClearCalls();
    Subscibe("1,600001|", 600001, 7, 1, 1);
    EXPECT_TRUE(Dropped().empty());
    EXPECT_EQ(WindowEntries(7), (std::vector<std::string>{"1|600000=1", "1|600001=2"}));
}

// Dropping a code that another window still watches would stop that window's pushes.
TEST_F(AutoUnsubscribeTest, CodeWatchedByAnotherWindowIsNotDropped) {
    Subscibe("1,600000|", 600001, 7, 1, 1);
    Subscibe("1,600000|", 600001, 8, 1, 1);
    fake_.ClearCalls();
    Subscibe("1,600001|", 600001, 7, 1, 1);
    EXPECT_TRUE(Dropped().empty()) << "window 8 still receives 600000";
    EXPECT_EQ(WindowEntries(7), (std::vector<std::string>{"1|600000=2", "1|600001=2"})) << "and it stays automatic";

    // Once window 8 has detached, the next pass of window 7 drops it.
    EXPECT_EQ(provider_->UnBookFunc("1|", "600000|", 8), -1);
    Subscibe("1,600001|", 600001, 7, 1, 1);
    EXPECT_EQ(Dropped(), std::vector<std::string>{"600000"});

    // A time-sharing window counts too.
    Subscibe("1,600002|", 600001, 9, 1, 1);
    AddWindowHandle(Real("1|600002"), 2, 10);
    fake_.ClearCalls();
    Subscibe("1,600001|", 600001, 9, 1, 1);
    EXPECT_TRUE(Dropped().empty());

    // The dropping window itself stays registered on the record.
    EXPECT_EQ(Real("1|600000")->RealTimeWindows, (WindowArray{7, 0}));
}

TEST_F(AutoUnsubscribeTest, CodeWithoutARealTimeRecordIsDroppedEveryPass) {
    // A NEEQ market-making code lives only in FNeeqList: it counts as having no record.
    Instrument(0x10B, "430001");
    SubscribeEx("9|", "430001|", "700000|", 7, 1, 1);
    EXPECT_EQ(WindowEntries(7), std::vector<std::string>{"9|430001=2"});
    for (int pass = 0; pass < 2; pass++) {
        testkit::RemoveFile(logFile_);
        Subscibe("1,600000|", 600001, 7, 1, 1);
        EXPECT_TRUE(LogHas("[unSub]触发覆盖订阅逻辑[iExch=267][sRealCode=430001]")) << pass;
    }
    EXPECT_TRUE(Dropped().empty()) << "NEEQ codes are never unsubscribed";
}

} // namespace
} // namespace vs
