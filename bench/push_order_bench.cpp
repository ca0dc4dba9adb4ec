// The push benchmarks of bench_push in a shuffled order of codes: DealSIMPLEQUOTE (with its
// output mode 1 notification) and DealBIDOFF for one of N subscribed codes at a time, the
// codes visited in one fixed random order. In bench_push the pushes go round the codes in
// the order they were subscribed (and allocated), so the hardware's stride prefetch fetches
// much of a code's memory ahead of its push; here nothing is, as with a live feed, and a
// push waits for every line it reaches through another. A separate executable, so that
// bench_push's own figures of record stay as they are built.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "push_feed.h"
#include "platform/platform.h"
#include "push/realtime_handlers.h"

namespace {

using veloapi::IPushMessage;

// A trade's change for a simple quote, a first-level change for an order book (as in
// bench_push), so the notification item has fields to refresh.
void ChangeFor(bench::BenchMessage &m, int64_t n) {
    m.quote.last = 10.4 + 0.01 * static_cast<double>(n & 15);
    m.quote.volume = 4200 + static_cast<int32_t>(n & 0xFFFF);
    m.quote.amount = 123456.5 + static_cast<double>(n & 0xFFFF);
    m.book.bids[0].volume = 100u + static_cast<uint32_t>(n & 0xFFFF);
    m.book.asks[0].volume = 200u + static_cast<uint32_t>(n & 0xFFFF);
}

template <void (*Handler)(vs::PushContext &, char, IPushMessage *)>
void RunShuffled(benchmark::State &state) {
    bench::CountingEnv env;
    vs::ScopedEnv scoped(&env);
    const int codes = static_cast<int>(state.range(0));
    bench::Feed feed(codes);
    std::vector<bench::BenchCodeInfo *> order;
    for (bench::BenchCodeInfo &info : feed.infos) {
        order.push_back(&info);
        feed.message.info = &info; // every record's notification item exists before timing
        Handler(feed.ctx, '1', &feed.message);
    }
    std::shuffle(order.begin(), order.end(), std::mt19937(12));
    size_t at = 0;
    int64_t n = 0;
    for (auto _ : state) {
        feed.message.info = order[at];
        ChangeFor(feed.message, ++n);
        Handler(feed.ctx, '1', &feed.message);
        if (++at == order.size()) at = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DealSIMPLEQUOTE_Mode1_Shuffled(benchmark::State &state) { RunShuffled<&vs::DealSIMPLEQUOTE>(state); }
BENCHMARK(BM_DealSIMPLEQUOTE_Mode1_Shuffled)->Arg(10000)->Arg(100000);
void BM_DealBIDOFF_Mode1_Shuffled(benchmark::State &state) { RunShuffled<&vs::DealBIDOFF>(state); }
BENCHMARK(BM_DealBIDOFF_Mode1_Shuffled)->Arg(10000)->Arg(100000);

} // namespace
