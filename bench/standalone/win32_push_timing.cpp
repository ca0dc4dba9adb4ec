// The push path of the Windows build, timed in one process (run it under Wine with
// bench/win32_push_timing.sh): the quote API's push callback work (DispatchQuotePush, a
// simple quote in output mode 1) and DealSIMPLEQUOTE alone, driven directly with prebuilt
// objects for 10,000 codes in turn and for one code, with the window post stubbed, against
// the floor of copying the bytes one push writes (a quote block and a THostQuote) into the
// same 10,000 records in turn. Prints nanoseconds per push, the ratio to the floor, and
// the local-time reads per push: the environment's clock and the process's GetLocalTime
// calls (counted through its import table). Last, the system environment's hung-window
// check before a post, per post with 1, 64 and 2,000 windows.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "push/quote_dispatch.h"
#include "push/realtime_handlers.h"
#include "push_feed.h"
#include "store/host_quote.h"

namespace {

using Clock = std::chrono::steady_clock;

long gGetLocalTimeCalls = 0;
VOID(WINAPI *gRealGetLocalTime)(LPSYSTEMTIME) = nullptr;
VOID WINAPI CountingGetLocalTime(LPSYSTEMTIME st) {
    ++gGetLocalTimeCalls;
    gRealGetLocalTime(st);
}

// Points this executable's import of kernel32's GetLocalTime at the counter.
bool CountGetLocalTime() {
    auto *base = reinterpret_cast<BYTE *>(GetModuleHandleA(nullptr));
    auto *dos = reinterpret_cast<IMAGE_DOS_HEADER *>(base);
    auto *nt = reinterpret_cast<IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    void *target = reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetLocalTime"));
    if (!dir.VirtualAddress || !target) return false;
    for (auto *imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + dir.VirtualAddress); imp->Name; ++imp) {
        for (auto *thunk = reinterpret_cast<IMAGE_THUNK_DATA *>(base + imp->FirstThunk); thunk->u1.Function; ++thunk) {
            if (reinterpret_cast<void *>(thunk->u1.Function) != target) continue;
            DWORD old;
            VirtualProtect(&thunk->u1.Function, sizeof thunk->u1.Function, PAGE_READWRITE, &old);
            gRealGetLocalTime = reinterpret_cast<decltype(gRealGetLocalTime)>(target);
            thunk->u1.Function = reinterpret_cast<decltype(thunk->u1.Function)>(&CountingGetLocalTime);
            VirtualProtect(&thunk->u1.Function, sizeof thunk->u1.Function, old, &old);
            return true;
        }
    }
    return false;
}

// The counting post of the benchmarks, and a count of the environment's clock reads.
class TimingEnv : public bench::CountingEnv {
public:
    vs::LocalTime Now() override {
        ++nowCalls;
        return CountingEnv::Now();
    }
    long nowCalls = 0;
};

struct Figure {
    double nsPerPush;
    double floorNs;                    // the floor's median over the repetitions beside this figure's
    double ratio;                      // the median of each repetition's time over the floor's just before it
    double clockReads, localTimeCalls; // per push
    long localTimeTotal;               // over every repetition
    double seconds;                    // of every repetition, the floor's among them
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

constexpr int kRepetitions = 5;

// The floor: the bytes one push writes (a quote block and a THostQuote) copied into 10,000
// records in turn, as the pushes of 10,000 codes write theirs.
class CopyFloor {
public:
    CopyFloor() : records_(bench::kFeedCodes) { std::memset(&source_, 0x11, sizeof source_); }

