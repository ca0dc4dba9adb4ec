/*
 * Pushes NEEQ data through the handlers and checks the record's `Neeq` block, the window posts and
 * the log lines. Push kind 3 brings the simple quote, 6 the investor levels, 7 the market maker
 * orders and 12 the last two combined. The fixture gives the four price ladders different starting
 * values, so a number found in the block tells which side and level it came from. Tests that need
 * the effect of an earlier push send it first, as the block keeps its values between pushes.
 */
#include "push/neeq_handlers.h"

#include <gtest/gtest.h>

#include "push_fixture.h"
#include "support/log_writer.h"

namespace vs::testkit {
namespace {

std::vector<veloapi::BookLevel> Levels(int count, double price0, uint32_t volume0) {
    std::vector<veloapi::BookLevel> levels;
    for (int i = 0; i < count; i++) levels.push_back({price0 + i, volume0 + static_cast<uint32_t>(i)});
    return levels;
}

class NeeqTest : public PushTest {
protected:
    void SetUp() override {
        PushTest::SetUp();
        // Output mode 1 with an empty slot between two windows, so two posts are expected per
        // notification, to 31 and 32.
        record_ = AddNeeqRecord('9', "430001", 1, {31, 0, 32});
        FakeInstrument &i = Instrument(0x10B, "430001");
        i.neeqTime = 93015;
        i.neeqBids = Levels(5, 1.0, 10);
        i.neeqAsks = Levels(5, 2.0, 20);
        i.makerBids = Levels(5, 3.0, 30);
        i.makerAsks = Levels(5, 4.0, 40);
    }
    TDataIndex *record_ = nullptr;
};

TEST_F(NeeqTest, LevelsStayButMissingOrdersAreCleared) {
    // Fills five levels on the four sides first; without these two pushes there would be no old
    // values to keep or clear.
    Push(0x10B, "430001", 6);
    Push(0x10B, "430001", 7);
    FakeInstrument &i = Instrument(0x10B, "430001");
    i.neeqBids = Levels(2, 5.0, 50);
    i.neeqAsks = Levels(2, 6.0, 60);
    // `makerBids` keeps its five levels, so the two maker sides differ in length and the clearing
    // has to go by each side's own count.
    i.makerAsks = Levels(2, 7.0, 70);
    Push(0x10B, "430001", 6);
    Push(0x10B, "430001", 7);
    const TNeeqQuoteRecord &n = *record_->Neeq;
    for (int l = 0; l < 10; l++) {
        SCOPED_TRACE(l);
        // Slot 1 takes the new 6.0, slot 3 keeps 4.0 from the first push, and slot 7 was never
        // written and stays 0.
        EXPECT_EQ(n.InvestorBidPrice[l], l < 2 ? 5.0 + l : l < 5 ? 1.0 + l : 0.0);
        EXPECT_EQ(n.InvestorAskVolume[l], l < 2 ? 60 + l : l < 5 ? 20 + l : 0);
        // Slot 3 held 7.0 after the first push and must be 0 now, unlike the investor levels
        // above.
        EXPECT_EQ(n.MakerAskPrice[l], l < 2 ? 7.0 + l : 0.0) << "ask orders 3 to 5 are cleared";
        EXPECT_EQ(n.MakerBidPrice[l], l < 5 ? 3.0 + l : 0.0);
    }
}

TEST_F(NeeqTest, ModeOnePostsTheBlockToEveryWindow) {
    Push(0x10B, "430001", 12);
    // In mode 1 the message carries the address of the block itself and not that of the notify
    // list, which is why the list stays empty.
    const intptr_t block = reinterpret_cast<intptr_t>(record_->Neeq.get());
    EXPECT_EQ(Posts(), (std::vector<Post>{{31, 2025, 263, block}, {32, 2025, 263, block}}));
    EXPECT_EQ(record_->NotifyList->Count(), 0);
    // The fifth maker bid is 3.0 + 4 and the fifth investor ask 2.0 + 4, so one push has applied
    // both halves.
    EXPECT_EQ(record_->Neeq->MakerBidPrice[4], 7.0);
    EXPECT_EQ(record_->Neeq->InvestorAskPrice[4], 6.0);
}

TEST_F(NeeqTest, CombinedPushWithoutLevelsChangesNothing) {
    ScopedLogLevel level(5);
    Instrument(0x10B, "430001").hasNeeq = false; // the combined object's level object is absent
    Push(0x10B, "430001", 12);
    // The instrument still has maker bids from 3.0 upwards; a zero here shows that the push is
    // dropped as a whole and not applied by half.
    EXPECT_EQ(record_->Neeq->MakerBidPrice[0], 0.0);
    EXPECT_TRUE(Posts().empty());
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(NeeqTest, SimpleQuoteUpdatesTheBlockAndLogs) {
    ScopedLogLevel level(5);
    FakeInstrument &i = Instrument(0x10B, "430001");
    // With no last price the previous close stands in for it, so 8.25 must appear both in the
    // block and in the log line.
    i.quote.last = 0;
    i.quote.prevClose = 8.25;
    Push(0x10B, "430001", 3);
    const TNeeqQuoteRecord &n = *record_->Neeq;
    EXPECT_EQ(n.Market, '9');
    EXPECT_STREQ(n.Code, "430001");
    EXPECT_EQ(n.Last, 8.25);
    EXPECT_EQ(n.Volume, 300.0);
    EXPECT_EQ(n.UpLimit, 11.22);
    EXPECT_EQ(n.DownLimit, 9.18);
    EXPECT_EQ(Posts().size(), 2u);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "处理股转做市基本报价!代码：430001",
                              "DealNEEQSIMPLEQUOTE收到主推行情。市场:9 代码:430001 最新价:8.25 今开盘：10.1 最高价: "
                              "10.9 最低价:9.8 成交额:1000.5 成交量：300",
                          }));
}

