// The recorder: records reach the file whole and in order across the ring's wrap, a full
// ring drops and counts and the count is logged at most once a second, a file of another
// kind is left alone, and a recorded push is read before its handlers, which then call
// the quote API exactly as they do when nothing is recorded.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "api/quote_record.h"
#include "provider_fixture.h"
#include "push/quote_recorder.h"
#include "push_fixture.h"

namespace vs::testkit {
namespace {

using veloapi::RecordEntry;

std::string Folder() {
    static const std::string folder = BinSubfolder({"recorder_test_" + std::to_string(SystemEnv().ProcessId())});
    MakeFolder(folder);
    return folder;
}

std::vector<RecordEntry> ReadBack(const std::string &path) {
    std::vector<RecordEntry> entries;
    EXPECT_TRUE(veloapi::ReadRecordFile(ReadFileBytes(path), &entries)) << path;
    return entries;
}

class QuoteRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        file_ = Folder() + name + ".rec";
        log_ = Folder() + name + ".log";
        RemoveFile(file_);
        RemoveFile(log_);
    }
    std::string file_, log_;
};

// A connection report is 28 bytes: a ring of 100 holds three.
TEST_F(QuoteRecorderTest, AFullRingDropsCountsAndLogsTheCountOnceASecond) {
    {
        QuoteRecorder recorder(100, log_);
        ASSERT_TRUE(recorder.Open(file_));
        for (int i = 0; i < 4; ++i) recorder.RecordConnection(0x101, 1, i);
        EXPECT_EQ(recorder.Dropped(), 1u);
        recorder.ReportDrops(10000);
        recorder.RecordConnection(0x101, 1, 4);
        recorder.RecordConnection(0x101, 1, 5);
        EXPECT_EQ(recorder.Dropped(), 3u);
        recorder.ReportDrops(10500); // within the second of the last line: nothing
        recorder.ReportDrops(11000);
        recorder.ReportDrops(13000); // nothing dropped since: nothing
        recorder.WriteWaiting();     // the ring is free again
        recorder.RecordConnection(0x101, 1, 6);
        EXPECT_EQ(recorder.Dropped(), 3u);
        recorder.Stop();
        EXPECT_EQ(recorder.Written(), 4u);
    }
    EXPECT_EQ(LogTexts(log_), (std::vector<std::string>{
                                  "开始录制行情,文件:[" + file_ + "]",
                                  "行情录制丢弃1条记录(缓冲区已满或写入失败)，累计1条",
                                  "行情录制丢弃2条记录(缓冲区已满或写入失败)，累计3条",
                                  "行情录制结束,写入4条记录,丢弃3条记录",
                              }));
    std::vector<int32_t> states;
    for (const RecordEntry &e : ReadBack(file_)) states.push_back(e.connection.state);
    EXPECT_EQ(states, (std::vector<int32_t>{0, 1, 2, 6}));
}

TEST_F(QuoteRecorderTest, DropsLeftAtTheEndAreLoggedBeforeTheTotals) {
    QuoteRecorder recorder(30, log_);
    ASSERT_TRUE(recorder.Open(file_));
    recorder.RecordConnection(0x101, 1, 6);
    recorder.RecordConnection(0x101, 1, 6);
    recorder.Stop();
    const std::vector<std::string> lines = LogTexts(log_);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "行情录制丢弃1条记录(缓冲区已满或写入失败)，累计1条");
    EXPECT_EQ(lines[2], "行情录制结束,写入1条记录,丢弃1条记录");
}

TEST_F(QuoteRecorderTest, RecordsStayWholeAndInOrderAcrossTheRingsWrap) {
    {
        QuoteRecorder recorder(100, log_); // 28-byte records: the wrap falls inside one
        ASSERT_TRUE(recorder.Open(file_));
        recorder.Start();
        for (int32_t i = 0; i < 30; ++i) {
            recorder.RecordConnection(i, 1, 6);
            recorder.RecordConnection(i, 2, -1);
            while (recorder.Written() < static_cast<uint64_t>(2 * (i + 1)) && recorder.Dropped() == 0)
                std::this_thread::yield(); // the writer thread drains
        }
        recorder.Stop();
        EXPECT_EQ(recorder.Dropped(), 0u);
    }
    const std::vector<RecordEntry> entries = ReadBack(file_);
    ASSERT_EQ(entries.size(), 60u);
    for (int32_t i = 0; i < 30; ++i) {
        EXPECT_EQ(entries[2 * i].connection.marketType, i);
        EXPECT_EQ(entries[2 * i].connection.state, 6);
        EXPECT_EQ(entries[2 * i + 1].connection.marketType, i);
        EXPECT_EQ(entries[2 * i + 1].connection.connection, 2);
    }
}

