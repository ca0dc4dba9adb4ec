// The per-code time-sharing and rise/fall-speed subscriptions: keys, the shared record,
// the minute history loaded into its line, windows, the quote API subscription, failures.
#include <gtest/gtest.h>

#include <mutex>

#include "market/session_clock.h"
#include "minute_values.h"
#include "subscription_fixture.h"
#include "veloshell/records.h"

namespace vs {
namespace {

using testkit::SubscriptionTest;

class TimeSharingSubscriptionTest : public SubscriptionTest {
protected:
    void SetUp() override {
        SubscriptionTest::SetUp();
        Ready({0x101, 0x102});
        Instrument(0x101, "600000", 10.5);
        Instrument(0x102, "000001", 5.5);
    }
    // n minutes for a code: price 10 + i / 100 (0 where priceless), average price 10, volume 100 * (i + 1).
    void Minutes(int32_t type, const std::string &code, int32_t n, int32_t priceless = -1) {
        fake_.Change(type, code, [&](testkit::FakeInstrument &instrument) {
            instrument.minutes.clear();
            for (int32_t i = 0; i < n; i++)
                instrument.minutes.push_back({i == priceless ? 0.0 : 10 + i / 100.0, 10.0, 100 * (i + 1)});
        });
    }
    std::vector<testkit::MinuteValues> Line(const std::string &key) {
        TDataIndex *record = Real(key);
        if (!record) return {};
        std::lock_guard<RecordLock> lock(record->Lock);
        return testkit::MinutesOf(record->MinuteList->AsVsList());
    }
    // Gives a record's line n points of price 1 (as pushes would have).
    void Prefill(const std::string &key, int32_t n) {
        TDataIndex *record = Real(key);
        std::lock_guard<RecordLock> lock(record->Lock);
        for (int32_t i = 0; i < n; i++) {
            auto *point = static_cast<MinutePoint *>(vs_shared_alloc(sizeof(MinutePoint)));
            point->Price = 1;
            record->MinuteList->Append(point);
        }
    }
};

// Case 3/5: the record holds three points at price 1, and the time-sharing request appends minutes
// 3 and 4 at 10.03 and 10.04, giving five. Case 7/5: the line is already longer than the history,
// so nothing is appended and seven points stay.
TEST_F(TimeSharingSubscriptionTest, HistoryIsLoadedFromTheMinutesTheLineLacks) {
    struct Case {
        int32_t have, available;
    } cases[] = {{0, 5}, {3, 5}, {5, 5}, {7, 5}};
    for (const Case &c : cases) {
        Rebuild();
        Minutes(0x101, "600000", c.available);
        // The real-time request creates the record that Prefill needs without loading any history;
        // otherwise the line would not start at c.have points.
        ASSERT_EQ(Subscibe("1,600000|", 600001, 0, 1), 0);
        Prefill("1|600000", c.have);
        ASSERT_EQ(Subscibe("1,600000|", 600002, 7, 1), 0);

        std::vector<testkit::MinuteValues> line = Line("1|600000");
        ASSERT_EQ(line.size(), static_cast<size_t>(std::max(c.have, c.available))) << c.have << "/" << c.available;
        for (int32_t i = 0; i < static_cast<int32_t>(line.size()); i++) {
            if (i < c.have) {
                EXPECT_EQ(line[i].Price, 1) << "a minute already held is never read again";
                continue;
            }
            EXPECT_EQ(line[i].Time, MinuteToTime("1", i, 60)) << i;
            EXPECT_DOUBLE_EQ(line[i].Price, 10 + i / 100.0) << i;
            // Minute 3 has volume 400 and average price 10, so its amount is 4000.
            EXPECT_DOUBLE_EQ(line[i].Amount, 100.0 * (i + 1) * 10.0) << "volume times average price";
            EXPECT_EQ(line[i].Volume, 100.0 * (i + 1));
        }
    }
    EXPECT_TRUE(sink_.Texts().empty());
}

// Minute 2 of four has price 0. It becomes 10, the instrument's previous close, when a quote
// exists and stays 0 otherwise; minute 3 keeps its own 10.03 in both cases.
TEST_F(TimeSharingSubscriptionTest, PricelessMinuteTakesThePreviousClose) {
    struct Case {
        bool hasQuote;
        double price;
    } cases[] = {{true, 10.0}, {false, 0.0}};
    for (const Case &c : cases) {
        Rebuild();
        Minutes(0x101, "600000", 4, 2);
        fake_.Change(0x101, "600000", [&](testkit::FakeInstrument &i) { i.hasQuote = c.hasQuote; });
        ASSERT_EQ(Subscibe("1,600000|", 600002), 0);
        std::vector<testkit::MinuteValues> line = Line("1|600000");
        ASSERT_EQ(line.size(), 4u);
        EXPECT_EQ(line[2].Price, c.price) << "with a quote object: its previous close";
        EXPECT_EQ(line[3].Price, 10.03);
    }
}

TEST_F(TimeSharingSubscriptionTest, KeysWindowsAndTheQuoteApiSubscription) {
    Minutes(0x101, "600000", 3);
    ASSERT_EQ(Subscibe("1,600000|2,000001|", 600002, 7, 1), 0);
    ASSERT_EQ(Subscibe("300|1,600000|", 600019, 8, 1), 0);
    ASSERT_EQ(Subscibe("60|1,600000|", 600019, 9, 1), 0);

    EXPECT_EQ(provider_->Subscriptions().MinSubKeys(), (std::vector<std::string>{"1|600000", "2|000001"}));
    // A speed key contains its window length, so 300 and 60 seconds for one code are two keys,
    // although both share one record with a single SpeedWindow.
    EXPECT_EQ(provider_->Subscriptions().SpeedSubKeys(), (std::vector<std::string>{"300|1,600000|", "60|1,600000|"}));
    EXPECT_TRUE(SubKeys().empty()) << "no real-time key";

    TDataIndex *record = Real("1|600000");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->SpeedWindow, 60) << "the last subscription sets the window";
    // The function decides the list: window 7 came with 600002 and sits in MinuteWindows, while 8
    // and 9 came with 600019 and sit in RealTimeWindows.
    EXPECT_EQ(record->MinuteWindows, (WindowArray{7, 0}));
    EXPECT_EQ(record->RealTimeWindows, (WindowArray{8, 9}));
    EXPECT_EQ(Line("1|600000").size(), 3u) << "a second subscription appends nothing new";
    EXPECT_TRUE(env_->Posted().empty()) << "nobody is notified at subscription";

