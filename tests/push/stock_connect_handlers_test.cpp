/*
 * Drives pushes for stock-connect records through the push path and checks the fields stored in
 * the record, the expiry entry in vcm_, the posts to the listening handle and the log lines. The
 * window arithmetic is checked first, without a fixture. The other tests set values on the fake
 * instrument and then push a kind for it, so a value must be in place before the push that reads
 * it. Kinds 17 and 18 write the price band, kind 19 the status fields, and kind 3 is the simple
 * quote that can overwrite the band.
 */
#include "push/stock_connect_handlers.h"

#include <gtest/gtest.h>

#include "extended_bytes.h"
#include "push_fixture.h"
#include "support/log_writer.h"

namespace vs::testkit {
namespace {

// The shifted end is now plus the window's length: 10:15:30 plus the five minutes from 101500 to
// 102000 gives 102030. A window of no length ends at now itself, and 95959 plus one second carries
// through to 100000.
TEST(WindowTimeTest, ShiftWindowEnd) {
    struct Case {
        int32_t now, start, end, shifted;
    };
    const Case cases[] = {
        {101530, 101500, 102000, 102030},
        {235800, 100000, 100500, 240300}, // no wrap at midnight
        {93000, 93000, 93000, 93000},
        {95959, 0, 1, 100000},
    };
    for (const Case &c : cases) EXPECT_EQ(ShiftWindowEnd(c.now, c.start, c.end), c.shifted) << c.now;
    EXPECT_EQ(TimeToSeconds(102030), 37230);
    // 86580 seconds are 24 hours and 3 minutes. The hour runs past 23, so an end after midnight
    // still compares greater than its start.
    EXPECT_EQ(SecondsToTime(86580), 240300);
}

class StockConnectTest : public PushTest {
protected:
    void SetUp() override {
        PushTest::SetUp();
        record_ = AddRecord('I', "00700", 0x506, 1, {41});
        FakeInstrument &i = Instrument(0x506, "00700");
        i.vcmUpper = 380.2;
        i.vcmLower = 340.6;
        i.vcmStart = 101500;
        i.vcmEnd = 102000;
        i.casUpper = 390.5;
        i.casLower = 330.5;
    }
    TDataIndex *record_ = nullptr;
};

TEST_F(StockConnectTest, VcmPushStoresTheShiftedWindowAndActivatesItsExpiry) {
    ScopedLogLevel level(5);
    SetTime(10, 15, 30);
    Push(0x506, "00700", 17);
    const TPriceInfoExtra &p = *record_->PriceInfo;
    EXPECT_EQ(p.UpLimitPrice, 380.2);
    EXPECT_EQ(p.DownLimitPrice, 340.6);
    EXPECT_EQ(p.VcmStartTime, 101530);
    EXPECT_EQ(p.VcmEndTime, 102030);
    VcmExpiryEntry entry = vcm_.Entry("I|00700");
    EXPECT_EQ(entry.EndTime, 102030);
    EXPECT_EQ(entry.Active, 1);
    ASSERT_EQ(Posts(), (std::vector<Post>{{41, 2025, 263, ListOf(record_)}}));
    // The item for the host holds the limit as an extended, so the double 380.2 is converted
    // before the two are compared.
    EXPECT_EQ(ExtendedAt(static_cast<const THostQuote *>(record_->NotifyList->Item(0))->UpLimit), ExtendedOf(380.2));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "处理沪港通VCM行情!代码：00700",
                              "DealHKTVCM收到主推行情。市场:I代码:00700涨停价:380.2|跌停价:340.6|开始时间:101530|结束时间:102030",
                          }));

    // A later push re-activates the same entry with the new end.
    SetTime(23, 58, 0);
    Instrument(0x506, "00700").vcmStart = 100000;
    Instrument(0x506, "00700").vcmEnd = 100500;
    Push(0x506, "00700", 17);
    EXPECT_EQ(record_->PriceInfo->VcmEndTime, 240300);
    EXPECT_EQ(vcm_.Entry("I|00700").EndTime, 240300);
    EXPECT_EQ(vcm_.Count(), 1);

    // While the window lasts, simple quotes leave the band's prices alone.
    SetTime(23, 59, 0);
    // The quote would otherwise write 11.22, as the CAS test shows.
    Push(0x506, "00700", 3);
    EXPECT_EQ(record_->PriceInfo->UpLimitPrice, 380.2);
}

