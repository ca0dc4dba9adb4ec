// The record file's layout: what is written reads back field for field, a file still being
// written reads up to its last whole record, and a file of another kind is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "api/quote_record.h"

namespace veloapi {
namespace {

std::string FileOf(const std::vector<std::vector<uint8_t>> &records) {
    std::vector<uint8_t> bytes;
    AppendRecordFileHeader(bytes);
    for (const auto &r : records) bytes.insert(bytes.end(), r.begin(), r.end());
    return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> Encoded(int64_t at, const RecordedPush &p) {
    std::vector<uint8_t> bytes(PushRecordSize(p));
    EncodePushRecord(bytes.data(), bytes.size(), at, p);
    return bytes;
}

std::vector<uint8_t> Encoded(int64_t at, const RecordedConnection &c) {
    std::vector<uint8_t> bytes(kConnectionRecordSize);
    EncodeConnectionRecord(bytes.data(), at, c);
    return bytes;
}

BookLevel Level(double price, uint32_t volume) { return BookLevel{price, volume}; }

// A push with every part, each field a value of its own.
RecordedPush EveryPart() {
    RecordedPush p{};
    p.regId = 7;
    p.results = 1;
    p.kind = 3;
    p.parts = kPartKind | kPartCodeInfo | kPartSimpleQuote | kPartOrderBook | kPartMinuteData | kPartNeeqLevels |
              kPartNeeqOrders | kPartVcm | kPartCas | kPartSgtStatus | kPartSgtQuota | kPartNeeqCombined;
    CopyRecordText(p.info.apiCode, sizeof p.info.apiCode, "600000");
    CopyRecordText(p.info.name, sizeof p.info.name, "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0"); // GBK
    p.info.marketType = 0x101;
    p.info.status = 'N';
    RecordedQuote &q = p.quote;
    q.status = 'T';
    q.open = 10.01, q.high = 10.5, q.low = 9.9, q.last = 10.2, q.prevClose = 10.0, q.upper = 11.0, q.lower = 9.0;
    q.amount = 123456789.5;
    q.volume = 4567, q.minuteIndex = 61, q.secondPart = 31, q.optionInt = -3;
    q.futuresValue = 1.25, q.optionValue = 2.5, q.value25 = 3.75, q.value32 = 4.125, q.value33 = -5.5;
    CopyRecordText(q.optionText, sizeof q.optionText, "opt");
    p.book.count = 5;
    p.book.stored = 2;
    p.book.bid[0] = Level(10.19, 100), p.book.bid[1] = Level(10.18, 200);
    p.book.ask[0] = Level(10.21, 300), p.book.ask[1] = Level(10.22, 400);
    p.minutes.count = 3;
    p.minutes.items = {{10.0, 10.0, 50}, {10.1, 10.05, 70}, {10.2, 10.1, 90}};
    p.neeqLevels.timeStamp = 93000;
    p.neeqLevels.count = 1;
    p.neeqLevels.stored = 1;
    p.neeqLevels.bid[0] = Level(5.5, 11), p.neeqLevels.ask[0] = Level(5.6, 12);
    p.neeqOrders.timeStamp = 93001;
    p.neeqOrders.bidCount = 2, p.neeqOrders.bidStored = 2, p.neeqOrders.askCount = 1, p.neeqOrders.askStored = 1;
    p.neeqOrders.bid[0] = Level(5.4, 13), p.neeqOrders.bid[1] = Level(5.3, 14), p.neeqOrders.ask[0] = Level(5.7, 15);
    p.vcmUpper = 330.5, p.vcmLower = 300.5, p.vcmStart = 100000, p.vcmEnd = 100500;
    p.casUpper = 340.0, p.casLower = 290.0;
    p.sgtFlags = 0x1234567890LL;
    p.quotaInitial = 52000000000LL, p.quotaBalance = 41000000000LL, p.quotaStatus = 2;
    return p;
}

void ExpectSameLevels(const BookLevel *a, const BookLevel *b, int32_t n, const char *what) {
    for (int32_t i = 0; i < n; ++i) {
        // Copied out: a level is packed, its fields may be misaligned for a reference.
        const double pa = a[i].price, pb = b[i].price;
        const uint32_t va = a[i].volume, vb = b[i].volume;
        EXPECT_EQ(pa, pb) << what << " " << i;
        EXPECT_EQ(va, vb) << what << " " << i;
    }
}

TEST(QuoteRecordTest, EveryFieldReadsBackAsWritten) {
    const RecordedPush p = EveryPart();
    RecordedConnection c;
    c.marketType = 0x102, c.connection = 2, c.state = 6;
    std::vector<RecordEntry> read;
    ASSERT_TRUE(ReadRecordFile(FileOf({Encoded(1700000000123456LL, c), Encoded(1700000000223456LL, p)}), &read));
    ASSERT_EQ(read.size(), 2u);

    EXPECT_EQ(read[0].type, kRecordConnection);
    EXPECT_EQ(read[0].receivedUs, 1700000000123456LL);
    EXPECT_EQ(read[0].connection.marketType, 0x102);
    EXPECT_EQ(read[0].connection.connection, 2);
    EXPECT_EQ(read[0].connection.state, 6);

    const RecordedPush &r = read[1].push;
    EXPECT_EQ(read[1].type, kRecordPush);
    EXPECT_EQ(read[1].receivedUs, 1700000000223456LL);
    EXPECT_EQ(r.regId, 7);
    EXPECT_EQ(r.results, 1);
    EXPECT_EQ(r.kind, 3);
    EXPECT_EQ(r.parts, p.parts);
    EXPECT_STREQ(r.info.apiCode, "600000");
    EXPECT_STREQ(r.info.name, p.info.name);
    EXPECT_EQ(r.info.marketType, 0x101);
    EXPECT_EQ(r.info.status, 'N');
    EXPECT_EQ(r.quote.status, 'T');
    for (auto field : {&RecordedQuote::open, &RecordedQuote::high, &RecordedQuote::low, &RecordedQuote::last,
                       &RecordedQuote::prevClose, &RecordedQuote::upper, &RecordedQuote::lower, &RecordedQuote::amount,
                       &RecordedQuote::futuresValue, &RecordedQuote::optionValue, &RecordedQuote::value25,
                       &RecordedQuote::value32, &RecordedQuote::value33})
        EXPECT_EQ(r.quote.*field, p.quote.*field);
    for (auto field : {&RecordedQuote::volume, &RecordedQuote::minuteIndex, &RecordedQuote::secondPart,
                       &RecordedQuote::optionInt})
        EXPECT_EQ(r.quote.*field, p.quote.*field);
    EXPECT_STREQ(r.quote.optionText, "opt");
    EXPECT_EQ(r.book.count, 5);
    ASSERT_EQ(r.book.stored, 2);
    ExpectSameLevels(r.book.bid, p.book.bid, 2, "book bid");
    ExpectSameLevels(r.book.ask, p.book.ask, 2, "book ask");
    EXPECT_EQ(r.minutes.count, 3);
    ASSERT_EQ(r.minutes.items.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.minutes.items[i].price, p.minutes.items[i].price);
        EXPECT_EQ(r.minutes.items[i].averagePrice, p.minutes.items[i].averagePrice);
        EXPECT_EQ(r.minutes.items[i].volume, p.minutes.items[i].volume);
    }
    EXPECT_EQ(r.neeqLevels.timeStamp, 93000);
    EXPECT_EQ(r.neeqLevels.count, 1);
    ASSERT_EQ(r.neeqLevels.stored, 1);
    ExpectSameLevels(r.neeqLevels.bid, p.neeqLevels.bid, 1, "investor bid");
    ExpectSameLevels(r.neeqLevels.ask, p.neeqLevels.ask, 1, "investor ask");
    EXPECT_EQ(r.neeqOrders.timeStamp, 93001);
    EXPECT_EQ(r.neeqOrders.bidCount, 2);
    EXPECT_EQ(r.neeqOrders.askCount, 1);
    ASSERT_EQ(r.neeqOrders.bidStored, 2);
    ASSERT_EQ(r.neeqOrders.askStored, 1);
    ExpectSameLevels(r.neeqOrders.bid, p.neeqOrders.bid, 2, "maker bid");
    ExpectSameLevels(r.neeqOrders.ask, p.neeqOrders.ask, 1, "maker ask");
    EXPECT_EQ(r.vcmUpper, 330.5);
    EXPECT_EQ(r.vcmLower, 300.5);
    EXPECT_EQ(r.vcmStart, 100000);
    EXPECT_EQ(r.vcmEnd, 100500);
    EXPECT_EQ(r.casUpper, 340.0);
    EXPECT_EQ(r.casLower, 290.0);
    EXPECT_EQ(r.sgtFlags, 0x1234567890LL);
    EXPECT_EQ(r.quotaInitial, 52000000000LL);
    EXPECT_EQ(r.quotaBalance, 41000000000LL);
    EXPECT_EQ(r.quotaStatus, 2);
}

TEST(QuoteRecordTest, TheLayoutIsTheDocumentedOne) {
    // Header, a connection report and a push with only its code information, byte for byte.
    RecordedConnection c;
    c.marketType = 0x101, c.connection = 1, c.state = 6;
    RecordedPush p{};
    p.regId = 2, p.results = 1, p.kind = 5, p.parts = kPartKind | kPartCodeInfo;
    CopyRecordText(p.info.apiCode, sizeof p.info.apiCode, "000001");
    p.info.marketType = 0x102;
    p.info.status = 'T';
    const std::string file = FileOf({Encoded(0x0102030405060708LL, c), Encoded(1, p)});
    ASSERT_EQ(file.size(), 16u + 28u + (16u + 16u + 104u));
    EXPECT_EQ(file.substr(0, 16), std::string("VSQUOTES\x01\x00\x10\x00\x00\x00\x00\x00", 16));
    EXPECT_EQ(file.substr(16, 28), std::string("\x1C\x00\x00\x00\x01\x00\x00\x00"
                                               "\x08\x07\x06\x05\x04\x03\x02\x01"
                                               "\x01\x01\x00\x00\x01\x00\x00\x00\x06\x00\x00\x00",
                                               28));
    const std::string push = file.substr(44);
    EXPECT_EQ(push.substr(0, 8), std::string("\x88\x00\x00\x00\x02\x00\x00\x00", 8));
    EXPECT_EQ(push.substr(16, 16), std::string("\x02\x00\x00\x00\x01\x00\x00\x00\x05\x00\x00\x00\x03\x00\x00\x00", 16));
    EXPECT_EQ(push.substr(32, 7), std::string("000001\0", 7));
    EXPECT_EQ(push.substr(32 + 96, 8), std::string("\x02\x01\x00\x00T\x00\x00\x00", 8));
}

// The simple quote block field by field at its documented offset; its zero bytes and the
// texts' last bytes are zeros in the file whatever the push held there.
TEST(QuoteRecordTest, TheSimpleQuoteBlockIsTheDocumentedOneWithItsZerosZero) {
    RecordedPush p{};
    p.parts = kPartKind | kPartCodeInfo | kPartSimpleQuote;
    std::memset(&p.info, 0x7F, sizeof p.info); // texts without their zero, zero bytes set
    std::memset(&p.quote, 0x7F, sizeof p.quote);
    RecordedQuote &q = p.quote;
    q.status = 'T';
    const double doubles[] = {1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5};
    q.open = doubles[0], q.high = doubles[1], q.low = doubles[2], q.last = doubles[3];
    q.prevClose = doubles[4], q.upper = doubles[5], q.lower = doubles[6], q.amount = doubles[7];
    q.volume = 11, q.minuteIndex = 12, q.secondPart = 13, q.optionInt = 14;
    q.futuresValue = 21.5, q.optionValue = 22.5, q.value25 = 23.5, q.value32 = 24.5, q.value33 = 25.5;
    const std::vector<uint8_t> record = Encoded(0, p);
    ASSERT_EQ(record.size(), 16u + 16u + 104u + 160u);
    const uint8_t *info = record.data() + 32;
    EXPECT_EQ(info[31], 0);
    EXPECT_EQ(info[32 + 63], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(info) + 101, 3), std::string(3, '\0'));
    const uint8_t *block = info + 104;
    auto doubleAt = [&](size_t at) {
        double v;
        std::memcpy(&v, block + at, sizeof v);
        return v;
    };
    auto intAt = [&](size_t at) {
        int32_t v;
        std::memcpy(&v, block + at, sizeof v);
        return v;
    };
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(block), 8), std::string("T\0\0\0\0\0\0\0", 8));
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(doubleAt(8 + 8 * i), doubles[i]) << i;
    EXPECT_EQ(intAt(72), 11);
    EXPECT_EQ(intAt(76), 12);
    EXPECT_EQ(intAt(80), 13);
    EXPECT_EQ(intAt(84), 14);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(doubleAt(88 + 8 * i), 21.5 + static_cast<double>(i)) << i;
    EXPECT_EQ(block[128], 0x7F); // the option text as the push held it, but its last byte
    EXPECT_EQ(block[159], 0);
}

