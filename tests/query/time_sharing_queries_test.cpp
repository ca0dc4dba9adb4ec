// The time-sharing queries: GetMinuteData's range and the store's line, GetMinuteList
// loading and refreshing the line in place, GetAuxList, and their refusals.
#include <mutex>

#include "market/session_clock.h"
#include "minute_values.h"
#include "query_fixture.h"

namespace vs {
namespace {

class TimeSharingQueryTest : public QueryTest {
protected:
    void SetUp() override {
        QueryTest::SetUp();
        // The base TearDown sets the level back to 0.
        gLogLevel = 3;
        // 241 minutes make a full share day: 121 points from 9:30 to 11:30 and 120 from 13:01 to
        // 15:00.
        Day(0x101, "600000", 241);
    }
    // n minutes: price 10 + i / 100 (0 at priceless), average price 10, volume 100.
    void Day(int32_t type, const std::string &code, int32_t n, int32_t priceless = -1) {
        // Replaces the minutes of an instrument the fake already holds and leaves its quote alone,
        // so a test can lengthen the day between two queries.
        fake_.Change(type, code, [&](FakeInstrument &i) {
            i.minutes.clear();
            for (int32_t m = 0; m < n; m++) i.minutes.push_back({m == priceless ? 0.0 : 10 + m / 100.0, 10.0, 100});
        });
    }
    static std::vector<testkit::MinuteValues> Points(const VsList *list) { return testkit::MinutesOf(list); }
    std::vector<testkit::MinuteValues> Line(const std::string &key) {
        TDataIndex *record = provider_->Store().FRealList.Find(key);
        // A missing record gives an empty line, so a size check fails instead of a null pointer
        // being followed. The points are copied out under the record's lock and can be read after
        // it is released.
        if (!record) return {};
        std::lock_guard<RecordLock> lock(record->Lock);
        return Points(record->MinuteList->AsVsList());
    }
};

// Both ends of the range are included. The host's list gets the range, while the record in the
// store gets the whole day.
TEST_F(TimeSharingQueryTest, GetMinuteDataHandsOutTheRangeAndKeepsTheWholeDay) {
    VsList *list = vs_list_new();
    ASSERT_EQ(provider_->GetMinuteData("1", "600000", 93000, 113000, &list), 0);
    std::vector<testkit::MinuteValues> morning = Points(list);
    ASSERT_EQ(morning.size(), 121u) << "9:30 to 11:30";
    EXPECT_EQ(morning.front().Time, 93000);
    EXPECT_EQ(morning.back().Time, 113000);
    EXPECT_EQ(morning[5].Price, 10.05);
    // The amount is the average price times the volume, 10 * 100; the minute's own price of 10.05
    // would have given 1005.
    EXPECT_EQ(morning[5].Amount, 1000.0);
    EXPECT_EQ(morning[5].Volume, 100.0);

    TDataIndex *record = provider_->Store().FRealList.Find("1|600000");
    ASSERT_NE(record, nullptr) << "a new record is filed after its points were loaded";
    EXPECT_EQ(record->OutputMode, 0);
    std::vector<testkit::MinuteValues> line = Line("1|600000");
    ASSERT_EQ(line.size(), 241u) << "the store's line gets the whole day";
    // Index 120 is 11:30, the last morning point, so the afternoon starts at index 121 with 13:01,
    // not 13:00.
    EXPECT_EQ(line[121].Time, 130100);
    EXPECT_EQ(line[240].Time, 150000);

    // Again, after four more minutes: the range again to the host, only the new minutes
    // to the line.
    Day(0x101, "600000", 245);
    ASSERT_EQ(provider_->GetMinuteData("1", "600000", 93000, 113000, &list), 0);
    // The second call appends to the list the host passed in and does not clear it: 121 points
    // twice make 242.
    EXPECT_EQ(list->count, 242);
    line = Line("1|600000");
    ASSERT_EQ(line.size(), 245u);
    // Minute 244 is priced 10 + 2.44. Had the whole day been appended again, the line would hold
    // 486 points.
    EXPECT_EQ(line[244].Price, 12.44);
    vs_list_free(list);
}

TEST_F(TimeSharingQueryTest, PricelessMinutesTakeThePreviousCloseOfTheirOwnCode) {
    Day(0x101, "600000", 3, 1);
    Day(0x102, "000001", 3, 1);
    // Without this change both codes would share the fixture's 7.5, and a mixed-up close would go
    // unnoticed.
    fake_.Change(0x102, "000001", [](FakeInstrument &i) { i.quote.prevClose = 10.8; });
    VsList *list = vs_list_new();
    // The last market item serves the further codes: "2" for both.
    ASSERT_EQ(provider_->GetMinuteData("2|", "000001|000001|", 0, 999999, &list), 0);
    ASSERT_EQ(provider_->GetMinuteData("1|2|", "600000|000001|", 0, 999999, &list), 0);
    std::vector<testkit::MinuteValues> points = Points(list);
    // Four code walks of three minutes each go into one list: 000001 twice, then 600000, then
    // 000001. The priceless minute is the second of each, at indexes 1, 4, 7 and 10.
    ASSERT_EQ(points.size(), 12u);
    EXPECT_EQ(points[1].Price, 10.8);
    EXPECT_EQ(points[7].Price, 7.5) << "600000's own previous close";
    EXPECT_EQ(points[10].Price, 10.8);
    vs_list_free(list);
}

TEST_F(TimeSharingQueryTest, GetMinuteDataAsksWithTheHostsOwnCodeUpperCased) {
    // The mapping is there to be ignored: the request must still carry 600000.
    provider_->Market().AddCodeMapping("1,600000", "X600000");
    FakeInstrument lower;
    lower.marketType = 0x101;
    lower.apiCode = "ABC";
    lower.minutes = {{5, 5, 1}};
    fake_.SetInstrument(lower);
    fake_.ClearCalls();
    VsList *list = vs_list_new();
    ASSERT_EQ(provider_->GetMinuteData("1|", "600000|abc|", 0, 999999, &list), 0);
    auto asked = fake_.StockInfoRequests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].code, "600000") << "not the mapped code";
    EXPECT_EQ(asked[1].code, "ABC");
    // 241 minutes of 600000 plus the single one of ABC.
    EXPECT_EQ(list->count, 242);
    vs_list_free(list);
}

