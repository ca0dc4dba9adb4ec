// The minute-line backfill after a restored connection, against the fake quote API: which
// codes are asked, which points are written over, what stays, and the replaced blocks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "market/session_clock.h"
#include "minute_values.h"
#include "subscribe/minute_backfill.h"
#include "subscription_fixture.h"
#include "veloshell/records.h"

namespace vs {
namespace {

using testkit::MinuteValues;
using testkit::SubscriptionTest;

constexpr int32_t kBroken = -1;
constexpr int32_t kConnected = 6;

class MinuteBackfillTest : public SubscriptionTest {
protected:
    void SetUp() override {
        SubscriptionTest::SetUp();
        Ready({0x101, 0x102});
        Instrument(0x101, "600000", 10.5);
        Instrument(0x101, "600036", 20.5);
        Instrument(0x102, "000001", 5.5);
    }
    void SwitchOn() {
        provider_->Settings().BackfillMinutes = 1;
        provider_->Backfill().Start();
    }
    // n minutes for a code: price base + i / 100, average price 10, volume 100 * (i + 1).
    void Minutes(int32_t type, const std::string &code, int32_t n, double base) {
        fake_.Change(type, code, [&](testkit::FakeInstrument &instrument) {
            instrument.minutes.clear();
            for (int32_t i = 0; i < n; i++) instrument.minutes.push_back({base + i / 100.0, 10.0, 100 * (i + 1)});
        });
    }
    // A push of the simple quote at a minute with a last price (the minute line's update).
    void PushAt(int32_t type, const std::string &code, int32_t minute, double last) {
        fake_.Change(type, code, [&](testkit::FakeInstrument &i) {
            i.quote.minuteIndex = minute;
            i.quote.last = last;
        });
        fake_.Push(type, code, 3);
    }
    void Report(int32_t type, int32_t state) { fake_.ConnectCallback()(type, 1, state); }
    void BreakAndRestore(int32_t type) {
        Report(type, kBroken);
        Report(type, kConnected);
        ASSERT_TRUE(provider_->Backfill().WaitIdle(5000));
    }
    std::vector<MinuteValues> Line(const std::string &key) {
        TDataIndex *record = Real(key);
        if (!record) return {};
        std::lock_guard<RecordLock> lock(record->Lock);
        return testkit::MinutesOf(record->MinuteList->AsVsList());
    }
    std::vector<void *> Items(const std::string &key) {
        TDataIndex *record = Real(key);
        std::lock_guard<RecordLock> lock(record->Lock);
        const VsList *list = record->MinuteList->AsVsList();
        return std::vector<void *>(list->items, list->items + list->count);
    }
    int StockInfoRequestsFor(const std::string &code) {
        int n = 0;
        for (const auto &request : fake_.StockInfoRequests()) n += request.code == code;
        return n;
    }
};

// The line held minutes 0..2 when the connection broke; after it, the quote API has minutes
// 0..7 at other prices and the first push is at minute 7 (last price 99).
TEST_F(MinuteBackfillTest, GapIsFilledFromTheAnswerAndTheLiveMinuteKeepsItsPush) {
    struct Case {
        const char *what;
        bool pushDuringRequest; // the gap was already filled with copies when the answer came
        int32_t answered;       // minutes the quote API answers after the break
    } cases[] = {
        {"copies written over", true, 8},
        {"answer before the first push", false, 8},
        {"shorter answer: the rest stays", true, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Rebuild();
        SwitchOn();
        Minutes(0x101, "600000", 3, 10);
        ASSERT_EQ(Subscibe("1,600000|", 600002, 7, 1), 0);
        ASSERT_EQ(Line("1|600000").size(), 3u);
        const MinuteValues held = Line("1|600000")[1];

        Minutes(0x101, "600000", c.answered, 20);
        if (c.pushDuringRequest) fake_.DuringNextStockInfo("600000", [&] { PushAt(0x101, "600000", 7, 99); });
        BreakAndRestore(0x101);
        if (!c.pushDuringRequest) PushAt(0x101, "600000", 7, 99);

        const std::vector<MinuteValues> line = Line("1|600000");
        ASSERT_EQ(line.size(), 8u);
        EXPECT_DOUBLE_EQ(line[0].Price, 10.00) << "before the last minute held: never asked again";
        EXPECT_DOUBLE_EQ(line[1].Price, held.Price);
        for (int32_t i = 2; i < 7; i++) {
            if (i < c.answered) {
                EXPECT_DOUBLE_EQ(line[i].Price, 20 + i / 100.0) << i;
                EXPECT_DOUBLE_EQ(line[i].Volume, 100.0 * (i + 1)) << i;
                EXPECT_DOUBLE_EQ(line[i].Amount, 100.0 * (i + 1) * 10) << i;
                EXPECT_EQ(line[i].Time, MinuteToTime("1", i, 60)) << i;
            } else {
                EXPECT_DOUBLE_EQ(line[i].Price, 10.02) << i << ": not answered, the copy of the last point stays";
            }
        }
        EXPECT_DOUBLE_EQ(line[7].Price, 99) << "the live minute is the push's";
        EXPECT_TRUE(LogHas("分时补齐完成，市场号：257，代码数：1，写入分钟数：" +
                           std::to_string(c.pushDuringRequest ? std::min(c.answered, 7) - 2 : 6)));
    }
}

TEST_F(MinuteBackfillTest, OnlyTheTimeSharingCodesOfTheRestoredMarket) {
    SwitchOn();
    Minutes(0x101, "600000", 3, 10);
    Minutes(0x101, "600036", 3, 10);
    Minutes(0x102, "000001", 3, 10);
    ASSERT_EQ(Subscibe("300|1,600000|", 600019, 8, 1), 0); // rise/fall speed
    ASSERT_EQ(Subscibe("1,600036|", 600001, 9, 1), 0);     // real-time only: no minute line use
    ASSERT_EQ(Subscibe("2,000001|", 600002, 7, 1), 0);     // time-sharing, another market type
    const std::vector<void *> otherItems = Items("2|000001");
    Minutes(0x101, "600000", 5, 20);
    Minutes(0x101, "600036", 5, 20);
    Minutes(0x102, "000001", 5, 20);
    fake_.ClearCalls();

    BreakAndRestore(0x101);
    EXPECT_EQ(StockInfoRequestsFor("600000"), 1) << "a speed-only code is asked, though not renewed";
    EXPECT_EQ(CallsOf(1).size(), 1u) << "only the real-time code is renewed";
    EXPECT_EQ(Line("1|600000").size(), 5u);
    EXPECT_DOUBLE_EQ(Line("1|600000")[4].Price, 20.04);
    EXPECT_EQ(StockInfoRequestsFor("000001"), 0);
    EXPECT_EQ(Items("2|000001"), otherItems) << "another market's line is untouched";
    EXPECT_DOUBLE_EQ(Line("2|000001")[2].Price, 10.02);
}

// A restore that brings every connection group back renews every key at once: the
// backfill then takes the time-sharing codes of every market type.
TEST_F(MinuteBackfillTest, EveryConnectionBackFillsEveryMarket) {
    SwitchOn();
    for (int32_t type : {0x101, 0x102, 0x303}) Report(type, kConnected); // groups A, B and C up
    Minutes(0x101, "600000", 3, 10);
    Minutes(0x102, "000001", 3, 10);
    ASSERT_EQ(Subscibe("1,600000|", 600002, 7, 1), 0);
    ASSERT_EQ(Subscibe("2,000001|", 600002, 7, 1), 0);
    Minutes(0x101, "600000", 5, 20);
    Minutes(0x102, "000001", 5, 20);
    fake_.ClearCalls();

    BreakAndRestore(0x101);
    EXPECT_EQ(StockInfoRequestsFor("600000"), 1);
    EXPECT_EQ(StockInfoRequestsFor("000001"), 1);
    EXPECT_DOUBLE_EQ(Line("2|000001")[4].Price, 20.04);
    EXPECT_TRUE(LogHas("分时补齐完成，市场号：0，代码数：2，写入分钟数：6"));
}

TEST_F(MinuteBackfillTest, OffByDefault) {
    Minutes(0x101, "600000", 3, 10);
    ASSERT_EQ(Subscibe("1,600000|", 600002, 7, 1), 0);
    Minutes(0x101, "600000", 8, 20);
    fake_.ClearCalls();
    Report(0x101, kBroken);
    Report(0x101, kConnected);
    PushAt(0x101, "600000", 7, 99);
    EXPECT_EQ(StockInfoRequestsFor("600000"), 0);
    const std::vector<MinuteValues> line = Line("1|600000");
    ASSERT_EQ(line.size(), 8u);
    for (int32_t i = 2; i < 7; i++) EXPECT_DOUBLE_EQ(line[i].Price, 10.02) << "today's copies of the last point";
}

// A reader holding a replaced block (the host reads the list in place) can still read it:
// the block stays allocated, with its values, until the record goes.
TEST_F(MinuteBackfillTest, ReplacedBlockStaysAliveUntilTheRecordGoes) {
    SwitchOn();
    Minutes(0x101, "600000", 3, 10);
    ASSERT_EQ(Subscibe("1,600000|", 600002, 7, 1), 0);
    Minutes(0x101, "600000", 8, 20);
    void *copy = nullptr;
    fake_.DuringNextStockInfo("600000", [&] {
        PushAt(0x101, "600000", 7, 99);
        copy = Items("1|600000")[4];
    });
    BreakAndRestore(0x101);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(Items("1|600000")[4], copy) << "the item points at a new block";
    EXPECT_DOUBLE_EQ(testkit::MinuteAt(copy).Price, 10.02) << "the old block is still readable";
    EXPECT_DOUBLE_EQ(Line("1|600000")[4].Price, 20.04);
}

TEST_F(MinuteBackfillTest, FailedAnswerKeepsWhatWasReadAndIsLogged) {
    SwitchOn();
    Minutes(0x101, "600000", 3, 10);
    ASSERT_EQ(Subscibe("1,600000|", 600002, 7, 1), 0);
    Minutes(0x101, "600000", 8, 20);
    fake_.Change(0x101, "600000", [](testkit::FakeInstrument &i) { i.minutesMissingFrom = 5; });
    fake_.DuringNextStockInfo("600000", [&] { PushAt(0x101, "600000", 7, 99); });
    BreakAndRestore(0x101);
    const std::vector<MinuteValues> line = Line("1|600000");
    ASSERT_EQ(line.size(), 8u);
    EXPECT_DOUBLE_EQ(line[4].Price, 20.04);
    EXPECT_DOUBLE_EQ(line[5].Price, 10.02) << "a minute the answer lacks stays";
    EXPECT_TRUE(LogHas("分时补齐出错:1,600000:分时数据缺第5分钟"));
}

// The host reads the line in place while a backfill replaces its points: every point it
// reads is whole (its fields belong to one answer), which the thread sanitizer also checks.
TEST(MinuteBackfillReaderTest, ReaderNeverSeesAPointHalfWritten) {
    constexpr int32_t kPoints = 50;
    constexpr int32_t kRounds = 400;
    RecordLock guard;
    TDataList line(&guard, kMinuteLineDaySlots);
    auto answer = [](int32_t round) {
        std::vector<MinutePoint> points(kPoints);
        for (int32_t i = 0; i < kPoints; i++) {
            points[i].Time = i;
            points[i].Price = round;
            points[i].Amount = 2.0 * round;
            points[i].Volume = 3.0 * round;
        }
        return points;
    };
    {
        std::lock_guard<RecordLock> lock(guard);
        ASSERT_EQ(WriteBackfilledMinutes(line, 0, answer(0)), kPoints) << "an empty line is appended to";
    }
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<long> reads{0};
    std::thread reader([&] {
        const VsList *list = line.AsVsList();
        while (!done.load()) {
            const int32_t count = __atomic_load_n(&list->count, __ATOMIC_ACQUIRE);
            void *const *items = __atomic_load_n(&list->items, __ATOMIC_ACQUIRE);
            for (int32_t i = 0; i < count; i++) {
                const void *item = __atomic_load_n(&items[i], __ATOMIC_ACQUIRE);
                MinutePoint point;
                std::memcpy(&point, item, sizeof point);
                if (point.Time != i || point.Amount != 2 * point.Price || point.Volume != 3 * point.Price) torn++;
                reads++;
            }
        }
    });
    while (reads.load() == 0) std::this_thread::yield();
    for (int32_t round = 1; round <= kRounds; round++) {
        std::lock_guard<RecordLock> lock(guard);
        // Minute 0 on: every point but the last (the live minute, as the answer ends there).
        EXPECT_EQ(WriteBackfilledMinutes(line, 0, answer(round)), kPoints - 1);
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(reads.load(), 0);
    std::lock_guard<RecordLock> lock(guard);
    EXPECT_EQ(testkit::MinuteAt(line.Item(kPoints - 2)).Price, kRounds);
    EXPECT_EQ(testkit::MinuteAt(line.Item(kPoints - 1)).Price, 0) << "the live minute stays as written";
}

} // namespace
} // namespace vs
