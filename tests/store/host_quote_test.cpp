#include "store/host_quote.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>

#include "extended_bytes.h"
#include "support/gbk_text.h"
#include "support/short_string.h"

namespace vs {
namespace {

using testkit::ExtendedAt;
using testkit::ExtendedOf;

class FillHostQuoteTest : public ::testing::Test {
protected:
    std::unique_ptr<TDataIndex> record_ = NewDataIndex(StoreKind::RealTime, '1', "600000", 0x101, 1);
    THostQuote target_;
    // With a non-zero pattern in place, a byte that FillHostQuote fails to write can't pass for a
    // zero.
    void SetUp() override { std::memset(&target_, 0xCD, sizeof target_); } // an item filled before
    const uint8_t *Bytes() const { return reinterpret_cast<const uint8_t *>(&target_); }
};

TEST_F(FillHostQuoteTest, ZeroRecordGivesZerosButCodeMarketAndFlag) {
    FillHostQuote(*record_, &target_);
    THostQuote expected;
    std::memset(&expected, 0, sizeof expected);
    // The leading 6 is the length, followed by the digits without a terminator.
    const uint8_t code[] = {6, '6', '0', '0', '0', '0', '0'};
    std::memcpy(expected.Code, code, sizeof code);
    std::memcpy(expected.Code2, code, sizeof code);
    expected.Market[0] = 1;
    expected.Market[1] = '1';
    expected.Flag[0] = 1;
    expected.Flag[1] = 0x30;
    EXPECT_EQ(std::memcmp(&target_, &expected, sizeof expected), 0);
    // Pins the layout apart from the struct: the market's length byte lies at 256, and the flag's
    // length and character at 1058 and 1059.
    EXPECT_EQ(Bytes()[256], 1);
    EXPECT_EQ(Bytes()[1058], 1);
    EXPECT_EQ(Bytes()[1059], '0');
}

TEST_F(FillHostQuoteTest, NumbersLandInTheirSlotsAsExactExtended) {
    TQuoteRecord &q = *record_->Quote;
    q.Last = 10.01;
    q.PrevClose = 9.99;
    q.Open = 10.0;
    q.High = 10.5;
    q.Low = 9.5;
    q.Volume = 123456789.0;
    q.Amount = 1.0e12 + 0.25;
    for (int i = 0; i < 10; i++) {
        q.BidPrice[i] = 10.0 - 0.01 * (i + 1);
        q.AskPrice[i] = 10.0 + 0.01 * (i + 1);
        q.BidVolume[i] = 100u * (i + 1);
        q.AskVolume[i] = 0x80000000u + i; // highest bit set: read unsigned
    }
    // Set to non-zero values so that the zeros expected at 1360 and 1376 prove these two are not
    // copied.
    q.Value32 = 5.5;
    q.Value33 = 6.5;
    record_->PriceInfo->UpLimitPrice = 11.0;
    record_->PriceInfo->DownLimitPrice = 9.0;
    // The smallest positive double is subnormal, but extended has the range to hold it as a normal
    // number, so the conversion must shift it into place and not give zero.
    record_->PriceInfo->ThirdPrice = std::numeric_limits<double>::denorm_min();
    FillHostQuote(*record_, &target_);

    const struct {
        size_t offset;
        std::string bytes;
    } slots[] = {
        {560, ExtendedOf(q.Last)},   {592, ExtendedOf(q.PrevClose)}, {608, ExtendedOf(q.Open)},  {624, ExtendedOf(q.High)},
        {640, ExtendedOf(q.Low)},    {656, ExtendedOf(q.Volume)},    {672, ExtendedOf(q.Amount)}, {1008, ExtendedOf(11.0)},
        {1024, ExtendedOf(9.0)},     {1328, ExtendedOf(std::numeric_limits<double>::denorm_min())},
        {1360, ExtendedOf(0.0)},     {1376, ExtendedOf(0.0)}, // only the cached host query fills 32 and 33
    };
    for (const auto &s : slots) EXPECT_EQ(ExtendedAt(Bytes() + s.offset), s.bytes) << "offset " << s.offset;
    // Five slots of 16 bytes take 80, so bid prices fill 688 to 767 and ask prices start at 768.
    // The source holds ten levels, of which the first five are checked here.
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(ExtendedAt(Bytes() + 688 + 16 * i), ExtendedOf(q.BidPrice[i])) << i;
        EXPECT_EQ(ExtendedAt(Bytes() + 768 + 16 * i), ExtendedOf(q.AskPrice[i])) << i;
        EXPECT_EQ(ExtendedAt(Bytes() + 848 + 16 * i), ExtendedOf(q.BidVolume[i])) << i;
        EXPECT_EQ(ExtendedAt(Bytes() + 928 + 16 * i), ExtendedOf(q.AskVolume[i])) << i;
    }
    // An ask volume of 2^31 is a positive extended: sign bit clear, exponent 16383 + 31.
    EXPECT_EQ(Bytes()[928 + 9], 0x40);
    // 16383 + 31 = 16414 = 0x401E, stored low byte first: 0x1E at 8 and 0x40 at 9.
    EXPECT_EQ(Bytes()[928 + 8], 0x1E);
    // Padding of the 16-byte slots and the fields after level 5 stay zero.
    for (size_t offset : {570, 586, 1018, 1034, 1035, 1338, 1370, 1386, 1391})
        EXPECT_EQ(Bytes()[offset], 0) << offset;
    for (size_t offset = 1036; offset < 1058; offset++) EXPECT_EQ(Bytes()[offset], 0) << offset;
}

// The limit counts bytes, and a Chinese character takes two in GBK. For "A中国平安", 1 + 3 * 2 = 7
// bytes are kept, because a fourth character would need 9.
TEST_F(FillHostQuoteTest, NameIsCutToEightBytesAtACharacterBoundary) {
    const struct {
        std::string name;
        std::string host;
    } cases[] = {
        {"浦发银行", "浦发银行"},           // exactly 8 bytes
        {"中国平安保险", "中国平安"},       // 12 bytes, cut between characters
        {"A中国平安", "A中国平"},           // the 8th byte would be half a character
        {"ABCDEFGHIJK", "ABCDEFGH"},
        {"", ""},
    };
    // The target is reused between cases, so a shorter name after a longer one also shows that the
    // old tail is cleared.
    for (const auto &c : cases) {
        CopyNameToField(record_->Name, c.name);
        FillHostQuote(*record_, &target_);
        EXPECT_EQ(ReadShortString(target_.Name), c.host) << c.name;
        for (size_t i = 1 + c.host.size(); i < sizeof target_.Name; i++) EXPECT_EQ(target_.Name[i], 0);
    }
}

// The code has 36 characters. The record keeps 34 of them, so the cut to 32 is made by
// FillHostQuote itself.
TEST_F(FillHostQuoteTest, CodeIsCutTo32Characters) {
    const std::string code = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    auto record = NewDataIndex(StoreKind::RealTime, 'I', code, 0x506, 1);
    FillHostQuote(*record, &target_);
    EXPECT_EQ(ReadShortString(target_.Code), code.substr(0, 32));
    EXPECT_EQ(ReadShortString(target_.Code2), code.substr(0, 32));
    EXPECT_EQ(ReadShortString(target_.Market), "I");
    // Index 0 is the length and 1 to 32 hold the text, so the rest starts at 33.
    for (size_t i = 33; i < sizeof target_.Code; i++) EXPECT_EQ(target_.Code[i], 0);
}

// An order book's push writes the item's level slots in the pass that writes the block:
// only the shown levels whose values changed, and only while the item shows the record's
// levels as they were and the push is told; otherwise the item waits for its refresh.
class ApplyBookLevelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TQuoteRecord &q = *record_->Quote;
        for (int i = 0; i < VS_BOOK_LEVELS; i++) {
            q.BidPrice[i] = 10.0 - 0.01 * i;
            q.AskPrice[i] = 10.1 + 0.01 * i;
            q.BidVolume[i] = 100u + i;
            q.AskVolume[i] = 200u + i;
        }
        record_->OutputMode = 1;
        record_->NotifyList = std::make_unique<TDataList>(&record_->Lock);
        SharedBlock<HostQuoteItem> item = NewHostQuoteItem(*record_);
        ASSERT_GE(record_->NotifyList->Append(item.get()), 0);
        item_ = item.release();
        record_->HostQuoteItem = item_;
    }
    // The block's levels with level 0's volumes and level 6's bid price changed, `read` of them.
    BookLevels Push(int32_t read) const {
        const TQuoteRecord &q = *record_->Quote;
        BookLevels levels;
        levels.present = true;
        levels.count = read;
        levels.read = read;
        std::memcpy(levels.values.bidPrice, q.BidPrice, sizeof q.BidPrice);
        std::memcpy(levels.values.bidVolume, q.BidVolume, sizeof q.BidVolume);
        std::memcpy(levels.values.askPrice, q.AskPrice, sizeof q.AskPrice);
        std::memcpy(levels.values.askVolume, q.AskVolume, sizeof q.AskVolume);
        levels.values.bidVolume[0] = 150;
        levels.values.askVolume[0] = 0x80000001u;
        levels.values.bidPrice[6] = 9.5;
        return levels;
    }
    bool ShowsRebuild() const {
        THostQuote rebuilt;
        FillHostQuote(*record_, &rebuilt);
        return std::memcmp(&rebuilt, &item_->quote, sizeof rebuilt) == 0;
    }
    std::unique_ptr<TDataIndex> record_ = NewDataIndex(StoreKind::RealTime, '1', "600000", 0x101, 1);
    HostQuoteItem *item_ = nullptr;
};

