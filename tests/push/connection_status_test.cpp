#include "push/connection_status.h"

#include <gtest/gtest.h>

#include <thread>

#include "push_fixture.h"
#include "support/log_writer.h"

namespace vs::testkit {
namespace {

class ConnectionStatusTest : public PushTest {
protected:
    void SetUp() override {
        PushTest::SetUp();
        book_.connState = &connState_;
        book_.hadBreak = &hadBreak_;
        book_.lock = &lock_;
        book_.statusWindows = [this] { return windows_; };
        ctx_.resubscribe = [this] { resubscribes_++; };
        ctx_.resubscribeMarket = [this](int32_t type) { marketResubscribes_.push_back(type); };
    }
    void Report(int32_t type, int32_t state, int32_t connection = 1) {
        HandleConnectStatus(ctx_, book_, type, connection, state);
    }
    // The status notices posted since the last call, as wParams (each must reach every
    // registered window with lParam 1).
    std::vector<intptr_t> Notices() {
        std::vector<intptr_t> notices;
        std::vector<Post> posts = env_.Posts();
        env_.ClearPosts();
        for (size_t i = 0; i < posts.size(); i += windows_.size()) {
            for (size_t w = 0; w < windows_.size(); w++) {
                EXPECT_EQ(posts[i + w].window, windows_[w]);
                EXPECT_EQ(posts[i + w].message, 2028u);
                EXPECT_EQ(posts[i + w].lParam, 1);
                EXPECT_EQ(posts[i + w].wParam, posts[i].wParam);
            }
            notices.push_back(posts[i].wParam);
        }
        return notices;
    }

    std::atomic<uint32_t> connState_{0};
    std::atomic<bool> hadBreak_{false};
    std::mutex lock_;
    ConnectionBook book_;
    std::vector<uint32_t> windows_{11, 22};
    int resubscribes_ = 0;
    std::vector<int32_t> marketResubscribes_;
};

// The worked examples of the exclusive-or bookkeeping, step by step from the start value.
TEST_F(ConnectionStatusTest, WorkedExamples) {
    struct Step {
        int32_t type, state;
        uint32_t connState;
        std::vector<intptr_t> notices;
        uint8_t connected;
        bool hadBreak;
        int resubscribes; // in total
        std::vector<int32_t> marketResubscribes;
    };
    struct Scenario {
        const char *name;
        std::vector<Step> steps;
    };
    const Scenario scenarios[] = {
        {"every group connects, then group B breaks and returns twice",
         {
             {0x101, 6, 9, {}, 0, false, 0, {}},
             {0x102, 6, 27, {}, 0, false, 0, {}},
             {0x303, 6, 56, {2}, 1, false, 0, {}}, // no break yet: no resubscription
             {0x102, -1, 42, {}, 1, true, 0, {}},
             {0x102, 6, 63, {2}, 1, false, 1, {}}, // full resubscription, no market one
             {0x102, 4, 40, {1}, 0, true, 1, {}},  // all broken though A and C did not report
             {0x102, 6, 61, {2}, 1, false, 2, {}},
             {0x101, 5, 61, {}, 1, false, 2, {}}, // state 5 is only logged
         }},
        {"a reconnect that does not complete the groups renews its market",
         {
             {0x201, -1, 9, {}, 0, true, 0, {}},
             {0x201, 6, 8, {}, 0, true, 0, {0x201}},
             {0x30D, 6, 44, {}, 0, true, 0, {0x201, 0x30D}},
         }},
        {"a type of no group changes no bits but counts as a break",
         {
             {0x305, -1, 0, {}, 0, true, 0, {}},
             {0x305, 6, 0, {}, 0, true, 0, {0x305}},
         }},
        {"a second connected report of a group clears its broken bit again",
         {
             {0x506, 6, 9, {}, 0, false, 0, {}},
             {0x507, 6, 8, {}, 0, false, 0, {}},
             {0xD02, 6, 26, {}, 0, false, 0, {}},
             {0x303, 6, 57, {2}, 1, false, 0, {}},
             {0xD01, 6, 63, {2}, 1, false, 0, {}}, // posted again while the three stay set
         }},
    };
    for (const Scenario &scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        connState_ = 0;
        hadBreak_ = false;
        head_.FConnected = 0;
        resubscribes_ = 0;
        marketResubscribes_.clear();
        env_.ClearPosts();
        for (const Step &step : scenario.steps) {
            SCOPED_TRACE(::testing::Message() << std::hex << step.type << " state " << std::dec << step.state);
            Report(step.type, step.state);
            EXPECT_EQ(connState_.load(), step.connState);
            EXPECT_EQ(Notices(), step.notices);
            EXPECT_EQ(head_.FConnected, step.connected);
            EXPECT_EQ(hadBreak_.load(), step.hadBreak);
            EXPECT_EQ(resubscribes_, step.resubscribes);
            EXPECT_EQ(marketResubscribes_, step.marketResubscribes);
        }
    }
}

TEST_F(ConnectionStatusTest, ReadyFlagsFollowBreaksAndReconnects) {
    struct Case {
        int32_t type;
        int flag; // -1: the type has no flag here
    };
    for (Case c : {Case{0x101, 0}, Case{0x201, 0}, Case{0x102, 1}, Case{0x202, 1}, Case{0x10B, 7}, Case{0xD01, 8},
                   Case{0xD02, 9}, Case{0x506, 10}, Case{0x507, 11}, Case{0x30D, 12}, Case{0x303, -1},
                   Case{0x305, -1}}) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.type);
        market_.ClearReadyFlags();
        Report(c.type, 6);
        std::vector<bool> flags;
        for (int f = 0; f < 13; f++) flags.push_back(market_.ReadyFlag(f));
        for (int f = 0; f < 13; f++) EXPECT_EQ(flags[f], f == c.flag) << f;
        Report(c.type, 4);
        if (c.flag >= 0) {
            EXPECT_FALSE(market_.ReadyFlag(c.flag));
        }
        Report(c.type, 6);
        Report(c.type, -1);
        if (c.flag >= 0) {
            EXPECT_FALSE(market_.ReadyFlag(c.flag));
        }
    }
}

