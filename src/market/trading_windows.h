// The trading windows of each API market type: the parts of a trading day in which every
// product of the market trades continuously, so that a market that pushes nothing there
// is silent, not closed. The silent-feed watchdog (push/silent_feed_watchdog.h) watches a
// market only inside its windows. The session clock (market/session_clock.h) lays minute
// indexes over the day and says nothing about when trading stops; these windows are the
// module's own, one row per row of the market table (tests/market/trading_windows_test.cpp
// checks that every row has one):
//
//   Shanghai and Shenzhen shares, stock options, NEEQ   9:30-11:30, 13:00-15:00
//   China Financial Futures Exchange and its options   9:30-11:30, 13:00-15:00
//       (bond futures open at 9:15 and run to 15:15, index futures do not)
//   commodity futures and options (Zhengzhou, Dalian,  9:00-10:15, 10:30-11:30,
//       Shanghai Futures) and Shanghai Energy          13:30-15:00
//       (the night sessions differ by product and are not watched)
//   Hong Kong boards and both Stock Connect types      9:30-12:00, 13:00-16:00
//   0x307 (no request or push names it)                none: never watched
//
// Saturdays and Sundays have no windows. Holidays are not known here: a connected market
// that stays silent on a holiday is renewed a few times and then given up (see the
// watchdog).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vs {

// A window from its first second to the second before its end, as time keys (HHMMSS).
struct TradingWindow {
    int32_t begin;
    int32_t end;
};

struct TradingWindows {
    const TradingWindow *windows = nullptr;
    size_t count = 0;
};

// The windows of an API market type; none for a type without a row or without windows.
TradingWindows TradingWindowsOf(int32_t apiMarketType);

// True when the time key lies in one of the type's windows on that date key (YYYYMMDD),
// which must not be a Saturday or Sunday.
bool InTradingWindow(int32_t apiMarketType, int32_t date, int32_t time);

// 0 Sunday ... 6 Saturday, for a date key of the Gregorian calendar.
int DayOfWeek(int32_t date);

} // namespace vs
