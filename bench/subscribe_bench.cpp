// Subscribing codes in one subscibe call: 100 to 100,000 real-time codes of a ready market,
// in shuffled order (a host's watch list is not sorted), against an in-process quote API
// whose objects are static, so the figures are the provider's own. per_code is the time
// per subscribed code: at 100,000 it must stay within 1.5 times the figure at 100 (no
// step that grows with the count). BM_MemoryPerCode measures the heap that 10,000
// subscribed real-time codes hold (no minute line), without a window and with one window
// in output mode 1; without a window the budget is 1,600 bytes per code (bytes_per_code,
// in units of 1,000). tests/store/memory_per_code.cpp prints the same figure in the
// win32 build.
#include <benchmark/benchmark.h>

#include <memory>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "api/quote_api_loader.h"
#include "bench_quote_objects.h"
#include "core/module.h"
#include "core/provider.h"
#include "market/market_index.h"
#include "platform/platform.h"
#include "support/log_writer.h"

namespace {

using namespace veloapi;

using bench::BenchBook;
using bench::BenchQuote;
using bench::Static;

class BenchStockInfo : public Static<IStockInfo> {
public:
    IMinuteData *VA_CALL MinuteData(PushCallback, int32_t) override { return nullptr; }
    VA_UNUSED_SLOT(4)
    ISimpleQuote *VA_CALL SimpleQuote(PushCallback, int32_t) override { return &quote; }
    IOrderBook *VA_CALL OrderBook(PushCallback, int32_t) override { return &book; }
    ICodeInfo *VA_CALL CodeInfo(void *) override { return nullptr; }
    VA_UNUSED_SLOT(8) VA_UNUSED_SLOT(9) VA_UNUSED_SLOT(10) VA_UNUSED_SLOT(11) VA_UNUSED_SLOT(12) VA_UNUSED_SLOT(13)
    INeeqLevels *VA_CALL NeeqLevels(PushCallback, int32_t) override { return nullptr; }
    VA_UNUSED_SLOT(15)
    INeeqOrders *VA_CALL NeeqOrders(PushCallback, int32_t) override { return nullptr; }
    BenchQuote quote;
    BenchBook book;
};

class BenchMarketInfo : public Static<IMarketInfo> {
public:
    int32_t VA_CALL Status() override { return 6; }
    VA_UNUSED_SLOT(4) VA_UNUSED_SLOT(5) VA_UNUSED_SLOT(6) VA_UNUSED_SLOT(7) VA_UNUSED_SLOT(8) VA_UNUSED_SLOT(9)
    int32_t VA_CALL CodeCount() override { return 0; }
    ICodeEntry *VA_CALL CodeEntry(int32_t) override { return nullptr; }
};

#undef PH

BenchStockInfo gStockInfo;
BenchMarketInfo gMarketInfo;

int32_t VA_CALL InitApi(const char *, ConnectCallback, int32_t) { return 0; }
IMarketInfo *VA_CALL GetSupportMarketInfo(int32_t, int32_t, int32_t *result) {
    if (result) *result = 0;
    return &gMarketInfo;
}
IStockInfo *VA_CALL GetStockInfo(int32_t, const char *) { return &gStockInfo; }
int32_t VA_CALL SubStock(int32_t, int32_t, int32_t, const char *, int32_t, const int32_t *, PushCallback, int32_t) {
    return 0;
}
int32_t VA_CALL UnInitApi() { return 0; }
int32_t VA_CALL SubStockEx(int32_t, int32_t, int32_t, const char **, int32_t, const int32_t *, PushCallback,
                           int32_t) {
    return 0;
}
IBatchRequest *VA_CALL CreatRealTimeEX() { return nullptr; }
int32_t VA_CALL GetRealTimeEx(IBatchRequest *, int32_t, int32_t, const char **, int32_t) { return 0; }
int32_t VA_CALL SetApiParam(int32_t, const void *) { return 0; }
int64_t VA_CALL Zero64() { return 0; }
void VA_CALL Nothing() {}

vs::QuoteApiFunctions BenchApi() {
    vs::QuoteApiFunctions f;
    f.InitApi = &InitApi;
    f.GetSupportMarketInfo = &GetSupportMarketInfo;
    f.GetStockInfo = &GetStockInfo;
    f.SubStock = &SubStock;
    f.UnInitApi = &UnInitApi;
    f.SubStockEx = &SubStockEx;
    f.CreatRealTimeEX = &CreatRealTimeEX;
    f.GetRealTimeEx = &GetRealTimeEx;
    f.SetApiParam = &SetApiParam;
    f.GetTotalSendbytes = &Zero64;
    f.ClearTotalSendbytes = &Nothing;
    f.GetTotalRecebytes = &Zero64;
    f.ClearTotalRecebytes = &Nothing;
    return f;
}

// The system's services with the executable's folder moved to one that does not exist (no
// configuration, no log file), no sleeping, and posts only counted.
class BenchEnv : public vs::ForwardingEnv {
public:
    BenchEnv() : ForwardingEnv(vs::SystemEnv()) {}
    std::string ExecutableFolder() override {
        return target_.ExecutableFolder() + "no-such-folder" + target_.PathSeparator();
    }
    void SleepMs(uint32_t) override {}
    bool PostWindowMessage(uint32_t, uint32_t, intptr_t, intptr_t) override {
        posts++;
        return true;
    }
    uint64_t posts = 0;
};

// One provider per measurement, against the bench's quote API.
class BenchProvider {
public:
    BenchProvider() : scope_(&env_) {
        api_ = BenchApi();
        vs::ProviderOptions options;
        options.quoteApi = &api_;
        module_ = std::make_unique<vs::Module>(options);
        module_->State().switches.FirstMarketCheck = false;
        object_ = module_->GetInstance("", "");
        vs::gLogLevel = 0;
    }
    ~BenchProvider() {
        module_.reset();
    }
    vs::Provider &Provider() { return *vs::Provider::FromHost(object_); }

private:
    BenchEnv env_;
    vs::ScopedEnv scope_;
    vs::QuoteApiFunctions api_;
    VsProviderObject *object_ = nullptr;
    std::unique_ptr<vs::Module> module_;
};

// "1,<code>|" for n Shanghai codes in shuffled order.
std::string ShuffledList(int64_t n) {
    std::vector<int64_t> order(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; i++) order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::string list;
    for (int64_t i : order) list += "1," + std::to_string(600000 + i) + "|";
    return list;
}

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
size_t HeapInUse() { return mallinfo2().uordblks; }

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