// The cases share one loop, so the switch, the recorded texts and the recorded calls are reset for
// each. "|" is not an empty string but its first item is empty, hence a text different from that
// for "". The last text begins with the fake clock, 2026-12-22 10:30:00.
TEST_F(TimeSharingQueryTest, GetMinuteDataFailuresAnswerMinusOneWithTheirText) {
    FakeInstrument broken;
    broken.marketType = 0x101;
    broken.apiCode = "600001";
    broken.minutes.assign(5, {1, 1, 1});
    broken.minutesMissingFrom = 2;
    fake_.SetInstrument(broken);
    struct Case {
        const char *markets, *codes;
        bool list, newServer;
        const char *text; // null: nothing for the message log
    } cases[] = {
        {"1", "600000", true, true, "新版行情服务器暂不支持分时行情"},
        {"", "600000", true, false, "取分时行情失败，代码或者市场为空\r市场：#0,代码：600000"},
        {"1|", nullptr, true, false, "取分时行情失败，代码或者市场为空\r市场：1|,代码："},
        {"1", "600000", false, false, nullptr},
        {"|", "600000", true, false, "取分时行情出错!市场为空"},
        {"1", "600001|000001|", true, false, "写入分时出错!20261222103000分时数据缺第2分钟"},
    };
    for (const Case &c : cases) {
        provider_->Settings().UseUHQ = c.newServer;
        sink_.texts.clear();
        fake_.ClearCalls();
        VsList *list = vs_list_new();
        // The call gets a valid address that holds a null list. That is refused with -1 as well,
        // but without a text.
        VsList *none = nullptr;
        EXPECT_EQ(provider_->GetMinuteData(c.markets, c.codes, 0, 999999, c.list ? &list : &none), -1) << c.markets;
        if (c.text) {
            EXPECT_EQ(sink_.texts, std::vector<std::string>{c.text});
        } else {
            EXPECT_TRUE(sink_.texts.empty());
        }
        vs_list_free(list);
    }
    // The failing code stopped the walk and its prepared record was discarded.
    ASSERT_EQ(fake_.StockInfoRequests().size(), 1u);
    EXPECT_EQ(fake_.StockInfoRequests()[0].code, "600001");
    EXPECT_EQ(provider_->Store().FRealList.Find("1|600001"), nullptr);
    EXPECT_EQ(provider_->Store().FRealList.Find("1|000001"), nullptr);
}

