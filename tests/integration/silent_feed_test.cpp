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
        logStart_ = LogText().size();
    }
    void TearDown() override {
        if (sim_.SilenceMarket) sim_.SilenceMarket(VA_SIM_ALL_MARKETS, 0);
        ProductTest::TearDown();
        WriteServerIni("");
    }
    // The day's log from the start of this test.
    std::string LogText() const {
        std::ifstream in(LogPath(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str().substr(std::min(logStart_, s.str().size()));
    }
    bool PumpUntilLogged(const std::string &text, int timeoutMs) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            velohost::HostMessage m;
            module_->Pump(&m, 20); // the tick runs from the host's message loop
            if (LogText().find(text) != std::string::npos) return true;
        }
        return false;
    }
    size_t logStart_ = 0;
};

TEST_F(SilentFeedProductTest, ASilentMarketIsRenewedAndALiveOneIsNot) {
    ASSERT_NE(StartProvider(), nullptr);
    ASSERT_TRUE(sim_.SilenceMarket);
    sim_.SetPushRate(20);
    const VsProviderTable *t = provider_->table;
    ASSERT_EQ(t->subscibe(provider_, "1,600000|2,000001|", 600001, 1, 1, quoteWindow_), 0);

    VaSimCounters before{};
    sim_.GetCounters(&before);
    ASSERT_EQ(sim_.SilenceMarket(0x101, 1), 0);
    ASSERT_TRUE(PumpUntilLogged("市场[257]连接正常但已2秒未收到行情推送，第1次执行单市场重订阅", 15000)) << LogText();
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
    EXPECT_TRUE(PumpUntilLogged("市场[257]行情推送已恢复", 10000)) << LogText();
    // Shenzhen pushed all along.
    EXPECT_EQ(LogText().find("市场[258]连接正常"), std::string::npos) << LogText();
}

} // namespace
} // namespace vs::integration
