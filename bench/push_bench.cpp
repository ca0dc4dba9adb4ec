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
#include "platform/platform.h"
#include "push/push_context.h"
#include "push/realtime_handlers.h"
#include "store/host_quote.h"
#include "store/quote_store.h"
#include "support/log_writer.h"
#include "support/time_keys.h"

namespace {

using namespace veloapi;

constexpr int kCodes = 10000;

std::string CodeOf(int i) { return std::to_string(600000 + i); }

using bench::BenchBook;
using bench::BenchQuote;
using bench::Static;

class BenchCodeInfo : public Static<ICodeInfo> {
public:
    std::string code;
    const char *VA_CALL ApiCode() override { return code.c_str(); }
    const char *VA_CALL Name() override { return "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0"; }
    VA_UNUSED_SLOT(5)
    char VA_CALL Status() override { return 'N'; }
    VA_UNUSED_SLOT(7)
    int32_t VA_CALL MarketType() override { return 0x101; }
};

class BenchMessage : public Static<IPushMessage> {
public:
    BenchCodeInfo *info = nullptr;
    BenchQuote quote;
    BenchBook book;
    VA_UNUSED_SLOT(3) VA_UNUSED_SLOT(4)
    ISimpleQuote *VA_CALL SimpleQuote(void *, int32_t) override { return &quote; }
    IOrderBook *VA_CALL OrderBook(void *, int32_t) override { return &book; }
    ICodeInfo *VA_CALL CodeInfo(void *) override { return info; }
    VA_UNUSED_SLOT(8) VA_UNUSED_SLOT(9)
    IMinuteData *VA_CALL MinuteData(void *) override { return nullptr; }
    VA_UNUSED_SLOT(11) VA_UNUSED_SLOT(12) VA_UNUSED_SLOT(13)
    INeeqLevels *VA_CALL NeeqLevels(void *, int32_t) override { return nullptr; }
    VA_UNUSED_SLOT(15)
    INeeqOrders *VA_CALL NeeqOrders(void *, int32_t) override { return nullptr; }
    VA_UNUSED_SLOT(17) VA_UNUSED_SLOT(18) VA_UNUSED_SLOT(19) VA_UNUSED_SLOT(20)
    VA_UNUSED_SLOT(21) VA_UNUSED_SLOT(22) VA_UNUSED_SLOT(23) VA_UNUSED_SLOT(24)
    INeeqCombined *VA_CALL NeeqCombined(void *, int32_t) override { return nullptr; }
    VA_UNUSED_SLOT(26) VA_UNUSED_SLOT(27) VA_UNUSED_SLOT(28)
    IVcm *VA_CALL Vcm(void *) override { return nullptr; }
    ICas *VA_CALL Cas(void *) override { return nullptr; }
    VA_UNUSED_SLOT(31) VA_UNUSED_SLOT(32) VA_UNUSED_SLOT(33) VA_UNUSED_SLOT(34) VA_UNUSED_SLOT(35)
    ISgtStatus *VA_CALL SgtStatus(void *) override { return nullptr; }
    VA_UNUSED_SLOT(37)
    ISgtQuota *VA_CALL SgtQuota(void *) override { return nullptr; }
};

#undef PH

// Counts posts instead of queueing them.
class CountingEnv : public vs::ForwardingEnv {
public:
    CountingEnv() : ForwardingEnv(vs::SystemEnv()) {}
    bool PostWindowMessage(uint32_t, uint32_t, intptr_t, intptr_t) override {
        posts.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    std::atomic<int64_t> posts{0};
};

// 10,000 subscribed codes of market 1 in output mode 1, each with one window.
struct Feed {
    Feed() : market(api, settings, logFile, firstMarketCheck) {
        vs::gLogLevel = 0;
        ctx.api = &api;
        ctx.settings = &settings;
        ctx.market = &market;
        ctx.store = &store;
        ctx.vcm = &vcm;
        ctx.head = &head;
        ctx.minuteIndex = &minuteIndex;
        ctx.logFile = &logFile;
        infos.resize(kCodes);
        for (int i = 0; i < kCodes; i++) {
            infos[i].code = CodeOf(i);
            vs::TDataIndex *record =
                store.FRealList.Add(vs::CodeKey('1', infos[i].code),
                                    vs::NewDataIndex(vs::StoreKind::RealTime, '1', infos[i].code, 0x101, 1));
            vs::AddWindowHandle(record, 1, 1000u + static_cast<uint32_t>(i));
        }
    }
    vs::QuoteApiFunctions api;
    vs::ProviderSettings settings;
    std::string logFile;
    std::atomic<bool> firstMarketCheck{false};
    vs::MarketIndex market;
    vs::QuoteStore store;
    vs::VcmExpiryList vcm;
    VsProviderObject head{};
    std::atomic<int32_t> minuteIndex{0};
    vs::PushContext ctx;
    std::vector<BenchCodeInfo> infos;
    BenchMessage message;
};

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
