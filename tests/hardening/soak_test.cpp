// Soak: the stand-in pushes as fast as its threads go into a host that keeps pumping,
// with a connection flap every three seconds. Resident memory stays flat from the first
// fifth of the run (12 s at least) to its end, and when the pushes stop the store holds the last pushed
// values of every code. Runs only when VS_SOAK_SECONDS is set: CI gives it 30 seconds,
// scripts/soak.sh ten minutes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host_fixture.h"

namespace vs::hardening {
namespace {

struct SoakCode {
    char market;
    std::string code;
    int32_t type;
};

double Double(const unsigned char *p) {
    double v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

class SoakTest : public HostTest {};

TEST_F(SoakTest, TopRatePushesWithFlapsKeepMemoryFlatAndTheStoreCurrent) {
    const char *seconds = std::getenv("VS_SOAK_SECONDS");
    if (!seconds || std::atoi(seconds) <= 0) GTEST_SKIP() << "set VS_SOAK_SECONDS (scripts/soak.sh)";
    const int total = std::atoi(seconds);
    ASSERT_NE(Start(), nullptr);

    std::vector<SoakCode> codes;
    std::string sh, sz;
    for (int i = 0; i < 100; ++i) {
        codes.push_back({'1', std::to_string(600000 + i), 0x101});
        codes.push_back({'2', "00" + std::to_string(1000 + i), 0x102});
        sh += "1," + codes[codes.size() - 2].code + "|";
        sz += "2," + codes.back().code + "|";
    }
    const uint32_t rawWindow = module_->NewWindow();
    ASSERT_EQ(table_->subscibe(provider_, sh.c_str(), 600001, 0, 1, quoteWindow_), 0);
    ASSERT_EQ(table_->subscibe(provider_, sz.c_str(), 600001, 0, 0, rawWindow), 0);
    ASSERT_EQ(table_->subscibe(provider_, sh.c_str(), 600001, 0, 0, rawWindow), 0);
    Drain();

    sim_.SetPushRate(1000000); // as fast as the push threads go
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    // The flaps come from a thread of their own, as a quote API's connection events do; the
    // host's thread only pumps. The last seconds push without flaps, so the store must
    // end on a push.
    const double flapsEnd = total - 2.0;
    std::atomic<int> flaps{0};
    std::thread flapper([&] {
        for (double next = 3.0; next < flapsEnd; next += 3.0) {
            while (elapsed() < next) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const int n = flaps.load();
            const int32_t type = n % 3 == 2 ? VA_SIM_ALL_MARKETS : codes[n % 2].type;
            sim_.BreakMarket(type);
            sim_.RestoreMarket(type);
            flaps = n + 1;
        }
    });
    double nextReport = 0;
    uint64_t rssAtFifth = 0, messages = 0;
    VaSimCounters before{};
    sim_.GetCounters(&before);
    while (elapsed() < total) {
        velohost::HostMessage m;
        for (int i = 0; i < 1000 && module_->Pump(&m, 1); ++i) ++messages;
        const double now = elapsed();
        // The first reading waits for a few flaps (at least 12 s).
        if (rssAtFifth == 0 && now >= std::max(total / 5.0, 12.0)) rssAtFifth = ResidentBytes();
        if (now >= nextReport) {
            std::printf("[ soak ] %5.0f s: resident %llu kB, %llu messages handled\n", now,
                        static_cast<unsigned long long>(ResidentBytes() / 1024), static_cast<unsigned long long>(messages));
            std::fflush(stdout);
            nextReport += total >= 300 ? 60 : total / 10.0;
        }
    }
    flapper.join();
    const uint64_t rssAtEnd = ResidentBytes();
    sim_.SetPushRate(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the rounds under way finish
    Drain();
    VaSimCounters after{};
    sim_.GetCounters(&after);
    std::printf("[ soak ] %d s, %d flaps, %lld pushes, %llu messages; resident %llu kB at %.0f s, %llu kB at the end\n",
                total, flaps.load(), static_cast<long long>(after.pushes - before.pushes),
                static_cast<unsigned long long>(messages), static_cast<unsigned long long>(rssAtFifth / 1024), std::max(total / 5.0, 12.0),
                static_cast<unsigned long long>(rssAtEnd / 1024));
    EXPECT_GT(flaps, 0);
    EXPECT_GT(messages, 0u);
    // The ten-minute soak holds growth under 1%. In a short run 1% of a 6 MB process is a
    // single step of a thread's malloc arena, so short runs allow one such step (256 kB)
    // where that is more: a leak at the push rate still shows as megabytes.
    const double allowed = total >= 300 ? rssAtFifth * 0.01 : std::max(rssAtFifth * 0.01, 256.0 * 1024);
    EXPECT_LT(static_cast<double>(rssAtEnd), rssAtFifth + allowed) << "resident memory grew by more than allowed";

    // The store holds what the stand-in last pushed for every code.
    for (const SoakCode &c : codes) {
        SCOPED_TRACE(c.code);
        VaSimTruth truth{};
        ASSERT_EQ(sim_.GetTruth(c.type, c.code.c_str(), &truth), 0);
        unsigned char record[552] = {};
        ASSERT_EQ(table_->GetCachedPrice(provider_, c.market, c.code.c_str(), 1, record), 0);
        EXPECT_EQ(Double(record + 16), truth.last);
        EXPECT_EQ(Double(record + 56), static_cast<double>(truth.volume));
        EXPECT_EQ(Double(record + 72), truth.bidPrice[0]);
    }
}

} // namespace
} // namespace vs::hardening
