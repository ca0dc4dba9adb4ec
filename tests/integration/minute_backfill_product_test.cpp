// The minute-line backfill through the host boundary, against the stand-in: a market's
// connection broken for five minutes of the stand-in's clock and restored; the line then
// holds the stand-in's own minutes for the break instead of copies of the last point.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "api/quote_api.h"
#include "harness/executable_folder.h"
#include "harness/loaded_library.h"
#include "minute_values.h"
#include "product_fixture.h"
#include "veloshell/records.h"
#include "veloshell/vs_list.h"

namespace vs::integration {
namespace {

class MinuteBackfillProductTest : public ProductTest {
protected:
    void SetUp() override {
        ProductTest::SetUp();
        iniPath_ = harness::ExecutableFolder() + "data_svr.ini";
        std::ifstream in(iniPath_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ini_ = text.str();
        std::ofstream out(iniPath_, std::ios::binary);
        out << ini_ << "[Watchdog]\r\nBackfillMinutes=1\r\n";
    }
    void TearDown() override {
        if (sim_.SetTimeOfDay) sim_.SetTimeOfDay(-1);
        ProductTest::TearDown();
        std::ofstream out(iniPath_, std::ios::binary);
        out << ini_;
    }
    // The stand-in's minute items of a code now, read from the library itself.
    std::vector<veloapi::MinuteItem> StandInMinutes(int32_t type, const char *code) {
        harness::LoadedLibrary api = harness::LoadedLibrary::AlreadyLoaded(harness::ExecutableFolder() +
                                                                           harness::LibraryFileName("veloapi"));
        auto getStockInfo = api.Function<veloapi::GetStockInfoFn>("GetStockInfo");
        std::vector<veloapi::MinuteItem> items;
        if (!getStockInfo) return items;
        veloapi::IStockInfo *info = getStockInfo(type, code);
        if (!info) return items;
        veloapi::IMinuteData *data = info->MinuteData(nullptr, -1);
        if (data) {
            int32_t count = 0;
            data->Count(&count);
            for (int32_t i = 0; i < count; i++)
                if (const veloapi::MinuteItem *item = data->Item(i)) items.push_back(*item);
            data->Release();
        }
        info->Release();
        return items;
    }
    std::string iniPath_, ini_;
};

TEST_F(MinuteBackfillProductTest, LineHoldsTheStandInsPricesOfTheBreak) {
    ASSERT_NE(StartProvider(), nullptr);
    sim_.SetPushRate(0);
    sim_.SetTimeOfDay(103000); // minute 60 of the stock day
    const VsProviderTable *t = provider_->table;
    ASSERT_EQ(t->subscibe(provider_, "1,600000|", 600002, 0, 1, quoteWindow_), 0);
    const VsList *line = t->GetMinuteList(provider_, '1', "600000");
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->count, 61);
    const double heldPrice = testkit::MinuteAt(line->items[60]).Price;

    ASSERT_EQ(sim_.BreakMarketFor(0x101, 5), 1);
    ASSERT_GT(sim_.PushRoundNow(), 0); // minute 65: the gap of the break follows the last point

    const std::vector<veloapi::MinuteItem> truth = StandInMinutes(0x101, "600000");
    ASSERT_EQ(truth.size(), 66u);
    auto filled = [&] {
        if (__atomic_load_n(&line->count, __ATOMIC_ACQUIRE) != 66) return false;
        for (int32_t i = 60; i < 65; i++)
            if (testkit::MinuteAt(__atomic_load_n(&line->items[i], __ATOMIC_ACQUIRE)).Price != truth[i].price) return false;
        return true;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!filled() && std::chrono::steady_clock::now() < end) {
        velohost::HostMessage m;
        module_->Pump(&m, 20);
    }
    ASSERT_EQ(line->count, 66);
    bool moved = false;
    for (int32_t i = 60; i < 65; i++) {
        const testkit::MinuteValues point = testkit::MinuteAt(line->items[i]);
        EXPECT_EQ(point.Price, truth[i].price) << i;
        EXPECT_EQ(point.Volume, static_cast<double>(truth[i].volume)) << i;
        EXPECT_EQ(point.Amount, static_cast<double>(truth[i].volume) * truth[i].averagePrice) << i;
        moved = moved || point.Price != heldPrice;
    }
    EXPECT_TRUE(moved) << "not a flat line of copies";
    VaSimTruth now{};
    ASSERT_EQ(sim_.GetTruth(0x101, "600000", &now), 0);
    EXPECT_EQ(testkit::MinuteAt(line->items[65]).Price, now.last) << "the live minute carries the push";
    EXPECT_EQ(testkit::MinuteAt(line->items[65]).Time, 103500);
}

} // namespace
} // namespace vs::integration
