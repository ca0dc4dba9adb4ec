// The silent-feed watchdog over the real push path: pushes counted by the dispatch,
// connection reports kept by the connection callback, the fake clock moved second by
// second with a tick each second, renewals and log lines recorded.
#include "push/silent_feed_watchdog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "market/market_table.h"
#include "push/connection_status.h"
#include "push_fixture.h"

namespace vs::testkit {
namespace {

class SilentFeedWatchdogTest : public PushTest {
protected:
    void SetUp() override {
        PushTest::SetUp();
        ctx_.feedActivity = &activity_;
        book_.connState = &connState_;
        book_.hadBreak = &hadBreak_;
        book_.lock = &lock_;
        for (const char *code : {"600000", "600001"}) Instrument(0x101, code);
        Instrument(0x102, "000001");
        Instrument(0x305, "a2605");
        subscribed_ = {0x101, 0x102, 0x305};
    }
    void Arm(int32_t seconds, bool allHours = false) {
        WatchdogParts parts;
        parts.silentSeconds = seconds;
        parts.allHours = allHours;
        parts.activity = &activity_;
        parts.hasSubscriptions = [this](int32_t type) { return subscribed_.count(type) > 0; };
        parts.resubscribeMarket = [this](int32_t type) { renewals_.push_back({type, clock_}); };
        watchdog_ = std::make_unique<SilentFeedWatchdog>(std::move(parts));
    }
    void Report(int32_t type, int32_t state) { HandleConnectStatus(ctx_, book_, type, 1, state); }
    // The clock at a time of day of the fixture's Tuesday, and a tick.
    void StartAt(int hour, int minute, int second, int day = 22) {
        day_ = day;
        clock_ = hour * 3600 + minute * 60 + second;
        TickNow();
    }
    void TickNow() {
        const int day = clock_ / 86400, second = clock_ % 86400; // within December
        env_.SetNow(2026, 12, day_ + day, second / 3600, second / 60 % 60, second % 60);
        watchdog_->Tick(env_.Now());
    }
    // Moves the clock second by second; each second first runs `everySecond` (pushes).
    void Run(int seconds, const std::function<void()> &everySecond = nullptr) {
        for (int i = 0; i < seconds; i++) {
            if (everySecond) everySecond();
            clock_++;
            TickNow();
        }
    }
    static int At(int hour, int minute, int second) { return hour * 3600 + minute * 60 + second; }
    std::vector<int32_t> RenewedTypes() const {
        std::vector<int32_t> types;
        for (const auto &r : renewals_) types.push_back(r.first);
        return types;
    }

