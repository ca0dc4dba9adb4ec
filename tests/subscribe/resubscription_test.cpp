// The renewal of the real-time subscriptions after a reconnect.
#include <gtest/gtest.h>

#include <algorithm>

#include "subscribe/record_preparation.h"
#include "subscription_fixture.h"

namespace vs {
namespace {

using testkit::SubscriptionTest;

class ResubscriptionTest : public SubscriptionTest {
protected:
    void SetUp() override {
        SubscriptionTest::SetUp();
        Ready({0x101, 0x102, 0x10B, 0x506, 0x507, 0xD01});
        Instrument(0x101, "600000", 10.5);
        Instrument(0xD01, "10000001", 0.25);
        Instrument(0x506, "00700", 300);
        Instrument(0x507, "00005", 40);
        Instrument(0x10B, "430001", 3.5);
        Instrument(0x102, "000001", 5.5);
    }
    // Every renewal call as "<type>:<code>:<kinds>", sorted.
    std::vector<std::string> Renewals() {
        std::vector<std::string> renewals;
        for (const auto &call : CallsOf(1)) {
            std::string kinds;
            for (int32_t kind : call.kinds) kinds += std::to_string(kind) + ",";
            renewals.push_back(std::to_string(call.marketType) + ":" + call.code + ":" + kinds);
            EXPECT_EQ(call.marketType2, call.marketType);
            EXPECT_EQ(call.callback, &OnQuotePush);
        }
        std::sort(renewals.begin(), renewals.end());
        return renewals;
    }
    void SubscribeAll() {
        gUseNewNEEQZS = true;
        SubscribeEx("1|1|1|I|J|9|2|", "600000|10000001|10000001|00700|00005|430001|000001|",
                    "600001|600001|500000|600001|600001|700000|600001|", 7, 1);
        fake_.ClearCalls();
        env_->ClearPosted();
    }
};

// Pushes that land while the renewal fetches its snapshot are newer than it: the record keeps
// what they wrote (a quiet code would otherwise show the older price until its next push);
// without such a push the snapshot is written.
TEST_F(ResubscriptionTest, SnapshotNeverWritesOverANewerPush) {
    SubscribeAll();
    struct Case {
        const char *what;
        std::vector<int32_t> pushedKinds; // delivered during the fetch
        double last, bid;                 // the record afterwards
    };
    const Case cases[] = {
        {"price and book pushed", {3, 5}, 12.0, 11.9},
        {"only the book pushed", {5}, 11.0, 11.9},
        {"nothing pushed", {}, 11.0, 10.9},
    };
    for (const Case &c : cases) {
        Instrument(0x101, "600000", 1.0);
        fake_.Change(0x101, "600000", [](testkit::FakeInstrument &i) {
            i.quote.last = 11.0; // what the snapshot carries
            i.bids = {{10.9, 1}};
        });
        fake_.DuringNextStockInfo("600000", [&] {
            fake_.Change(0x101, "600000", [](testkit::FakeInstrument &i) {
                i.quote.last = 12.0;
                i.bids = {{11.9, 2}};
            });
            for (int32_t kind : c.pushedKinds) fake_.Push(0x101, "600000", kind);
        });
        provider_->ResubscribeMarket(0x101);
        const TQuoteRecord *block = Real("1|600000")->Quote.get();
        EXPECT_EQ(block->Last, c.last) << c.what;
        EXPECT_EQ(block->BidPrice[0], c.bid) << c.what;
    }
}

// Each key renewed once, with the market type and the data kinds of its first subscription.
TEST_F(ResubscriptionTest, EveryKeyIsRenewedAsItWasFirstSubscribed) {
    SubscribeAll();
    env_->SetNow(2026, 12, 23, 9, 0, 0); // the renewal writes into the file of its own day
    provider_->Resubscribe();
    EXPECT_EQ(Renewals(), (std::vector<std::string>{
                              "1286:00700:3,5,17,18,", // Stock Connect bands and status still pushed
                              "1287:00005:3,5,19,",
                              "257:10000001:3,5,",
                              "257:600000:3,5,",
                              "258:000001:3,5,",
                              "267:430001:3,12,",
                              "3329:10000001:3,5,", // the option key at the option market
                          }));
    auto day = DayLog(20261223);
    ASSERT_FALSE(day.empty());
    EXPECT_EQ(day[0], "执行重订阅");
    EXPECT_NE(std::find(day.begin(), day.end(), "市场:3329" "10000001"), day.end());
    EXPECT_NE(std::find(day.begin(), day.end(), "市场:1286" "00700"), day.end());
    EXPECT_TRUE(LogHas("代码订阅[430001]")) << "the NEEQ line goes to the provider's log file";
    EXPECT_TRUE(env_->Posted().empty()) << "no window is told";
    EXPECT_EQ(Real("1|600000")->Quote->Last, 10.5);
}

TEST_F(ResubscriptionTest, OneMarketRenewsOnlyTheKeysOfItsType) {
    SubscribeAll();
    provider_->ResubscribeMarket(0x101);
    EXPECT_EQ(Renewals(), (std::vector<std::string>{"257:10000001:3,5,", "257:600000:3,5,"}));
    EXPECT_TRUE(LogHas("执行单市场重订阅，市场号：257"));
    fake_.ClearCalls();
    provider_->ResubscribeMarket(0x303);
    EXPECT_TRUE(Renewals().empty());
}

TEST_F(ResubscriptionTest, NoKeysWritesOnlyTheOpeningLine) {
    provider_->Resubscribe();
    EXPECT_EQ(Log(), std::vector<std::string>{"执行重订阅"});
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ResubscriptionTest, MissingRecordIsCreatedAndFailedPreparationSkipsItsKey) {
    // A first subscription whose record could not be prepared leaves its key behind.
    gRecordPreparationFailuresForTesting = 1;
    Subscibe("1,600000|", 600001);
    ASSERT_EQ(Real("1|600000"), nullptr);
    Subscibe("2,000001|", 600001);
    fake_.ClearCalls();

    gRecordPreparationFailuresForTesting = 1; // the first key's renewal fails
    provider_->Resubscribe();
    EXPECT_TRUE(LogHas("重订阅出错:std::bad_alloc"));
    EXPECT_EQ(Renewals(), std::vector<std::string>{"258:000001:3,5,"}) << "the other key is still renewed";

    fake_.ClearCalls();
    provider_->Resubscribe();
    EXPECT_EQ(Renewals(), (std::vector<std::string>{"257:600000:3,5,", "258:000001:3,5,"}));
    TDataIndex *record = Real("1|600000");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->OutputMode, 1) << "a record the renewal creates takes mode 1";
    EXPECT_EQ(record->ApiMarketType, 0x101);
    EXPECT_EQ(record->Quote->Last, 10.5);
    Subscibe("1,600000|", 600001, 7, 0);
    EXPECT_EQ(record->OutputMode, 0) << "and a raw-copy subscriber still switches it";
}

TEST_F(ResubscriptionTest, UnsubscribedCodesAreRenewedToo) {
    Subscibe("1,600000|", 600001);
    provider_->unSubBatch("1,600000|", 0);
    fake_.ClearCalls();
    provider_->Resubscribe();
    EXPECT_EQ(Renewals(), std::vector<std::string>{"257:600000:3,5,"});
}

} // namespace
} // namespace vs
