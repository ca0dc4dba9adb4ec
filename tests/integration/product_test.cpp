// The module and the quote API stand-in together, driven through the host boundary and
// the stand-in's controls: connection, subscription, pushes, break and restore.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "product_fixture.h"
#include "quote_view.h"
#include "veloshell/vs_list.h"

namespace vs::integration {
namespace {

using velohost::HostMessage;
using velohost::QuoteView;
using velohost::ReadHostQuote;

bool IsQuoteFor(const HostMessage &m, uint32_t window) {
    return m.message == VS_WM_QUOTE && m.wParam == VS_QUOTE_WPARAM && m.window == window && m.lParam != 0;
}

QuoteView QuoteOf(const HostMessage &m) {
    const VsList *list = reinterpret_cast<const VsList *>(m.lParam);
    EXPECT_EQ(list->count, 1);
    return ReadHostQuote(list->items[0]);
}

std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(ProductTest, ConnectsAndLeavesNoQuoteApiObjectBehind) {
    ASSERT_NE(StartProvider(), nullptr);
    EXPECT_EQ(__atomic_load_n(&provider_->FConnected, __ATOMIC_ACQUIRE), 1);
    module_->Finalize();
    EXPECT_EQ(sim_.ObjectsAlive(), 0);
    std::string log = ReadAll(LogPath());
    EXPECT_NE(log.find("调用InitApi成功，退出线程"), std::string::npos);
    EXPECT_NE(log.find("本次api总接收数据流量(单位：字节)："), std::string::npos);
}

TEST_F(ProductTest, SubscribedCodesAreNotifiedOnEveryPushAndRenewedAfterAReconnect) {
    ASSERT_NE(StartProvider(), nullptr);
    sim_.SetPushRate(0); // pushes only on demand
    const VsProviderTable *t = provider_->table;
    ASSERT_EQ(t->subscibe(provider_, "1,600000|2,000001|", 600001, 1, 1, quoteWindow_), 0);

    // The first notification of each code carries the snapshot.
    VaSimTruth truth{};
    ASSERT_EQ(sim_.GetTruth(0x101, "600000", &truth), 0);
    ASSERT_TRUE(PumpUntil([&](const HostMessage &m) { return IsQuoteFor(m, quoteWindow_) && QuoteOf(m).code == "600000"; }, 3000));
    QuoteView first = QuoteOf(seen_.back());
    EXPECT_EQ(first.market, '1');
    EXPECT_DOUBLE_EQ(first.last, truth.last);
    EXPECT_DOUBLE_EQ(first.prevClose, truth.prevClose);

    // A push round moves the market; the next notification shows the pushed values.
    ASSERT_GT(sim_.PushRoundNow(), 0);
    ASSERT_EQ(sim_.GetTruth(0x101, "600000", &truth), 0);
    ASSERT_TRUE(PumpUntil(
        [&](const HostMessage &m) {
            return IsQuoteFor(m, quoteWindow_) && QuoteOf(m).code == "600000" && QuoteOf(m).last == truth.last &&
                   QuoteOf(m).volume == truth.volume;
        },
        3000));
    QuoteView pushed = QuoteOf(seen_.back());
    EXPECT_FALSE(pushed.name.empty()); // the record's name arrives with the first push
    EXPECT_DOUBLE_EQ(pushed.bid1, truth.bidPrice[0]);
    EXPECT_DOUBLE_EQ(pushed.ask1, truth.askPrice[0]);

    // Break every market, then restore: the subscriptions are renewed.
    VaSimCounters before{};
    sim_.GetCounters(&before);
    ASSERT_GT(sim_.BreakMarket(VA_SIM_ALL_MARKETS), 0);
    EXPECT_TRUE(PumpUntil([&](const HostMessage &m) { return m.message == VS_WM_STATUS && m.wParam == 1; }, 3000));
    ASSERT_GT(sim_.RestoreMarket(VA_SIM_ALL_MARKETS), 0);
    EXPECT_TRUE(PumpUntil([&](const HostMessage &m) { return m.message == VS_WM_STATUS && m.wParam == 2; }, 3000));
    VaSimCounters after{};
    sim_.GetCounters(&after);
    EXPECT_GE(after.subStock[1] - before.subStock[1], 2);
    int32_t kinds[8] = {};
    EXPECT_GE(sim_.SubscribedKinds(0x101, "600000", kinds, 8), 2);

    // Pushes flow again after the renewal.
    seen_.clear();
    ASSERT_GT(sim_.PushRoundNow(), 0);
    EXPECT_TRUE(PumpUntil([&](const HostMessage &m) { return IsQuoteFor(m, quoteWindow_) && QuoteOf(m).code == "000001"; }, 3000));
}

TEST_F(ProductTest, QueriesAnswerFromTheSameMarket) {
    ASSERT_NE(StartProvider(), nullptr);
    sim_.SetPushRate(0);
    const VsProviderTable *t = provider_->table;
    ASSERT_EQ(t->subscibe(provider_, "2,300750|", 600001, 1, 1, quoteWindow_), 0);
    ASSERT_GT(sim_.PushRoundNow(), 0);
    VaSimTruth truth{};
    ASSERT_EQ(sim_.GetTruth(0x102, "300750", &truth), 0);
    ASSERT_TRUE(PumpUntil(
        [&](const HostMessage &m) { return IsQuoteFor(m, quoteWindow_) && QuoteOf(m).last == truth.last; }, 3000));

    // From the store: what the last notification showed.
    unsigned char cached[1392];
    ASSERT_EQ(t->GetCachedHostPrice(provider_, '2', "300750", 1, cached), 0);
    QuoteView fromStore = ReadHostQuote(cached);
    EXPECT_DOUBLE_EQ(fromStore.last, truth.last);
    EXPECT_DOUBLE_EQ(fromStore.volume, truth.volume);
    // Fresh from the quote API: the stand-in's current values.
    unsigned char fresh[1392];
    ASSERT_EQ(t->GetHostPrice(provider_, '2', "300750", 1, fresh), 0);
    EXPECT_DOUBLE_EQ(ReadHostQuote(fresh).last, truth.last);
    EXPECT_DOUBLE_EQ(ReadHostQuote(fresh).bid1, truth.bidPrice[0]);
    // A raw copy of the quote block, as a list query hands it out.
    VsList *list = vs_list_new();
    ASSERT_EQ(t->GetCachedPriceList(provider_, "2,300750|", &list), 0);
    ASSERT_EQ(list->count, 1);
    EXPECT_DOUBLE_EQ(velohost::ReadQuoteRecord(list->items[0]).last, truth.last);
    vs_list_free(list);
}

} // namespace
} // namespace vs::integration
