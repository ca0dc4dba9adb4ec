// The recorder: records reach the file whole and in order across the ring's wrap, a full
// ring drops and counts and the count is logged at most once a second, a file of another
// kind is left alone, and a recorded push is read before its handlers, which then call
// the quote API exactly as they do when nothing is recorded, but for a simple quote, whose
// handlers take what the recorder read; the store and the host's items are the same
// whichever source they read.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "api/quote_record.h"
#include "provider_fixture.h"
#include "push/push_capture.h"
#include "push/quote_dispatch.h"
#include "push/quote_recorder.h"
#include "push_fixture.h"
#include "store/host_quote.h"

namespace vs::testkit {
namespace {

using veloapi::RecordEntry;

// The process id in the name keeps two test runs at the same time out of each other's files. The
// path is worked out once, while the folder is made on every call. Callers append a file name
// directly, so the path has to end in a separator.
std::string Folder() {
    static const std::string folder = BinSubfolder({"recorder_test_" + std::to_string(SystemEnv().ProcessId())});
    MakeFolder(folder);
    return folder;
}

// A failed read is reported with its path but does not end the test, because a function that
// returns a value cannot use ASSERT. Callers that index the result therefore check its size first.
std::vector<RecordEntry> ReadBack(const std::string &path) {
    std::vector<RecordEntry> entries;
    EXPECT_TRUE(veloapi::ReadRecordFile(ReadFileBytes(path), &entries)) << path;
    return entries;
}

class QuoteRecorderTest : public ::testing::Test {
protected:
    // Each test gets files named after itself. They are removed first because Open appends to an
    // existing record file, so entries left by an earlier repeat of the test in the same process
    // would be counted again.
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
        // Three records take 84 of the 100 bytes. The 16 left cannot hold a fourth, which is
        // dropped whole.
        QuoteRecorder recorder(100, log_);
        ASSERT_TRUE(recorder.Open(file_));
        // Start is not called in this test, so no writer thread empties the ring behind its back
        // and the drop counts are exact.
        for (int i = 0; i < 4; ++i) recorder.RecordConnection(0x101, 1, i);
        EXPECT_EQ(recorder.Dropped(), 1u);
        // The argument is the time in milliseconds. The call at 10000 logs one drop. The next line
        // may come at 11000, exactly 1000 later, and it covers the two drops made in between: 2
        // new, 3 in total.
        recorder.ReportDrops(10000);
        recorder.RecordConnection(0x101, 1, 4);
        recorder.RecordConnection(0x101, 1, 5);
        EXPECT_EQ(recorder.Dropped(), 3u);
        recorder.ReportDrops(10500); // within the second of the last line: nothing
        recorder.ReportDrops(11000);
        recorder.ReportDrops(13000); // nothing dropped since: nothing
        recorder.WriteWaiting();     // the ring is free again
        // This record goes in because the ring was emptied just before. The dropped count keeps
        // its total of 3, as it is never reset by a report.
        recorder.RecordConnection(0x101, 1, 6);
        EXPECT_EQ(recorder.Dropped(), 3u);
        // Stop writes what still waits in the ring, here the record with state 6, which makes four
        // written: 0, 1, 2 and 6.
        recorder.Stop();
        EXPECT_EQ(recorder.Written(), 4u);
    }
    // There is no further drop line before the totals, since all three drops had been reported by
    // the time of Stop.
    EXPECT_EQ(LogTexts(log_), (std::vector<std::string>{
                                  "开始录制行情,文件:[" + file_ + "]",
                                  "行情录制丢弃1条记录(缓冲区已满或写入失败)，累计1条",
                                  "行情录制丢弃2条记录(缓冲区已满或写入失败)，累计3条",
                                  "行情录制结束,写入4条记录,丢弃3条记录",
                              }));
    // The states are the loop numbers given to RecordConnection, so the gap from 2 to 6 shows that
    // exactly the refused records 3, 4 and 5 are missing and that no part of them reached the
    // file.
    std::vector<int32_t> states;
    for (const RecordEntry &e : ReadBack(file_)) states.push_back(e.connection.state);
    EXPECT_EQ(states, (std::vector<int32_t>{0, 1, 2, 6}));
}

TEST_F(QuoteRecorderTest, DropsLeftAtTheEndAreLoggedBeforeTheTotals) {
    // Room for one 28-byte record: the second one is dropped, and ReportDrops is not called, so
    // the count is still unreported when Stop runs.
    QuoteRecorder recorder(30, log_);
    ASSERT_TRUE(recorder.Open(file_));
    recorder.RecordConnection(0x101, 1, 6);
    recorder.RecordConnection(0x101, 1, 6);
    // Stop has to do three things in order here, without a writer thread: write the waiting
    // record, log the outstanding drop, then log the totals.
    recorder.Stop();
    const std::vector<std::string> lines = LogTexts(log_);
    // The size is asserted because the next lines index into the vector; a missing line would
    // otherwise be read past its end.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "行情录制丢弃1条记录(缓冲区已满或写入失败)，累计1条");
    EXPECT_EQ(lines[2], "行情录制结束,写入1条记录,丢弃1条记录");
}

TEST_F(QuoteRecorderTest, RecordsStayWholeAndInOrderAcrossTheRingsWrap) {
    {
        // Sixty records of 28 bytes are 1680 bytes, almost seventeen times round the ring, so the
        // split falls at different places within a record.
        QuoteRecorder recorder(100, log_); // 28-byte records: the wrap falls inside one
        ASSERT_TRUE(recorder.Open(file_));
        recorder.Start();
        for (int32_t i = 0; i < 30; ++i) {
            recorder.RecordConnection(i, 1, 6);
            recorder.RecordConnection(i, 2, -1);
            // Waiting for each pair keeps at most two records, 56 bytes, in the ring, so nothing
            // should be dropped. The test on Dropped ends the wait if a record is lost after all;
            // Written could then never reach its target and the loop would hang.
            while (recorder.Written() < static_cast<uint64_t>(2 * (i + 1)) && recorder.Dropped() == 0)
                std::this_thread::yield(); // the writer thread drains
        }
        recorder.Stop();
        EXPECT_EQ(recorder.Dropped(), 0u);
    }
    const std::vector<RecordEntry> entries = ReadBack(file_);
    // Asserted, because the loop below reads up to index 59.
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
    // 20000 records of 28 bytes are 560000 bytes against a ring of 4096, which holds 146 of them
    // at a time.
    constexpr int kThreads = 4, kEach = 5000;
    uint64_t dropped = 0;
    {
        QuoteRecorder recorder(4096, log_); // small: some records are dropped
        ASSERT_TRUE(recorder.Open(file_));
        recorder.Start();
        std::vector<std::thread> threads;
        // The thread number is captured by value, as the loop variable changes while the threads
        // run. The recorder may be captured by reference because the threads are joined inside its
        // scope.
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&recorder, t] {
                // The market type carries the thread and the connection field the running number,
                // so the file alone tells who wrote a record and in which order.
                for (int i = 0; i < kEach; ++i) recorder.RecordConnection(t, i, 6);
            });
        for (std::thread &thread : threads) thread.join();
        // The threads are joined before Stop, so no record can arrive after it and the two totals
        // read below are final.
        recorder.Stop();
        // The count is copied out because the recorder is gone by the time the file is read.
        dropped = recorder.Dropped();
        EXPECT_EQ(recorder.Written() + dropped, static_cast<uint64_t>(kThreads * kEach));
    }
    const std::vector<RecordEntry> entries = ReadBack(file_);
    EXPECT_EQ(entries.size() + dropped, static_cast<size_t>(kThreads * kEach));
    // Starting at -1 lets a thread's first number, 0, pass the strict comparison. There has to be
    // one -1 for each thread: with a larger kThreads the remaining elements would be 0 and a first
    // record numbered 0 would fail.
    int32_t last[kThreads] = {-1, -1, -1, -1};
    for (const RecordEntry &e : entries) {
        ASSERT_EQ(e.type, veloapi::kRecordConnection);
        // The range is asserted first because the market type is used as an index into last. A
        // torn record would most likely show up here.
        ASSERT_GE(e.connection.marketType, 0);
        ASSERT_LT(e.connection.marketType, kThreads);
        // Strictly greater allows for gaps, which are the dropped records, but not for a repeated
        // or an earlier record. Records of different threads may be mixed in any order.
        EXPECT_GT(e.connection.connection, last[e.connection.marketType]) << "each thread's records in its order";
        last[e.connection.marketType] = e.connection.connection;
    }
}

