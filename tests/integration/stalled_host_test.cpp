// A host that stops reading its messages while the stand-in pushes as fast as it can, then
// reads again: the module's memory stays bounded, no quote API thread blocks on a full
// queue, and every code's latest values reach the host soon after it pumps again.
//
// VS_STALL_SECONDS sets how long the host reads nothing (CI runs a short form: four
// seconds, seven under Windows; scripts/stalled-host.sh thirty seconds).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "product_fixture.h"
#include "quote_view.h"
#include "veloshell/records.h"
#include "veloshell/vs_list.h"

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <unistd.h>
#endif

namespace vs::integration {
namespace {

using velohost::HostMessage;

int64_t ResidentBytes() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    return K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)
               ? static_cast<int64_t>(counters.WorkingSetSize)
               : 0;
#else
    long pages = 0, resident = 0;
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE);
#endif
}

// Windows counts a window whose thread has not read its queue for five seconds as one that
// stopped pumping (Wine's queue itself refuses nothing): the short form there lasts longer.
int StallSeconds() {
    const char *text = std::getenv("VS_STALL_SECONDS");
    int seconds = text ? std::atoi(text) : 0;
#ifdef _WIN32
    return seconds > 0 ? seconds : 7;
#else
    return seconds > 0 ? seconds : 4;
#endif
}

int64_t PushesOf(VaSimControl &sim) {
    VaSimCounters counters{};
    sim.GetCounters(&counters);
    return counters.pushes;
}

std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The refused posts that the log's lines report ("投递窗口消息失败N次…"), added up.
long FailedPostsLogged(const std::string &log) {
    const std::string head = "投递窗口消息失败";
    long sum = 0;
    for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1))
        sum += std::atol(log.c_str() + at + head.size());
    return sum;
}

struct Code {
    char market;
    std::string code;
    uint8_t mode;
};

// The quote windows' side of the host: the windows, and reading what was posted to them.
// On Windows they belong to a thread of their own that does not pump until told; on POSIX
// nobody pumps the one queue meanwhile.
class QuoteReader {
public:
    explicit QuoteReader(velohost::HostModule &module) : module_(module) {
#ifdef _WIN32
        thread_ = std::thread([this] {
            for (uint32_t &w : windows_)
                w = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(
                    CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)));
            created_ = true;
            while (!read_) Sleep(10); // the stall: nothing is read
            ReadFor();
            done_ = true;
            for (uint32_t w : windows_) DestroyWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(w)));
        });
        while (!created_) Sleep(1);
#else
        windows_[0] = module_.NewWindow();
        windows_[1] = module_.NewWindow();
#endif
    }
    ~QuoteReader() { Finish(); }

    uint32_t Window(uint8_t mode) const { return windows_[mode]; }

    // Reads until the time is up, or until afterDrainMs after the backlog the stall left
    // is gone (POSIX: the queue seen empty once; Windows: a marker posted behind it);
    // notices after that moment are counted apart.
    void Read(int limitMs, int afterDrainMs) {
        limitMs_ = limitMs;
        afterDrainMs_ = afterDrainMs;
#ifdef _WIN32
        // Wine's queue refuses nothing: the marker, posted once the pushes are over and
        // before the thread reads again (so before any repost), ends the backlog.
        PostMessageA(reinterpret_cast<HWND>(static_cast<uintptr_t>(windows_[0])), kBacklogEnd, 0, 0);
        read_ = true;
        while (!done_) { // the host's own thread pumps meanwhile: the tick runs there
            HostMessage m;
            module_.Pump(&m, 20);
        }
        thread_.join();
#else
        ReadFor();
#endif
    }
    void Finish() {
#ifdef _WIN32
        if (thread_.joinable()) {
            read_ = true;
            thread_.join();
        }
#endif
    }

    std::map<std::string, int> after; // code -> notices after the backlog
    int backlog = 0;                  // notices read before the queue was first empty
    long drainedMs = -1;              // when the backlog was gone

private:
    void Seen(uint32_t window, uint32_t message, intptr_t lParam, bool afterBacklog) {
        if (message != VS_WM_QUOTE || !lParam) return;
        const VsList *list = reinterpret_cast<const VsList *>(lParam);
        if (list->count != 1) return;
        std::string code = window == windows_[1] ? velohost::ReadHostQuote(list->items[0]).code
                                                 : velohost::ReadQuoteRecord(list->items[0]).code;
        if (afterBacklog) after[code]++;
        else backlog++;
    }

    void ReadFor() {
        const auto start = std::chrono::steady_clock::now();
        auto elapsedMs = [&] {
            return static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        };
        bool drained = false;
        while (elapsedMs() < limitMs_ && !(drained && elapsedMs() > drainedMs + afterDrainMs_)) {
#ifdef _WIN32
            MSG msg;
            if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
                continue;
            }
            if (msg.message == kBacklogEnd) {
                drainedMs = elapsedMs();
                drained = true;
                continue;
            }
            Seen(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(msg.hwnd)), msg.message, msg.lParam, drained);
