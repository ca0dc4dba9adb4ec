// The trading windows of the market types: every row of the market table has its day, the
// edges of each window, and no windows at the weekend.
#include "market/trading_windows.h"

#include <gtest/gtest.h>

#include "market/market_table.h"

namespace vs {
namespace {

constexpr int32_t kWednesday = 20261223;

TEST(TradingWindowsTest, EveryMarketRowHasItsDay) {
    const struct {
        int32_t type;
        size_t windows;
    } cases[] = {
        {0x101, 2}, {0x201, 2}, {0x102, 2}, {0x202, 2}, {0xD01, 2}, {0xD02, 2}, {0x10B, 2},
        {0x303, 2}, {0x1103, 2}, {0x304, 3}, {0x1104, 3}, {0x305, 3}, {0x1105, 3}, {0x306, 3},
        {0x1106, 3}, {0x30D, 3}, {0x307, 0}, {0x506, 2}, {0x507, 2}, {0x501, 2}, {0x502, 2},
        {0x503, 2}, {0x504, 2}, {0x505, 2},
    };
    size_t rows = 0;
    for (const MarketRow *row = MarketRowsBegin(); row != MarketRowsEnd(); ++row) {
        ++rows;
        bool listed = false;
        for (const auto &c : cases)
            if (c.type == row->type) {
                listed = true;
                EXPECT_EQ(TradingWindowsOf(row->type).count, c.windows) << std::hex << row->type;
            }
        EXPECT_TRUE(listed) << "a market row without a trading day: " << std::hex << row->type;
    }
    EXPECT_EQ(rows, sizeof cases / sizeof cases[0]);
    EXPECT_EQ(TradingWindowsOf(0x999).count, 0u);
}

TEST(TradingWindowsTest, EdgesOfTheWindows) {
    const struct {
        int32_t type;
        int32_t time;
        bool inside;
    } cases[] = {
        // shares: the call auction is not watched, the window ends before its end second
        {0x101, 92959, false}, {0x101, 93000, true}, {0x101, 112959, true}, {0x101, 113000, false},
        {0x101, 125959, false}, {0x102, 130000, true}, {0x202, 145959, true}, {0x201, 150000, false},
        {0xD01, 100000, true}, {0x10B, 140000, true}, {0x10B, 91500, false},
        // financial futures: only where index and bond futures both trade
        {0x303, 91500, false}, {0x303, 93000, true}, {0x1103, 150500, false},
        // commodity futures and options: the morning break and the later afternoon
        {0x305, 90000, true}, {0x306, 101459, true}, {0x304, 101500, false}, {0x1104, 102959, false},
        {0x1105, 103000, true}, {0x1106, 130000, false}, {0x305, 133000, true}, {0x30D, 145959, true},
        {0x30D, 150000, false}, {0x304, 210000, false}, {0x30D, 90000, true},
        // Hong Kong and Stock Connect
        {0x506, 93000, true}, {0x507, 115959, true}, {0x502, 120000, false}, {0x503, 125959, false},
        {0x506, 130000, true}, {0x507, 155959, true}, {0x506, 160000, false},
        // no windows at all
        {0x307, 100000, false}, {0x999, 100000, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(InTradingWindow(c.type, kWednesday, c.time), c.inside) << std::hex << c.type << std::dec << " " << c.time;
}

TEST(TradingWindowsTest, NoWindowsAtTheWeekend) {
    EXPECT_EQ(DayOfWeek(20261223), 3);
    EXPECT_EQ(DayOfWeek(20000101), 6);
    EXPECT_EQ(DayOfWeek(20240229), 4);
    EXPECT_EQ(DayOfWeek(20270101), 5);
    EXPECT_TRUE(InTradingWindow(0x101, 20261225, 100000));  // a Friday
    EXPECT_FALSE(InTradingWindow(0x101, 20261226, 100000)); // Saturday
    EXPECT_FALSE(InTradingWindow(0x506, 20261227, 100000)); // Sunday
    EXPECT_TRUE(InTradingWindow(0x506, 20261228, 100000));  // Monday
}

} // namespace
} // namespace vs
