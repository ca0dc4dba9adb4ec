// [Watchdog] BackfillMinutes: read from the server ini, off unless set to a number above 0.
#include <gtest/gtest.h>

#include <string>

#include "config_fixture.h"

namespace vs {
namespace {

using testkit::ConfigTest;

class BackfillSettingTest : public ConfigTest {};

TEST_F(BackfillSettingTest, ReadFromTheWatchdogSection) {
    struct Case {
        const char *ini;
        int32_t value;
    } cases[] = {
        {"", 0},
        {"[Watchdog]\r\nBackfillMinutes=1\r\n", 1},
        {"[Watchdog]\r\nBackfillMinutes=0\r\n", 0},
        {"[Watchdog]\r\nBackfillMinutes=on\r\n", 0},
        {"[InfoServer]\r\nBackfillMinutes=1\r\n", 0},
    };
    for (const Case &c : cases) {
        folder.Write("data_svr.ini", c.ini);
        folder.Write("bakdata.ini", "");
        ProviderSettings fresh;
        fresh.BackfillMinutes = 7;
        ReadConfig(folder.Path(), LogPath(), "", "", names, fresh, switches);
        EXPECT_EQ(fresh.BackfillMinutes.load(), c.value) << c.ini;
    }
}

TEST_F(BackfillSettingTest, RemoteClientModeLeavesItOff) {
    // Without the server ini nothing is read.
    EXPECT_EQ(Run(), ConfigOutcome::kRemoteClient);
    EXPECT_EQ(settings.BackfillMinutes.load(), 0);
}

} // namespace
} // namespace vs
