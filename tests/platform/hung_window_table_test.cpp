// The held answers of "has this window's thread stopped reading its queue": how often the
// system is asked with many windows, a wrapping tick, windows left behind, threads that ask
// while the table grows; and, on Windows, the environment's answer for live windows.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "platform/win32/hung_window_table.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/platform.h"
#endif

namespace {

using vs::HungWindowTable;

// Handles as Windows gives them: a small index in the low bits and a generation above.
uint32_t Handle(int i) { return 0x000A0000u + static_cast<uint32_t>(i) * 2u + 0x10000u * (i % 3); }
bool HungByRule(uint32_t window) { return window % 7 == 0; }

struct CountingAsk {
    std::map<uint32_t, int> asked;
    bool operator()(uint32_t window) {
        asked[window]++;
        return HungByRule(window);
    }
};

TEST(HungWindowTableTest, AsksOncePerWindowWhileTheAnswerHoldsAndAgainAfter) {
    // Many more windows than one small table holds; started near the tick's wrap.
    for (const uint32_t start : {1000u, 0xFFFFFF00u}) {
        SCOPED_TRACE(start);
        HungWindowTable table;
        CountingAsk ask;
        constexpr int kWindows = 3000;
        for (uint32_t step : {0u, 50u, HungWindowTable::kValidMs - 1})
            for (int i = 0; i < kWindows; i++)
                ASSERT_EQ(table.StopsPumping(Handle(i), start + step, ask), HungByRule(Handle(i))) << i;
        ASSERT_EQ(ask.asked.size(), static_cast<size_t>(kWindows));
        for (const auto &a : ask.asked) ASSERT_EQ(a.second, 1) << a.first;
        EXPECT_EQ(table.Held(), static_cast<size_t>(kWindows));

        for (int i = 0; i < kWindows; i++)
            ASSERT_EQ(table.StopsPumping(Handle(i), start + HungWindowTable::kValidMs, ask), HungByRule(Handle(i)));
        for (const auto &a : ask.asked) ASSERT_EQ(a.second, 2) << a.first;
    }
}

TEST(HungWindowTableTest, ANewAnswerReplacesTheHeldOne) {
    HungWindowTable table;
    bool hung = false;
    auto ask = [&](uint32_t) { return hung; };
    EXPECT_FALSE(table.StopsPumping(0x1234, 0, ask));
    hung = true;
    EXPECT_FALSE(table.StopsPumping(0x1234, 199, ask)); // still the held answer
    EXPECT_TRUE(table.StopsPumping(0x1234, 200, ask));
    hung = false;
    EXPECT_TRUE(table.StopsPumping(0x1234, 399, ask));
    EXPECT_FALSE(table.StopsPumping(0x1234, 400, ask));
}

TEST(HungWindowTableTest, NoWindowIsAskedEveryTimeAndNotHeld) {
    HungWindowTable table;
    CountingAsk ask;
    for (int i = 0; i < 3; i++) table.StopsPumping(0, 10, ask);
    EXPECT_EQ(ask.asked[0], 3);
    EXPECT_EQ(table.Held(), 0u);
}

TEST(HungWindowTableTest, WindowsNotAskedAboutForAMinuteAreLeftBehindWhenTheTableGrows) {
    HungWindowTable table;
    CountingAsk ask;
    // Rounds of short-lived windows, each a minute after the last: only the recent ones stay.
    constexpr int kPerRound = 500;
    uint32_t now = 0;
    for (int round = 0; round < 20; round++, now += HungWindowTable::kForgetMs)
        for (int i = 0; i < kPerRound; i++) table.StopsPumping(Handle(round * kPerRound + i), now, ask);
    EXPECT_LE(table.Held(), static_cast<size_t>(2 * kPerRound));
    // A window still asked about keeps its answer across the growth.
    HungWindowTable kept;
    CountingAsk keptAsk;
    for (int i = 0; i < 2000; i++) {
        kept.StopsPumping(0x5555, static_cast<uint32_t>(i / 20), keptAsk);
        kept.StopsPumping(Handle(i), static_cast<uint32_t>(i / 20), keptAsk);
    }
    EXPECT_EQ(keptAsk.asked[0x5555], 1);
}

TEST(HungWindowTableTest, ThreadsAskingWhileTheTableGrowsGetTheirWindowsAnswers) {
    HungWindowTable table;
    constexpr int kThreads = 4, kWindows = 2000;
    std::atomic<int> asks{0}, wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([&, t] {
            auto ask = [&](uint32_t w) {
                asks.fetch_add(1, std::memory_order_relaxed);
                return HungByRule(w);
            };
            for (int round = 0; round < 3; round++)
                for (int i = 0; i < kWindows; i++) {
                    const uint32_t w = Handle((i * (t + 1)) % kWindows);
                    if (table.StopsPumping(w, 5, ask) != HungByRule(w)) wrong.fetch_add(1);
                }
        });
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(table.Held(), static_cast<size_t>(kWindows));
    // Threads that meet a window first at once may each ask; afterwards it is held.
    EXPECT_LT(asks.load(), kThreads * kWindows);
}

#ifdef _WIN32
LRESULT CALLBACK PlainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The environment's own table with the system's question: windows of a thread that pumps
// are not reported as stopped, however many there are.
TEST(HungWindowTableTest, LiveWindowsOfAPumpingThreadDoNotStop) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PlainWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VeloshellHungTableTestWindow";
    ASSERT_TRUE(RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
    std::vector<HWND> windows;
    for (int i = 0; i < 200; i++) {
        HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    wc.hInstance, nullptr);
        ASSERT_NE(hwnd, nullptr);
        windows.push_back(hwnd);
    }
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    for (int pass = 0; pass < 2; pass++)
        for (HWND hwnd : windows)
            EXPECT_FALSE(vs::SystemEnv().WindowStopsPumping(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd))));
    for (HWND hwnd : windows) DestroyWindow(hwnd);
}
#endif

} // namespace