TEST_F(StockConnectTest, CasPushSetsTheBandUntilTheNextSimpleQuote) {
    Push(0x506, "00700", 18);
    EXPECT_EQ(record_->PriceInfo->UpLimitPrice, 390.5);
    EXPECT_EQ(record_->PriceInfo->DownLimitPrice, 330.5);
    // This kind files no expiry entry, so nothing protects the band from the next simple quote.
    EXPECT_EQ(vcm_.Count(), 0);
    EXPECT_EQ(Posts().size(), 1u);
    Push(0x506, "00700", 3);
    EXPECT_EQ(record_->PriceInfo->UpLimitPrice, 11.22);
}

TEST_F(StockConnectTest, StatusFlags) {
    struct Case {
        int64_t flags;
        const char *boardLot, *oddLot;
    };
    // The whole 64-bit value has to match. 0x900000 is 0x100000 plus 0x800000 and sets both
    // fields, but one extra low bit, or a bit above the low 32, leaves both untouched.
    const Case cases[] = {
        {0x100000, "11", "old"}, {0x200000, "01", "old"}, {0x400000, "old", "11"}, {0x800000, "old", "01"},
        {0x500000, "11", "11"},  {0x600000, "01", "11"},  {0x900000, "11", "01"},  {0xA00000, "01", "01"},
        {0x100001, "old", "old"}, {0x100000 + (int64_t(1) << 32), "old", "old"}, {0, "old", "old"},
    };
    TDataIndex *j = AddRecord('J', "00700", 0x507, 0, {42});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        j->PriceInfo->SgtTag.clear();
        // The "old" marker tells a field left alone from one that was rewritten; the tag is set
        // whatever the flags are.
        j->PriceInfo->BoardLotStatus = "old";
        j->PriceInfo->OddLotStatus = "old";
        Instrument(0x507, "00700").sgtFlags = c.flags;
        Push(0x507, "00700", 19);
        EXPECT_EQ(j->PriceInfo->SgtTag, "SGTED");
        EXPECT_EQ(j->PriceInfo->BoardLotStatus, c.boardLot);
        EXPECT_EQ(j->PriceInfo->OddLotStatus, c.oddLot);
    }
    EXPECT_TRUE(Posts().empty()) << "a record in output mode 0 is not told";
}

TEST_F(StockConnectTest, StatusLogLine) {
    ScopedLogLevel level(5);
    TDataIndex *j = AddRecord('J', "00700", 0x507, 1);
    j->PriceInfo->InitialQuota = 5e9;
    j->PriceInfo->DailyQuotaBalance = 4.5e9;
    j->PriceInfo->QuotaStatus = 2;
    Instrument(0x507, "00700").sgtFlags = 0x900000;
    Push(0x507, "00700", 19);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "处理深港通额度和状态行情!代码：00700",
                              "DealSGTQUOTA收到深港通额度及状态主推行情。市场:J代码:00700股票代码:SGTED特殊标识:9437184"
                              "整股状态:11零股状态:01初始额度:5000000000日中额度: 4500000000额度状态:2",
                          }));
}

TEST_F(StockConnectTest, VcmForCopyModeOrMissingRecordPostsNothing) {
    {
        std::lock_guard<RecordLock> lock(record_->Lock);
        record_->OutputMode = 0;
    }
    Push(0x506, "00700", 17);
    EXPECT_EQ(record_->PriceInfo->UpLimitPrice, 380.2);
    EXPECT_TRUE(Posts().empty());

    // The level is raised after the first push, so the expected log holds the 00701 push alone.
    // Without a record that push stops after its first line, and the one expiry entry is still
    // that of 00700.
    ScopedLogLevel level(5);
    Instrument(0x506, "00701");
    Push(0x506, "00701", 17);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"处理沪港通VCM行情!代码：00701"});
    EXPECT_EQ(vcm_.Count(), 1);
}

} // namespace
} // namespace vs::testkit