#else
            HostMessage m;
            if (!module_.Pump(&m, drained ? 20 : 0)) {
                if (!drained) drainedMs = elapsedMs();
                drained = true;
                continue;
            }
            Seen(m.window, m.message, m.lParam, drained);
#endif
        }
    }

    velohost::HostModule &module_;
    uint32_t windows_[2] = {};
#ifdef _WIN32
    static constexpr UINT kBacklogEnd = WM_USER + 77;
#endif
    int limitMs_ = 0, afterDrainMs_ = 0;
#ifdef _WIN32
    std::thread thread_;
    std::atomic<bool> created_{false}, read_{false}, done_{false};
#endif
};

TEST_F(ProductTest, HostThatStopsPumpingGetsEveryCodesLatestValuesWhenItPumpsAgain) {
    ASSERT_NE(StartProvider(), nullptr);
    VaSimControl &sim = sim_;
    auto Pushes = [&] { return PushesOf(sim); };
    sim.SetPushRate(0);
    const VsProviderTable *t = provider_->table;
    QuoteReader reader(*module_);
    std::vector<Code> codes;
    std::string modeOne, modeZero;
    for (int i = 0; i < 20; ++i) {
        codes.push_back({'1', std::to_string(600000 + i), 1});
        modeOne += "1," + codes.back().code + "|";
        char sz[8];
        std::snprintf(sz, sizeof sz, "%06d", 1 + i);
        codes.push_back({'2', sz, 0});
        modeZero += std::string("2,") + sz + "|";
    }
    ASSERT_EQ(t->subscibe(provider_, modeOne.c_str(), 600001, 0, 1, reader.Window(1)), 0);
    ASSERT_EQ(t->subscibe(provider_, modeZero.c_str(), 600001, 0, 0, reader.Window(0)), 0);
    const size_t logBefore = ReadAll(LogPath()).size(); // the day's file may hold earlier runs

    const int64_t residentAtStart = ResidentBytes();
    sim.SetPushRate(1000000); // as fast as the stand-in's push threads go
    const int seconds = StallSeconds();
    int64_t pushes = Pushes(), peakResident = residentAtStart;
    for (int s = 0; s < seconds; ++s) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < until) {
#ifdef _WIN32
            HostMessage m; // the host's own thread keeps pumping: the tick runs
            module_->Pump(&m, 50);
#else
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
#endif
        }
        const int64_t now = Pushes();
        EXPECT_GT(now, pushes) << "the stand-in's push threads went on in second " << s;
        pushes = now;
        peakResident = std::max(peakResident, ResidentBytes());
    }
    sim.SetPushRate(0);
    for (int64_t last = -1; last != Pushes();) { // the last round is over
        last = Pushes();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const int64_t growth = peakResident - residentAtStart;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Under the sanitizers freed memory is held in quarantine and shadowed: no bound there.
    EXPECT_LT(growth, 64ll << 20);
#endif

    reader.Read(2000, 2000);
    const long failed = FailedPostsLogged(ReadAll(LogPath()).substr(logBefore));
    std::printf("[ stalled ] %d s, %lld pushes, resident +%lld kB, refused posts %ld, backlog %d, "
                "drained after %ld ms, notices after it %zu codes\n",
                seconds, static_cast<long long>(pushes), static_cast<long long>(growth >> 10), failed, reader.backlog,
                reader.drainedMs, reader.after.size());
    for (const Code &c : codes) {
        VaSimTruth truth{};
        ASSERT_EQ(sim.GetTruth(c.market == '1' ? 0x101 : 0x102, c.code.c_str(), &truth), 0);
        unsigned char record[1392] = {};
        ASSERT_EQ(t->GetCachedHostPrice(provider_, c.market, c.code.c_str(), 1, record), 0) << c.code;
        velohost::QuoteView view = velohost::ReadHostQuote(record);
        EXPECT_DOUBLE_EQ(view.last, truth.last) << c.code;
        EXPECT_DOUBLE_EQ(view.volume, truth.volume) << c.code;
        // Where posts were refused or held back, the notice after the last push is the
        // tick's repost; otherwise (a stall too short for either) it is the push's own.
        if (failed > 0) {
            EXPECT_GE(reader.after[c.code], 1) << c.code << ": no notice after the backlog";
        }
    }
    if (failed == 0) {
        EXPECT_GE(reader.backlog, static_cast<int>(codes.size()));
    }
#ifndef _WIN32
    EXPECT_GT(failed, 0) << "the POSIX queue holds 10,000 messages";
    EXPECT_LE(reader.backlog, 10000);
#else
    if (seconds > 5) {
        EXPECT_GT(failed, 0) << "the window's thread stopped pumping";
    }
#endif
}

} // namespace
} // namespace vs::integration
