/*
 * Pushes quotes, order books and minute data of a fake instrument through the real-time handlers
 * and compares the stored record, the host's items, the receive times and the log with worked-out
 * values. A test adds a record to the store, sets the instrument's fields and then either uses
 * Push with a kind (3 simple quote, 5 order book, 2 minute data) or hands one handler to Deliver,
 * which runs it by itself. Fields a test does not set keep the fake's values, on which many
 * expectations rest: last price 10.4, previous close 10.2, limits 11.22 and 9.18. Store, posts,
 * clock and instruments live on from one case to the next within a test, so loops that reuse a
 * code release the store first.
 */
#include "push/realtime_handlers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "extended_bytes.h"
#include "push_fixture.h"
#include "support/log_writer.h"

namespace vs::testkit {
namespace {

// Appends one point for each price, under the record's lock. The times go up by 100 with no carry
// into the hour, so they are clock times for the first 30 points; tests that compare times use
// short lines.
void AddPoints(TDataIndex *record, const std::vector<double> &prices) {
    std::lock_guard<RecordLock> lock(record->Lock);
    for (size_t k = 0; k < prices.size(); k++) {
        // The list takes over the pointer and the test does not free it, so the memory has to come
        // from the shared allocator.
        auto *point = static_cast<MinutePoint *>(vs_shared_alloc(sizeof(MinutePoint)));
        point->Time = 93000 + static_cast<int32_t>(k) * 100;
        point->Price = prices[k];
        // Amount and volume differ from point to point and from those of the fake quote, so it
        // shows whether a push has written a point or left it.
        point->Amount = 1000.0 + static_cast<double>(k);
        point->Volume = 10.0 + static_cast<double>(k);
        record->MinuteList->Append(point);
    }
}
// An aligned copy of a point (the record's points are packed).
struct Point {
    int32_t Time;
    double Price, Amount, Volume;
};
// The whole point is copied first, since the test macros bind references to their arguments and a
// packed field cannot be bound. The index must be below the list's Count().
Point PointOf(TDataIndex *record, int32_t index) {
    const MinutePoint p = *static_cast<const MinutePoint *>(record->MinuteList->Item(index));
    return {p.Time, p.Price, p.Amount, p.Volume};
}

using RealTimeTest = PushTest;

TEST_F(RealTimeTest, SimpleQuoteWritesTheBlockHeaderAndNameOnce) {
    ScopedLogLevel level(5);
    SetTime(10, 15, 30);
    TDataIndex *record = AddRecord('1', "600000", 0x101, 1);
    FakeInstrument &i = Instrument(0x101, "600000");
    // No last price: the handler has to use the previous close set on the next line, both in the
    // block and in the log.
    i.quote.last = 0;
    i.quote.prevClose = 10.5;
    i.quote.value25 = 25.5;
    i.quote.value32 = 32.5;
    i.quote.value33 = 33.5;
    i.quote.optionValue = 2.5;
    i.quote.optionInt = 21;
    i.quote.optionText = "OPTION";
    i.quote.minuteIndex = 45;
    i.quote.secondPart = 12;
    // 33 bytes: the 31-byte cut falls inside the 16th double-byte character.
    i.name = std::string("A") + std::string(32, '\xB0');
    Push(0x101, "600000", 3);

    // This reference is read again after the second push, which works because a push writes into
    // the same block and does not replace it.
    const TQuoteRecord &q = *record->Quote;
    EXPECT_EQ(q.Market, '1');
    EXPECT_EQ(q.Time, 101530);
    EXPECT_STREQ(q.Code, "600000");
    EXPECT_EQ(q.Status, 'S') << "the status comes from the code information";
    EXPECT_EQ(q.Last, 10.5) << "a missing last price becomes the previous close";
    // Open, high, low, volume and amount are the fake's own values, as the test does not set them.
    EXPECT_EQ(q.Open, 10.1);
    EXPECT_EQ(q.High, 10.9);
    EXPECT_EQ(q.Low, 9.8);
    EXPECT_EQ(q.PrevClose, 10.5);
    EXPECT_EQ(q.Volume, 300.0);
    EXPECT_EQ(q.Amount, 1000.5);
    EXPECT_EQ(q.Value25, 25.5);
    EXPECT_EQ(q.Value32, 32.5);
    EXPECT_EQ(q.Value33, 33.5);
    // The limits have two places: the quote block, which is for futures, and the price information
    // below, which is filled here.
    EXPECT_EQ(q.UpLimit, 0.0) << "not a futures market";
    EXPECT_EQ(record->Option->Value20, 2.5);
    EXPECT_EQ(record->Option->Value21, 21);
    // Six characters go in and five are kept, followed by the terminator.
    EXPECT_STREQ(record->Option->Text22, "OPTIO");
    EXPECT_EQ(record->PriceInfo->UpLimitPrice, 11.22);
    EXPECT_EQ(record->PriceInfo->DownLimitPrice, 9.18);
    // Of the 33 bytes 31 are kept: the A and fifteen whole pairs.
    EXPECT_EQ(std::string(record->Name), std::string("A") + std::string(30, '\xB0'));

    // The second push changes name and price together, so it proves that the block is updated
    // while the name stays.
    i.name = "other";
    i.quote.last = 10.6;
    Push(0x101, "600000", 3);
    EXPECT_EQ(std::string(record->Name), std::string("A") + std::string(30, '\xB0')) << "a name is kept once set";
    EXPECT_EQ(q.Last, 10.6);

    const std::vector<std::string> lines = LogLines();
    // The second push adds lines of its own after these, so the count is a lower bound and the
    // first two lines are the first push's.
    ASSERT_GE(lines.size(), 2u);
    // The line shows the price after the previous close has stood in for it, and the time stamp is
    // made of the minute index 45 and the second part 12.
    EXPECT_EQ(lines[0], "DealSIMPLEQUOTEF收到主推行情。市场:1代码:600000最新价:10.5时间戳: 45:12");
    EXPECT_EQ(lines[1], "On DealSIMPLEQUOTE:处理行情数据完成>>>>");
}

TEST_F(RealTimeTest, QuoteCodeIsCutToSixBytes) {
    struct Case {
        const char *code;
        const char *stored;
    };
    // The lengths run from 1 to 17 and include 5, 6 and 7, the ones on either side of the cut.
    for (Case c : {Case{"10000001", "100000"}, Case{"7", "7"}, Case{"123", "123"}, Case{"1234", "1234"},
                   Case{"12345", "12345"}, Case{"123456", "123456"}, Case{"1234567", "123456"},
                   Case{"12345678901234567", "123456"}}) {
        SCOPED_TRACE(c.code);
        TDataIndex *record = AddRecord('1', c.code, 0xD01, 1);
        // The filling shows any byte the push fails to write. For the code 7 the field must read
        // as one character followed by zeros, with no x left.
        std::memset(record->Quote->Code, 'x', sizeof record->Quote->Code); // the push writes every byte
        Push(0xD01, c.code, 3);
        // Built with an explicit length, so the zeros after the code take part in the comparison;
        // a plain C string would stop at the first one.
        EXPECT_EQ(std::string(record->Quote->Code, sizeof record->Quote->Code),
                  std::string(c.stored) + std::string(sizeof record->Quote->Code - std::strlen(c.stored), '\0'));
        EXPECT_EQ(record->Quote->Last, 10.4);
    }
}

TEST_F(RealTimeTest, LastReceiveTimesByMarket) {
    struct Case {
        int32_t type;
        char market;
        bool sh, sz, future;
    };
    // Markets 5, a, b and c count as futures, but d does not, though its type 0x30D lies in the
    // same range. Markets d, I, J and 9 set the overall time and none of the three others.
    const Case cases[] = {{0x101, '1', true, false, false}, {0x102, '2', false, true, false},
                          {0x303, '5', false, false, true}, {0x306, 'a', false, false, true},
                          {0x305, 'b', false, false, true}, {0x304, 'c', false, false, true},
                          {0x30D, 'd', false, false, false}, {0x506, 'I', false, false, false},
                          {0x507, 'J', false, false, false}, {0x10B, '9', false, false, false}};
    SetTime(9, 31, 5);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.market);
        for (int32_t kind : {3, 5}) {
            // Cleared before each push, because a time left by the previous one would make a
            // missing update look right.
            std::memset(&head_, 0, sizeof head_);
            Push(c.type, "X1", kind); // no record: the times are set before the lookup
            // Times are whole numbers in the form HHMMSS, so 9:31:05 is 93105.
            EXPECT_EQ(HeadTime(head_.FLastRecvTime), 93105);
            EXPECT_EQ(HeadTime(head_.FLastRecvTimeSH), c.sh ? 93105 : 0);
            EXPECT_EQ(HeadTime(head_.FLastRecvTimeSZ), c.sz ? 93105 : 0);
            EXPECT_EQ(HeadTime(head_.FLastRecvTimeFuture), c.future ? 93105 : 0);
        }
        std::memset(&head_, 0, sizeof head_);
        // Run without DealSIMPLEQUOTE, which would set the overall time itself and hide that this
        // handler does not.
        Deliver(c.type, "X1", &UpdateMinuteLine, c.market);
        EXPECT_EQ(HeadTime(head_.FLastRecvTime), 0) << "UpdateMinuteLine leaves the overall time";
        EXPECT_EQ(HeadTime(head_.FLastRecvTimeSH), c.sh ? 93105 : 0);
        EXPECT_EQ(HeadTime(head_.FLastRecvTimeSZ), c.sz ? 93105 : 0);
        EXPECT_EQ(HeadTime(head_.FLastRecvTimeFuture), c.future ? 93105 : 0);
    }
    std::memset(&head_, 0, sizeof head_);
    // The times were cleared just before, and neither push may set them: a quote without its data
    // object first, then an order book without its own.
    Instrument(0x101, "X2").hasQuote = false;
    Push(0x101, "X2", 3);
    Instrument(0x101, "X2").hasBook = false;
    Push(0x101, "X2", 5);
    EXPECT_EQ(HeadTime(head_.FLastRecvTime), 0) << "no data object: the handler ends at once";
}

