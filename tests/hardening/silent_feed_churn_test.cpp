// The silent-feed watchdog beside reconnects and pushes: its renewals run on the host's
// thread from the tick while the quote API's threads push and renew another market after
// its reconnects (the thread-sanitizer lane runs this too).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "host_fixture.h"

namespace vs::hardening {
namespace {

class SilentFeedChurnTest : public HostTest {};

TEST_F(SilentFeedChurnTest, TickRenewalsBesideReconnectRenewalsAndPushes) {
    HostConfig config;
    config.extra = "[Watchdog]\r\nSilentSeconds=1\r\nAllHours=1\r\n";
    ASSERT_NE(Start(config), nullptr);
    std::string list;
    char code[16];
    for (int i = 0; i < 20; ++i) {
        std::snprintf(code, sizeof code, "%06d", 600000 + i);
        list += std::string("1,") + code + "|";
        std::snprintf(code, sizeof code, "%06d", 1 + i);
        list += std::string("2,") + code + "|";
    }
    ASSERT_EQ(table_->subscibe(provider_, list.c_str(), 600001, 0, 1, quoteWindow_), 0);
    Drain();

    sim_.SilenceMarket(0x101, 1); // Shanghai stays connected and silent: renewed by the tick
    sim_.SetPushRate(5);          // Shenzhen pushes, breaks and comes back: renewed by the callback
    std::atomic<bool> stop{false};
    std::atomic<int> reconnects{0};
    std::thread churn([&] {
        while (!stop) {
            sim_.BreakMarket(0x102);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            sim_.RestoreMarket(0x102);
            reconnects++;
            std::this_thread::sleep_for(std::chrono::milliseconds(70));
        }
    });
    const std::string renewed = "市场[257]连接正常但已1秒未收到行情推送，第2次执行单市场重订阅";
    PumpUntil([&](const velohost::HostMessage &) { return ReadFile(LogPath()).find(renewed) != std::string::npos; },
              15000);
    stop = true;
    churn.join();
    sim_.SilenceMarket(0x101, 0);
    const std::string log = ReadFile(LogPath());
    EXPECT_NE(log.find(renewed), std::string::npos);
    // Shenzhen alone completes the all-connected set: each of its returns renews every key.
    EXPECT_NE(log.find("执行重订阅"), std::string::npos) << "the reconnects renewed the subscriptions";
    EXPECT_GT(reconnects.load(), 0);
    PumpAll(200);
    Stop();
    EXPECT_EQ(sim_.ObjectsAlive(), 0);
}

} // namespace
} // namespace vs::hardening
