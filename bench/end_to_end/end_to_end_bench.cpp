// End to end: the quote API stand-in's threads push as fast as they can into the provider
// while this thread pumps the posted messages as a host does. Reports the quote
// notifications delivered per second.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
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
    // Both files get the same text, and get it before the module is loaded, so the settings are in
    // place whenever the provider reads them.
    for (const char *name : {"data_svr.ini", "bakdata.ini"}) {
        std::ofstream out(folder + name, std::ios::binary);
        out << kIni;
    }
    // The result is ignored because the folder is already there on a second run.
    mkdir((folder + "log").c_str(), 0755);
    stack = new Stack;
    std::string error;
    if (!stack->module.Load(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    stack->provider = stack->module.GetInstance("", "");
    // Looked up after GetInstance, so the control functions come from the library copy already in
    // the process.
    harness::LoadedLibrary api = harness::LoadedLibrary::AlreadyLoaded(folder + harness::LibraryFileName("veloapi"));
    if (!stack->provider || !api || !stack->sim.Load([&](const char *n) { return api.Symbol(n); })) {
        std::fprintf(stderr, "the provider or the stand-in is missing\n");
        std::exit(1);
    }
    stack->window = stack->module.NewWindow();
    // Another thread may set FConnected, hence the acquire load. Messages are pumped while
    // waiting, and the 200 rounds bound the wait.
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

void BM_EndToEndNotifications(benchmark::State &state) {
    Stack *stack = StartStack();
    const int codes = static_cast<int>(state.range(0));
    stack->sim.SetPushRate(0);
    stack->provider->table->subscibe(stack->provider, CodeList(codes).c_str(), 600001, 1, 1, stack->window);
    velohost::HostMessage m;
    // Empties the queue, so messages left from subscribing are not counted as pushes.
    while (stack->module.Pump(&m, 50)) {
    }
    stack->sim.SetPushRate(1000000); // as fast as the push threads go
    int64_t delivered = 0;
    for (auto _ : state) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (std::chrono::steady_clock::now() < end) {
            // Other messages are taken off the queue too but not counted.
            if (stack->module.Pump(&m, 10) && m.message == VS_WM_QUOTE) ++delivered;
        }
    }
    stack->sim.SetPushRate(0);
    while (stack->module.Pump(&m, 50)) {
    }
    // The rate divides by wall time because of UseRealTime: 1,000,000 messages over 4 windows of
    // 0.5 s give 500,000 per second.
    state.counters["notifications_per_s"] =
        benchmark::Counter(static_cast<double>(delivered), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EndToEndNotifications)->Arg(100)->Arg(1000)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);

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
