// Faults around the provider: the quote API answering no object at random points,
// InitApi failing a number of times, the log folder removed and brought back, the log
// file held open without sharing by another process (Windows), a read-only backup ini.
// The provider keeps serving, logs what it is meant to, and keeps what it already holds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "host_fixture.h"
#include "veloshell/vs_list.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace vs::hardening {
namespace {

namespace fs = std::filesystem;

// Log texts without their "HHMMSS_pid:" prefix.
std::vector<std::string> LogTexts(const std::string &bytes) {
    std::vector<std::string> texts;
    size_t from = 0;
    while (from < bytes.size()) {
        size_t end = bytes.find("\r\n", from);
        if (end == std::string::npos) end = bytes.size();
        const std::string line = bytes.substr(from, end - from);
        const size_t colon = line.find(':');
        texts.push_back(colon == std::string::npos ? line : line.substr(colon + 1));
        from = end + 2;
    }
    return texts;
}

size_t Count(const std::vector<std::string> &texts, const std::string &prefix) {
    size_t n = 0;
    for (const std::string &t : texts) n += t.rfind(prefix, 0) == 0;
    return n;
}

std::string HostName(const unsigned char *quote) { return std::string(reinterpret_cast<const char *>(quote + 515), quote[514]); }
double Last(const unsigned char *record) {
    double v;
    std::memcpy(&v, record + 16, sizeof v);
    return v;
}

class FaultsTest : public HostTest {};

// A fifth of every object the quote API hands out goes missing: pushes, renewals and
// queries skip what they cannot read, and nothing already in the store is lost.
TEST_F(FaultsTest, ObjectsMissingAtRandomLoseNothingTheStoreHolds) {
    ASSERT_NE(Start(), nullptr);
    std::vector<std::string> codes;
    std::string list;
    for (int i = 0; i < 100; ++i) {
        codes.push_back(std::to_string(600000 + i));
        list += "1," + codes.back() + "|";
    }
    ASSERT_EQ(table_->subscibe(provider_, list.c_str(), 600001, 0, 1, quoteWindow_), 0);
    sim_.PushRoundNow();
    Drain();
    std::vector<std::string> names;
    for (const std::string &code : codes) {
        unsigned char quote[1392] = {};
        ASSERT_EQ(table_->GetCachedHostPrice(provider_, '1', code.c_str(), 1, quote), 0);
        names.push_back(HostName(quote));
        ASSERT_FALSE(names.back().empty());
    }

    ASSERT_EQ(sim_.DropObjectsAtRandom(20261223, 200), 0);
    for (int round = 0; round < 20; ++round) {
        sim_.PushRoundNow();
        if (round % 5 == 4) {
            sim_.BreakMarket(VA_SIM_ALL_MARKETS);
            sim_.RestoreMarket(VA_SIM_ALL_MARKETS);
        }
        unsigned char record[1392];
        table_->GetPrice(provider_, '1', codes[round].c_str(), 1, record);
        table_->GetHostPrice(provider_, '1', codes[round].c_str(), 1, record);
        VsList *host = vs_list_new();
        table_->GetPriceFromServer(provider_, &host, "1|", "600001|600002|600003|");
        table_->GetCachedPriceList(provider_, list.c_str(), &host);
        vs_list_free(host);
        ASSERT_EQ(table_->subscibe(provider_, "1,600100|", 600001, 0, 1, quoteWindow_), 0);
        Drain();
    }
    sim_.DropObjectsAtRandom(0, 0);
    for (size_t i = 0; i < codes.size(); ++i) {
        SCOPED_TRACE(codes[i]);
        unsigned char quote[1392] = {}, raw[552] = {};
        ASSERT_EQ(table_->GetCachedHostPrice(provider_, '1', codes[i].c_str(), 1, quote), 0);
        EXPECT_EQ(HostName(quote), names[i]);
        ASSERT_EQ(table_->GetCachedPrice(provider_, '1', codes[i].c_str(), 1, raw), 0);
        EXPECT_GT(Last(raw), 0.0);
    }
    // With every object there again, the next push brings every code up to date.
    sim_.PushRoundNow();
    for (const std::string &code : codes) {
        VaSimTruth truth{};
        ASSERT_EQ(sim_.GetTruth(0x101, code.c_str(), &truth), 0);
        unsigned char raw[552] = {};
        ASSERT_EQ(table_->GetCachedPrice(provider_, '1', code.c_str(), 1, raw), 0);
        EXPECT_EQ(Last(raw), truth.last) << code;
    }
    EXPECT_EQ(sink_.Count(), 0u);
}

// InitApi refused three times: each refusal logged with its result, then the success,
// and the provider serves.
TEST_F(FaultsTest, InitApiFailingSeveralTimesIsRetriedUntilItSucceeds) {
    HostConfig config;
    config.beforeConstruction = [] { ASSERT_EQ(sim_.FailNextCalls("InitApi", 3), 0); };
    ASSERT_NE(Start(config), nullptr);
    const std::vector<std::string> texts = LogTexts(ReadFile(LogPath()));
    EXPECT_EQ(Count(texts, "致命错误:InitApi失败!,返回值"), 3u);
    EXPECT_EQ(Count(texts, "调用InitApi成功，退出线程"), 1u);
    EXPECT_EQ(table_->subscibe(provider_, "1,600000|", 600001, 0, 1, quoteWindow_), 0);
    unsigned char raw[552] = {};
    EXPECT_EQ(table_->GetCachedPrice(provider_, '1', "600000", 1, raw), 0);
}

// The log folder removed while the provider runs: lines are lost, nothing is reported,
// everything else goes on; once the folder is back, lines are written again.
TEST_F(FaultsTest, LogFolderRemovedAndRestoredLosesOnlyTheLinesInBetween) {
    ASSERT_NE(Start(), nullptr);
    ASSERT_EQ(table_->subscibe(provider_, "1,600001|", 600001, 0, 1, quoteWindow_), 0);
    ASSERT_NE(ReadFile(LogPath()).find("订阅串:1,600001|"), std::string::npos);
    fs::remove_all(LogFolder());
    ASSERT_FALSE(fs::exists(LogFolder()));
    EXPECT_EQ(table_->subscibe(provider_, "1,600002|", 600001, 0, 1, quoteWindow_), 0);
    sim_.BreakMarket(VA_SIM_ALL_MARKETS);
    sim_.RestoreMarket(VA_SIM_ALL_MARKETS);
    unsigned char raw[552] = {};
    EXPECT_EQ(table_->GetCachedPrice(provider_, '1', "600002", 1, raw), 0);
    EXPECT_FALSE(fs::exists(LogFolder())) << "the provider does not create the folder";
    fs::create_directory(LogFolder());
    EXPECT_EQ(table_->subscibe(provider_, "1,600003|", 600001, 0, 1, quoteWindow_), 0);
    const std::string log = ReadFile(LogPath());
    EXPECT_EQ(log.find("订阅串:1,600002|"), std::string::npos);
    EXPECT_NE(log.find("订阅串:1,600003|"), std::string::npos);
    EXPECT_EQ(sink_.Count(), 0u);
}

// Serves the other side of the next test: a process of its own that holds a file open
// without sharing until told to let go (run with VS_HOLD_FILE set).
TEST(LogHolder, HoldsTheFileWithoutSharing) {
    const char *path = std::getenv("VS_HOLD_FILE");
    if (!path) GTEST_SKIP() << "run by FaultsTest.LogFileHeldWithoutSharingLosesOnlyTheLinesInBetween";
#ifdef _WIN32
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HostTest::WriteFile(std::string(path) + ".held", "1");
    for (int i = 0; i < 2000 && !fs::exists(std::string(path) + ".release"); ++i) Sleep(10);
    CloseHandle(file);
#endif
}

TEST_F(FaultsTest, LogFileHeldWithoutSharingLosesOnlyTheLinesInBetween) {
#ifndef _WIN32
    GTEST_SKIP() << "file sharing is a Windows rule (the Wine lane runs this)";
#else
    ASSERT_NE(Start(), nullptr);
    ASSERT_EQ(table_->subscibe(provider_, "1,600001|", 600001, 0, 1, quoteWindow_), 0);
    const std::string log = LogPath();
    fs::remove(log + ".held");
    fs::remove(log + ".release");
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string command = std::string("\"") + exe + "\" --gtest_filter=LogHolder.*";
    SetEnvironmentVariableA("VS_HOLD_FILE", log.c_str());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessA(exe, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableA("VS_HOLD_FILE", nullptr);
    ASSERT_TRUE(started);
    for (int i = 0; i < 1000 && !fs::exists(log + ".held"); ++i) Sleep(10);
    ASSERT_TRUE(fs::exists(log + ".held")) << "the other process holds the log";

    EXPECT_EQ(table_->subscibe(provider_, "1,600002|", 600001, 0, 1, quoteWindow_), 0);
    unsigned char raw[552] = {};
    EXPECT_EQ(table_->GetCachedPrice(provider_, '1', "600002", 1, raw), 0);

    HostTest::WriteFile(log + ".release", "1");
    WaitForSingleObject(process.hProcess, 20000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(table_->subscibe(provider_, "1,600003|", 600001, 0, 1, quoteWindow_), 0);
    const std::string bytes = ReadFile(log);
    EXPECT_NE(bytes.find("订阅串:1,600001|"), std::string::npos);
    EXPECT_EQ(bytes.find("订阅串:1,600002|"), std::string::npos);
    EXPECT_NE(bytes.find("订阅串:1,600003|"), std::string::npos);
    EXPECT_EQ(sink_.Count(), 0u);
    fs::remove(log + ".held");
    fs::remove(log + ".release");
#endif
}

// Makes a file read-only; false when this process can write it all the same (a
// privileged user on POSIX where the file system cannot mark it immutable).
bool MakeReadOnly(const std::string &path, bool readOnly) {
#ifdef _WIN32
    SetFileAttributesA(path.c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
#else
    chmod(path.c_str(), readOnly ? 0444 : 0644);
    if (!readOnly) {
        if (std::system(("chattr -i '" + path + "' 2>/dev/null").c_str()) != 0) {
        }
        return true;
    }
    if (FILE *probe = std::fopen(path.c_str(), "ab")) {
        std::fclose(probe);
        if (std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) != 0) return false;
    }
#endif
    FILE *probe = std::fopen(path.c_str(), "ab");
    if (probe) std::fclose(probe);
    return probe == nullptr;
}

// A read-only backup ini: the XML file is written with the changed address all the same,
// the backup keeps its bytes, the provider connects and serves; the next start, seeing
// the same difference, writes the XML again.
TEST_F(FaultsTest, ReadOnlyBackupIniStillGivesTheChangedXml) {
    const std::string backup =
        "[StockServer]\r\nserverIP=127.0.0.9\r\nserverPort=7709\r\n[FutureServer]\r\nserverIP=127.0.0.1\r\nserverPort=7710\r\n";
    WriteFile(Folder() + "bakdata.ini", backup);
    if (!MakeReadOnly(Folder() + "bakdata.ini", true)) {
        MakeReadOnly(Folder() + "bakdata.ini", false);
        GTEST_SKIP() << "this user writes read-only files";
    }
    HostConfig config;
    config.backupIni = "-";
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        WriteFile(Folder() + "NEWHQSERVER.xml", "<supportmkt></supportmkt>\r\n"); // an old file, to be replaced
        config.keepXml = true;
        VsProviderObject *object = Start(config);
        MakeReadOnly(Folder() + "bakdata.ini", false);
        ASSERT_NE(object, nullptr);
        const std::string xml = ReadFile(Folder() + "NEWHQSERVER.xml");
        EXPECT_NE(xml.find("svrip=\"127.0.0.1\""), std::string::npos);
        EXPECT_NE(xml.find("0x102"), std::string::npos);
        EXPECT_EQ(ReadFile(Folder() + "bakdata.ini"), backup);
        EXPECT_NE(ReadFile(LogPath()).find("转换域名127.0.0.1=====>127.0.0.1"), std::string::npos);
        EXPECT_EQ(table_->subscibe(provider_, "2,000001|", 600001, 0, 1, quoteWindow_), 0);
        EXPECT_EQ(sink_.Count(), 0u);
        Stop();
        MakeReadOnly(Folder() + "bakdata.ini", true);
    }
    MakeReadOnly(Folder() + "bakdata.ini", false);
}

} // namespace
} // namespace vs::hardening
