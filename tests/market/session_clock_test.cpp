#include "market/session_clock.h"

#include <gtest/gtest.h>

namespace vs {
namespace {

struct MinuteCase {
    const char *market;
    int32_t index;
    int32_t period;
    int32_t expected;
};

TEST(SessionClockTest, MinuteIndexToTimeKey) {
    const MinuteCase cases[] = {
        // stocks: 9:30 opening, the morning ends at index 120
        {"1", 0, 60, 93000}, {"1", 120, 60, 113000}, {"1", 121, 60, 130100}, {"1", 240, 60, 150000},
        {"2", 1, 60, 93100},
        // financial futures: 9:15 opening, 135 morning minutes
        {"5", 0, 60, 91500}, {"5", 135, 60, 113000}, {"5", 136, 60, 130100},
        // commodity futures: 9:00 opening, 150 morning minutes
        {"a", 0, 60, 90000}, {"b", 150, 60, 113000}, {"c", 151, 60, 130100},
        // every other host market and any text that is no number trades like stocks
        {"9", 0, 60, 93000}, {"d", 0, 60, 93000}, {"I", 121, 60, 130100}, {"J", 0, 60, 93000},
        {"x", 5, 60, 93500}, {"", 0, 60, 93000},
        // numeric market texts: a leading 1, 2 or 5 is taken as that market whatever the value
        {"4352", 0, 60, 93000},   // 0x1100 -> market 1
        {"4608", 0, 60, 93000},   // 0x1200 -> market 2
        {"16384", 0, 60, 93000},  // starts with 1 -> market 1, not the 0x4000 futures rule
        {"49152", 0, 60, 93000},  // 0xC000: no rule -> market 1
        {"36864", 135, 60, 131500}, // 0x9000: not 0x4000 under 0xF000 -> stocks
        {"20480", 0, 60, 93000},  // starts with 2
        {"81920", 0, 60, 91500},  // 0x14000: 0x4000 under 0xF000 -> financial futures
        {"016384", 136, 60, 130100}, // a leading 0 reaches the futures rule as well
        // a period of 0 behaves as 60; other periods scale the index
        {"1", 10, 0, 94000}, {"1", 4, 30, 93200}, {"1", 241, 30, 130030},
        // hours are not wrapped
        {"1", 1000, 60, 274000},
    };
    for (const MinuteCase &c : cases)
        EXPECT_EQ(MinuteToTime(c.market, c.index, c.period), c.expected)
            << "market " << c.market << " index " << c.index << " period " << c.period;
}

// The push's form for one market character gives what the text form gives, for every
// character and every minute of a day and beyond.
TEST(SessionClockTest, MarketCharacterFormAgreesWithTheTextForm) {
    for (int c = 1; c < 256; c++) {
        const char market = static_cast<char>(c);
        for (int32_t index = -3; index <= 1500; index++)
            ASSERT_EQ(MinuteToTime(market, index), MinuteToTime(std::string(1, market), index, 60))
                << "market " << c << " index " << index;
    }
}

} // namespace
} // namespace vs
