/*
 * Writes log lines to a real file beside the executable and reads the bytes back to check line
 * shape, threshold, lost lines and concurrent writers. The threshold gLogLevel is a global shared
 * with the code under test, so the fixture resets it and deletes the file before and after each
 * test. Only the line-shape test fixes the clock, through a ScopedEnv.
 */
#include "support/log_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_env.h"
#include "support/time_keys.h"

namespace vs {
namespace {

std::string ReadAll(const std::string &path) {
    // Binary mode keeps the CR LF pairs as written. A file that does not exist reads as an empty
    // string, which the threshold test relies on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LogWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = env().ExecutableFolder() + "log_writer_test.log";
        std::remove(path_.c_str());
        gLogLevel = 0;
    }
    void TearDown() override {
        std::remove(path_.c_str());
        gLogLevel = 0;
    }
    std::string path_;
};

TEST_F(LogWriterTest, LineShapeIsTimeKeyPidTextCrLf) {
    testkit::FakeClockEnv fake;
    ScopedEnv scope(&fake);
    // The time key is the digits of hour, minute and second without a leading zero: 9:15:00 gives
    // 91500, and 14:03:07 gives 140307.
    fake.SetNow(2026, 12, 22, 9, 15, 0);
    WriteLog(path_, "读取ini配置文件,生成xml文件", kLogEvent);
    fake.SetNow(2026, 12, 22, 14, 3, 7);
    WriteLog(path_, "x", kLogEvent);
    std::string pid = std::to_string(env().ProcessId());
    // The literal is GBK bytes: the file carries them unchanged.
    EXPECT_EQ(ReadAll(path_), "91500_" + pid + ":读取ini配置文件,生成xml文件\r\n" + "140307_" + pid + ":x\r\n");
}

TEST_F(LogWriterTest, LevelAboveThresholdWritesNothing) {
    WriteLog(path_, "trace", kLogTrace);
    WriteLog(path_, "data", kLogData);
    EXPECT_EQ(ReadAll(path_), "");
    // A threshold of 3 lets the trace line through and still drops the data line.
    gLogLevel = 3;
    WriteLog(path_, "trace", kLogTrace);
    WriteLog(path_, "data", kLogData);
    EXPECT_NE(ReadAll(path_).find(":trace\r\n"), std::string::npos);
    EXPECT_EQ(ReadAll(path_).find("data"), std::string::npos);
}

TEST_F(LogWriterTest, MissingFolderAndEmptyNameLoseTheLineSilently) {
    WriteLog(env().ExecutableFolder() + "no-such-folder" + env().PathSeparator() + "x.log", "lost", kLogEvent);
    WriteLog("", "lost", kLogEvent);
    // There is nothing to read back; the test passes when both calls return without throwing or
    // crashing.
    SUCCEED();
}

TEST_F(LogWriterTest, ConcurrentWritersProduceWholeLines) {
    const int kThreads = 4, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread repeats its own letter, so a line mixed from two writers shows up as
            // unequal characters.
            std::string text(100, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) WriteLog(path_, text, kLogEvent);
        });
    for (auto &th : threads) th.join();
    std::istringstream lines(ReadAll(path_));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        // getline removes only the LF, so the CR must still be there; it is popped below before
        // the length is checked.
        ASSERT_EQ(line.back(), '\r');
        std::string text = line.substr(line.find(':') + 1);
        text.pop_back();
        ASSERT_EQ(text.size(), 100u);
        ASSERT_EQ(text, std::string(100, text[0]));
        ++count;
    }
    // 4 threads times 200 lines: a total under 800 means that a line was lost.
    EXPECT_EQ(count, kThreads * kLines);
}

TEST(LogPathTest, DailyPathBesideTheExecutable) {
    EXPECT_EQ(LogPathForDate(20261222),
              env().ExecutableFolder() + "log" + env().PathSeparator() + "log20261222.log");
}

} // namespace
} // namespace vs