TEST_F(NeeqTest, LogLinesOfTheLevelHandlers) {
    ScopedLogLevel level(5);
    FakeInstrument &i = Instrument(0x10B, "430001");
    i.neeqBids = Levels(1, 1.5, 10);
    i.neeqAsks = Levels(1, 2.5, 20);
    i.quote.last = 7.5;
    // The level handlers do not ask the quote for a price: the 7.5 in their log lines is the one
    // this simple quote stored in the record.
    Push(0x10B, "430001", 3);
    // Drops the lines of the push before, so the comparison sees one handler's output.
    RemoveFile(logFile_);
    Push(0x10B, "430001", 6);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "处理股转做市投资者档位行情!代码：430001  时间戳：93015",
                              "UpdateNEEQZSLevel行情，档位:1",
                              "UpdateNEEQZSLevel买档位行情1: 1.5|10",
                              "UpdateNEEQZSLevel卖档位行情1: 2.5|20",
                              "DealNEEQZSLevel收到主推行情。市场:9代码:430001最新价:7.5",
                              "On DealNEEQZSLevel:处理行情数据完成>>>>",
                          }));
    RemoveFile(logFile_);
    i.makerBids = Levels(1, 3.5, 30);
    // An empty side is still counted as 0 in the log but gets no level line.
    i.makerAsks.clear();
    Push(0x10B, "430001", 7);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "处理股转做市做市商申报行情!代码：430001  时间戳:93015",
                              "UpdateNEEQZSOrder行情，买档位: 1, 卖档位: 0",
                              "UpdateNEEQZSOrder买档位行情1: 3.5|30",
                              "DealNEEQZSOrder收到主推行情。市场:9代码:430001最新价:7.5",
                              "On DealNEEQZSOrder:处理行情数据完成>>>>",
                          }));
}

TEST_F(NeeqTest, InvestorLevelVolumesAreSignedInTheBlockAndTheLog) {
    ScopedLogLevel level(5);
    FakeInstrument &i = Instrument(0x10B, "430001");
    // 0xFFFFFFF6 is 4294967286 unsigned; the same 32 bits read as signed are -10.
    i.neeqBids = {{1.5, 0xFFFFFFF6u}};
    i.neeqAsks = {{2.5, 20}};
    Push(0x10B, "430001", 6);
    EXPECT_EQ(record_->Neeq->InvestorBidVolume[0], -10);
    const std::vector<std::string> lines = LogLines();
    // Guards the index below: the level line is third, after the heading and the level count.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "UpdateNEEQZSLevel买档位行情1: 1.5|-10");
}

TEST_F(NeeqTest, CodeOnlyInTheRealTimeStoreIsNotANeeqRecord) {
    // Removes the NEEQ record made in `SetUp`, so market and code can be found in the real-time
    // store alone. `record_` must not be used after this.
    store_.ReleaseAll();
    TDataIndex *real = AddRecord('9', "430001", 0x10B, 1, {31});
    Push(0x10B, "430001", 6);
    EXPECT_FALSE(real->Neeq) << "the push wrote no NEEQ block into the real-time record";
    EXPECT_TRUE(Posts().empty());
}

} // namespace
} // namespace vs::testkit
