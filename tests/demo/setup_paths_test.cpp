// velohost in a folder of its own with one thing wrong: each bad setup gets its plain-words
// message and its exit status, and a good setup runs to its summary and names a log file
// that exists.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#if defined(VS_HAVE_DEMO)
#include "velohost_run.h"

namespace {

namespace fs = std::filesystem;

using vs::testkit::DemoRun;

class DemoFolder {
public:
    explicit DemoFolder(const std::string &name) : path_(fs::path(VS_BIN_DIR) / "demo-setup" / name) {
        fs::remove_all(path_);
        fs::create_directories(path_);
        for (const char *file : {"velohost", "libveloshell.so", "libveloapi.so"})
            fs::copy_file(fs::path(VS_BIN_DIR) / file, path_ / file);
    }
    ~DemoFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    fs::path File(const std::string &name) const { return path_ / name; }
    void Write(const std::string &name, const std::string &text) const {
        std::ofstream(File(name), std::ios::binary) << text;
    }
    DemoRun Start(const std::string &args) const { return vs::testkit::RunVelohost(path_, args); }

private:
    fs::path path_;
};

struct SetupCase {
    const char *name;
    std::function<void(const DemoFolder &)> spoil;
    const char *args;
    int status;
    std::vector<std::string> says;
};

TEST(DemoSetup, EachBadSetupSaysWhyAndExitsWithItsStatus) {
    // A well-formed address, so the case that uses it fails over the market that is not served and
    // not over the ini files.
    const std::string loopback = "[StockServer]\nserverIP=127.0.0.1\nserverPort=7709\n";
    const auto bothInis = [](const std::string &text) {
        // The text is captured by value because the returned function runs later, when the
        // parameter of the outer one is gone.
        return [text](const DemoFolder &f) {
            f.Write("data_svr.ini", text);
            f.Write("bakdata.ini", text);
        };
    };
    // The expected statuses tell the failures apart: 1 for the absent library, 3 when no market
    // connects, 4 for a watch entry that cannot be served and 5 for an unusable log folder. The
    // port "77O9" contains the letter O, not a zero.
    const std::vector<SetupCase> cases = {
        {"no_quote_api", [](const DemoFolder &f) { fs::remove(f.File("libveloapi.so")); }, "--seconds 1", 1,
         {"libveloapi.so is missing", "build the stand-in"}},
        {"corrupt_ini", bothInis("this is ]] no [[ ini\n\x01\x02"), "--seconds 1", 3,
         {"no market connected", "data_svr.ini", "[StockServer] serverIP=(missing)",
          "NEWHQSERVER.xml, which the quote API connects to: none", "veloapi_sim.log ends with"}},
        {"empty_ini", bothInis(""), "--seconds 1", 3, {"no market connected", "no stock connection"}},
        {"port_not_a_number", bothInis("[StockServer]\nserverIP=127.0.0.1\nserverPort=77O9\n"), "--seconds 1", 3,
         {"serverPort=\"77O9\"", "not a number (read as -1), so no stock connection"}},
        {"log_is_a_file", [](const DemoFolder &f) { f.Write("log", "not a folder"); }, "--seconds 1", 5,
         {"log is not a folder", "a file of that name is in the way"}},
        {"unknown_market", [](const DemoFolder &) {}, "--seconds 1 --watch '1,600000|x,999|'", 4,
         {"answered -1", "x,999: 'x' is none of the host market codes",
          "the provider's message: \xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8\xE8\xBF\x9E\xE6\x8E\xA5\xE8\xB6\x85\xE6\x97\xB6"}},
        {"market_not_served", bothInis(loopback), "--seconds 1 --watch '1,600000|5,IF2603|'", 4,
         {"5,IF2603: CFFEX (API market type 0x303) is not ready: NEWHQSERVER.xml does not list it"}},
    };
    for (const SetupCase &c : cases) {
        SCOPED_TRACE(c.name);
        DemoFolder folder(c.name);
        // Spoiling comes after the copies are in place and before the start, because a case may
        // delete one of the copied files.
        c.spoil(folder);
        const DemoRun run = folder.Start(c.args);
        EXPECT_EQ(run.status, c.status) << run.output;
        for (const std::string &text : c.says)
            EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
        // A bad setup must stop before the summary; the right message followed by a normal run
        // would still be wrong.
        EXPECT_EQ(run.output.find("summary after"), std::string::npos) << run.output;
    }
}

TEST(DemoSetup, AGoodSetupRunsToItsSummaryAndNamesALogThatExists) {
    DemoFolder folder("good");
    const DemoRun run = folder.Start("--seconds 1 --watch '1,600000|2,000001|'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("summary after"), std::string::npos) << run.output;
    const std::string marker = "log file: ";
    const size_t at = run.output.find(marker);
    ASSERT_NE(at, std::string::npos) << run.output;
    // The path lies between the marker and " (iconv". With the marker at 100 and the end at 140,
    // the ten marker characters are skipped and 30 characters from 110 on are taken.
    const size_t end = run.output.find(" (iconv", at);
    EXPECT_TRUE(fs::exists(run.output.substr(at + marker.size(), end - at - marker.size()))) << run.output;
}

TEST(DemoSetup, WatchdogOptionWritesTheSettingAndShowsTheRenewalOfASilencedFeed) {
    DemoFolder folder("watchdog");
    const DemoRun run = folder.Start("--seconds 6 --watch '1,600000|2,000001|' --watchdog 2 --silence-at 1");
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(folder.File("data_svr.ini"), std::ios::binary);
    const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(ini.find("[Watchdog]\r\nSilentSeconds=2\r\nAllHours=1\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[FutureServer]"), std::string::npos) << "the sample settings stay";
    EXPECT_NE(run.output.find("scripted silence of the Shanghai feed"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(reinterpret_cast<const char *>(
                  u8"provider log: 市场[257]连接正常但已2秒未收到行情推送，第1次执行单市场重订阅")),
              std::string::npos)
        << run.output;
}

// --backfill switches the setting on in the folder's ini, breaks Shanghai for five minutes of
// the stand-in's clock and shows the line around the break; a run without it switches it off.
TEST(DemoSetup, BackfillShowsTheMinutesOfTheBreakAndOwnsItsSetting) {
    DemoFolder folder("backfill");
    const DemoRun run = folder.Start("--seconds 4 --break-at 1 --backfill --watch '1,600000|'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("minute line of 1,600000 around the break"), std::string::npos) << run.output;
    size_t filled = 0;
    for (size_t at = run.output.find("of the break, filled"); at != std::string::npos;
         at = run.output.find("of the break, filled", at + 1))
        filled++;
    EXPECT_EQ(filled, 4u) << run.output;
    auto ini = [&] {
        std::ifstream in(folder.File("data_svr.ini"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_NE(ini().find("[Watchdog]\r\nBackfillMinutes=1\r\n"), std::string::npos) << ini();
    ASSERT_EQ(folder.Start("--seconds 1 --watch '1,600000|'").status, 0);
    EXPECT_NE(ini().find("BackfillMinutes=0\r\n"), std::string::npos) << ini();
}

} // namespace
#endif
