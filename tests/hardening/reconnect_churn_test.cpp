// Reconnect churn: 1,000 codes of seven market types subscribed for real-time quotes (a
// hundred also for time-sharing) and fifty codes only for time-sharing, the stand-in
// breaking every market and bringing them back one by one, again and again.
// Each restore renews exactly what the renewal rule says (the reporting market's keys
// while others are still down, every key once when the last group is back, never a
// time-sharing-only code), resident
// memory stays flat, and afterwards every code with a window in output mode 0 or 1 is
// notified after its last push.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "host_fixture.h"
#include "veloshell/vs_list.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VS_SANITIZED 1
#else
#define VS_SANITIZED 0
#endif

namespace vs::hardening {
namespace {

// The sanitizer lanes run a tenth and a twentieth of the cycles (their shadow memory and
// quarantine also make resident memory meaningless there: only the other lanes weigh it).
#if defined(__SANITIZE_THREAD__)
constexpr int kCycles = 50;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int kCycles = 100;
#else
constexpr int kCycles = 1000;
#endif

struct Group {
    char market;
    const char *format; // code pattern with one %d
    int first, count;
    int32_t apiType;    // the type the renewal looks the key up under
    int32_t function;   // 600001 through subscibe; others through subscribeex
    int window;         // 0 none, 1 host quotes (mode 1), 2 raw copies (mode 0), 3 NEEQ copies
};

const Group kGroups[] = {
    {'1', "%06d", 600000, 250, 0x101, 600001, 1},
    {'2', "%06d", 1, 250, 0x102, 600001, 2},
    {'9', "%06d", 430001, 100, 0x10B, 700000, 3},
    {'I', "%05d", 100, 100, 0x506, 600001, 1},
    {'J', "%05d", 2000, 100, 0x507, 600001, 0},
    {'5', "IF%04d", 2601, 100, 0x303, 600001, 2},
    {'1', "%08d", 10000001, 100, 0xD01, 500000, 1},
};
// Served types: the rows of markets 1, 2, 9, I, J and 5.
const int32_t kServed[] = {0x101, 0x102, 0x10B, 0x201, 0x202, 0x506, 0x507, 0xD01, 0xD02, 0x303, 0x1103};

std::string Code(const Group &g, int i) {
    char text[32];
    std::snprintf(text, sizeof text, g.format, g.first + i);
    return text;
}

class ReconnectChurnTest : public HostTest {
protected:
    int64_t Renewals() {
        VaSimCounters c{};
        sim_.GetCounters(&c);
        return c.subStock[1];
    }
};

TEST_F(ReconnectChurnTest, EveryRestoreRenewsByTheRuleAndMemoryStaysFlat) {
    HostConfig config;
    config.extra = "[InfoServer]\r\nCustomInitMaket=1\r\n[CustomInitMaket]\r\nMarket=129IJ5\r\n";
    ASSERT_NE(Start(config), nullptr);
    const uint32_t windows[4] = {0, module_->NewWindow(), module_->NewWindow(), module_->NewWindow()};
    const uint8_t modes[4] = {0, 1, 0, 1};

    std::map<int32_t, int64_t> keysOfType;
    int64_t keys = 0;
    std::set<std::string> notified; // "<window>|<code>" of every code that has a window
    for (const Group &g : kGroups) {
        std::string list, markets, codes, functions;
        for (int i = 0; i < g.count; ++i) {
            const std::string code = Code(g, i);
            list += std::string(1, g.market) + "," + code + "|";
            markets += std::string(1, g.market) + "|";
            codes += code + "|";
            functions += std::to_string(g.function) + "|";
            if (g.window) notified.insert(std::to_string(g.window) + "|" + code);
        }
        if (g.function == 600001)
            ASSERT_EQ(table_->subscibe(provider_, list.c_str(), 600001, 0, modes[g.window], windows[g.window]), 0);
        else
            ASSERT_EQ(table_->subscribeex(provider_, markets.c_str(), codes.c_str(), 0, modes[g.window],
                                          windows[g.window], functions.c_str()),
                      0);
        keysOfType[g.apiType] += g.count;
        keys += g.count;
        Drain();
    }
    ASSERT_EQ(keys, 1000);
    // Time-sharing too: a hundred of the Shanghai codes, and fifty Shenzhen codes only for
    // time-sharing, which have no real-time key and are never renewed.
    std::string minutes;
    for (int i = 0; i < 100; ++i) minutes += "1," + Code(kGroups[0], i) + "|";
    for (int i = 0; i < 50; ++i) minutes += "2," + Code(Group{'2', "%06d", 3001, 50, 0x102, 600002, 0}, i) + "|";
    ASSERT_EQ(table_->subscibe(provider_, minutes.c_str(), 600002, 0, 1, windows[1]), 0);
    Drain();

    uint64_t rssAtTenth = 0, rssAtEnd = 0;
    int64_t fullRenewals = 0;
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        ASSERT_GT(sim_.BreakMarket(VA_SIM_ALL_MARKETS), 0);
        bool fullSeen = false;
        for (int32_t type : kServed) {
            const int64_t before = Renewals();
            ASSERT_EQ(sim_.ReportState(type, 6), 1);
            const int64_t renewed = Renewals() - before;
            const int64_t single = keysOfType.count(type) ? keysOfType[type] : 0;
            if (fullSeen) {
                ASSERT_EQ(renewed, 0) << "cycle " << cycle << ", type " << type << ": nothing after the full renewal";
            } else if (renewed == keys && single != keys) {
                fullSeen = true; // the report that completes the set renews every key once
            } else {
                ASSERT_EQ(renewed, single) << "cycle " << cycle << ", type " << type << ": only its own keys";
            }
        }
        ASSERT_TRUE(fullSeen) << "cycle " << cycle << ": every key renewed after the full restore";
        ++fullRenewals;
        if (cycle % 50 == 0) sim_.PushRoundNow(); // pushes between the reconnects
        Drain();
        if (cycle == kCycles / 10) rssAtTenth = ResidentBytes();
    }
    rssAtEnd = ResidentBytes();
    EXPECT_EQ(fullRenewals, kCycles);
    std::printf("[ churn ] %d cycles of 1000 codes; resident memory %llu kB at cycle %d, %llu kB at cycle %d\n",
                kCycles, static_cast<unsigned long long>(rssAtTenth / 1024), kCycles / 10,
                static_cast<unsigned long long>(rssAtEnd / 1024), kCycles);
    if (!VS_SANITIZED) {
        EXPECT_LT(static_cast<double>(rssAtEnd), rssAtTenth * 1.01) << "resident memory grew by 1% or more";
    }

