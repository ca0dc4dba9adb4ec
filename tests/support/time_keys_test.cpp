#include "support/time_keys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "fake_env.h"

namespace vs {
namespace {

TEST(TimeKeysTest, KeysFromTheEnvironmentClock) {
    testkit::FakeClockEnv fake;
    // Declared after fake, so it is destroyed first and fake outlives it.
    ScopedEnv scope(&fake);
    fake.SetNow(2026, 3, 5, 9, 15, 0);
    EXPECT_EQ(NowTimeInt(), 91500); // five digits before 10:00
    EXPECT_EQ(TodayInt(), 20260305);
    fake.SetNow(2026, 12, 22, 23, 59, 59);
    EXPECT_EQ(NowTimeInt(), 235959);
    EXPECT_EQ(TodayInt(), 20261222);
}

// The fake clock, counting its local-time reads.
class CountingClock : public testkit::FakeClockEnv {
public:
    LocalTime Now() override {
        reads++;
        return FakeClockEnv::Now();
    }
    std::atomic<int> reads{0};
};

// A clock whose coarse tick moves in steps of 4 ms, as a timer tick does, out of step with
// the seconds.
class SteppingClock : public CountingClock {
public:
    uint64_t CoarseTickMs() override {
        const uint64_t fine = TickMs();
        return fine - (fine + 1) % 4;
    }
    uint32_t CoarseTickLagMs() override { return 4; }
};

// A push thread asks for the time on every push: the key is the second of the local time
// at each call, also at the turn of a second, a minute and an hour, while the local time
// is read once per second, with a coarse tick that lags or without one.
TEST(TimeKeysTest, NowTimeIntReadsTheLocalTimeOncePerSecond) {
    CountingClock even;
    SteppingClock stepping;
    for (CountingClock *clock : {&even, static_cast<CountingClock *>(&stepping)}) {
        ScopedEnv scope(clock);
        clock->SetNow(2026, 12, 22, 9, 59, 58, 993);
        std::set<int32_t> seconds;
        for (int step = 0; step < 2400; step++) { // 09:59:58.993 to 10:00:01.392 in 1 ms steps
            const LocalTime t = clock->FakeClockEnv::Now();
            const int32_t expected = t.hour * 10000 + t.minute * 100 + t.second;
            ASSERT_EQ(NowTimeInt(), expected) << "at " << expected << "." << t.millisecond;
            seconds.insert(expected);
            clock->SleepMs(1);
        }
        EXPECT_EQ(seconds, (std::set<int32_t>{95958, 95959, 100000, 100001}));
        EXPECT_EQ(clock->reads.load(), 4) << "one read per second";
    }
    CountingClock &clock = even;
    ScopedEnv scope(&clock);

    // The last millisecond of a second and the first of the next.
    clock.SetNow(2026, 12, 22, 14, 59, 59, 998);
    EXPECT_EQ(NowTimeInt(), 145959);
    clock.SleepMs(1);
    EXPECT_EQ(NowTimeInt(), 145959);
    clock.SleepMs(1);
    EXPECT_EQ(NowTimeInt(), 150000);

    // A clock set back, or forward by whole seconds, is read again at once.
    struct Jump {
        int hour, minute, second, ms;
        int32_t expected;
    } jumps[] = {{14, 0, 0, 500, 140000}, {14, 0, 0, 499, 140000}, {13, 59, 59, 999, 135959}, {14, 0, 5, 0, 140005}};
    for (const Jump &j : jumps) {
        clock.SetNow(2026, 12, 22, j.hour, j.minute, j.second, j.ms);
        EXPECT_EQ(NowTimeInt(), j.expected);
    }
}

// A system clock cuts the local time and the tick to whole milliseconds, each at its own
// phase: here the tick's millisecond starts 0.6 ms after the local time's. The kept second
// must never end before the next one has begun (the old second would be read once more),
// and may show the new one at most two milliseconds late.
class MicrosecondClock : public ForwardingEnv {
public:
    MicrosecondClock() : ForwardingEnv(SystemEnv()) {}
    LocalTime Now() override {
        reads++;
        const int64_t ms = us / 1000;
        return LocalTime{2026, 12, 22, static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                         static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
    }
    uint64_t TickMs() override { return static_cast<uint64_t>((us - 600) / 1000); }
    uint32_t TickLagMs() override { return 1; }
    uint64_t CoarseTickMs() override { return TickMs(); }
    uint32_t CoarseTickLagMs() override { return 0; }
    int64_t us = 0;
    int reads = 0;
};

TEST(TimeKeysTest, NowTimeIntNeverEndsASecondEarlyOnClocksCutToMilliseconds) {
    MicrosecondClock clock;
    ScopedEnv scope(&clock);
    clock.us = (10 * 3600 + 59) * 1000000LL + 999000; // 10:00:59.999
    int late = 0;
    for (int step = 0; step < 30000; step++, clock.us += 100) { // three seconds in 0.1 ms steps
        const int64_t second = clock.us / 1000000;
        const int32_t key = NowTimeInt();
        const int32_t now = static_cast<int32_t>(second / 3600 * 10000 + second / 60 % 60 * 100 + second % 60);
        const int32_t before = static_cast<int32_t>((second - 1) / 3600 * 10000 + (second - 1) / 60 % 60 * 100 + (second - 1) % 60);
        if (key == now) continue;
        ASSERT_EQ(key, before) << "at " << clock.us << " us";
        ASSERT_LT(clock.us % 1000000, 2000) << "late by more than 2 ms at " << clock.us << " us";
        late++;
    }
    EXPECT_EQ(clock.reads, 4) << "one read per second";
    EXPECT_GT(late, 0) << "the cut to milliseconds shows";
}

// Each thread keeps its own second: a thread that starts later reads the clock itself,
// and another environment is never answered from the first one's second.
TEST(TimeKeysTest, NowTimeIntKeepsASecondPerThreadAndEnvironment) {
    CountingClock first;
    {
        ScopedEnv scope(&first);
        first.SetNow(2026, 12, 22, 10, 0, 0, 100);
        EXPECT_EQ(NowTimeInt(), 100000);
        std::thread other([] { EXPECT_EQ(NowTimeInt(), 100000); });
        other.join();
        EXPECT_EQ(NowTimeInt(), 100000);
        EXPECT_EQ(first.reads.load(), 2);
    }
    CountingClock second;
    ScopedEnv scope(&second);
    second.SetNow(2026, 12, 22, 10, 0, 0, 100); // the same tick, another clock
    EXPECT_EQ(NowTimeInt(), 100000);
    EXPECT_EQ(second.reads.load(), 1);
}

TEST(TimeKeysTest, AddSecondsCarriesWithoutWrapping) {
    struct Case {
        int32_t time, seconds, expected;
    } cases[] = {
        {93000, 0, 93000},     {93000, 60, 93100},    {93000, 7200, 113000}, {95959, 1, 100000},
        {113000, 5460, 130100}, {235800, 300, 240300}, {91500, 8100, 113000}, {10, 50, 100},
    };
    // Seconds and minutes carry at 60, but hours run on past 23: 235800 plus 300 seconds gives
    // 240300, not 300.
    for (const Case &c : cases) EXPECT_EQ(AddSeconds(c.time, c.seconds), c.expected) << c.time << "+" << c.seconds;
}

TEST(TimeKeysTest, FirstCharOfEmptyTextIsNul) {
    EXPECT_EQ(FirstChar(""), '\0');
    EXPECT_EQ(FirstChar("a|b"), 'a');
}

} // namespace
} // namespace vs
