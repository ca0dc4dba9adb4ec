#include "push/quote_dispatch.h"

#include <gtest/gtest.h>

#include <cstring>

#include "push_fixture.h"
#include "support/log_writer.h"

namespace vs::testkit {
namespace {

// Runs the table with the Hong Kong switch off and on. Types 0x501 to 0x505 are the ones that
// differ, giving no market without it and 'I' with it; 0x506 and 0x507 map either way.
TEST(HostMarketOfPushTest, ApiMarketTypesToHostMarkets) {
    struct Case {
        int32_t type;
        char plain, withHongKong;
    };
    // A 0 means the type has no host market. The entry 0x506 + 0x1000 shows that the type is
    // compared whole: its low bytes alone would give 'I'.
    const Case cases[] = {
        {0x101, '1', '1'}, {0x201, '1', '1'}, {0xD01, '1', '1'}, {0x102, '2', '2'}, {0x202, '2', '2'},
        {0xD02, '2', '2'}, {0x303, '5', '5'}, {0x1103, '5', '5'}, {0x304, 'c', 'c'}, {0x1104, 'c', 'c'},
        {0x305, 'b', 'b'}, {0x1105, 'b', 'b'}, {0x306, 'a', 'a'}, {0x1106, 'a', 'a'}, {0x506, 'I', 'I'},
        {0x507, 'J', 'J'}, {0x10B, '9', '9'}, {0x30D, 'd', 'd'}, {0x501, 0, 'I'},   {0x502, 0, 'I'},
        {0x503, 0, 'I'},   {0x504, 0, 'I'},   {0x505, 0, 'I'},   {0x500, 0, 0},     {0x506 + 0x1000, 0, 0},
        {0x307, 0, 0},     {0, 0, 0},         {-1, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(HostMarketOfPush(c.type, false), c.plain) << std::hex << c.type;
        EXPECT_EQ(HostMarketOfPush(c.type, true), c.withHongKong) << std::hex << c.type;
    }
}

// Supplies one instrument with data for several handlers at once, so a push shows which of them
// ran and not merely which had something to read.
class DispatchTest : public PushTest {
protected:
    // One record of each store kind that a kind can reach, and what each handler leaves.
    void SetUp() override {
        PushTest::SetUp();
        real_ = AddRecord('1', "600000", 0x101, 1);
        FakeInstrument &i = Instrument(0x101, "600000");
        i.minutes.resize(3, veloapi::MinuteItem{10.0, 10.0, 5});
        i.vcmUpper = 12;
        i.casUpper = 13;
        i.sgtFlags = 0x100000;
    }
    // A new record starts at zero and the fixture's last price is 10.4, so a nonzero value proves
    // a write. BookWritten relies on the same rule with the bid of 10.3.
    bool QuoteWritten() const { return real_->Quote->Last != 0; }
    bool BookWritten() const { return real_->Quote->BidPrice[0] != 0; }
    int32_t Minutes() const { return real_->MinuteList->Count(); }
    TDataIndex *real_ = nullptr;
};

TEST_F(DispatchTest, EachDataKindRunsItsHandlers) {
    struct Case {
        int32_t kind;
        bool quote, book;
        int32_t minutes;
        double upLimit; // from the simple quote (11.22), the VCM (12) or the CAS (13) band
        bool sgt;
    };
    // Kinds 6, 7 and 12 appear here as doing nothing because the record is a real-time one; the
    // NEEQ test below shows their effect.
    const Case cases[] = {
        {2, false, false, 3, 0, false},   // DealMinute: the three missing minutes
        {3, true, false, 1, 11.22, false}, // DealSIMPLEQUOTE, then UpdateMinuteLine (minute 0)
        {5, false, true, 0, 0, false},    // DealBIDOFF
        {17, false, false, 0, 12, false}, // DealHKTVCM
        {18, false, false, 0, 13, false}, // DealHKTCAS
        {19, false, false, 0, 0, true},   // DealSGTQUOTA
        {0, false, false, 0, 0, false},   {1, false, false, 0, 0, false},  {4, false, false, 0, 0, false},
        {6, false, false, 0, 0, false},   {7, false, false, 0, 0, false},  {8, false, false, 0, 0, false},
        {12, false, false, 0, 0, false},  {16, false, false, 0, 0, false}, {20, false, false, 0, 0, false},
        {-3, false, false, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // Marks of the previous kind must not carry over, so the record is filed anew and the
        // pointer taken again. The instrument keeps its three minutes and its bands.
        store_.ReleaseAll();
        real_ = AddRecord('1', "600000", 0x101, 1);
        Push(0x101, "600000", c.kind);
        EXPECT_EQ(QuoteWritten(), c.quote);
        EXPECT_EQ(BookWritten(), c.book);
        EXPECT_EQ(Minutes(), c.minutes);
        EXPECT_EQ(real_->PriceInfo->UpLimitPrice, c.upLimit);
        EXPECT_EQ(real_->PriceInfo->SgtTag, c.sgt ? "SGTED" : "");
    }
}

// Kind 6 writes the investor prices, kind 7 the maker prices and kind 12 both.
TEST_F(DispatchTest, NeeqKindsReachTheNeeqStore) {
    TDataIndex *neeq = AddNeeqRecord('9', "430001", 1);
    FakeInstrument &i = Instrument(0x10B, "430001");
    i.neeqBids = {{1.5, 10}};
    i.neeqAsks = {{1.6, 11}};
    i.makerBids = {{2.5, 20}};
    i.makerAsks = {{2.6, 21}};
    Push(0x10B, "430001", 6);
    EXPECT_EQ(neeq->Neeq->InvestorBidPrice[0], 1.5);
    // The message already holds a maker bid of 2.5, so the zero shows that kind 6 passes over it.
    EXPECT_EQ(neeq->Neeq->MakerBidPrice[0], 0.0);
    Push(0x10B, "430001", 7);
    EXPECT_EQ(neeq->Neeq->MakerBidPrice[0], 2.5);
    // New prices on both sides tell a rewrite by kind 12 from values left by the two earlier
    // pushes.
    i.neeqBids = {{3.5, 30}};
    i.makerBids = {{4.5, 40}};
    Push(0x10B, "430001", 12);
    EXPECT_EQ(neeq->Neeq->InvestorBidPrice[0], 3.5);
    EXPECT_EQ(neeq->Neeq->MakerBidPrice[0], 4.5);

    // Kind 3 for market 9: DealSIMPLEQUOTE finds no real-time record, the NEEQ block is
    // updated, and no minute line is touched.
    Push(0x10B, "430001", 3);
    EXPECT_EQ(neeq->Neeq->Last, 10.4);
    EXPECT_EQ(store_.FRealList.Find("9|430001"), nullptr);
    TDataIndex *both = AddRecord('9', "430001", 0x10B, 1);
    Push(0x10B, "430001", 3);
    EXPECT_EQ(both->Quote->Last, 10.4) << "a real-time record of market 9 gets DealSIMPLEQUOTE";
    EXPECT_EQ(both->MinuteList->Count(), 0) << "market 9 runs no UpdateMinuteLine";
}

// The record exists for both pushes, so the switch alone decides whether the price arrives.
TEST_F(DispatchTest, HongKongTypesOnlyWithTheSwitch) {
    TDataIndex *hk = AddRecord('I', "00700", 0x502, 1);
    Push(0x502, "00700", 3);
    EXPECT_EQ(hk->Quote->Last, 0.0) << "0x502 is dropped without HGTGetHqFromHK";
    settings_.HGTGetHqFromHK = true;
    Push(0x502, "00700", 3);
    EXPECT_EQ(hk->Quote->Last, 10.4);
    EXPECT_EQ(hk->Quote->Market, 'I');
}

// The trace line comes before the checks of the message, so all three pushes leave one although
// none reaches a handler.
TEST_F(DispatchTest, MissingMessageOrCodeInformationEndsThePushAfterItsLogLine) {
    ScopedLogLevel level(3);
    FakeInstrument &i = Instrument(0x101, "600000");
    i.hasInfo = false;
    Push(0x101, "600000", 3);
    EXPECT_EQ(real_->Quote->Last, 0.0);
    int32_t kind = 5;
    // Called directly to pass null pointers. The registration numbers 7 and 8 tell the lines
    // apart, and a null result pointer is logged as 0.
    DispatchQuotePush(ctx_, 7, nullptr, 2, &kind);
    DispatchQuotePush(ctx_, 8, nullptr, 2, nullptr);
    EXPECT_EQ(TodayLines(), (std::vector<std::string>{"iRegID:[1]iResults:[1]lpResultid:[3]",
                                                      "iRegID:[7]iResults:[2]lpResultid:[5]",
                                                      "iRegID:[8]iResults:[2]lpResultid:[0]"}));
    EXPECT_TRUE(LogLines().empty()) << "the trace goes to the current day's file";
}

// The same push that leaves a trace at level 3 leaves none at 0, and the handlers' own lines are
// held back too.
TEST_F(DispatchTest, TraceLineIsFilteredAtTheDefaultThreshold) {
    ScopedLogLevel level(0);
    Push(0x101, "600000", 3);
    EXPECT_TRUE(TodayLines().empty());
    EXPECT_TRUE(LogLines().empty());
}

// Both steps of a simple quote stamp the push's one time, even when the clock moves on
// while the push is handled: here every look at the clock finds the next second.
TEST_F(DispatchTest, SimpleQuoteStepsStampOneTime) {
    class SteppingClockEnv : public PostRecordingEnv {
    public:
        using PostRecordingEnv::PostRecordingEnv;
        uint64_t CoarseTickMs() override {
            SleepMs(1000);
            return TickMs();
        }
    };
    SteppingClockEnv stepping(folder_);
    ScopedEnv scoped(&stepping);
    stepping.SetNow(2026, 12, 22, 10, 0, 0);
    Push(0x101, "600000", 3);
    ASSERT_EQ(Minutes(), 1); // the minute line's step wrote the header too
    const int32_t pushTime = HeadTime(head_.FLastRecvTime); // written by the first step only
    EXPECT_GE(pushTime, 100000);
    EXPECT_EQ(real_->Quote->Time, pushTime);
    EXPECT_EQ(HeadTime(head_.FLastRecvTimeSH), pushTime);
}

} // namespace
} // namespace vs::testkit