TEST_F(ApplyBookLevelsTest, ChangedLevelsAreShownInTheSamePass) {
    for (int32_t read : {10, 5, 2}) {
        SCOPED_TRACE(read);
        SetUp();
        ApplyBookLevels(*record_, Push(read), true);
        EXPECT_EQ(record_->Quote->BidVolume[0], 150u);
        EXPECT_EQ(record_->Quote->BidPrice[6], read > 6 ? 9.5 : 10.0 - 0.06);
        EXPECT_EQ(ExtendedAt(item_->quote.BidVolume[0]), ExtendedOf(150u));
        EXPECT_EQ(ExtendedAt(item_->quote.AskVolume[0]), ExtendedOf(0x80000001u));
        EXPECT_TRUE(ShowsRebuild());
        EXPECT_EQ(item_->shown.written.levels, record_->Pushed.levels) << "the item shows the levels written";
    }
}

#ifdef NDEBUG
// A slot whose level did not change is not written at all (the host may be reading it): a
// slot marked beforehand keeps its mark. Debug builds hold the pass against a full rebuild,
// which the mark would fail.
TEST_F(ApplyBookLevelsTest, UnchangedSlotsAreNotWritten) {
    item_->quote.AskPrice[3][0] ^= 0xFF;
    const uint8_t marked = item_->quote.AskPrice[3][0];
    ApplyBookLevels(*record_, Push(10), true);
    EXPECT_EQ(item_->quote.AskPrice[3][0], marked);
    EXPECT_EQ(ExtendedAt(item_->quote.BidVolume[0]), ExtendedOf(150u));
}
#endif

