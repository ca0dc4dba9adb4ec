// A day recorded and replayed: one run with [Record] File set records every push and
// connection report it receives (none dropped), a second run against the stand-in
// replaying that file ends with the same store, code by code.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "harness/executable_folder.h"
#include "harness/loaded_library.h"
#include "product_fixture.h"
#include "veloshell/records.h"
#include "veloshell/vs_list.h"

namespace vs::integration {
namespace {

using velohost::HostMessage;

const char kRecordName[] = "record_replay_test.rec";

struct Code {
    char market;
    const char *code;
    bool timeSharing;
};
const Code kCodes[] = {{'1', "600000", true}, {'2', "000001", true}, {'1', "600004", false}, {'2', "300750", false}};

// What the store holds for one code: its quote block (without its lock field, an address
// of this run, and its time, the provider's clock at the update) and, for a time-sharing subscription, its minute line. (The line of another
// code is not the store's: GetMinuteList loads it from the quote API when asked.)
struct Held {
    std::string quote;
    std::string line;
    bool operator==(const Held &o) const { return quote == o.quote && line == o.line; }
};

std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteIni(const std::string &extra) {
    const std::string folder = harness::ExecutableFolder();
    std::ofstream out(folder + "data_svr.ini", std::ios::binary);
    out << kProductIni << extra;
}

class RecordReplayTest : public ProductTest {
protected:
    void SetUp() override {
        ProductTest::SetUp();
        // The stand-in's controls before the first InitApi: the replay must be set by then.
        const std::string folder = harness::ExecutableFolder();
        harness::LoadedLibrary api = harness::LoadedLibrary::Open(folder + harness::LibraryFileName("veloapi"));
        ASSERT_TRUE(api && sim_.Load([&](const char *name) { return api.Symbol(name); })) << api.Error();
        sim_.ResetControls();
        sim_.SetPushRate(0);
        sim_.SetTimeOfDay(103000);
        recordPath_ = folder + kRecordName;
        std::remove(recordPath_.c_str());
    }
    void TearDown() override {
        ProductTest::TearDown();
        WriteIni("");
        if (sim_.ResetControls) sim_.ResetControls();
    }

    void Subscribe() {
        const VsProviderTable *t = provider_->table;
        ASSERT_EQ(t->subscibe(provider_, "1,600000|2,000001|1,600004|2,300750|", 600001, 0, 1, quoteWindow_), 0);
        ASSERT_EQ(t->subscibe(provider_, "1,600000|2,000001|", 600002, 0, 1, quoteWindow_), 0);
    }
    // Pumps for a while so every posted notice is read.
    void Drain(int ms) {
        PumpUntil([](const HostMessage &) { return false; }, ms);
    }
    std::map<std::string, Held> Store() {
        std::map<std::string, Held> held;
        const VsProviderTable *t = provider_->table;
        for (const Code &c : kCodes) {
            TQuoteRecord record{};
            EXPECT_EQ(t->GetCachedPrice(provider_, c.market, c.code, 1, &record), 0) << c.code;
            record.Lock = 0;
            record.Time = 0;
            Held &h = held[std::string(1, c.market) + c.code];
            h.quote.assign(reinterpret_cast<const char *>(&record), sizeof record);
            const VsList *line = c.timeSharing ? t->GetMinuteList(provider_, c.market, c.code) : nullptr;
            if (line)
                for (int32_t i = 0; i < line->count; ++i)
                    h.line.append(static_cast<const char *>(line->items[i]), sizeof(MinutePoint));
        }
        return held;
    }

    std::string recordPath_;
};

TEST_F(RecordReplayTest, AReplayedDayEndsWithTheRecordedStore) {
    // The recorded run: snapshots, pushes of every kind subscribed, a break and a restore.
    WriteIni(std::string("[Record]\r\nFile=") + kRecordName + "\r\n");
    ASSERT_NE(StartProvider(), nullptr);
    Subscribe();
    Drain(200);
    for (int round = 0; round < 3; ++round) ASSERT_GT(sim_.PushRoundNow(), 0);
    ASSERT_GT(sim_.BreakMarket(0x101), 0);
    ASSERT_GT(sim_.RestoreMarket(0x101), 0);
    sim_.SetTimeOfDay(103200);
    for (int round = 0; round < 2; ++round) ASSERT_GT(sim_.PushRoundNow(), 0);
    Drain(300);
    const std::map<std::string, Held> recorded = Store();
    module_->Finalize();
    provider_ = nullptr;

    const std::string log = ReadAll(LogPath());
    EXPECT_NE(log.find("开始录制行情,文件:[" + recordPath_ + "]"), std::string::npos);
    const size_t end = log.rfind("行情录制结束,写入");
    ASSERT_NE(end, std::string::npos);
    EXPECT_NE(log.find("条记录,丢弃0条记录", end), std::string::npos) << log.substr(end, 80);

    // The replayed run: no recording, the stand-in plays the file as fast as it can.
    WriteIni("");
    sim_.SetTimeOfDay(103000);
    ASSERT_EQ(sim_.ReplayFile(recordPath_.c_str(), 1), 0);
    const size_t recordedBytes = ReadAll(recordPath_).size();
    ASSERT_NE(StartProvider(), nullptr);
    Subscribe();
    for (int i = 0; i < 400 && sim_.ReplayRemaining() != 0; ++i) Drain(25);
    ASSERT_EQ(sim_.ReplayRemaining(), 0);
    Drain(300);
    const std::map<std::string, Held> replayed = Store();
    for (const Code &c : kCodes) {
        const std::string key = std::string(1, c.market) + c.code;
        EXPECT_EQ(replayed.at(key).quote, recorded.at(key).quote) << key << ": the quote block";
        EXPECT_EQ(replayed.at(key).line, recorded.at(key).line) << key << ": the minute line";
    }
    EXPECT_FALSE(recorded.at("1600000").line.empty());
    module_->Finalize();
    provider_ = nullptr;
    EXPECT_EQ(ReadAll(recordPath_).size(), recordedBytes) << "the replayed run records nothing";
}

} // namespace
} // namespace vs::integration