TEST(QuoteRecordTest, TextsAreCutToTheirFieldAndEndWithZero) {
    RecordedPush p{};
    p.parts = kPartCodeInfo;
    const std::string longName(100, 'n');
    CopyRecordText(p.info.name, sizeof p.info.name, longName.c_str());
    CopyRecordText(p.info.apiCode, sizeof p.info.apiCode, nullptr);
    std::vector<RecordEntry> read;
    ASSERT_TRUE(ReadRecordFile(FileOf({Encoded(0, p)}), &read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(std::string(read[0].push.info.name), std::string(63, 'n'));
    EXPECT_STREQ(read[0].push.info.apiCode, "");
}

TEST(QuoteRecordTest, ReadingStopsAtACutRecordAndSkipsUnknownTypes) {
    RecordedConnection c;
    c.state = 6;
    std::vector<uint8_t> unknown(24, 0);
    unknown[0] = 24; // size 24, type 9: a later version's record
    unknown[4] = 9;
    std::vector<uint8_t> cut = Encoded(5, EveryPart());
    cut.resize(cut.size() - 1);
    std::vector<RecordEntry> read;
    ASSERT_TRUE(ReadRecordFile(FileOf({Encoded(1, c), unknown, Encoded(2, c), cut}), &read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].receivedUs, 1);
    EXPECT_EQ(read[1].receivedUs, 2);

    // A size that cannot be (shorter than a header) ends the file too.
    std::vector<uint8_t> broken(16, 0);
    broken[0] = 3;
    read.clear();
    ASSERT_TRUE(ReadRecordFile(FileOf({Encoded(1, c), broken, Encoded(2, c)}), &read));
    EXPECT_EQ(read.size(), 1u);
}

TEST(QuoteRecordTest, AFileOfAnotherKindOrVersionIsRefused) {
    std::string file = FileOf({});
    std::vector<RecordEntry> read;
    EXPECT_TRUE(ReadRecordFile(file, &read));
    for (size_t at : {size_t(0), size_t(8), size_t(10)}) {
        std::string other = file;
        other[at] = static_cast<char>(other[at] + 1);
        EXPECT_FALSE(ReadRecordFile(other, &read)) << "byte " << at;
    }
    EXPECT_FALSE(ReadRecordFile(file.substr(0, 15), &read));
    EXPECT_FALSE(ReadRecordFile("", &read));
}

TEST(QuoteRecordTest, StoredCountsBeyondTheirLimitAreRefused) {
    RecordedPush p{};
    p.parts = kPartOrderBook;
    p.book.stored = 1;
    std::vector<uint8_t> bytes = Encoded(0, p);
    // The stored level count sits after the record header, the push head and the level count.
    const size_t at = 16 + 16 + 4;
    bytes[at] = kMaxRecordedLevels + 1;
    RecordEntry entry;
    size_t used = 0;
    EXPECT_FALSE(ReadRecord(bytes.data(), bytes.size(), &entry, &used));
    EXPECT_EQ(used, bytes.size()); // the next record is still found by the size
}

} // namespace
} // namespace veloapi
