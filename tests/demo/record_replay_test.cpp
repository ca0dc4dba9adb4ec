// velohost --record and --replay as a host developer runs them: a recorded run leaves a
// record file and a log that says nothing was dropped; a second run replays the file into
// the stand-in, which plays every record; a replay of a file that is none says why.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#if defined(VS_HAVE_DEMO)
#include "velohost_run.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using vs::testkit::DemoRun;
using vs::testkit::RunVelohost;

TEST(DemoRecordReplay, ARecordedRunIsReplayedIntoTheNext) {
    const fs::path folder = fs::path(VS_BIN_DIR) / "demo-record";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char *file : {"velohost", "libveloshell.so", "libveloapi.so"})
        fs::copy_file(fs::path(VS_BIN_DIR) / file, folder / file);

    const DemoRun recorded = RunVelohost(folder, "--seconds 3 --push-rate 5 --watch '1,600000|2,000001|' --record day.rec");
    ASSERT_EQ(recorded.status, 0) << recorded.output;
    EXPECT_NE(recorded.output.find("recording into day.rec"), std::string::npos) << recorded.output;
    const std::string file = ReadAll(folder / "day.rec");
    ASSERT_GT(file.size(), 16u);
    EXPECT_EQ(file.substr(0, 8), "VSQUOTES");
    std::string log;
    for (const auto &entry : fs::directory_iterator(folder / "log")) log += ReadAll(entry.path());
    EXPECT_NE(log.find("\xD0\xD0\xC7\xE9\xC2\xBC\xD6\xC6\xBD\xE1\xCA\xF8"), std::string::npos) << "the end line";
    EXPECT_NE(log.find("\xB6\xAA\xC6\xFA" "0\xCC\xF5\xBC\xC7\xC2\xBC"), std::string::npos) << "nothing dropped";

    const DemoRun replayed = RunVelohost(folder, "--seconds 3 --watch '1,600000|2,000001|' --replay day.rec --replay-fast");
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    EXPECT_NE(replayed.output.find("replaying day.rec as fast as it can"), std::string::npos) << replayed.output;
    EXPECT_EQ(ReadAll(folder / "day.rec"), file) << "the replayed run records nothing";
    const std::string simLog = ReadAll(folder / "veloapi_sim.log");
    EXPECT_NE(simLog.find("records played, 0 skipped"), std::string::npos) << simLog;

    std::ofstream(folder / "other.rec", std::ios::binary) << "not a record file";
    const DemoRun refused = RunVelohost(folder, "--seconds 1 --replay other.rec");
    EXPECT_EQ(refused.status, 2) << refused.output;
    EXPECT_NE(refused.output.find("is not a record file"), std::string::npos) << refused.output;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace
#endif
