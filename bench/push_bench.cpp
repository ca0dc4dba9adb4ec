// The hot path of the quote feed: a simple-quote push (DealSIMPLEQUOTE and its output
// mode 1 notification to one window) and an order-book push (DealBIDOFF), each for one of
// N subscribed codes in turn (/1: everything cached; /10000, /100000), at the default log
// threshold. Each push changes what a trade changes (last price, volume, amount; the
// first level's volumes), so the notification item has something to update. Posts go to
// a counting environment, so memory stays bounded.
//
// The floors copy the bytes a push must write, in the same order of codes, into N
// records' worth of memory (so they pay the same cache misses): BM_CopyPushBytes (one
// record, cached) and BM_CopyPushBytes/N for the simple quote (the quote block and one
// THostQuote, 1,944 bytes); BM_CopyBookBytes and BM_CopyBookBytes/N for the order book
// (the quote block's header and levels and the THostQuote's level slots). A push's figure
// is its time over its floor's at the same N, from one run (bench/push_ratios.sh);
// bench/push_instructions.sh counts the instructions of one cached push.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "bench_quote_objects.h"
#include "push_feed.h"
#include "platform/platform.h"
#include "push/push_context.h"
#include "push/quote_dispatch.h"
#include "push/realtime_handlers.h"
#include "store/host_quote.h"
#include "store/quote_store.h"
#include "support/log_writer.h"
#include "support/time_keys.h"