TEST_F(RealTimeTest, RiseFallSpeedBaseAndRounding) {
    struct Case {
        const char *name;
        int32_t window;
        std::vector<double> points;
        double last;
        double speed;
    };
    // The base price sits at one index and 99 at the others. Taking a neighbour by mistake would
    // give about -0.875, far from any expected value.
    const std::vector<double> tenWithBaseAt5 = {99, 99, 99, 99, 99, 12.00, 99, 99, 99, 99};
    // The window is rounded up to whole minutes and counted back from the end of the line, not
    // below point 0: 300 s over 10 points is 10 - 5 = 5, and 301 s is 10 - 6 = 4. The speed is
    // (last - base) / base to four decimals: (12.34 - 12) / 12 = 0.0283.
    const Case cases[] = {
        {"300 s over 10 points: point 5", 300, tenWithBaseAt5, 12.34, 0.0283},
        {"301 s is 6 minutes: point 4", 301, {99, 99, 99, 99, 12.00, 99, 99, 99, 99, 99}, 12.34, 0.0283},
        {"60 s: the last point", 60, {99, 99, 12.00}, 12.34, 0.0283},
        {"300 s over 3 points: point 0", 300, {12.00, 99, 99}, 12.34, 0.0283},
        {"300 s over 5 points: point 0", 300, {12.00, 99, 99, 99, 99}, 12.34, 0.0283},
        {"no points: 0", 300, {}, 12.34, 0.0},
        {"base 0: 0", 300, {0, 99, 99}, 12.34, 0.0},
        {"falling", 300, tenWithBaseAt5, 11.00, -0.0833},
        {"a tiny fall rounds to +0.0", 300, tenWithBaseAt5, 11.9999, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        store_.ReleaseAll();
        TDataIndex *record = AddRecord('1', "600000", 0x101, 1);
        record->SpeedWindow = c.window;
        // A value that no case expects, so an expected 0 proves that the handler wrote the field
        // and did not skip it.
        record->Quote->RiseSpeed = 7.0;
        AddPoints(record, c.points);
        Instrument(0x101, "600000").quote.last = c.last;
        Instrument(0x101, "600000").quote.minuteIndex = 600; // beyond the line: no minute update
        Push(0x101, "600000", 3);
        EXPECT_EQ(record->Quote->RiseSpeed, c.speed);
        // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign is tested apart. For 11.9999 the
        // quotient is about -0.000008, which plain rounding would turn into -0.0.
        EXPECT_EQ(std::signbit(record->Quote->RiseSpeed), c.speed < 0) << "a zero speed is +0.0";
    }
    // No speed window: the field is left alone.
    store_.ReleaseAll();
    TDataIndex *record = AddRecord('1', "600000", 0x101, 1);
    record->Quote->RiseSpeed = 7.0;
    AddPoints(record, tenWithBaseAt5);
    Push(0x101, "600000", 3);
    EXPECT_EQ(record->Quote->RiseSpeed, 7.0);
}

TEST_F(RealTimeTest, VcmWindowFreezesMarketILimitsStrictlyInside) {
    struct Case {
        char market;
        int32_t type;
        int h, m, s;
        bool overwritten;
    };
    // The window runs from 10:00:00 to 10:05:00 and both ends are outside it, so the limits are
    // overwritten at exactly these times and kept at 10:02:00 and 10:04:59. Market 1 has the same
    // window but takes the new limits inside it.
    const Case cases[] = {
        {'I', 0x506, 10, 0, 0, true}, {'I', 0x506, 10, 2, 0, false}, {'I', 0x506, 10, 4, 59, false},
        {'I', 0x506, 10, 5, 0, true}, {'1', 0x101, 10, 2, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.market << " " << c.h << ":" << c.m << ":" << c.s);
        store_.ReleaseAll();
        TDataIndex *record = AddRecord(c.market, "00700", c.type, 1);
        record->PriceInfo->VcmStartTime = 100000;
        record->PriceInfo->VcmEndTime = 100500;
        // Values other than the pushed 11.22 and 9.18, so that kept and overwritten limits can be
        // told apart.
        record->PriceInfo->UpLimitPrice = 50;
        record->PriceInfo->DownLimitPrice = 40;
        SetTime(c.h, c.m, c.s);
        Push(c.type, "00700", 3);
        EXPECT_EQ(record->PriceInfo->UpLimitPrice, c.overwritten ? 11.22 : 50.0);
        EXPECT_EQ(record->PriceInfo->DownLimitPrice, c.overwritten ? 9.18 : 40.0);
        EXPECT_EQ(record->Quote->Last, 10.4) << "the prices are written either way";
    }
}

TEST_F(RealTimeTest, ShenzhenConnectQuota) {
    struct Case {
        const char *name;
        bool useUhq, hasQuota;
        double initial, balance;
        int32_t status;
        bool notified;
        const char *line;
    };
    // The first case has a quota object as well, and its figures must still not be used: the mode
    // decides before the object is asked for.
    const Case cases[] = {
        {"new-server mode clears the quota", true, true, 0, 0, 0, true, "使用U行情暂不支持深港通额度信息"},
        {"the quota object fills it", false, true, 5e9, 4.5e9, 2, true,
         "DealSIMPLEQUOTEF收到深港通额度主推行情。市场:J代码:00700初始额度:5000000000日中额度: 4500000000额度状态:2"},
        {"no quota object ends the push after the prices", false, false, 1, 2, 3, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLogLevel level(5);
        RemoveFile(logFile_);
        env_.ClearPosts();
        store_.ReleaseAll();
        settings_.UseUHQ = c.useUhq;
        TDataIndex *record = AddRecord('J', "00700", 0x507, 1, {77});
        // The 1, 2 and 3 filled in below let the three outcomes be told apart: cleared to 0,
        // filled from the quota object, or left as they were.
        record->PriceInfo->InitialQuota = 1;
        record->PriceInfo->DailyQuotaBalance = 2;
        record->PriceInfo->QuotaStatus = 3;
        // One point at 10.0 and a window of one minute give a speed of (10.4 - 10) / 10 = 0.04.
        // The 9 stays if the push ends at the quota, which shows that the speed comes after that
        // step.
        record->SpeedWindow = 60;
        record->Quote->RiseSpeed = 9;
        AddPoints(record, {10.0});
        FakeInstrument &i = Instrument(0x507, "00700");
        i.hasQuota = c.hasQuota;
        i.quotaInitial = 5000000000LL;
        i.quotaBalance = 4500000000LL;
        i.quotaStatus = 2;
        Push(0x507, "00700", 3);
        // Prices and limits are written before the quota is looked at, so they are checked the
        // same way in all three cases.
        EXPECT_EQ(record->Quote->Last, 10.4);
        EXPECT_EQ(record->PriceInfo->UpLimitPrice, 11.22);
        EXPECT_EQ(record->PriceInfo->InitialQuota, c.initial);
        EXPECT_EQ(record->PriceInfo->DailyQuotaBalance, c.balance);
        EXPECT_EQ(record->PriceInfo->QuotaStatus, c.status);
        EXPECT_EQ(Posts().size(), c.notified ? 1u : 0u);
        EXPECT_EQ(record->Quote->RiseSpeed, c.notified ? 0.04 : 9.0);
        const std::vector<std::string> lines = LogLines();
        // A push that ends at the missing quota logs nothing at all, not even the closing line.
        if (c.line) {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines[0], c.line);
            EXPECT_EQ(lines.back(), "On DealSIMPLEQUOTE:处理行情数据完成>>>>");
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
    settings_.UseUHQ = false;
}

TEST_F(RealTimeTest, FuturesFieldsOnlyForFuturesMarkets) {
    struct Case {
        char market;
        int32_t type;
        bool futures;
    };
    for (Case c : {Case{'1', 0x101, false}, Case{'d', 0x30D, false}, Case{'I', 0x506, false}, Case{'5', 0x303, true},
                   Case{'a', 0x306, true}, Case{'b', 0x305, true}, Case{'c', 0x304, true}}) {
        SCOPED_TRACE(c.market);
        TDataIndex *record = AddRecord(c.market, "F01", c.type, 1);
        // Set for every market, so the 0 expected for the others shows that the value was ignored
        // and not that it was absent.
        Instrument(c.type, "F01").quote.futuresValue = 448.5;
        Push(c.type, "F01", 3);
        EXPECT_EQ(record->Quote->UpLimit, c.futures ? 11.22 : 0.0);
        EXPECT_EQ(record->Quote->DownLimit, c.futures ? 9.18 : 0.0);
        EXPECT_EQ(record->Quote->FuturesValue, c.futures ? 448.5 : 0.0);
        Push(c.type, "F01", 5);
        // The first level is stored a second time in the futures fields. The ordinary levels are
        // written for every market, as the last check of the loop shows.
        EXPECT_EQ(record->Quote->FutBidPrice1, c.futures ? 10.3 : 0.0);
        EXPECT_EQ(record->Quote->FutAskVolume1, c.futures ? 200.0 : 0.0);
        EXPECT_EQ(record->Quote->BidPrice[0], 10.3);
    }
}

TEST_F(RealTimeTest, OrderBookPushWritesLevelsAndKeepsTheRest) {
    ScopedLogLevel level(5);
    TDataIndex *record = AddRecord('2', "000001", 0x102, 1, {5});
    // A fourth level left by an earlier book. The pushed book has three, and the handler writes
    // just the levels it gets.
    record->Quote->BidPrice[3] = 3.3;
    FakeInstrument &i = Instrument(0x102, "000001");
    // The second volume lies beyond the signed 32-bit range and would read as -16 if it were taken
    // as signed. It is checked in the block and, as 4294967280, in the log.
    i.bids = {{10.3, 100}, {10.2, 0xFFFFFFF0u}, {10.1, 300}};
    i.asks = {{10.5, 200}, {10.6, 210}, {10.7, 220}};
    SetTime(13, 1, 2);
    Push(0x102, "000001", 5);
    EXPECT_EQ(record->Quote->BidPrice[2], 10.1);
    EXPECT_EQ(record->Quote->BidVolume[1], 0xFFFFFFF0u);
    EXPECT_EQ(record->Quote->AskPrice[2], 10.7);
    EXPECT_EQ(record->Quote->BidPrice[3], 3.3) << "a level the book no longer has stays";
    EXPECT_EQ(record->Quote->Time, 130102);
    // An order book push writes the levels and the time but not the last price, which is still 0
    // in this new record.
    EXPECT_EQ(record->Quote->Last, 0.0);
    ASSERT_EQ(Posts().size(), 1u);
    const auto *item = static_cast<const THostQuote *>(record->NotifyList->Item(0));
    // The item does not hold its prices as the record's plain doubles, so both sides are compared
    // through the helpers.
    EXPECT_EQ(ExtendedAt(item->BidPrice[2]), ExtendedOf(10.1));
    const std::vector<std::string> lines = LogLines();
    // Three opening lines, an ask and a bid line for each of three levels, and the closing line.
    // The bid line of level n is at 3 + 2 * (n - 1) + 1, so level 2 is at 6. The level number
    // stands directly before the price: 1 and 10.5 read as 110.5.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "处理买卖档主推!代码：000001");
    EXPECT_EQ(lines[1], "DealBIDOFF收到主推行情, 处理档位!");
    EXPECT_EQ(lines[2], "UpdateRealBidOffer行情，档位:3");
    EXPECT_EQ(lines[3], "UpdateRealBidOffer档位行情卖110.5|200");
    EXPECT_EQ(lines[4], "UpdateRealBidOffer档位行情买110.3|100");
    EXPECT_EQ(lines[6], "UpdateRealBidOffer档位行情买210.2|4294967280");
    EXPECT_EQ(lines[9], "On DealBIDOFF:处理行情数据完成>>>>");
}

TEST_F(RealTimeTest, MinuteLineCurrentMinute) {
    struct Case {
        const char *name;
        int points;
        int32_t minute;
        int32_t count;               // points afterwards
        std::vector<int32_t> times;  // of every point afterwards
        std::vector<double> prices;  // of every point afterwards
    };
    // A minute beyond the line adds copies of the last point, with its time, until that index
    // exists; the last point is then overwritten. A minute within the line overwrites the last
    // point too, not the point of that minute. An empty line is begun for minutes 0 and 1 but not
    // for 2.
    const Case cases[] = {
        {"5 points, minute 8: four copies of point 4, then point 8 overwritten", 5, 8, 9,
         {93000, 93100, 93200, 93300, 93400, 93400, 93400, 93400, 93800},
         {1, 2, 3, 4, 5, 5, 5, 5, 10.4}},
        {"5 points, minute 3: point 4 overwritten with the time of minute 3", 5, 3, 5,
         {93000, 93100, 93200, 93300, 93300}, {1, 2, 3, 4, 10.4}},
        {"5 points, minute 5: one copy of point 4, then point 5 overwritten", 5, 5, 6,
         {93000, 93100, 93200, 93300, 93400, 93500}, {1, 2, 3, 4, 5, 10.4}},
        {"empty line, minute 2: nothing", 0, 2, 0, {}, {}},
        {"empty line, minute 1: point 0 and its copy, point 1 overwritten", 0, 1, 2, {93000, 93100}, {10.4, 10.4}},
        {"empty line, minute 0: one point", 0, 0, 1, {93000}, {10.4}},
        {"minute beyond the day: ignored", 5, 1441, 5, {93000, 93100, 93200, 93300, 93400}, {1, 2, 3, 4, 5}},
        {"negative minute: ignored", 5, -1, 5, {93000, 93100, 93200, 93300, 93400}, {1, 2, 3, 4, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        store_.ReleaseAll();
        TDataIndex *record = AddRecord('1', "600000", 0x101, 1, {9});
        std::vector<double> prices;
        for (int k = 0; k < c.points; k++) prices.push_back(k + 1.0);
        AddPoints(record, prices);
        FakeInstrument &i = Instrument(0x101, "600000");
        i.quote.minuteIndex = c.minute;
        env_.ClearPosts();
        // Delivered to this handler alone; a whole simple quote push would also notify the host
        // and spoil the check for no posts.
        Deliver(0x101, "600000", &UpdateMinuteLine, '1');
        // This holds for the ignored minutes 1441 and -1 as well: the index is stored before its
        // range is checked.
        EXPECT_EQ(minuteIndex_.load(), c.minute) << "FMinuteIndex is written";
        // Asserted, because the loop below reads as many entries from the expected times and
        // prices.
        ASSERT_EQ(record->MinuteList->Count(), c.count);
        for (int32_t k = 0; k < c.count; k++) {
            EXPECT_EQ(PointOf(record, k).Time, c.times[k]) << k;
            EXPECT_EQ(PointOf(record, k).Price, c.prices[k]) << k;
        }
        // True where the push wrote the last point: the line grew or its last price is the pushed
        // one. For an ignored minute the last point still has the amount and volume from
        // AddPoints.
        if (c.count > c.points || (c.count > 0 && c.prices.back() == 10.4)) {
            EXPECT_EQ(PointOf(record, c.count - 1).Amount, 1000.5);
            EXPECT_EQ(PointOf(record, c.count - 1).Volume, 300.0);
        }
        EXPECT_TRUE(Posts().empty()) << "the minute line posts nothing";
    }
    // A missing last price: the previous close.
    store_.ReleaseAll();
    TDataIndex *record = AddRecord('1', "600000", 0x101, 1);
    Instrument(0x101, "600000").quote.minuteIndex = 0;
    Instrument(0x101, "600000").quote.last = 0;
    Deliver(0x101, "600000", &UpdateMinuteLine, '1');
    EXPECT_EQ(PointOf(record, 0).Price, 10.2);
}

// A simple quote's two handlers share what the first one found: the minute line's handler
// takes the record only for its own market and host code, and maps its API code afresh
// when the quote API gives it another text than the first handler's.
FoundRecord *gFound = nullptr;
TEST_F(RealTimeTest, MinuteLineTakesWhatTheFirstStepFoundOnlyForItsOwnCode) {
    market_.AddCodeMapping("1,HOST02", "600002"); // API code 600002 is host code HOST02
    TDataIndex *own = AddRecord('1', "600000", 0x101, 1);
    TDataIndex *other = AddRecord('1', "600001", 0x101, 1);
    TDataIndex *otherMarket = AddRecord('2', "600000", 0x102, 1);
    TDataIndex *mapped = AddRecord('1', "HOST02", 0x101, 1);
    TDataIndex *const records[] = {own, other, otherMarket, mapped};
    // Minute 0 on an empty line makes exactly one point, so the count of each line tells whether
    // its record was the one chosen.
    for (const char *code : {"600000", "600002", "HOST02"}) Instrument(0x101, code).quote.minuteIndex = 0;

    struct Case {
        const char *name;
        char firstMarket;
        int32_t firstType;
        const char *firstCode, *secondCode;
        TDataIndex *expected;
    };
    const Case cases[] = {
        {"its own record", '1', 0x101, "600000", "600000", own},
        {"after another code's record", '1', 0x101, "600001", "600000", own},
        {"after another market's", '2', 0x102, "600000", "600000", own},
        {"after nothing found", '1', 0x101, "699999", "600000", own},
        {"a mapped code, mapped once", '1', 0x101, "600002", "600002", mapped},
        {"another text of the same host code", '1', 0x101, "600002", "HOST02", mapped},
        {"a mapped code after another", '1', 0x101, "600000", "600002", mapped},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All lines are emptied, not just the expected one, so that a point in a wrong record is
        // noticed too.
        for (TDataIndex *record : records) record->MinuteList->Clear();
        FoundRecord found;
        // The handlers go to Deliver as lambdas without a capture, so they reach the shared result
        // through this global pointer. Each case starts with an empty one.
        gFound = &found;
        // The first step fills the shared result and adds no point. For the code 699999 it finds
        // no record, and the second step still has to look up its own.
        Deliver(
            c.firstType, c.firstCode,
            [](PushContext &ctx, char m, veloapi::IPushMessage *msg) { DealSIMPLEQUOTE(ctx, m, msg, gFound); },
            c.firstMarket);
        // The market is 1 in every case, so after a first step for market 2 the second must not
        // take that record, though the code is the same.
        Deliver(
            0x101, c.secondCode,
            [](PushContext &ctx, char m, veloapi::IPushMessage *msg) { UpdateMinuteLine(ctx, m, msg, gFound); }, '1');
        for (TDataIndex *record : records)
            EXPECT_EQ(record->MinuteList->Count(), record == c.expected ? 1 : 0) << record->Code;
    }
    // The result it points to was a local of the loop and no longer exists.
    gFound = nullptr;
}

TEST_F(RealTimeTest, MinutePushAppendsTheMissingMinutes) {
    TDataIndex *record = AddRecord('1', "600000", 0x101, 1);
    // The line already has minutes 0 to 229 at a price of 8.0, which none of the pushed minutes
    // has.
    AddPoints(record, std::vector<double>(230, 8.0));
    FakeInstrument &i = Instrument(0x101, "600000");
    // The push brings the whole day, 240 minutes, of which the last ten are missing from the line.
    // Prices are 9 + k and volumes 100 + k, so each point can be traced back to its minute.
    for (int k = 0; k < 240; k++) i.minutes.push_back({9.0 + k, 2.0, 100 + k});
    i.minutes[235].price = 0; // becomes the previous close
    Push(0x101, "600000", 2);
    ASSERT_EQ(record->MinuteList->Count(), 240);
    // The push has 9 + 229 = 238 for this minute, so the 8.0 shows that existing points are not
    // rewritten.
    EXPECT_EQ(PointOf(record, 229).Price, 8.0);
    EXPECT_EQ(PointOf(record, 230).Price, 239.0);
    // Minute 230 has volume 100 + 230 = 330 and second price 2.0, which gives 660.
    EXPECT_EQ(PointOf(record, 230).Amount, 660.0) << "volume times the second price";
    EXPECT_EQ(PointOf(record, 230).Volume, 330.0);
    // Minute 230 is 14:50 and not 13:20, because the break between 11:30 and 13:00 is skipped:
    // 9:30 plus 230 minutes plus 90.
    EXPECT_EQ(PointOf(record, 230).Time, 145000);
    EXPECT_EQ(PointOf(record, 239).Time, 145900);
    EXPECT_EQ(PointOf(record, 235).Price, 10.2);
    EXPECT_EQ(PointOf(record, 239).Price, 248.0);
    EXPECT_EQ(record->Quote->Market, '1') << "the header is written";

    // Without a simple quote a missing price stays 0; a second push adds nothing.
    i.minutes.push_back({0, 1, 1});
    i.hasQuote = false;
    Push(0x101, "600000", 2);
    ASSERT_EQ(record->MinuteList->Count(), 241);
    EXPECT_EQ(PointOf(record, 240).Price, 0.0);
    // The push still holds 241 minutes and so does the line, so none is missing. Points are added
    // by count, and the same push may come again without doubling them.
    Push(0x101, "600000", 2);
    EXPECT_EQ(record->MinuteList->Count(), 241);
    // Without the minute data object the handler leaves the line as it is.
    i.hasMinutes = false;
    Push(0x101, "600000", 2);
    EXPECT_EQ(record->MinuteList->Count(), 241);
}

} // namespace
} // namespace vs::testkit
