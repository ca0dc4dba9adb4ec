/*
 * Checks clock times and dates packed into decimal integers, hours or years leading, and a helper
 * that returns the first character of a text.
 */
#include "support/time_keys.h"

#include <gtest/gtest.h>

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