// Several quote API threads at once beside the writer (the thread-sanitizer lane runs it):
// every record is either in the file, whole, or counted as dropped.
TEST_F(QuoteRecorderTest, ThreadsRecordingAtOnceLoseNothingUncounted) {
    constexpr int kThreads = 4, kEach = 5000;
    uint64_t dropped = 0;
    {
        QuoteRecorder recorder(4096, log_); // small: some records are dropped
        ASSERT_TRUE(recorder.Open(file_));
        recorder.Start();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&recorder, t] {
                for (int i = 0; i < kEach; ++i) recorder.RecordConnection(t, i, 6);
            });
        for (std::thread &thread : threads) thread.join();
        recorder.Stop();
        dropped = recorder.Dropped();
        EXPECT_EQ(recorder.Written() + dropped, static_cast<uint64_t>(kThreads * kEach));
    }
    const std::vector<RecordEntry> entries = ReadBack(file_);
    EXPECT_EQ(entries.size() + dropped, static_cast<size_t>(kThreads * kEach));
    int32_t last[kThreads] = {-1, -1, -1, -1};
    for (const RecordEntry &e : entries) {
        ASSERT_EQ(e.type, veloapi::kRecordConnection);
        ASSERT_GE(e.connection.marketType, 0);
        ASSERT_LT(e.connection.marketType, kThreads);
        EXPECT_GT(e.connection.connection, last[e.connection.marketType]) << "each thread's records in its order";
        last[e.connection.marketType] = e.connection.connection;
    }
}

TEST_F(QuoteRecorderTest, AnExistingRecordFileIsAppendedToAnyOtherFileIsLeftAlone) {
    for (int32_t run = 0; run < 2; ++run) {
        QuoteRecorder recorder(1024, log_);
        ASSERT_TRUE(recorder.Open(file_));
        recorder.RecordConnection(0x101, 1, run);
        recorder.Stop();
    }
    const std::vector<RecordEntry> entries = ReadBack(file_);
    ASSERT_EQ(entries.size(), 2u); // one header, two runs
    EXPECT_EQ(entries[1].connection.state, 1);

    RemoveFile(log_);
    const std::string other = Folder() + "not_a_record.txt";
    {
        std::ofstream out(other, std::ios::binary);
        out << "keep me";
    }
    QuoteRecorder refused(1024, log_);
    EXPECT_FALSE(refused.Open(other));
    EXPECT_FALSE(refused.IsOpen());
    refused.RecordConnection(0x101, 1, 6);
    refused.Stop();
    EXPECT_EQ(ReadFileBytes(other), "keep me");
    const std::string missingFolder = Folder() + "no_such_folder" + SystemEnv().PathSeparator() + "x.rec";
    QuoteRecorder unopened(1024, log_);
    EXPECT_FALSE(unopened.Open(missingFolder));
    EXPECT_EQ(LogTexts(log_), (std::vector<std::string>{
                                  "行情录制文件[" + other + "]不是本版本的录制文件,不录制行情",
                                  "行情录制文件[" + missingFolder + "]无法打开,不录制行情",
                              }));
}

// Through the dispatch, with and without a recorder: the recorder's reads come first and
// the handlers' own calls follow unchanged; the record holds the pushed values.
using RecordedPushTest = PushTest;