namespace {

using namespace veloapi;

constexpr int kCodes = bench::kFeedCodes;
constexpr int kManyCodes = 100000;

using bench::BenchMessage;
using bench::CodeOf;
using bench::CountingEnv;
using bench::Feed;

// What one push of each kind changes: a trade moves the last price, volume and amount; an
// order-book change moves the first level's volumes.
void ChangeQuote(BenchMessage &m, int64_t n) {
    m.quote.last = 10.4 + 0.01 * static_cast<double>(n & 15);
    m.quote.volume = 4200 + static_cast<int32_t>(n & 0xFFFF);
    m.quote.amount = 123456.5 + static_cast<double>(n & 0xFFFF);
}
void ChangeBook(BenchMessage &m, int64_t n) {
    m.book.bids[0].volume = 100u + static_cast<uint32_t>(n & 0xFFFF);
    m.book.asks[0].volume = 200u + static_cast<uint32_t>(n & 0xFFFF);
}

template <void (*Handler)(vs::PushContext &, char, IPushMessage *), void (*Change)(BenchMessage &, int64_t)>
void RunPushes(benchmark::State &state) {
    CountingEnv env;
    vs::ScopedEnv scoped(&env);
    // The pushes go round the first `codes` codes of the feed (one: everything cached,
    // which shows the cost of the work itself).
    const int codes = static_cast<int>(state.range(0));
    Feed feed(codes > kCodes ? codes : kCodes);
    // Every record's notification item exists before timing: the steady state.
    for (size_t i = 0; i < feed.infos.size(); i++) {
        feed.message.info = &feed.infos[i];
        Handler(feed.ctx, '1', &feed.message);
    }
    int at = 0;
    int64_t n = 0;
    for (auto _ : state) {
        feed.message.info = &feed.infos[static_cast<size_t>(at)];
        Change(feed.message, ++n);
        Handler(feed.ctx, '1', &feed.message);
        if (++at == codes) at = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["posts"] = static_cast<double>(env.posts);
}

void BM_DealSIMPLEQUOTE_Mode1(benchmark::State &state) { RunPushes<&vs::DealSIMPLEQUOTE, &ChangeQuote>(state); }
BENCHMARK(BM_DealSIMPLEQUOTE_Mode1)->Arg(kCodes)->Arg(kManyCodes)->Arg(1);
// Fixed iteration counts for bench/push_instructions.sh: the difference of the two runs'
// instruction counts is the cost of 100,000 cached pushes, without the warm-up.
BENCHMARK(BM_DealSIMPLEQUOTE_Mode1)->Arg(1)->Iterations(1000);
BENCHMARK(BM_DealSIMPLEQUOTE_Mode1)->Arg(1)->Iterations(101000);

void BM_DealBIDOFF_Mode1(benchmark::State &state) { RunPushes<&vs::DealBIDOFF, &ChangeBook>(state); }
BENCHMARK(BM_DealBIDOFF_Mode1)->Arg(kCodes)->Arg(kManyCodes)->Arg(1);
BENCHMARK(BM_DealBIDOFF_Mode1)->Arg(1)->Iterations(1000);
BENCHMARK(BM_DealBIDOFF_Mode1)->Arg(1)->Iterations(101000);

// The quote API's push callback for a simple quote: the dispatch, DealSIMPLEQUOTE and the
// minute line's step (the figure the win32 timing program measures under Wine).
void SimpleQuoteCallback(vs::PushContext &ctx, char, IPushMessage *message) {
    static const int32_t kSimpleQuote = 3;
    vs::DispatchQuotePush(ctx, 1, message, 1, &kSimpleQuote);
}
void BM_PushCallback_Mode1(benchmark::State &state) { RunPushes<&SimpleQuoteCallback, &ChangeQuote>(state); }
BENCHMARK(BM_PushCallback_Mode1)->Arg(kCodes)->Arg(1);
BENCHMARK(BM_PushCallback_Mode1)->Arg(1)->Iterations(1000);
BENCHMARK(BM_PushCallback_Mode1)->Arg(1)->Iterations(101000);

// The memory a push writes into, per record: its quote block and its THostQuote.
struct Written {
    TQuoteRecord block;
    THostQuote host;
};

// Copies `bytes` ranges of a source record into one of `codes` records in turn, in the
// order the push benchmark goes round its codes.
struct Range {
    size_t offset, size;
};
template <size_t N>
void CopyRanges(benchmark::State &state, int codes, const Range (&ranges)[N]) {
    std::vector<Written> records(static_cast<size_t>(codes));
    Written source;
    std::memset(&source, 0x11, sizeof source);
    const auto *from = reinterpret_cast<const unsigned char *>(&source);
    int at = 0;
    for (auto _ : state) {
        auto *to = reinterpret_cast<unsigned char *>(&records[static_cast<size_t>(at)]);
        for (const Range &r : ranges) std::memcpy(to + r.offset, from + r.offset, r.size);
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
        if (++at == codes) at = 0;
        source.block.Time++;
    }
    state.SetItemsProcessed(state.iterations());
}

// A simple quote: the quote block and a THostQuote, 1,944 bytes.
constexpr Range kQuoteBytes[] = {{0, sizeof(Written)}};
static_assert(sizeof(Written) == 1944, "the simple quote's floor copies 1,944 bytes");
// An order book: the quote block's header and levels (0 to 312) and the THostQuote's
// level slots (688 to 1008), 632 bytes.
constexpr Range kBookBytes[] = {{0, offsetof(TQuoteRecord, UpLimit)},
                                {offsetof(Written, host) + offsetof(THostQuote, BidPrice),
                                 offsetof(THostQuote, UpLimit) - offsetof(THostQuote, BidPrice)}};

void BM_CopyPushBytes(benchmark::State &state) { CopyRanges(state, 1, kQuoteBytes); }
BENCHMARK(BM_CopyPushBytes);
void BM_CopyBookBytes(benchmark::State &state) { CopyRanges(state, 1, kBookBytes); }
BENCHMARK(BM_CopyBookBytes);
// BM_CopyPushBytes/10000 and so on: the same copies over N records.
const bool kRegisteredFloors = [] {
    for (int codes : {kCodes, kManyCodes}) {
        benchmark::RegisterBenchmark(("BM_CopyPushBytes/" + std::to_string(codes)).c_str(),
                                     [codes](benchmark::State &state) { CopyRanges(state, codes, kQuoteBytes); });
        benchmark::RegisterBenchmark(("BM_CopyBookBytes/" + std::to_string(codes)).c_str(),
                                     [codes](benchmark::State &state) { CopyRanges(state, codes, kBookBytes); });
    }
    return true;
}();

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