    // The last push of every code, then a notification of each code with a window.
    Drain();
    seen_.clear();
    ASSERT_GT(sim_.PushRoundNow(), 0);
    auto codeOf = [&](const velohost::HostMessage &m) -> std::string {
        if (m.lParam == 0) return "";
        if (m.window == windows[3]) { // NEEQ in mode 1: the address of the record's NEEQ block itself
            const char *block = reinterpret_cast<const char *>(m.lParam);
            return "3|" + std::string(block + 1, strnlen(block + 1, 39));
        }
        const VsList *list = reinterpret_cast<const VsList *>(m.lParam);
        if (list->count < 1) return "";
        const char *item = static_cast<const char *>(list->items[0]);
        if (m.window == windows[1]) return "1|" + std::string(item + 1, static_cast<uint8_t>(item[0]));
        if (m.window == windows[2]) return "2|" + std::string(item + 5, strnlen(item + 5, 7));
        return "";
    };
    std::set<std::string> missing = notified;
    PumpUntil(
        [&](const velohost::HostMessage &m) {
            if (m.message == VS_WM_QUOTE) missing.erase(codeOf(m));
            return missing.empty();
        },
        10000);
    EXPECT_TRUE(missing.empty()) << missing.size() << " codes not notified after their last push, e.g. "
                                 << (missing.empty() ? "" : *missing.begin());
}

} // namespace
} // namespace vs::hardening