TEST_F(ConnectionStatusTest, Level2FailuresNotifyEveryStatusWindowAndLog) {
    struct Case {
        int32_t state;
        const char *text;
    };
    const Case cases[] = {
        {-2, "Level2登录失败: 用户名密码错误"},
        {-3, "Level2在线用户数超出现限制"},
        {-4, "Level2登录其他错误：如用户名密码到期等，请查阅veloapi日志确认"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        RemoveFile(todayLog_);
        Report(0x101, c.state, 3);
        EXPECT_EQ(Notices(), std::vector<intptr_t>{c.state});
        EXPECT_EQ(TodayLines(), std::vector<std::string>{std::string("257:  ") + c.text});
        EXPECT_EQ(connState_.load(), 0u) << "a login failure is no break";
        EXPECT_FALSE(hadBreak_.load());
    }
    // With the trace threshold the report itself is logged first.
    ScopedLogLevel level(3);
    RemoveFile(todayLog_);
    Report(0x102, -3, 4);
    Report(0x102, 5, 4);
    EXPECT_EQ(TodayLines(), (std::vector<std::string>{"市场:258连接号:4状态:-3", "258:  Level2在线用户数超出现限制",
                                                      "市场:258连接号:4状态:5"}));
    EXPECT_TRUE(LogLines().empty());

    // No registered window: nothing is posted, the line is still written.
    windows_.clear();
    env_.ClearPosts();
    Report(0x101, -2);
    EXPECT_TRUE(env_.Posts().empty());
    EXPECT_EQ(TodayLines().back(), "257:  Level2登录失败: 用户名密码错误");
}

// Two callback threads reporting at once never lose one report's bookkeeping: every
// connected report of a group flips its broken bit once, so an even number of reports per
// group leaves it clear (group C never reports, so the groups never all count as connected).
TEST_F(ConnectionStatusTest, ConcurrentReportsKeepTheBookkeepingWhole) {
    windows_.clear();
    connState_ = 0;
    auto reporter = [this](int32_t type) {
        for (int i = 0; i < 2000; i++) Report(type, 6);
    };
    std::thread a(reporter, 0x101), b(reporter, 0x102);
    a.join();
    b.join();
    EXPECT_EQ(connState_.load() & 56u, 24u);
    EXPECT_EQ(connState_.load() & 7u, 0u);
    EXPECT_EQ(head_.FConnected, 0);
}

} // namespace
} // namespace vs::testkit
