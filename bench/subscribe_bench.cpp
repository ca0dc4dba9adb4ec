// Subscribing codes in one subscibe call: 100 to 100,000 real-time codes of a ready market,
// in shuffled order (a host's watch list is not sorted), against an in-process quote API
// whose objects are static, so the figures are the provider's own. per_code is the time
// per subscribed code: at 100,000 it must stay within 1.5 times the figure at 100 (no
// step that grows with the count). BM_MemoryPerCode measures the heap that 10,000
// subscribed real-time codes hold (no minute line), without a window and with one window
// in output mode 1; without a window the budget is 1,600 bytes per code (bytes_per_code,
// in units of 1,000). memory_per_code (bench/standalone) prints the same figure, also in
// the win32 build.
#include <benchmark/benchmark.h>

#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "bench_provider.h"

namespace {

using bench::BenchProvider;
using bench::ShuffledList;

void BM_SubscribeCodes(benchmark::State &state) {
    const int64_t codes = state.range(0);
    const std::string list = ShuffledList(codes);
#if defined(__GLIBC__)
    // The allocator keeps what an iteration frees, as a running host's heap does: every
    // iteration then measures the provider's work, not the kernel's first touch of fresh
    // pages (which the 100-code runs never pay, their memory being reused).
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
#endif
    // One untimed round first: the large counts run one or two iterations, which would
    // otherwise all pay for fresh pages.
    {
        BenchProvider warmUp;
        warmUp.Provider().subscibe(list.c_str(), 600001, 0, 1, 0);
    }
    for (auto _ : state) {
        state.PauseTiming();
        {
            BenchProvider provider;
            state.ResumeTiming();
            const int32_t result = provider.Provider().subscibe(list.c_str(), 600001, 0, 1, 0);
            state.PauseTiming();
            if (result != 0) state.SkipWithError("subscibe failed");
        }
        state.ResumeTiming();
    }
    state.counters["per_code"] =
        benchmark::Counter(static_cast<double>(codes), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_SubscribeCodes)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

#if defined(__GLIBC__)
size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // large blocks are mapped apart from the heap
}

// Heap held per subscribed code; range(1) 1: subscribed with one window in output mode 1
// (the THostQuote of its notification list included).
void BM_MemoryPerCode(benchmark::State &state) {
    const int64_t codes = state.range(0);
    const uint32_t window = state.range(1) ? 9001 : 0;
    const std::string list = ShuffledList(codes);
    double perCode = 0;
    for (auto _ : state) {
        BenchProvider provider;
        const size_t before = HeapInUse();
        provider.Provider().subscibe(list.c_str(), 600001, window, 1, 0);
        const size_t after = HeapInUse();
        perCode = static_cast<double>(after - before) / static_cast<double>(codes);
    }
    state.counters["bytes_per_code"] = perCode;
}
BENCHMARK(BM_MemoryPerCode)->Args({10000, 0})->Args({10000, 1})->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

} // namespace
