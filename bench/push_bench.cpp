// The hot path of the quote feed: a simple-quote push (DealSIMPLEQUOTE and its output
// mode 1 notification to one window) and an order-book push (DealBIDOFF), each for one of
// 10,000 subscribed codes in turn, at the default log threshold. Posts go to a counting
// environment, so memory stays bounded. The baseline copies the bytes a push must write
// (the quote block and one THostQuote) into the same 10,000 records' worth of memory.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "bench_quote_objects.h"
#include "push_feed.h"
#include "platform/platform.h"
#include "push/push_context.h"
#include "push/realtime_handlers.h"
#include "store/host_quote.h"
#include "store/quote_store.h"
#include "support/log_writer.h"
#include "support/time_keys.h"

namespace {

using namespace veloapi;

constexpr int kCodes = bench::kFeedCodes;

using bench::CodeOf;
using bench::CountingEnv;
using bench::Feed;

template <void (*Handler)(vs::PushContext &, char, IPushMessage *)>
void RunPushes(benchmark::State &state) {
    CountingEnv env;
    vs::ScopedEnv scoped(&env);
    Feed feed;
    // Every record's notification item exists before timing: the steady state.
    for (int i = 0; i < kCodes; i++) {
        feed.message.info = &feed.infos[i];
        Handler(feed.ctx, '1', &feed.message);
    }
    // The pushes go round the first `codes` codes: all 10,000, or one (everything cached,
    // which shows the cost of the work itself).
    const int codes = static_cast<int>(state.range(0));
    int at = 0;
    for (auto _ : state) {
        feed.message.info = &feed.infos[at];
        Handler(feed.ctx, '1', &feed.message);
        if (++at == codes) at = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["posts"] = static_cast<double>(env.posts.load());
}

void BM_DealSIMPLEQUOTE_Mode1(benchmark::State &state) { RunPushes<&vs::DealSIMPLEQUOTE>(state); }
BENCHMARK(BM_DealSIMPLEQUOTE_Mode1)->Arg(kCodes)->Arg(1);
// Fixed iteration counts for bench/push_instructions.sh: the difference of the two runs'
// instruction counts is the cost of 100,000 cached pushes, without the warm-up.
BENCHMARK(BM_DealSIMPLEQUOTE_Mode1)->Arg(1)->Iterations(1000);
BENCHMARK(BM_DealSIMPLEQUOTE_Mode1)->Arg(1)->Iterations(101000);

void BM_DealBIDOFF_Mode1(benchmark::State &state) { RunPushes<&vs::DealBIDOFF>(state); }
BENCHMARK(BM_DealBIDOFF_Mode1)->Arg(kCodes)->Arg(1);

// The baseline: the bytes one push must write, a quote block and a THostQuote, copied into
// the memory of one of 10,000 records in turn.
void BM_CopyPushBytes(benchmark::State &state) {
    struct Written {
        TQuoteRecord block;
        THostQuote host;
    };
    std::vector<Written> records(kCodes);
    Written source;
    std::memset(&source, 0x11, sizeof source);
    int at = 0;
    for (auto _ : state) {
        std::memcpy(&records[at], &source, sizeof source);
        benchmark::DoNotOptimize(&records[at]);
        benchmark::ClobberMemory();
        if (++at == kCodes) at = 0;
        source.block.Time++;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyPushBytes);

// ---- What a push is built from, over the same 10,000 records ----

void BM_Part_StoreFind(benchmark::State &state) {
    Feed feed;
    std::vector<std::string> keys;
    for (int i = 0; i < kCodes; i++) keys.push_back(vs::CodeKey('1', CodeOf(i)));
    int at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(feed.store.FRealList.Find(keys[at]));
        if (++at == kCodes) at = 0;
    }
}
BENCHMARK(BM_Part_StoreFind);

void BM_Part_FillHostQuote(benchmark::State &state) {
    Feed feed;
    std::vector<vs::TDataIndex *> records;
    std::vector<THostQuote> items(kCodes);
    for (int i = 0; i < kCodes; i++) records.push_back(feed.store.FRealList.Find(vs::CodeKey('1', CodeOf(i))));
    int at = 0;
    for (auto _ : state) {
        vs::FillHostQuote(*records[at], &items[at]);
        benchmark::ClobberMemory();
        if (++at == kCodes) at = 0;
    }
}
BENCHMARK(BM_Part_FillHostQuote);

void BM_Part_NowTimeInt(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(vs::NowTimeInt());
}
BENCHMARK(BM_Part_NowTimeInt);

void BM_Part_ApiToHostCode(benchmark::State &state) {
    Feed feed;
    int at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(feed.market.ApiToHostCode(feed.infos[at].code));
        if (++at == kCodes) at = 0;
    }
}
BENCHMARK(BM_Part_ApiToHostCode);

} // namespace

namespace {
void BM_Part_FillHostQuoteHot(benchmark::State &state) {
    auto record = vs::NewDataIndex(vs::StoreKind::RealTime, '1', "600000", 0x101, 1);
    THostQuote item;
    for (auto _ : state) {
        vs::FillHostQuote(*record, &item);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Part_FillHostQuoteHot);
} // namespace
