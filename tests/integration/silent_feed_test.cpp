// The silent-feed watchdog against the stand-in: a market whose feed stops pushing while
// it stays connected is renewed, a live market beside it is not, and the return of its
// pushes is logged.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "product_fixture.h"

namespace vs::integration {
namespace {

class SilentFeedProductTest : public ProductTest {
protected:
    void SetUp() override {
        ProductTest::SetUp();
        // Every hour counts: the test runs at any time of day.
        WriteServerIni("[Watchdog]\r\nSilentSeconds=2\r\nAllHours=1\r\n");
        std::ifstream in(LogPath(), std::ios::binary | std::ios::ate);
        logStart_ = in ? static_cast<size_t>(in.tellg()) : 0;
    }
    void TearDown() override {
        if (sim_.SilenceMarket) sim_.SilenceMarket(VA_SIM_ALL_MARKETS, 0);
        ProductTest::TearDown();
        WriteServerIni("");
    }
    // The day's log from the start of this test (earlier tests of the suite wrote into it).
    std::string LogText() const {
        std::ifstream in(LogPath(), std::ios::binary);
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        if (size <= static_cast<std::streamoff>(logStart_)) return "";
        in.seekg(static_cast<std::streamoff>(logStart_));
        std::string text(static_cast<size_t>(size) - logStart_, '\0');
        in.read(&text[0], static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(in.gcount()));
        return text;
    }
    // Pumps everything queued for a while, then looks into the log. A host thread that
    // falls behind its queue never sees the tick: Windows makes the timer message only
    // when the queue is empty.
    bool PumpUntilLogged(const std::string &text, int timeoutMs) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            auto slice = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
            velohost::HostMessage m;
            while (std::chrono::steady_clock::now() < slice) module_->Pump(&m, 20);
            if (LogText().find(text) != std::string::npos) return true;
        }
        return false;
    }
    // The lines of the log that speak of renewals and pushes, for a failure's message.
    std::string RenewalLines() const {
        std::istringstream in(LogText());
        std::string line, lines;
        while (std::getline(in, line))
            if (line.find("重订阅") != std::string::npos || line.find("推送") != std::string::npos) lines += line + "\n";
        return lines;
    }
    size_t logStart_ = 0;
};

TEST_F(SilentFeedProductTest, ASilentMarketIsRenewedAndALiveOneIsNot) {
    ASSERT_NE(StartProvider(), nullptr);
    ASSERT_TRUE(sim_.SilenceMarket);
    sim_.SetPushRate(10);
    const VsProviderTable *t = provider_->table;
    ASSERT_EQ(t->subscibe(provider_, "1,600000|2,000001|", 600001, 1, 1, quoteWindow_), 0);

    VaSimCounters before{};
    sim_.GetCounters(&before);
    ASSERT_EQ(sim_.SilenceMarket(0x101, 1), 0);
    ASSERT_TRUE(PumpUntilLogged("市场[257]连接正常但已2秒未收到行情推送，第1次执行单市场重订阅", 15000)) << RenewalLines();
    // The renewal of the reconnect path, for Shanghai only: its one code subscribed again.
    ASSERT_TRUE(PumpUntilLogged("执行单市场重订阅，市场号：257", 3000));
    VaSimCounters after{};
    sim_.GetCounters(&after);
    EXPECT_GE(after.subStock[1] - before.subStock[1], 1);
    VaSimSubStockCall last{};
    ASSERT_EQ(sim_.LastSubStock(&last), 0);
    EXPECT_EQ(last.marketType, 0x101);
    EXPECT_STREQ(last.code, "600000");
    EXPECT_EQ(sim_.MarketState(0x101), 6); // nothing was broken

    ASSERT_EQ(sim_.SilenceMarket(0x101, 0), 0);
    EXPECT_TRUE(PumpUntilLogged("市场[257]行情推送已恢复", 10000)) << RenewalLines();
    // Shenzhen pushed all along.
    EXPECT_EQ(LogText().find("市场[258]连接正常"), std::string::npos) << RenewalLines();
}

} // namespace
} // namespace vs::integration
