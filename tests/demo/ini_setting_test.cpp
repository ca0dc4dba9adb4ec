// The demo's ini writer: one key set in place, the rest of the file byte for byte.
#include "ini_setting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The test runs in the bin folder.
std::string Path() { return "ini_setting_test.ini"; }

std::string Written(const std::string &before) {
    std::ofstream(Path(), std::ios::binary) << before;
    EXPECT_TRUE(velohost::SetIniValue(Path(), "Watchdog", "BackfillMinutes", "1"));
    std::ifstream in(Path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(IniSetting, SetsOneKeyAndKeepsTheRest) {
    const struct {
        const char *before, *after;
    } cases[] = {
        {"[A]\r\nx=1\r\n", "[A]\r\nx=1\r\n[Watchdog]\r\nBackfillMinutes=1\r\n"},
        {"[watchdog]\r\nbackfillminutes=0\r\n[B]\r\ny=2\r\n", "[watchdog]\r\nBackfillMinutes=1\r\n[B]\r\ny=2\r\n"},
        {"[Watchdog]\r\nSilentSeconds=30\r\n\r\n[B]\r\n", "[Watchdog]\r\nSilentSeconds=30\r\nBackfillMinutes=1\r\n\r\n[B]\r\n"},
        {"", "[Watchdog]\r\nBackfillMinutes=1\r\n"},
    };
    for (const auto &c : cases) EXPECT_EQ(Written(c.before), c.after) << c.before;
    EXPECT_TRUE(velohost::HasIniKey(Path(), "WATCHDOG", "backfillMinutes"));
    EXPECT_FALSE(velohost::HasIniKey(Path(), "Watchdog", "SilentSeconds"));
    std::remove(Path().c_str());
    EXPECT_FALSE(velohost::SetIniValue(Path(), "Watchdog", "BackfillMinutes", "1")) << "no file, nothing written";
}

} // namespace