TEST_F(QuoteRecorderTest, AnExistingRecordFileIsAppendedToAnyOtherFileIsLeftAlone) {
    // Each run has a recorder of its own, so the second Open meets a finished file with a header
    // and one record and has to add to it.
    for (int32_t run = 0; run < 2; ++run) {
        QuoteRecorder recorder(1024, log_);
        ASSERT_TRUE(recorder.Open(file_));
        recorder.RecordConnection(0x101, 1, run);
        recorder.Stop();
    }
    const std::vector<RecordEntry> entries = ReadBack(file_);
    ASSERT_EQ(entries.size(), 2u); // one header, two runs
    EXPECT_EQ(entries[1].connection.state, 1);

    // The log is emptied so that the comparison at the end holds just the two refusals, without
    // the start and end lines of the two runs.
    RemoveFile(log_);
    const std::string other = Folder() + "not_a_record.txt";
    {
        std::ofstream out(other, std::ios::binary);
        out << "keep me";
    }
    QuoteRecorder refused(1024, log_);
    EXPECT_FALSE(refused.Open(other));
    EXPECT_FALSE(refused.IsOpen());
    // After a refused Open, recording and stopping must leave no trace: the file keeps its seven
    // characters, and the log gets no line with totals.
    refused.RecordConnection(0x101, 1, 6);
    refused.Stop();
    EXPECT_EQ(ReadFileBytes(other), "keep me");
    // Open does not create the folder. This failure has a message of its own, different from the
    // one for a file of another kind.
    const std::string missingFolder = Folder() + "no_such_folder" + SystemEnv().PathSeparator() + "x.rec";
    QuoteRecorder unopened(1024, log_);
    EXPECT_FALSE(unopened.Open(missingFolder));
    EXPECT_EQ(LogTexts(log_), (std::vector<std::string>{
                                  "行情录制文件[" + other + "]不是本版本的录制文件,不录制行情",
                                  "行情录制文件[" + missingFolder + "]无法打开,不录制行情",
                              }));
}