TEST_F(RecordedPushTest, EachKindIsReadBeforeItsHandlersWhoseCallsStayTheSame) {
    struct Case {
        int32_t type;
        const char *code;
        char market;
        bool neeq;
        int32_t kind;
        uint32_t parts; // besides the kind and the code information
    };
    using namespace veloapi;
    const Case cases[] = {
        {0x101, "600000", '1', false, 3, kPartSimpleQuote},
        {0x507, "00700", 'J', false, 3, kPartSimpleQuote | kPartSgtQuota},
        {0x101, "600000", '1', false, 5, kPartOrderBook},
        {0x101, "600000", '1', false, 2, kPartMinuteData | kPartSimpleQuote},
        {0x506, "00700", 'I', false, 17, kPartVcm},
        {0x506, "00700", 'I', false, 18, kPartCas},
        {0x507, "00700", 'J', false, 19, kPartSgtStatus},
        {0x10B, "430001", '9', true, 6, kPartNeeqLevels},
        {0x10B, "430001", '9', true, 7, kPartNeeqOrders},
        {0x10B, "430001", '9', true, 12, kPartNeeqCombined | kPartNeeqOrders | kPartNeeqLevels},
        {0x101, "600000", '1', false, 4, 0}, // a kind nobody handles: the code information only
    };
    settings_.HGTGetHqFromHK = true;
    const std::string file = folder_ + "dispatch.rec";
    RemoveFile(file);
    QuoteRecorder recorder(1 << 16, folder_ + "log" + SystemEnv().PathSeparator() + "recorder.log");
    ASSERT_TRUE(recorder.Open(file));
    for (const Case &c : cases) {
        FakeInstrument &i = Instrument(c.type, c.code);
        i.bids = {{10.1, 100}, {10.0, 200}};
        i.asks = {{10.2, 300}, {10.3, 400}};
        i.neeqBids = i.bids, i.neeqAsks = i.asks, i.makerBids = i.bids, i.makerAsks = {{10.2, 300}};
        i.minutes = {{10.0, 10.0, 5}, {10.1, 10.05, 9}};
        i.vcmUpper = 11.5, i.casLower = 9.5, i.sgtFlags = 77, i.quotaBalance = 4100, i.neeqTime = 93005;
        std::vector<std::string> sequences[2];
        for (int on = 0; on < 2; ++on) {
            store_.ReleaseAll();
            if (c.neeq)
                AddNeeqRecord(c.market, c.code, 1);
            else
                AddRecord(c.market, c.code, c.type, 1);
            ctx_.recorder = on ? &recorder : nullptr;
            FakeQuoteApi::StartRecording();
            Push(c.type, c.code, c.kind);
            sequences[on] = FakeQuoteApi::StopRecording();
            ctx_.recorder = nullptr;
        }
        const std::vector<std::string> &off = sequences[0], &on = sequences[1];
        ASSERT_GT(on.size(), off.size()) << c.kind;
        EXPECT_EQ(std::vector<std::string>(on.end() - static_cast<std::ptrdiff_t>(off.size()), on.end()), off)
            << "kind " << c.kind << " of " << c.code;

        recorder.WriteWaiting();
        const std::vector<RecordEntry> entries = ReadBack(file);
        ASSERT_FALSE(entries.empty());
        const RecordedPush &r = entries.back().push;
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.parts, kPartKind | kPartCodeInfo | c.parts) << "kind " << c.kind;
        EXPECT_STREQ(r.info.apiCode, c.code);
        EXPECT_STREQ(r.info.name, i.name.c_str());
        EXPECT_EQ(r.info.marketType, c.type);
        EXPECT_EQ(r.info.status, i.infoStatus);
        if (c.parts & kPartSimpleQuote) {
            EXPECT_EQ(r.quote.last, i.quote.last);
            EXPECT_EQ(r.quote.volume, i.quote.volume);
            EXPECT_EQ(r.quote.upper, i.quote.upper);
        }
        if (c.parts & kPartOrderBook) {
            ASSERT_EQ(r.book.stored, 2);
            const double price = r.book.bid[1].price; // packed: copied, not referenced
            const uint32_t volume = r.book.ask[1].volume;
            EXPECT_EQ(price, 10.0);
            EXPECT_EQ(volume, 400u);
        }
        if (c.parts & kPartMinuteData) {
            ASSERT_EQ(r.minutes.items.size(), 2u);
            EXPECT_EQ(r.minutes.items[1].volume, 9);
        }
        if (c.parts & kPartNeeqOrders) {
            EXPECT_EQ(r.neeqOrders.bidStored, 2);
            EXPECT_EQ(r.neeqOrders.askStored, 1);
            EXPECT_EQ(r.neeqOrders.timeStamp, 93005);
        }
        if (c.parts & kPartNeeqLevels) { EXPECT_EQ(r.neeqLevels.stored, 2); }
        if (c.parts & kPartVcm) { EXPECT_EQ(r.vcmUpper, 11.5); }
        if (c.parts & kPartCas) { EXPECT_EQ(r.casLower, 9.5); }
        if (c.parts & kPartSgtStatus) { EXPECT_EQ(r.sgtFlags, 77); }
        if (c.parts & kPartSgtQuota) { EXPECT_EQ(r.quotaBalance, 4100); }
    }
    recorder.Stop();
    EXPECT_EQ(recorder.Dropped(), 0u);
}

} // namespace
} // namespace vs::testkit