TEST_F(ApplyBookLevelsTest, AnItemBehindOrAPushNotToldWaitsForItsRefresh) {
    const struct {
        const char *what;
        bool behind, notify;
    } cases[] = {{"levels written since the item showed them", true, true}, {"a push that tells nobody", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.behind) {
            record_->Quote->AskPrice[4] = 11.5; // a counted write, as the snapshot's
            record_->Pushed.levels++;
        }
        const THostQuote before = item_->quote;
        ApplyBookLevels(*record_, Push(10), c.notify);
        EXPECT_EQ(std::memcmp(&before, &item_->quote, sizeof before), 0) << "the item is left as it was";
        EXPECT_EQ(record_->Quote->BidVolume[0], 150u) << "the block has the levels";
        EXPECT_NE(item_->shown.written.levels, record_->Pushed.levels);
        RefreshHostQuote(*record_, item_);
        EXPECT_TRUE(ShowsRebuild()) << "the refresh compares every shown level";
    }
}

// A simple quote's push writes the item's price and limit slots in the pass that writes
// the block, on the same terms as the order book's.
class ApplyQuotePricesTest : public ApplyBookLevelsTest {
protected:
    // The block's prices with the last price, volume and amount changed (a trade), and
    // the limit prices changed unless a VCM band holds them.
    QuotePrices Trade(bool limits) const {
        const TQuoteRecord &q = *record_->Quote;
        return {10.25, q.PrevClose, q.Open, q.High, q.Low, q.Volume + 300, q.Amount + 3075, 11.5, -0.0, limits};
    }
    void SetUp() override {
        TQuoteRecord &q = *record_->Quote;
        q.Last = 10.2;
        q.PrevClose = 10.0;
        q.Open = 10.1;
        q.High = 10.3;
        q.Low = 9.9;
        q.Volume = 1000;
        q.Amount = 10200;
        record_->PriceInfo->UpLimitPrice = 11.0;
        record_->PriceInfo->DownLimitPrice = 0.0;
        ApplyBookLevelsTest::SetUp();
    }
};