// A push callback that only captures the push, as the recorder does (Hong Kong types on).
int32_t VA_CALL CaptureOnly(int32_t regId, veloapi::IPushMessage *message, int32_t results, int32_t *resultId,
                            int32_t) {
    // What was captured is thrown away. The calls that CapturePush makes on the fake quote API are
    // what counts, and the test below takes them as the expected first part of the sequence.
    veloapi::RecordedPush captured;
    CapturePush(message, regId, results, resultId, true, &captured);
    return 0;
}

// Through the dispatch, with and without a recorder: the recorder's reads come first and
// the handlers' own calls follow unchanged (a simple quote's handlers ask nothing more);
// the record holds the pushed values.
using RecordedPushTest = PushTest;

TEST_F(RecordedPushTest, EachKindIsReadOnceByTheCaptureThenByItsHandlersButASimpleQuote) {
    struct Case {
        int32_t type;
        const char *code;
        char market;
        bool neeq;
        int32_t kind;
        uint32_t parts; // besides the kind and the code information
    };
    using namespace veloapi;
    // The parts are bit flags and are compared for equality later. Kind 12 therefore expects three
    // of them together, and minute data also expects the simple quote, from which a missing minute
    // price gets the previous close.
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
    // Turns the Hong Kong types on, as CaptureOnly does with its true argument, so that the two
    // captures can be compared call by call.
    settings_.HGTGetHqFromHK = true;
    const std::string file = folder_ + "dispatch.rec";
    RemoveFile(file);
    QuoteRecorder recorder(1 << 16, folder_ + "log" + SystemEnv().PathSeparator() + "recorder.log");
    ASSERT_TRUE(recorder.Open(file));
    for (const Case &c : cases) {
        FakeInstrument &i = Instrument(c.type, c.code);
        i.bids = {{10.1, 100}, {10.0, 200}};
        i.asks = {{10.2, 300}, {10.3, 400}};
        // The maker asks have one level where the bids have two, so that a capture which swapped
        // the sides, or took one count for both, would be noticed at bidStored and askStored.
        i.neeqBids = i.bids, i.neeqAsks = i.asks, i.makerBids = i.bids, i.makerAsks = {{10.2, 300}};
        i.minutes = {{10.0, 10.0, 5}, {10.1, 10.05, 9}};
        i.vcmUpper = 11.5, i.casLower = 9.5, i.sgtFlags = 77, i.quotaBalance = 4100, i.neeqTime = 93005;
        std::vector<std::string> sequences[2];
        // The same push runs twice, first without a recorder and then with one, so sequences[0]
        // holds the plain calls and sequences[1] the recorded ones.
        for (int on = 0; on < 2; ++on) {
            // Both runs have to start from a new record. What a first push leaves behind, such as
            // the name, which is kept once set, could change what the second one does.
            store_.ReleaseAll();
            if (c.neeq)
                AddNeeqRecord(c.market, c.code, 1);
            else
                AddRecord(c.market, c.code, c.type, 1);
            ctx_.recorder = on ? &recorder : nullptr;
            FakeQuoteApi::StartRecording();
            Push(c.type, c.code, c.kind);
            sequences[on] = FakeQuoteApi::StopRecording();
            // The recorder is a local of this test while the context belongs to the fixture, so
            // the pointer is taken back after each push.
            ctx_.recorder = nullptr;
        }
        const std::vector<std::string> &off = sequences[0], &on = sequences[1];
        // The capture's reads come first; the dispatch takes the market type from them, and
        // a simple quote's handlers take all they need: the quote API sees the capture's
        // sequence only. Other kinds' handlers then call what they call without a recorder.
        FakeQuoteApi::StartRecording();
        // The push below goes straight to the fake and not through the fixture's Push, so the
        // instrument is handed over here.
        api_.SetInstrument(i);
        api_.Push(c.type, c.code, c.kind, &CaptureOnly);
        std::vector<std::string> expected = FakeQuoteApi::StopRecording();
        const std::vector<std::string> dispatchRead{"msg.7", "info.8"}; // CodeInfo, MarketType
        // Asserted before off.begin() + 2 is formed, which would be past the end of a shorter
        // sequence.
        ASSERT_GE(off.size(), 2u);
        ASSERT_EQ(std::vector<std::string>(off.begin(), off.begin() + 2), dispatchRead);
        // The two calls that the dispatch makes for itself are left out, because with a recorder
        // it takes their result from the capture. If the capture made 9 calls and the plain run 5,
        // the recorded run has to make 9 + 3 = 12; for a simple quote it stays at 9.
        if (c.kind != 3) expected.insert(expected.end(), off.begin() + 2, off.end());
        EXPECT_EQ(on, expected) << "kind " << c.kind << " of " << c.code;

        // No writer thread runs here, so the record is brought to the file by hand. Without this
        // call the file would end with the previous case's record.
        recorder.WriteWaiting();
        const std::vector<RecordEntry> entries = ReadBack(file);
        ASSERT_FALSE(entries.empty());
        // The file grows by one entry with each case, so the last entry belongs to this one.
        const RecordedPush &r = entries.back().push;
        EXPECT_EQ(r.kind, c.kind);
        // Equality also catches a part read needlessly. For kind 4, which has no handler, the kind
        // and the code information are all that may be set.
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
            // Two levels went in, and the count is asserted before level 1 is read.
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


// What a simple-quote push leaves in the store and the host's items, as bytes.
struct PushedState {
    // These are copies, not pointers, because the first run's record is released before the second
    // run begins. An empty item or neeq means that there was none.
    std::string quote, option, prices, name, item, neeq;
    std::vector<std::string> points;
};

// Compares bit by bit, so 0.0 and -0.0 differ. A type that holds pointers must not go through here
// as a whole: its addresses would differ between two equal runs.
template <class T> std::string BytesOf(const T &value) {
    return std::string(reinterpret_cast<const char *>(&value), sizeof value);
}

// The price information's values (its texts by content, not by address).
std::string PricesOf(const TPriceInfoExtra &p) {
    // The bars keep neighbouring texts apart; without them "a" and "bc" would give the same string
    // as "ab" and "c".
    return BytesOf(p.UpLimitPrice) + BytesOf(p.DownLimitPrice) + BytesOf(p.ThirdPrice) + BytesOf(p.VcmStartTime) +
           BytesOf(p.VcmEndTime) + p.SgtTag + "|" + p.BoardLotStatus + "|" + p.OddLotStatus + "|" +
           BytesOf(p.InitialQuota) + BytesOf(p.DailyQuotaBalance) + BytesOf(p.QuotaStatus);
}

// The blocks without their lock slots, which name the record.
std::string QuoteBytesOf(TQuoteRecord block) {
    // The block came by value, so clearing the slot changes the copy and leaves the record's own
    // lock slot alone.
    block.Lock = 0;
    return BytesOf(block);
}
std::string NeeqBytesOf(TNeeqQuoteRecord block) {
    block.Lock = 0;
    return BytesOf(block);
}

// Copies everything under the record's lock. The second argument may be null, which leaves the
// NEEQ part empty. When both are given, the record's lock is taken first and the NEEQ record's
// inside it.
PushedState StateOf(TDataIndex *record, TDataIndex *neeq) {
    std::lock_guard<RecordLock> lock(record->Lock);
    PushedState s{QuoteBytesOf(*record->Quote), BytesOf(*record->Option), PricesOf(*record->PriceInfo),
                  BytesOf(record->Name), std::string(), std::string(), {}};
    // An item is taken if there is exactly one. No list, an empty list or several items all leave
    // the text empty, which the test then sees as an item that was not made.
    if (record->NotifyList && record->NotifyList->Count() == 1)
        s.item = BytesOf(*static_cast<const THostQuote *>(record->NotifyList->Item(0)));
    for (int32_t k = 0; k < record->MinuteList->Count(); ++k)
        s.points.push_back(BytesOf(*static_cast<const MinutePoint *>(record->MinuteList->Item(k))));
    if (neeq) {
        std::lock_guard<RecordLock> neeqLock(neeq->Lock);
        s.neeq = NeeqBytesOf(*neeq->Neeq);
    }
    return s;
}

TEST_F(RecordedPushTest, ASimpleQuoteLeavesTheSameStoreAndItemWhicheverSourceItsHandlersRead) {
    struct Case {
        const char *what;
        int32_t type;
        const char *code;
        char market;
        double last;
        bool quota;
    };
    const Case cases[] = {
        {"normal", 0x101, "600000", '1', 10.25, true},
        {"last price missing", 0x101, "600000", '1', 0.0, true},
        {"Shenzhen Connect with a quota", 0x507, "00700", 'J', 320.4, true},
        {"Shenzhen Connect without a quota", 0x507, "00700", 'J', 320.4, false},
        {"futures", 0x303, "IF2701", '5', 3950.2, true},
        {"NEEQ market", 0x10B, "430001", '9', 6.66, true},
    };
    settings_.HGTGetHqFromHK = true;
    // The clock is fixed because the time of the push is stored in the quote block; with a running
    // clock the two runs could differ by a second.
    SetTime(9, 36, 10);
    const std::string file = folder_ + "same_state.rec";
    RemoveFile(file);
    QuoteRecorder recorder(1 << 16, folder_ + "log" + SystemEnv().PathSeparator() + "recorder.log");
    ASSERT_TRUE(recorder.Open(file));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeInstrument &i = Instrument(c.type, c.code);
        i.name = "\xd6\xd0\xb9\xfa\xc6\xbd\xb0\xb2\xd2\xf8\xd0\xd0\xb9\xc9\xb7\xdd\xd3\xd0\xcf\xde\xb9\xab\xcb\xbe"
                 "\xb3\xa4\xc3\xfb\xd7\xd6"; // longer than the record's name field
        i.infoStatus = 'S';
        i.quote.last = c.last;
        i.quote.prevClose = 10.0, i.quote.open = 10.1, i.quote.high = 10.6, i.quote.low = 9.9;
        i.quote.upper = 11.0, i.quote.lower = 9.0, i.quote.amount = 1.5e7, i.quote.volume = 123456;
        // The line starts with points 0 to 2. Minute 6 makes the push add points 3, 4 and 5 as
        // copies and then point 6, hence the seven points expected at the end.
        i.quote.minuteIndex = 6, i.quote.secondPart = 41, i.quote.futuresValue = 3948.0;
        i.quote.optionValue = 0.35, i.quote.optionInt = 7, i.quote.optionText = "C2701M";
        i.quote.value25 = 25.5, i.quote.value32 = 32.5, i.quote.value33 = 33.5;
        i.hasQuota = c.quota, i.quotaInitial = 52000000000, i.quotaBalance = 41000000000, i.quotaStatus = 2;
        PushedState states[2];
        for (int on = 0; on < 2; ++on) {
            store_.ReleaseAll();
            env_.ClearPosts();
            TDataIndex *record = AddRecord(c.market, c.code, c.type, 1, {0x4001});
            // A window other than 0 makes the handler work out the rise speed too, so that this
            // field is compared as well.
            record->SpeedWindow = 120;
            {
                std::lock_guard<RecordLock> lock(record->Lock);
                for (int k = 0; k < 3; ++k) { // a line that the push extends by copies of its last point
                    // The list takes the bare pointer and the test does not free it, so the point
                    // has to come from the shared allocator and not from new.
                    auto *point = static_cast<MinutePoint *>(vs_shared_alloc(sizeof(MinutePoint)));
                    *point = MinutePoint{};
                    point->Time = 93000 + k * 100, point->Price = 10.0 + k, point->Volume = 100.0 * k;
                    record->MinuteList->Append(point);
                }
            }
            // A code of the NEEQ market gets a second record with a host of its own, which is why
            // two posts are expected for it below.
            TDataIndex *neeq = c.market == '9' ? AddNeeqRecord(c.market, c.code, 1, {0x4002}) : nullptr;
            ctx_.recorder = on ? &recorder : nullptr;
            Push(c.type, c.code, 3);
            ctx_.recorder = nullptr;
            states[on] = StateOf(record, neeq);
            // Two posts for the NEEQ market, none for Shenzhen Connect without a quota, where the
            // push ends before it notifies, and one for the others. The number printed on failure
            // tells which of the two runs it was.
            EXPECT_EQ(Posts().size(), c.market == '9' ? 2u : (c.market == 'J' && !c.quota ? 0u : 1u)) << on;
        }
        const PushedState &off = states[0], &on = states[1];
        // EXPECT_TRUE on the comparison, not EXPECT_EQ, keeps raw bytes out of the failure
        // message.
        EXPECT_TRUE(on.quote == off.quote) << "the quote block";
        EXPECT_TRUE(on.option == off.option) << "the option block";
        EXPECT_TRUE(on.prices == off.prices) << "the price information";
        EXPECT_TRUE(on.name == off.name) << "the name";
        EXPECT_TRUE(on.item == off.item) << "the notification item";
        EXPECT_TRUE(on.neeq == off.neeq) << "the NEEQ block";
        EXPECT_TRUE(on.points == off.points) << "the minute line";
        // Two runs that both did nothing would also be equal, so this checks that an item exists
        // exactly where one is due: empty has to be the opposite of expected.
        EXPECT_NE(off.item.empty(), !(c.market == 'J' && !c.quota)) << "the item was not made";
        // Even without a quota the line grows to seven points, because it is extended apart from
        // the notification. For the NEEQ market it keeps its three.
        EXPECT_EQ(off.points.size(), c.market == '9' ? 3u : 7u) << "the line was not extended";
    }
    recorder.Stop();
    EXPECT_EQ(recorder.Dropped(), 0u);
}


// The push callback is a plain function with no argument for a context, so the context reaches it
// through this pointer. It is set before the threads start and they just read it.
PushContext *gThreadedContext = nullptr;

int32_t VA_CALL DispatchToThreadedContext(int32_t regId, veloapi::IPushMessage *message, int32_t results,
                                          int32_t *resultId, int32_t) {
    DispatchQuotePush(*gThreadedContext, regId, message, results, resultId);
    return 0;
}

// The quote API's threads push simple quotes for the same codes at once while the writer
// drains: every push is recorded and counted once, and each record took every push.
TEST_F(RecordedPushTest, ThreadsPushingRecordedQuotesAtOnceKeepEveryRecordAndCount) {
    constexpr int kThreads = 4, kEach = 400;
    const char *codes[] = {"600000", "600036"};
    TDataIndex *records[2];
    for (int k = 0; k < 2; ++k) {
        // Different last prices, 10 and 11, so that a quote stored under the other code would show
        // at the end.
        Instrument(0x101, codes[k]).quote.last = 10.0 + k;
        records[k] = AddRecord('1', codes[k], 0x101, 1, {0x4001u + static_cast<uint32_t>(k)});
    }
    const std::string file = folder_ + "threads.rec";
    RemoveFile(file);
    QuoteRecorder recorder(1 << 20, folder_ + "log" + SystemEnv().PathSeparator() + "recorder.log");
    ASSERT_TRUE(recorder.Open(file));
    // The recorder is not in the context yet, so these two pushes are not in the file, but each
    // counts once in its record's Pushed.prices.
    Push(0x101, codes[0], 3); // the fake holds both instruments before the threads start
    Push(0x101, codes[1], 3);
    recorder.Start();
    ctx_.recorder = &recorder;
    gThreadedContext = &ctx_;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t, &codes] {
            // Threads start on alternating codes and switch with each push, so both codes are
            // pushed by several threads at once. With an even kEach each thread gives every code
            // 200 pushes.
            for (int i = 0; i < kEach; ++i) api_.Push(0x101, codes[(t + i) % 2], 3, &DispatchToThreadedContext);
        });
    for (std::thread &t : threads) t.join();
    // The pointer is cleared after the join, when no thread reads the context any more, and before
    // Stop.
    ctx_.recorder = nullptr;
    recorder.Stop();
    // 4 times 400 is 1600. The two pushes made before the threads are missing from this sum
    // because they were not recorded.
    EXPECT_EQ(recorder.Written() + recorder.Dropped(), static_cast<uint64_t>(kThreads * kEach));
    EXPECT_EQ(recorder.Dropped(), 0u);
    EXPECT_EQ(ReadBack(file).size(), static_cast<size_t>(kThreads * kEach));
    for (int k = 0; k < 2; ++k) {
        std::lock_guard<RecordLock> lock(records[k]->Lock);
        // One push before the threads and half of the 1600: 801 for each code. A smaller number
        // would mean that an update was lost between two threads.
        EXPECT_EQ(records[k]->Pushed.prices, 1u + kThreads * kEach / 2) << codes[k];
        EXPECT_EQ(records[k]->Quote->Last, 10.0 + k) << codes[k];
    }
}

} // namespace
} // namespace vs::testkit
