// The stand-in replaying a record file: only the recorded connection reports connect it,
// each recorded push reaches the code's subscription with the recorded values and only the
// recorded parts, at the recorded pace or at once; a file that is none is refused.
#include <chrono>
#include <fstream>
#include <vector>

#include "api/quote_record.h"
#include "sim_fixture.h"

namespace simtest {
namespace {

using namespace veloapi;

const int32_t kQuoteAndBook[] = {3, 5};
constexpr int64_t kStartUs = 1766400000000000LL;

std::vector<uint8_t> Connection(int64_t at, int32_t type, int32_t state) {
    RecordedConnection c;
    c.marketType = type, c.connection = 1, c.state = state;
    std::vector<uint8_t> bytes(kConnectionRecordSize);
    EncodeConnectionRecord(bytes.data(), at, c);
    return bytes;
}

std::vector<uint8_t> Push(int64_t at, int32_t kind, uint32_t parts, double last) {
    RecordedPush p{};
    p.regId = 99, p.results = 1, p.kind = kind, p.parts = kPartKind | kPartCodeInfo | parts;
    CopyRecordText(p.info.apiCode, sizeof p.info.apiCode, "600000");
    CopyRecordText(p.info.name, sizeof p.info.name, "recorded");
    p.info.marketType = 0x101;
    p.info.status = 'N';
    p.quote.last = last;
    p.book.count = 1, p.book.stored = 1;
    p.book.bid[0] = BookLevel{last - 0.01, 700};
    p.book.ask[0] = BookLevel{last + 0.01, 800};
    std::vector<uint8_t> bytes(PushRecordSize(p));
    EncodePushRecord(bytes.data(), bytes.size(), at, p);
    return bytes;
}

std::string WriteFile(const std::string &name, const std::vector<std::vector<uint8_t>> &records) {
    std::vector<uint8_t> bytes;
    AppendRecordFileHeader(bytes);
    for (const auto &r : records) bytes.insert(bytes.end(), r.begin(), r.end());
    const std::string path = BinFolder() + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

class SimReplayTest : public SimTest {
protected:
    void TearDown() override {
        ctl.ReplayFile(nullptr, 0);
        SimTest::TearDown();
    }
    void Start() {
        const std::string name = WriteConfig("sim_replay.xml", ProviderXml());
        ASSERT_EQ(sim.InitApi(name.c_str(), &Recorder::OnConnect, 100000), 0);
        started_ = true;
    }
};

TEST_F(SimReplayTest, RecordedReportsAndPushesArePlayedAtTheRecordedPace) {
    const std::string path = WriteFile("pace.rec", {Connection(kStartUs, 0x101, 6),
                                                    Push(kStartUs + 300000, 3, kPartSimpleQuote, 12.34),
                                                    Push(kStartUs + 400000, 5, kPartOrderBook, 12.5)});
    ASSERT_EQ(ctl.ReplayFile(path.c_str(), 0), 0);
    const auto start = std::chrono::steady_clock::now();
    Start();
    ASSERT_TRUE(WaitFor([] { return Recorder::Get().Connects().size() == 1; }));
    ASSERT_EQ(sim.SubStock(1, 0x101, 0x101, "600000", 2, kQuoteAndBook, &Recorder::OnPush, -1), 0);
    ASSERT_TRUE(WaitFor([&] { return ctl.ReplayRemaining() == 0; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));

    const std::vector<ConnectEvent> connects = Recorder::Get().Connects();
    ASSERT_EQ(connects.size(), 1u) << "no report but the recorded one";
    EXPECT_EQ(connects[0].type, 0x101);
    EXPECT_EQ(connects[0].state, 6);
    EXPECT_EQ(ctl.MarketState(0x101), 6);
    EXPECT_EQ(ctl.MarketState(0x102), 0) << "a type without a recorded report stays unconnected";

    const std::vector<PushRecord> pushes = Recorder::Get().Pushes();
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0].kind, 3);
    EXPECT_EQ(pushes[0].code, "600000");
    EXPECT_EQ(pushes[0].type, 0x101);
    EXPECT_EQ(pushes[0].last, 12.34);
    EXPECT_EQ(pushes[0].levels, 0) << "no order book was recorded with the quote";
    EXPECT_EQ(pushes[0].minuteCount, -1);
    EXPECT_EQ(pushes[1].kind, 5);
    EXPECT_EQ(pushes[1].last, 0) << "no simple quote was recorded with the book";
    EXPECT_EQ(pushes[1].levels, 1);
    EXPECT_EQ(pushes[1].bid1, 12.49);
    EXPECT_EQ(pushes[1].bidVolume1, 700u);
    EXPECT_EQ(pushes[1].ask1, 12.51);
    EXPECT_NE(pushes[1].regId, 99) << "the subscription's own regId";
    EXPECT_EQ(pushes[1].regId, pushes[0].regId);
}

TEST_F(SimReplayTest, AFastReplayWaitsForTheSubscriptionNotForTheClock) {
    const std::string path = WriteFile("fast.rec", {Connection(kStartUs, 0x101, 6),
                                                    Push(kStartUs + 3600000000LL, 3, kPartSimpleQuote, 9.87)});
    ASSERT_EQ(ctl.ReplayFile(path.c_str(), 1), 0);
    Start();
    ASSERT_TRUE(WaitFor([] { return Recorder::Get().Connects().size() == 1; }));
    ASSERT_EQ(sim.SubStock(1, 0x101, 0x101, "600000", 2, kQuoteAndBook, &Recorder::OnPush, -1), 0);
    ASSERT_TRUE(WaitFor([&] { return ctl.ReplayRemaining() == 0; })) << "an hour of the recording, played at once";
    ASSERT_EQ(Recorder::Get().Pushes().size(), 1u);
    EXPECT_EQ(Recorder::Get().Pushes()[0].last, 9.87);
}

TEST_F(SimReplayTest, AFileThatIsNoRecordFileIsRefusedAndTheMarketRunsAsUsual) {
    const std::string path = BinFolder() + "not_a_record.rec";
    std::ofstream(path, std::ios::binary) << "not a record file";
    EXPECT_EQ(ctl.ReplayFile(path.c_str(), 0), -1);
    EXPECT_EQ(ctl.ReplayFile((BinFolder() + "missing.rec").c_str(), 0), -1);
    StartDefault(); // every served type connects by itself
    ASSERT_EQ(sim.SubStock(1, 0x101, 0x101, "600000", 2, kQuoteAndBook, &Recorder::OnPush, -1), 0);
    EXPECT_EQ(ctl.PushRoundNow(), 2);
}

} // namespace
} // namespace simtest