    auto calls = CallsOf(1);
    // Two codes from the first request plus one from each speed request: a code already subscribed
    // is sent to the quote API again.
    ASSERT_EQ(calls.size(), 4u);
    for (const auto &call : calls) {
        EXPECT_EQ(call.kinds, (std::vector<int32_t>{3, 5}));
        EXPECT_EQ(call.callback, &OnQuotePush);
        EXPECT_EQ(call.flag, -1);
        EXPECT_EQ(call.marketType, call.marketType2);
    }
    EXPECT_EQ(calls[1].code, "000001");
    EXPECT_EQ(calls[1].marketType, 0x102);

    // The time-sharing window gets no quote notifications; the speed windows do.
    fake_.Change(0x101, "600000", [](testkit::FakeInstrument &i) { i.quote.last = 10.6; });
    fake_.Push(0x101, "600000", 3);
    std::vector<uint32_t> told;
    for (const auto &m : env_->Posted()) told.push_back(m.window);
    EXPECT_EQ(told, (std::vector<uint32_t>{8, 9}));
}

// The record starts in mode 1 through the real-time request; the later time-sharing request with
// mode 0 finds the same object and changes its mode for all of its users.
TEST_F(TimeSharingSubscriptionTest, SharesTheRealTimeRecordAndItsOutputModeRule) {
    ASSERT_EQ(Subscibe("1,600000|", 600001, 5, 1), 0);
    TDataIndex *record = Real("1|600000");
    ASSERT_EQ(Subscibe("1,600000|", 600002, 7, 0), 0);
    EXPECT_EQ(Real("1|600000"), record);
    EXPECT_EQ(record->OutputMode, 0) << "output mode 0 switches the record to raw copies";
    ASSERT_EQ(Subscibe("300|2,000001|", 600019, 8, 0), 0);
    EXPECT_EQ(Real("2|000001")->OutputMode, 0) << "a new record gets the mode of its request";
}

// With five minutes and a gap from minute 2, minutes 0 and 1 are loaded before the failure. The
// request still returns 0 and makes its one subscription call; the failure shows up just in the
// message text, stamped with the faked clock.
TEST_F(TimeSharingSubscriptionTest, FailedHistoryIsReportedAndTheCodeStillSubscribed) {
    struct Case {
        int32_t function;
        const char *list;
        const char *text;
    } cases[] = {
        {600002, "1,600000|", "订阅分时出错!20261222100000分时数据缺第2分钟"},
        {600019, "300|1,600000|", "订阅涨跌速出错!20261222100000分时数据缺第2分钟"},
    };
    for (const Case &c : cases) {
        Rebuild();
        Minutes(0x101, "600000", 5);
        fake_.Change(0x101, "600000", [](testkit::FakeInstrument &i) { i.minutesMissingFrom = 2; });
        // Rebuild keeps the sink's texts and the fake's calls, so both are cleared to count this
        // case alone.
        sink_.Clear();
        fake_.ClearCalls();
        EXPECT_EQ(Subscibe(c.list, c.function, 7, 1), 0);
        EXPECT_EQ(sink_.Texts(), std::vector<std::string>{c.text});
        EXPECT_EQ(Line("1|600000").size(), 2u) << "the minutes read before the failure stay";
        EXPECT_EQ(CallsOf(1).size(), 1u);
    }
    // A code the quote API does not know: subscribed, an empty line, nothing reported.
    sink_.Clear();
    fake_.ClearCalls();
    EXPECT_EQ(Subscibe("1,699999|", 600002), 0);
    ASSERT_NE(Real("1|699999"), nullptr);
    EXPECT_TRUE(Line("1|699999").empty());
    EXPECT_EQ(CallsOf(1).size(), 1u);
    EXPECT_TRUE(sink_.Texts().empty());
}

TEST_F(TimeSharingSubscriptionTest, PushesComputeTheRiseFallSpeedOverTheWindow) {
    // Ten minutes, point 5 (the base for a 300-second window) at 12.00.
    fake_.Change(0x101, "600000", [](testkit::FakeInstrument &i) {
        i.minutes.assign(10, {11.0, 11.0, 100});
        i.minutes[5].price = 12.0;
        i.quote.last = 12.34;
        i.quote.minuteIndex = 9;
    });
    ASSERT_EQ(Subscibe("300|1,600000|", 600019, 8, 1), 0);
    fake_.Push(0x101, "600000", 3);
    TDataIndex *record = Real("1|600000");
    std::lock_guard<RecordLock> lock(record->Lock);
    EXPECT_EQ(record->Quote->RiseSpeed, 0.0283);
}

} // namespace
} // namespace vs