    FeedActivity activity_;
    std::atomic<uint32_t> connState_{0};
    std::atomic<bool> hadBreak_{false};
    std::mutex lock_;
    ConnectionBook book_;
    std::set<int32_t> subscribed_;
    std::unique_ptr<SilentFeedWatchdog> watchdog_;
    std::vector<std::pair<int32_t, int>> renewals_; // type, clock second
    int clock_ = 0;
    int day_ = 22;
};

TEST_F(SilentFeedWatchdogTest, ThePushPathCountsPushesAndConnectionReportsPerMarketType) {
    Push(0x101, "600000", 3);
    Push(0x101, "600001", 5);
    Push(0x102, "000001", 4); // a kind without handlers still shows the feed is alive
    EXPECT_EQ(activity_.Pushes(0x101), 2u);
    EXPECT_EQ(activity_.Pushes(0x102), 1u);
    EXPECT_EQ(activity_.Pushes(0x201), 0u);

    Report(0x101, 6);
    Report(0x102, 6);
    EXPECT_TRUE(activity_.Connected(0x101));
    Report(0x101, -1);
    Report(0x102, 5); // the last report decides, whatever it was
    Report(0x305, 6); // a type of no connection group is kept too
    EXPECT_FALSE(activity_.Connected(0x101));
    EXPECT_FALSE(activity_.Connected(0x102));
    EXPECT_TRUE(activity_.Connected(0x305));

    // Every type of the market table has a slot of its own.
    std::set<int> slots;
    for (const MarketRow *row = MarketRowsBegin(); row != MarketRowsEnd(); ++row) {
        int slot = FeedActivity::SlotOf(row->type);
        ASSERT_GE(slot, 0) << std::hex << row->type;
        ASSERT_LT(slot, FeedActivity::kSlots);
        EXPECT_TRUE(slots.insert(slot).second) << std::hex << row->type;
    }
    EXPECT_EQ(FeedActivity::SlotOf(0x2101), -1);
}

TEST_F(SilentFeedWatchdogTest, AQuietCodeInALiveMarketIsNoSilentMarket) {
    Arm(60);
    Report(0x101, 6);
    Report(0x102, 6);
    StartAt(10, 0, 0);
    // 600001 never pushes, 600000 every second: Shanghai is alive. Shenzhen is silent.
    Run(150, [this] { Push(0x101, "600000", 3); });
    EXPECT_EQ(renewals_, (std::vector<std::pair<int32_t, int>>{{0x102, At(10, 1, 0)}, {0x102, At(10, 2, 0)}}));
    EXPECT_EQ(TodayLines(), (std::vector<std::string>{
                                "市场[258]连接正常但已60秒未收到行情推送，第1次执行单市场重订阅",
                                "市场[258]连接正常但已60秒未收到行情推送，第2次执行单市场重订阅",
                            }));
}

TEST_F(SilentFeedWatchdogTest, NoRenewalWhereTheMarketIsNotExpectedToPush) {
    struct Case {
        const char *name;
        int day, hour, minute, second;
        int minutes; // how long it stays silent: up to the next window's first second
        int32_t type;
        std::function<void()> setup;
    };
    const Case cases[] = {
        {"lunch break of shares", 22, 11, 30, 0, 90, 0x101, [] {}},
        {"before the shares open", 22, 9, 25, 0, 5, 0x101, [] {}},
        {"after the close", 22, 15, 0, 0, 60, 0x102, [] {}},
        {"commodity futures after 13:00", 22, 13, 0, 0, 30, 0x305, [] {}},
        {"commodity morning break", 22, 10, 15, 0, 15, 0x305, [] {}},
        {"a Saturday", 26, 10, 0, 0, 60, 0x101, [] {}},
        {"a Sunday", 27, 14, 0, 0, 60, 0x102, [] {}},
        {"last report a break", 22, 10, 0, 0, 30, 0x101, [this] { Report(0x101, -1); }},
        {"last report another state", 22, 10, 0, 0, 30, 0x101, [this] { Report(0x101, 5); }},
        {"a Level-2 login failure", 22, 10, 0, 0, 30, 0x201, [this] { Report(0x201, -2); }},
        {"no real-time subscription", 22, 10, 0, 0, 30, 0x101, [this] { subscribed_.erase(0x101); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        renewals_.clear();
        subscribed_ = {0x101, 0x102, 0x201, 0x305};
        for (int32_t type : {0x101, 0x102, 0x201, 0x305}) Report(type, 6);
        Arm(30);
        c.setup();
        StartAt(c.hour, c.minute, c.second, c.day);
        Run(c.minutes * 60);
        for (const auto &r : renewals_) EXPECT_NE(r.first, c.type) << "renewed at " << r.second;
    }
}

TEST_F(SilentFeedWatchdogTest, AllHoursWatchesOutsideTheWindowsAndAtTheWeekend) {
    Arm(60, true);
    Report(0x101, 6);
    StartAt(23, 59, 0, 26); // Saturday night into Sunday
    Run(150);
    EXPECT_EQ(RenewedTypes(), (std::vector<int32_t>{0x101, 0x101}));
    EXPECT_EQ(renewals_.back().second, 24 * 3600 + 60); // 0:01:00 on Sunday, across midnight
}

TEST_F(SilentFeedWatchdogTest, TheSilenceCountsFromTheOpeningAndFromTheConnectedReport) {
    Arm(60);
    Report(0x101, 6);
    Report(0x102, -1);
    StartAt(9, 29, 0);
    Run(150); // to 9:31:30
    EXPECT_EQ(renewals_, (std::vector<std::pair<int32_t, int>>{{0x101, At(9, 31, 0)}}));

    renewals_.clear();
    Report(0x102, 6); // after the tick of 9:31:30: the full period from the next tick
    Run(90);
    EXPECT_EQ(renewals_, (std::vector<std::pair<int32_t, int>>{
                             {0x101, At(9, 32, 0)}, {0x102, At(9, 32, 31)}, {0x101, At(9, 33, 0)}}));
}

TEST_F(SilentFeedWatchdogTest, GivesUpAfterThreeRenewalsAndStartsOverWhenDataReturns) {
    Arm(60);
    Report(0x101, 6);
    subscribed_ = {0x101};
    StartAt(10, 0, 0);
    Run(30 * 60); // half an hour of silence
    EXPECT_EQ(renewals_, (std::vector<std::pair<int32_t, int>>{
                             {0x101, At(10, 1, 0)}, {0x101, At(10, 2, 0)}, {0x101, At(10, 3, 0)}}));
    const std::vector<std::string> gaveUp = {
        "市场[257]连接正常但已60秒未收到行情推送，第1次执行单市场重订阅",
        "市场[257]连接正常但已60秒未收到行情推送，第2次执行单市场重订阅",
        "市场[257]连接正常但已60秒未收到行情推送，第3次执行单市场重订阅",
        "市场[257]已重订阅3次仍未收到行情推送，停止重订阅，待行情恢复后再检查",
    };
    EXPECT_EQ(TodayLines(), gaveUp);

    // One push at 10:30:00 brings it back; the next silence is watched from there.
    renewals_.clear();
    Push(0x101, "600001", 3);
    Run(61);
    EXPECT_EQ(renewals_, (std::vector<std::pair<int32_t, int>>{{0x101, At(10, 31, 1)}}));
    std::vector<std::string> lines = gaveUp;
    lines.push_back("市场[257]行情推送已恢复");
    lines.push_back("市场[257]连接正常但已60秒未收到行情推送，第1次执行单市场重订阅");
    EXPECT_EQ(TodayLines(), lines);

    // A push after one renewal is a return too, logged once; no give-up line is left over.
    Push(0x101, "600001", 3);
    Run(30);
    lines.push_back("市场[257]行情推送已恢复");
    EXPECT_EQ(TodayLines(), lines);
}

TEST_F(SilentFeedWatchdogTest, AClockSetBackStartsTheSilenceAgain) {
    Arm(60);
    Report(0x101, 6);
    subscribed_ = {0x101};
    StartAt(10, 0, 0);
    Run(50);
    clock_ = At(9, 50, 0); // ten minutes back
    TickNow();
    Run(59);
    EXPECT_TRUE(renewals_.empty());
    Run(1);
    EXPECT_EQ(renewals_, (std::vector<std::pair<int32_t, int>>{{0x101, At(9, 51, 0)}}));
}

} // namespace
} // namespace vs::testkit