    // One repetition: ns per copy.
    double Repetition(int pushes) {
        int at = 0;
        Clock::time_point start = Clock::now();
        for (int i = 0; i < pushes; ++i) {
            std::memcpy(&records_[at], &source_, sizeof source_);
            asm volatile("" : : "r"(&records_[at]) : "memory"); // the copy happens, once per push
            if (++at == bench::kFeedCodes) at = 0;
            source_.block.Time++;
        }
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / pushes;
    }

private:
    struct Written {
        TQuoteRecord block;
        THostQuote host;
    };
    std::vector<Written> records_;
    Written source_;
};

// Each repetition of the pushes follows one of the floor, so a ratio compares two times
// taken a moment apart: the machine is shared, and its speed drifts over a run.
template <class Push> Figure Time(TimingEnv &env, CopyFloor &floor, int codes, int pushes, Push push) {
    std::vector<double> ns, floors, ratios;
    long clock0 = env.nowCalls, local0 = gGetLocalTimeCalls;
    Clock::time_point began = Clock::now();
    for (int r = 0; r < kRepetitions; ++r) {
        floors.push_back(floor.Repetition(pushes));
        int at = 0;
        Clock::time_point start = Clock::now();
        for (int i = 0; i < pushes; ++i) {
            push(at);
            if (++at == codes) at = 0;
        }
        ns.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / pushes);
        ratios.push_back(ns.back() / floors.back());
    }
    const double all = static_cast<double>(kRepetitions) * pushes;
    return Figure{Median(ns),
                  Median(floors),
                  Median(ratios),
                  (env.nowCalls - clock0) / all,
                  (gGetLocalTimeCalls - local0) / all,
                  gGetLocalTimeCalls - local0,
                  std::chrono::duration<double>(Clock::now() - began).count()};
}

LRESULT CALLBACK PlainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The system environment's check before a post (has the window's thread stopped reading its
// queue), asked for windows of this thread in turn: the cost per post with few and with many
// windows, the answers held between the system's answers.
void TimeHungCheck(int pushes) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PlainWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VeloshellTimingWindow";
    RegisterClassA(&wc);
    std::vector<uint32_t> windows;
    for (int i = 0; i < 2000; i++) {
        HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        if (hwnd) windows.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)));
    }
    vs::Env &system = vs::SystemEnv();
    for (size_t count : {size_t(1), size_t(64), windows.size()}) {
        if (count > windows.size()) continue;
        for (size_t i = 0; i < count; i++) system.WindowStopsPumping(windows[i]); // the first answers
        std::vector<double> ns;
        for (int r = 0; r < kRepetitions; ++r) {
            size_t at = 0;
            int stopped = 0;
            Clock::time_point start = Clock::now();
            for (int i = 0; i < pushes; ++i) {
                stopped += system.WindowStopsPumping(windows[at]);
                if (++at == count) at = 0;
            }
            ns.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / pushes);
            if (stopped) std::printf("(a window stopped pumping)\n");
        }
        std::printf("hung-window check %5u windows %6.1f ns/post\n", static_cast<unsigned>(count), Median(ns));
    }
    for (uint32_t w : windows) DestroyWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(w)));
}

void Print(const char *name, int codes, const Figure &f) {
    std::printf("%-16s %5d codes %6.0f ns/push %5.2fx floor (%.1f ns)  per push: %.4f clock reads, %.4f GetLocalTime"
                " (%ld in %.2f s)\n",
                name, codes, f.nsPerPush, f.ratio, f.floorNs, f.clockReads, f.localTimeCalls, f.localTimeTotal,
                f.seconds);
}

} // namespace

int main(int argc, char **argv) {
    // Pushes per repetition: 200,000 for the figures, a few for the win32 lane's run.
    const int pushes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200000;
    const bool counted = CountGetLocalTime();
    TimingEnv env;
    vs::ScopedEnv scoped(&env);
    bench::Feed feed;
    for (int i = 0; i < bench::kFeedCodes; i++) { // every notification item made: the steady state
        feed.message.info = &feed.infos[i];
        vs::DealSIMPLEQUOTE(feed.ctx, '1', &feed.message);
    }
    CopyFloor floor;
    std::printf("floor: %u bytes into %d records, a repetition before each of a figure's%s\n",
                static_cast<unsigned>(sizeof(TQuoteRecord) + sizeof(THostQuote)), bench::kFeedCodes,
                counted ? "" : "  (GetLocalTime not counted: no import found)");
    const int32_t kind = 3;
    for (int codes : {bench::kFeedCodes, 1}) {
        Print("push callback", codes, Time(env, floor, codes, pushes, [&](int at) {
                  feed.message.info = &feed.infos[at];
                  vs::DispatchQuotePush(feed.ctx, 1, &feed.message, 1, &kind);
              }));
        Print("DealSIMPLEQUOTE", codes, Time(env, floor, codes, pushes, [&](int at) {
                  feed.message.info = &feed.infos[at];
                  vs::DealSIMPLEQUOTE(feed.ctx, '1', &feed.message);
              }));
    }
    std::printf("posts stubbed: %lld\n", static_cast<long long>(env.posts));
    TimeHungCheck(pushes);
    return 0;
}