TEST_F(TimeSharingQueryTest, GetMinuteListLoadsOnceThenRewritesTheLastPointInPlace) {
    // Unlike GetMinuteData, this query creates no record for an unknown code.
    EXPECT_EQ(provider_->GetMinuteList('1', "600000"), nullptr) << "not in the store";
    TDataIndex *record = Store('1', "600000", 0x101, 0);
    VsList *line = provider_->GetMinuteList('1', "600000");
    // The list belongs to the record, so the test must not free it.
    ASSERT_EQ(line, record->MinuteList->AsVsList()) << "the store's own list";
    std::vector<testkit::MinuteValues> points = Points(line);
    ASSERT_EQ(points.size(), 241u) << "each minute once";
    for (int32_t i = 0; i < 241; i++) ASSERT_EQ(points[i].Time, MinuteToTime("1", i, 60)) << i;

    // A last price of 0 leaves the line as it is.
    void *lastItem = line->items[240];
    EXPECT_EQ(provider_->GetMinuteList('1', "600000"), line);
    EXPECT_EQ(Points(line).back().Price, 12.40);

    // A last price other than 0 makes the next call copy the quote into the last point. Amount and
    // volume replace the old values, so the volume is 400 and not 100 + 400, while the point keeps
    // its time of 15:00 and its neighbour stays at 12.39.
    record->Quote->Last = 12.5;
    record->Quote->Amount = 5000;
    record->Quote->Volume = 400;
    EXPECT_EQ(provider_->GetMinuteList('1', "600000"), line);
    ASSERT_EQ(line->count, 241);
    EXPECT_EQ(line->items[240], lastItem) << "rewritten in place, never replaced";
    testkit::MinuteValues last = Points(line).back();
    EXPECT_EQ(last.Time, 150000);
    EXPECT_EQ(last.Price, 12.5);
    EXPECT_EQ(last.Amount, 5000.0);
    EXPECT_EQ(last.Volume, 400.0);
    EXPECT_EQ(Points(line)[239].Price, 12.39);

    provider_->Settings().UseUHQ = true;
    // The record and its loaded line still exist; the mode alone makes the answer null.
    EXPECT_EQ(provider_->GetMinuteList('1', "600000"), nullptr) << "the new-server mode";
}

TEST_F(TimeSharingQueryTest, LoadedLineHoldsMinutesOutsideTheLoadRangeToo) {
    // Commodity futures open at 9:00: the first fifteen minutes lie before 9:15.
    const int32_t type = provider_->Market().ApiMarketType('c', "cu2603", 600001);
    FakeInstrument future;
    future.marketType = type;
    future.apiCode = "CU2603";
    fake_.SetInstrument(future);
    Day(type, "CU2603", 30);
    // With a last price of 0 no quote is written over the last point, so minute 29 keeps its
    // loaded price of 10.29.
    Store('c', "cu2603", type, 0);
    std::vector<testkit::MinuteValues> points = Points(provider_->GetMinuteList('c', "cu2603"));
    ASSERT_EQ(points.size(), 30u);
    for (int32_t i = 0; i < 30; i++) {
        EXPECT_EQ(points[i].Time, MinuteToTime("c", i, 60)) << i;
        EXPECT_DOUBLE_EQ(points[i].Price, 10 + i / 100.0) << i;
    }
}

TEST_F(TimeSharingQueryTest, GetAuxListHandsOutTheEmptySecondListInEveryMode) {
    EXPECT_EQ(provider_->GetAuxList('1', "600000"), nullptr);
    TDataIndex *record = Store('1', "600000", 0x101, 7.52);
    // GetMinuteList answers null in the new-server mode, but this query returns the record's
    // second list in both. It is empty here even though the record has a last price.
    for (bool newServer : {false, true}) {
        provider_->Settings().UseUHQ = newServer;
        VsList *aux = provider_->GetAuxList('1', "600000");
        ASSERT_EQ(aux, record->SecondList->AsVsList());
        EXPECT_EQ(aux->count, 0);
    }
}

} // namespace
} // namespace vs
