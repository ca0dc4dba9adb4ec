// End to end: the quote API stand-in's push thread (one) pushes as fast as it can into the
// provider while this thread pumps the posted messages as a host does. Reports the quote
// notifications delivered per second, beside the provider-only rate of the same code count
// measured in the same run: the same stand-in pushes into the same provider from one thread
// while nobody pumps (the queue is emptied between rounds, outside the timing), and the
// ratio of the two.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "harness/executable_folder.h"
#include "harness/loaded_library.h"
#include "host_module.h"
#include "veloapi_control.h"
#include "veloshell/host_abi.h"

namespace {

const char kIni[] =
    "[log_content]\r\nLogLevel=0\r\n"
    "[StockServer]\r\nserverIP=127.0.0.1\r\nserverPort=7709\r\n"
    "[FutureServer]\r\nserverIP=127.0.0.1\r\nserverPort=7710\r\n";

struct Stack {
    velohost::HostModule module;
    VaSimControl sim;
    VsProviderObject *provider = nullptr;
    uint32_t window = 0;
};

Stack *StartStack() {
    static Stack *stack = nullptr;
    if (stack) return stack;
    std::string folder = harness::ExecutableFolder();
    for (const char *name : {"data_svr.ini", "bakdata.ini"}) {
        std::ofstream out(folder + name, std::ios::binary);
        out << kIni;
    }
    mkdir((folder + "log").c_str(), 0755);
    stack = new Stack;
    std::string error;
    harness::LoadedLibrary api = harness::LoadedLibrary::Open(folder + harness::LibraryFileName("veloapi"));
    if (!api || !stack->sim.Load([&](const char *n) { return api.Symbol(n); })) {
        std::fprintf(stderr, "the stand-in is missing\n");
        std::exit(1);
    }
    stack->sim.SetPushThreads(1);
    if (!stack->module.Load(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    stack->provider = stack->module.GetInstance("", "");
    if (!stack->provider) {
        std::fprintf(stderr, "the provider is missing\n");
        std::exit(1);
    }
    stack->window = stack->module.NewWindow();
    for (int i = 0; i < 200 && !__atomic_load_n(&stack->provider->FConnected, __ATOMIC_ACQUIRE); ++i) {
        velohost::HostMessage m;
        stack->module.Pump(&m, 25);
    }
    return stack;
}

// codes: Shanghai and Shenzhen codes subscribed in one request.
std::string CodeList(int codes) {
    std::string list;
    for (int i = 0; i < codes; ++i) {
        char entry[32];
        // Odd entries go to market 2 and even ones to market 1: i = 0 gives "1,600000|", i = 1
        // gives "2,000002|" and i = 2 gives "1,600002|".
        std::snprintf(entry, sizeof(entry), "%c,%06d|", i % 2 ? '2' : '1', i % 2 ? 1 + i : 600000 + i);
        list += entry;
    }
    return list;
}

// Quote notifications per second of each code count, as measured so far in this run.
std::map<int, double> &ProviderOnlyRates() {
    static std::map<int, double> rates;
    return rates;
}

void Subscribe(Stack *stack, int codes) {
    stack->sim.SetPushRate(0);
    stack->provider->table->subscibe(stack->provider, CodeList(codes).c_str(), 600001, 1, 1, stack->window);
    velohost::HostMessage m;
    while (stack->module.Pump(&m, 50)) {
    }
}

// Empties the queue; the quote notifications it held.
int64_t Drain(Stack *stack) {
    int64_t quotes = 0;
    velohost::HostMessage m;
    while (stack->module.Pump(&m, 0))
        if (m.message == VS_WM_QUOTE) ++quotes;
    return quotes;
}

// The provider alone: rounds of pushes of every code from this one thread, nobody pumping
// while they run. Runs before the end-to-end figure of the same code count.
void BM_ProviderOnlyNotifications(benchmark::State &state) {
    Stack *stack = StartStack();
    const int codes = static_cast<int>(state.range(0));
    Subscribe(stack, codes);
    int64_t delivered = 0;
    std::chrono::steady_clock::duration pushing{};
    for (auto _ : state) {
        // Rounds of up to 2,000 notifications stay well below the queue's 10,000.
        auto start = std::chrono::steady_clock::now();
        for (int pushed = 0; pushed < 2000; pushed += codes) stack->sim.PushRoundNow();
        pushing += std::chrono::steady_clock::now() - start;
        state.PauseTiming();
        delivered += Drain(stack);
        state.ResumeTiming();
    }
    const double rate = static_cast<double>(delivered) / std::chrono::duration<double>(pushing).count();
    state.counters["notifications_per_s"] = rate;
    ProviderOnlyRates()[codes] = rate;
}

void BM_EndToEndNotifications(benchmark::State &state) {
    Stack *stack = StartStack();
    const int codes = static_cast<int>(state.range(0));
    Subscribe(stack, codes);
    velohost::HostMessage m;
    stack->sim.SetPushRate(1000000); // as fast as the push thread goes
    int64_t delivered = 0;
    auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (std::chrono::steady_clock::now() < end) {
            if (stack->module.Pump(&m, 10) && m.message == VS_WM_QUOTE) ++delivered;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    stack->sim.SetPushRate(0);
    while (stack->module.Pump(&m, 50)) {
    }
    state.counters["notifications_per_s"] =
        benchmark::Counter(static_cast<double>(delivered), benchmark::Counter::kIsRate);
    auto alone = ProviderOnlyRates().find(codes);
    if (alone != ProviderOnlyRates().end() && alone->second > 0)
        state.counters["of_provider_only"] = static_cast<double>(delivered) / seconds / alone->second;
}
// Each code count: the provider alone first, then end to end with the ratio to it.
BENCHMARK(BM_ProviderOnlyNotifications)->Arg(100)->UseRealTime();
BENCHMARK(BM_EndToEndNotifications)->Arg(100)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProviderOnlyNotifications)->Arg(1000)->UseRealTime();
BENCHMARK(BM_EndToEndNotifications)->Arg(1000)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Finalizing waits until all runs are over because they share the stack. If a filter selected
    // no benchmark, StartStack builds it here first.
    if (Stack *stack = StartStack()) stack->module.Finalize();
    benchmark::Shutdown();
    return 0;
}
