// The minute line and the batch query through the host boundary, against the stand-in:
// a code subscribed for time-sharing and rise/fall speed, pushes, the store's line as the
// host reads it; one batch query over four markets.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>

#include "minute_values.h"
#include "product_fixture.h"
#include "quote_view.h"
#include "veloshell/records.h"
#include "veloshell/vs_list.h"

namespace vs::integration {
namespace {

using velohost::HostMessage;
using velohost::QuoteView;

// A stock session: 9:30 to 11:30, then 13:01 on.
int32_t StockMinuteTime(int32_t index) {
    const int32_t minutes = index <= 120 ? 9 * 60 + 30 + index : 13 * 60 + (index - 120);
    return minutes / 60 * 10000 + minutes % 60 * 100;
}

vs::testkit::MinuteValues PointAt(const VsList *line, int32_t i) { return vs::testkit::MinuteAt(line->items[i]); }

class TimeSharingProductTest : public ProductTest {
protected:
    void TearDown() override {
        if (sim_.SetTimeOfDay) sim_.SetTimeOfDay(-1);
        ProductTest::TearDown();
    }
    // Pumps until the window is told about the code at the stand-in's current last price.
    bool NotifiedAt(const char *code, double last) {
        return PumpUntil(
            [&](const HostMessage &m) {
                if (m.message != VS_WM_QUOTE || m.window != quoteWindow_ || !m.lParam) return false;
                const VsList *list = reinterpret_cast<const VsList *>(m.lParam);
                if (list->count != 1) return false;
                QuoteView q = velohost::ReadHostQuote(list->items[0]);
                return q.code == code && q.last == last;
            },
            3000);
    }
};

TEST_F(TimeSharingProductTest, MinuteLineFollowsThePushesAndCarriesTheSpeed) {
    ASSERT_NE(StartProvider(), nullptr);
    sim_.SetPushRate(0);
    sim_.SetTimeOfDay(103000); // minute 60 of the stock day
    const VsProviderTable *t = provider_->table;
    // (pSud, iFunc, bAutoUnsub, iOutMode, hRecvWnd), stack parameters in reverse.
    ASSERT_EQ(t->subscibe(provider_, "1,600000|", 600002, 0, 1, quoteWindow_), 0);
    ASSERT_EQ(t->subscibe(provider_, "300|1,600000|", 600019, 0, 1, quoteWindow_), 0);

    VaSimTruth truth{};
    ASSERT_GT(sim_.PushRoundNow(), 0);
    ASSERT_EQ(sim_.GetTruth(0x101, "600000", &truth), 0);
    ASSERT_TRUE(NotifiedAt("600000", truth.last));

    const VsList *line = t->GetMinuteList(provider_, '1', "600000");
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->count, 61) << "the day so far, loaded at subscription";
    for (int32_t i = 0; i < line->count; i++) ASSERT_EQ(PointAt(line, i).Time, StockMinuteTime(i)) << i;
    EXPECT_EQ(PointAt(line, 60).Price, truth.last) << "the latest price in the last point";
    EXPECT_EQ(PointAt(line, 60).Volume, static_cast<double>(truth.volume));

    // The rise/fall speed over five minutes: against the point five minutes back.
    TQuoteRecord raw;
    ASSERT_EQ(t->GetCachedPrice(provider_, '1', "600000", 1, &raw), 0);
    const double base = PointAt(line, 56).Price;
    EXPECT_NEAR(raw.RiseSpeed, (truth.last - base) / base, 0.00005);
    EXPECT_EQ(raw.RiseSpeed, std::round(raw.RiseSpeed * 10000) / 10000) << "rounded to four places";

    // Two minutes later: the line grows to the current minute, read in place.
    sim_.SetTimeOfDay(103200);
    ASSERT_GT(sim_.PushRoundNow(), 0);
    ASSERT_EQ(sim_.GetTruth(0x101, "600000", &truth), 0);
    ASSERT_TRUE(NotifiedAt("600000", truth.last));
    EXPECT_EQ(t->GetMinuteList(provider_, '1', "600000"), line) << "the same list, read in place";
    ASSERT_EQ(line->count, 63);
    EXPECT_EQ(PointAt(line, 62).Time, 103200);
    EXPECT_EQ(PointAt(line, 62).Price, truth.last);
    EXPECT_EQ(PointAt(line, 59).Time, 102900) << "the points before stay as they were";
}

TEST_F(TimeSharingProductTest, BatchOfThirtyCodesOverFourMarkets) {
    ASSERT_NE(StartProvider(), nullptr);
    sim_.SetPushRate(0);
    struct Market {
        char market;
        int32_t type;
        const char *prefix;
        int count;
    } markets[] = {{'1', 0x101, "6000", 8}, {'2', 0x102, "0000", 8}, {'5', 0x303, "IF26", 7}, {'c', 0x304, "cu26", 7}};
    std::string items = "|";
    for (const Market &m : markets)
        for (int i = 0; i < m.count; i++) items += std::string(1, m.market) + "," + m.prefix + std::to_string(10 + i) + "|";

    VsList *list = vs_list_new();
    ASSERT_EQ(provider_->table->GetPriceBatch(provider_, &list, items.c_str()), 0);
    ASSERT_EQ(list->count, 30);
    int32_t index = 0;
    for (const Market &m : markets) {
        for (int i = 0; i < m.count; i++, index++) {
            QuoteView q = velohost::ReadHostQuote(list->items[index]);
            std::string code = std::string(m.prefix) + std::to_string(10 + i);
            EXPECT_EQ(q.market, m.market) << index;
            std::string upper = q.code;
            for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            for (char &c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(upper, code) << index;
            VaSimTruth truth{};
            ASSERT_EQ(sim_.GetTruth(m.type, code.c_str(), &truth), 0) << code;
            EXPECT_EQ(q.last, truth.last) << code;
            EXPECT_EQ(q.prevClose, truth.prevClose) << code;
            EXPECT_EQ(q.bid1, truth.bidPrice[0]) << code;
        }
    }
    vs_list_free(list);
}

} // namespace
} // namespace vs::integration
