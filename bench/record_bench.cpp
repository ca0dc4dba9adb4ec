// The cost of [Record] File on the push path: a simple-quote push through the dispatch
// (the recorder's hook, DealSIMPLEQUOTE, UpdateMinuteLine and the mode 1 notification) for
// one of 10,000 subscribed codes in turn, or always the same code (cached), with recording
// off and on. On, the recorder reads the push and puts its record into the ring; its writer
// thread drains to /dev/null, so the figure is the push path's own and not the disk's. The
// "dropped" counter says whether the ring ever overflowed (then some pushes skipped the copy).
// Compare BM_RecordedPush/on with BM_RecordedPush/off of the same run: the target is a ratio
// of at most 1.3.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <vector>

#include "bench_quote_objects.h"
#include "platform/platform.h"
#include "push/push_context.h"
#include "push/quote_dispatch.h"
#include "push/quote_recorder.h"
#include "store/quote_store.h"
#include "support/log_writer.h"
#include "support/time_keys.h"

namespace {

using namespace veloapi;

constexpr int kCodes = 10000;

class RecordCodeInfo : public bench::Static<ICodeInfo> {
public:
    std::string code;
    const char *VA_CALL ApiCode() override { return code.c_str(); }
    const char *VA_CALL Name() override { return "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0"; }
    VA_UNUSED_SLOT(5)
    char VA_CALL Status() override { return 'N'; }
    VA_UNUSED_SLOT(7)
    int32_t VA_CALL MarketType() override { return 0x101; }
};

// A simple-quote push message: code information and the quote, nothing else.
class QuotePushMessage : public bench::Static<IPushMessage> {
public:
    RecordCodeInfo *info = nullptr;
    bench::BenchQuote quote;
    VA_UNUSED_SLOT(3) VA_UNUSED_SLOT(4)
    ISimpleQuote *VA_CALL SimpleQuote(void *, int32_t) override { return &quote; }
    IOrderBook *VA_CALL OrderBook(void *, int32_t) override { return nullptr; }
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
            infos[i].code = std::to_string(600000 + i);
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
    std::vector<RecordCodeInfo> infos;
    QuotePushMessage message;
};

// range(0): codes gone round; range(1): 1 recording on, 0 off.
void BM_RecordedPush(benchmark::State &state) {
    CountingEnv env;
    vs::ScopedEnv scoped(&env);
    Feed feed;
    vs::QuoteRecorder recorder;
    const bool on = state.range(1) != 0;
    if (on) {
        if (!recorder.Open("/dev/null")) {
            state.SkipWithError("cannot open /dev/null");
            return;
        }
        recorder.Start();
        feed.ctx.recorder = &recorder;
    }
    int32_t kind = 3;
    for (int i = 0; i < kCodes; i++) { // every notification item exists before timing
        feed.message.info = &feed.infos[i];
        vs::DispatchQuotePush(feed.ctx, 1, &feed.message, 1, &kind);
    }
    const int codes = static_cast<int>(state.range(0));
    int at = 0;
    for (auto _ : state) {
        feed.message.info = &feed.infos[at];
        vs::DispatchQuotePush(feed.ctx, 1, &feed.message, 1, &kind);
        if (++at == codes) at = 0;
    }
    feed.ctx.recorder = nullptr;
    recorder.Stop();
    state.SetItemsProcessed(state.iterations());
    state.counters["dropped"] = static_cast<double>(recorder.Dropped());
}
BENCHMARK(BM_RecordedPush)->ArgNames({"codes", "on"})->Args({kCodes, 0})->Args({kCodes, 1})->Args({1, 0})->Args({1, 1});
// Fixed iteration counts for bench/record_instructions.sh: the difference of two runs'
// instruction counts is the cost of 100,000 cached pushes, without the warm-up.
BENCHMARK(BM_RecordedPush)->ArgNames({"codes", "on"})->Args({1, 0})->Args({1, 1})->Iterations(1000);
BENCHMARK(BM_RecordedPush)->ArgNames({"codes", "on"})->Args({1, 0})->Args({1, 1})->Iterations(101000);

} // namespace
