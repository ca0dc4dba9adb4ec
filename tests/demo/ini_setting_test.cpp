// The demo's ini writer: one key set, every other line kept as it was.
#include "ini_setting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string Path() { return std::string(VS_BIN_DIR) + "/demo_ini_setting_test.ini"; }

std::string Read() {
    std::ifstream in(Path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DemoIniSetting, SetsOneKeyAndKeepsTheRest) {
    const struct {
        const char *name;
        const char *before; // null: no file
        const char *after;
    } cases[] = {
        {"no file", nullptr, "[Watchdog]\r\nSilentSeconds=5\r\n"},
        {"no section", "[A]\r\nx=1\r\n", "[A]\r\nx=1\r\n[Watchdog]\r\nSilentSeconds=5\r\n"},
        {"key replaced", "[watchdog]\r\n silentseconds = 60\r\nAllHours=1\r\n[B]\r\n",
         "[watchdog]\r\nSilentSeconds=5\r\nAllHours=1\r\n[B]\r\n"},
        {"key added to its section", "[Watchdog]\r\nAllHours=1\r\n\r\n[B]\r\ny=2\r\n",
         "[Watchdog]\r\nAllHours=1\r\nSilentSeconds=5\r\n\r\n[B]\r\ny=2\r\n"},
        {"same key in another section untouched", "[B]\r\nSilentSeconds=9\r\n[Watchdog]\r\n",
         "[B]\r\nSilentSeconds=9\r\n[Watchdog]\r\nSilentSeconds=5\r\n"},
    };
    for (const auto &c : cases) {
        std::remove(Path().c_str());
        if (c.before) std::ofstream(Path(), std::ios::binary) << c.before;
        ASSERT_TRUE(velohost::SetIniValue(Path(), "Watchdog", "SilentSeconds", "5")) << c.name;
        EXPECT_EQ(Read(), c.after) << c.name;
        EXPECT_EQ(velohost::IniValue(Path(), "WATCHDOG", "silentSeconds"), "5") << c.name;
    }
    EXPECT_EQ(velohost::IniValue(Path(), "B", "SilentSeconds"), "9");
    EXPECT_EQ(velohost::IniValue(Path(), "B", "missing"), "");
    EXPECT_TRUE(velohost::HasIniKey(Path(), "watchdog", "SILENTSECONDS"));
    EXPECT_FALSE(velohost::HasIniKey(Path(), "Watchdog", "BackfillMinutes"));
    EXPECT_FALSE(velohost::HasIniKey(Path(), "Other", "SilentSeconds"));
    std::remove(Path().c_str());
}

} // namespace