TEST_F(ApplyQuotePricesTest, ChangedPricesAreShownInTheSamePass) {
    for (bool limits : {true, false}) {
        SCOPED_TRACE(limits ? "limits written" : "limits held by a VCM band");
        SetUp();
        ApplyQuotePrices(*record_, Trade(limits), true);
        EXPECT_EQ(record_->Quote->Last, 10.25);
        EXPECT_EQ(ExtendedAt(item_->quote.Last), ExtendedOf(10.25));
        EXPECT_EQ(ExtendedAt(item_->quote.Volume), ExtendedOf(1300.0));
        EXPECT_EQ(ExtendedAt(item_->quote.UpLimit), ExtendedOf(limits ? 11.5 : 11.0));
        EXPECT_EQ(ExtendedAt(item_->quote.DownLimit), ExtendedOf(limits ? -0.0 : 0.0)) << "-0.0 replaces 0.0";
        EXPECT_TRUE(ShowsRebuild());
        EXPECT_EQ(item_->shown.written.prices, record_->Pushed.prices);
        EXPECT_EQ(item_->shown.written.limits, record_->Pushed.limits);
    }
}

#ifdef NDEBUG
// As for the levels: a price that did not change is not written (debug builds would fail
// the mark against their full rebuild).
TEST_F(ApplyQuotePricesTest, UnchangedSlotsAreNotWritten) {
    item_->quote.Open[0] ^= 0xFF;
    const uint8_t marked = item_->quote.Open[0];
    ApplyQuotePrices(*record_, Trade(true), true);
    EXPECT_EQ(item_->quote.Open[0], marked);
    EXPECT_EQ(ExtendedAt(item_->quote.Last), ExtendedOf(10.25));
}
#endif

TEST_F(ApplyQuotePricesTest, AnItemBehindOrAPushNotToldWaitsForItsRefresh) {
    const struct {
        const char *what;
        bool behind, notify;
    } cases[] = {{"prices and limits written since the item showed them", true, true},
                 {"a push that tells nobody", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.behind) {
            record_->Quote->High = 10.4; // counted writes, as a snapshot's and a band's
            record_->Pushed.prices++;
            record_->PriceInfo->DownLimitPrice = 9.5;
            record_->Pushed.limits++;
        }
        const THostQuote before = item_->quote;
        ApplyQuotePrices(*record_, Trade(true), c.notify);
        EXPECT_EQ(std::memcmp(&before, &item_->quote, sizeof before), 0) << "the item is left as it was";
        EXPECT_EQ(record_->Quote->Last, 10.25) << "the block has the prices";
        RefreshHostQuote(*record_, item_);
        EXPECT_TRUE(ShowsRebuild()) << "the refresh compares every shown price";
    }
}

} // namespace
} // namespace vs
