// finalize while quote API threads push and connections flap, then the host handles
// everything still queued, then a fresh provider: cycle after cycle. No queued notice may
// lead to freed memory (the address sanitizer lane reads each one), every quote API
// reference is released, and no cycle hangs.
//
// VS_SHUTDOWN_CYCLES sets the number of cycles (100 unless given).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "product_fixture.h"
#include "veloshell/vs_list.h"

namespace vs::integration {
namespace {

using velohost::HostMessage;

int Cycles() {
    const char *text = std::getenv("VS_SHUTDOWN_CYCLES");
    int cycles = text ? std::atoi(text) : 0;
    return cycles > 0 ? cycles : 100;
}

// Ends the process when a cycle does not finish in time: a hang cannot be unwound.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : limit_(limit), thread_([this] {
              std::unique_lock<std::mutex> lock(mutex_);
              while (!done_) {
                  const int seen = cycle_;
                  if (!changed_.wait_for(lock, limit_, [&] { return done_ || cycle_ != seen; })) {
                      std::fprintf(stderr, "cycle %d did not finish within %lld s\n", seen,
                                   static_cast<long long>(limit_.count()));
                      std::fflush(stderr);
                      std::abort();
                  }
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    void Next(int cycle) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            cycle_ = cycle;
        }
        changed_.notify_all();
    }

private:
    std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    int cycle_ = -1;
    std::thread thread_;
};

TEST_F(ProductTest, FinalizeUnderLoadLeavesNoNoticeToFreedMemory) {
    const int cycles = Cycles();
    Watchdog watchdog(std::chrono::seconds(60));
    long leftQuoteNotices = 0, statusNotices = 0, pushRounds = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        watchdog.Next(cycle);
        ASSERT_NE(StartProvider(), nullptr) << "cycle " << cycle;
        sim_.SetPushRate(0);
        const VsProviderTable *t = provider_->table;
        ASSERT_EQ(t->subscibe(provider_, "1,600000|1,600001|1,600002|2,000001|2,000002|", 600001, 0, 1, quoteWindow_), 0);
        ASSERT_EQ(t->subscibe(provider_, "1,600003|2,000003|", 600001, 0, 0, quoteWindow_), 0);
        ASSERT_EQ(t->subscibe(provider_, "9,430001|", 700000, 0, 1, quoteWindow_), 0);
        ASSERT_EQ(t->subscibe(provider_, "9,430002|", 700000, 0, 0, quoteWindow_), 0);

        // Four threads push, a fifth breaks and restores the connections.
        std::atomic<bool> stop{false};
        std::atomic<long> rounds{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&] {
                while (!stop) {
                    if (sim_.PushRoundNow() > 0) rounds++;
                    else std::this_thread::yield();
                }
            });
        threads.emplace_back([&] {
            while (!stop) {
                sim_.BreakMarket(VA_SIM_ALL_MARKETS);
                sim_.RestoreMarket(VA_SIM_ALL_MARKETS);
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + cycle % 7 * 5));
        module_->Finalize();
        stop = true;
        for (std::thread &th : threads) th.join();
        pushRounds += rounds;

        // The host handles what is still queued, reading every quote notice's data.
        HostMessage m;
        while (module_->Pump(&m, 0)) {
            if (m.message == VS_WM_STATUS) statusNotices++;
            if (m.message != VS_WM_QUOTE) continue;
            leftQuoteNotices++;
            const VsList *list = reinterpret_cast<const VsList *>(m.lParam);
            volatile unsigned char first = list->count > 0 ? *static_cast<unsigned char *>(list->items[0]) : 0;
            (void)first;
        }
        EXPECT_EQ(sim_.ObjectsAlive(), 0) << "cycle " << cycle;
        if (HasFatalFailure() || leftQuoteNotices > 0) break;
    }
    std::printf("[ shutdown ] %d cycles, %ld push rounds, %ld status notices left queued (kept), %ld quote notices left\n",
                cycles, pushRounds, statusNotices, leftQuoteNotices);
    EXPECT_EQ(leftQuoteNotices, 0) << "finalize takes back every quote notice it can reach";
}

} // namespace
} // namespace vs::integration
