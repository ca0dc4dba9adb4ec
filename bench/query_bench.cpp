// The batch and time-sharing queries against an in-process quote API whose objects are
// static and answer at once, so the figures are the provider's own. Each benchmark times
// the provider's work and its floor alternately in the same iterations and reports the
// ratio of the two:
// - BM_GetPriceBatch4000: GetPriceBatch of 4,000 codes of one market against allocating
//   and filling 4,000 THostQuote records in a plain loop (budget: 3).
// - BM_GetMinuteListLoaded: GetMinuteList of a record whose full stock day (241 points) is
//   loaded, against looking the record up and reading its list pointer (budget: 3).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "api/quote_api_loader.h"
#include "bench_quote_objects.h"
#include "core/module_entry.h"
#include "core/provider.h"
#include "market/market_index.h"
#include "platform/platform.h"
#include "support/extended.h"
#include "support/log_writer.h"
#include "support/short_string.h"
#include "veloshell/records.h"
#include "veloshell/vs_list.h"

namespace {

using namespace veloapi;
using Clock = std::chrono::steady_clock;

using bench::BenchBook;
using bench::BenchQuote;
using bench::Static;

// Swaps the quote API for functions that return global objects, then times two provider queries
// against hand-written floors. BenchApi gathers the functions into a table; BenchProvider installs
// it, creates the provider, and undoes both when it goes out of scope. Batch requests all share
// gBatch, and quotes and books come from gStockInfo, without locks, so the setup suits one request
// at a time. Each benchmark keeps two running sums, one for the provider and one for the floor.
constexpr int kBatchCodes = 4000;
constexpr int kDayPoints = 241;

std::string CodeOf(int i) { return std::to_string(600000 + i); }

class BenchMinutes : public Static<IMinuteData> {
public:
    BenchMinutes() {
        // The first value climbs by 0.01 a minute, from 10.00 to 12.40 at index 240.
        for (int i = 0; i < kDayPoints; i++) items[i] = {10 + i / 100.0, 10.0, 100};
    }
    // The number goes out both ways, as the result and through the pointer, which may be null.
    int32_t VA_CALL Count(int32_t *count) override {
        if (count) *count = kDayPoints;
        return kDayPoints;
    }
    // An index outside the day gives null, so a loop that runs past the end gets no stray address.
    const MinuteItem *VA_CALL Item(int32_t i) override { return i >= 0 && i < kDayPoints ? &items[i] : nullptr; }
    MinuteItem items[kDayPoints];
};

// One object stands for every stock. Its methods ignore the callback and return their data
// directly, so nothing arrives later on another thread.
class BenchStockInfo : public Static<IStockInfo> {
public:
    IMinuteData *VA_CALL MinuteData(PushCallback, int32_t) override { return &minutes; }
    VA_UNUSED_SLOT(4)
    ISimpleQuote *VA_CALL SimpleQuote(PushCallback, int32_t) override { return &quote; }
    IOrderBook *VA_CALL OrderBook(PushCallback, int32_t) override { return &book; }
    ICodeInfo *VA_CALL CodeInfo(void *) override { return nullptr; }
    VA_UNUSED_SLOT(8) VA_UNUSED_SLOT(9) VA_UNUSED_SLOT(10) VA_UNUSED_SLOT(11) VA_UNUSED_SLOT(12) VA_UNUSED_SLOT(13)
    INeeqLevels *VA_CALL NeeqLevels(PushCallback, int32_t) override { return nullptr; }
    VA_UNUSED_SLOT(15)
    INeeqOrders *VA_CALL NeeqOrders(PushCallback, int32_t) override { return nullptr; }
    BenchMinutes minutes;
    BenchQuote quote;
    BenchBook book;
};

class BenchItem : public Static<IBatchItem> {
public:
    VA_UNUSED_SLOT(3)
    const char *VA_CALL ApiCode() override { return code.c_str(); }
    ISimpleQuote *VA_CALL SimpleQuote() override { return quote; }
    IOrderBook *VA_CALL OrderBook() override { return book; }
    std::string code;
    // Null until GetRealTimeEx fills the item. Both pointers then lead to the members of
    // gStockInfo and are not owned here.
    BenchQuote *quote = nullptr;
    BenchBook *book = nullptr;
};

// Answers a request at once: one item per code asked, in order.
class BenchBatch : public Static<IBatchRequest> {
public:
    int32_t VA_CALL ItemCount() override { return count; }
    IBatchItem *VA_CALL Item(int32_t i) override { return i >= 0 && i < count ? &items[i] : nullptr; }
    std::vector<BenchItem> items;
    // How many items belong to the latest request; the vector itself may be longer. After a batch
    // of 4,000 codes, a request for 10 leaves 4,000 items in place, but Item(10) answers null.
    int32_t count = 0;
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
BenchBatch gBatch;

int32_t VA_CALL InitApi(const char *, ConnectCallback, int32_t) { return 0; }
IMarketInfo *VA_CALL GetSupportMarketInfo(int32_t, int32_t, int32_t *result) {
    if (result) *result = 0;
    return &gMarketInfo;
}
IStockInfo *VA_CALL GetStockInfo(int32_t, const char *) { return &gStockInfo; }
// Accepts any subscription and never calls the callback, so no push competes with the timed calls.
int32_t VA_CALL SubStock(int32_t, int32_t, int32_t, const char *, int32_t, const int32_t *, PushCallback, int32_t) {
    return 0;
}
int32_t VA_CALL UnInitApi() { return 0; }
int32_t VA_CALL SubStockEx(int32_t, int32_t, int32_t, const char **, int32_t, const int32_t *, PushCallback,
                           int32_t) {
    return 0;
}
// Hands out the same request each time. References are not counted, so a release does not destroy
// it, but a new request overwrites the answers of the one before.
IBatchRequest *VA_CALL CreatRealTimeEX() { return &gBatch; }
int32_t VA_CALL GetRealTimeEx(IBatchRequest *request, int32_t, int32_t count, const char **codes, int32_t) {
    // The cast holds because CreatRealTimeEX gives out nothing but gBatch, which is a BenchBatch.
    auto *batch = static_cast<BenchBatch *>(request);
    // Grows but never shrinks, so once the largest batch has been seen, later requests allocate no
    // items.
    if (static_cast<int32_t>(batch->items.size()) < count) batch->items.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; i++) {
        BenchItem &item = batch->items[static_cast<size_t>(i)];
        if (item.code != codes[i]) item.code = codes[i];
        item.quote = &gStockInfo.quote;
        item.book = &gStockInfo.book;
    }
    batch->count = count;
    return 0;
}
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
    // The two byte totals share one function that answers zero, and the two resets share one that
    // does nothing.
    f.GetTotalSendbytes = &Zero64;
    f.ClearTotalSendbytes = &Nothing;
    f.GetTotalRecebytes = &Zero64;
    f.ClearTotalRecebytes = &Nothing;
    return f;
}

// The system's services with the executable's folder moved to one that does not exist (no
// configuration, no log file) and no sleeping.
class BenchEnv : public vs::ForwardingEnv {
public:
    BenchEnv() : ForwardingEnv(vs::SystemEnv()) {}
    std::string ExecutableFolder() override {
        return target_.ExecutableFolder() + "no-such-folder" + target_.PathSeparator();
    }
    void SleepMs(uint32_t) override {}
};

class BenchProvider {
public:
    // The steps depend on their order. The environment is in place before GetInstance runs, so the
    // provider sees the changed folder from the start, and the API table is installed before the
    // provider can ask for it.
    BenchProvider() : scope_(&env_) {
        api_ = BenchApi();
        vs::OverrideQuoteApiForTesting(&api_);
        // A process-wide flag, set here so that each benchmark's provider starts from the same
        // state.
        vs::gFirstMarketCheck = false;
        object_ = vs::GetInstance("", "");
        // Set after GetInstance, so nothing done there can change it for the timed part.
        vs::gLogLevel = 0;
    }
    ~BenchProvider() {
        vs::Finalize();
        vs::OverrideQuoteApiForTesting(nullptr);
    }
    vs::Provider &Provider() { return *vs::Provider::FromHost(object_); }

private:
    // env_ is declared before scope_, which is given its address, and so also outlives it. api_ is
    // a member because the override is given its address.
    BenchEnv env_;
    vs::ScopedEnv scope_;
    vs::QuoteApiFunctions api_;
    VsProviderObject *object_ = nullptr;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The floor of a batch: 4,000 records allocated and filled with what a batch result gives
// (code, market, prices, five levels), appended to a list.
void FillRecords(VsList *list, const std::vector<std::string> &codes) {
    BenchQuote &q = gStockInfo.quote;
    BenchBook &b = gStockInfo.book;
    for (const std::string &code : codes) {
        auto *r = static_cast<THostQuote *>(vs_shared_alloc(sizeof(THostQuote)));
        vs::WriteShortString(r->Market, "1");
        vs::WriteShortString(r->Code, code);
        // prices and fields are matched by position, so a change in one needs the same change in
        // the other. Volume becomes a double here because its field is stored as an extended
        // number like the prices.
        const double prices[] = {q.Last(), q.PrevClose(), q.Open(), q.High(), q.Low(), double(q.Volume()),
                                 q.Amount(), q.UpperLimit(), q.LowerLimit()};
        uint8_t *fields[] = {r->Last, r->PrevClose, r->Open, r->High, r->Low, r->Volume,
                             r->Amount, r->UpLimit, r->DownLimit};
        for (int k = 0; k < 9; k++) vs::DoubleToExtended(prices[k], fields[k]);
        // The book has ten levels, but a record takes the first five.
        for (int k = 0; k < 5; k++) {
            vs::DoubleToExtended(b.bids[k].price, r->BidPrice[k]);
            vs::DoubleToExtended(b.asks[k].price, r->AskPrice[k]);
            vs::DoubleToExtended(static_cast<double>(b.bids[k].volume), r->BidVolume[k]);
            vs::DoubleToExtended(static_cast<double>(b.asks[k].volume), r->AskVolume[k]);
        }
        vs_list_append(list, r);
    }
}

// Frees the records but leaves the list's own storage alone, so the same list can be filled again.
// The records must come from vs_shared_alloc, as those of FillRecords do.
void ClearList(VsList *list) {
    for (int32_t i = 0; i < list->count; i++) vs_shared_free(list->items[i]);
    list->count = 0;
}

void BM_GetPriceBatch4000(benchmark::State &state) {
    BenchProvider provider;
    std::vector<std::string> codes;
    std::string items = "|";
    for (int i = 0; i < kBatchCodes; i++) {
        // 7919 shares no factor with 4000, so each code appears exactly once: i = 1 gives 603919
        // and i = 2 gives 603838.
        codes.push_back(CodeOf((i * 7919) % kBatchCodes)); // not in order, as a host's list
        items += "1," + codes.back() + "|";
    }
    VsList *list = vs_list_new();
    Clock::duration provided{}, floor{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        provider.Provider().GetPriceBatch(&list, items.c_str());
        auto t1 = Clock::now();
        // Checked outside the timed spans. A short result would make the provider look faster than
        // it is.
        if (list->count != kBatchCodes) state.SkipWithError("wrong record count");
        // Freeing happens between t1 and t2, and again after t3, so neither side is charged for
        // it, and both start from an empty list.
        ClearList(list);
        auto t2 = Clock::now();
        FillRecords(list, codes);
        auto t3 = Clock::now();
        ClearList(list);
        provided += t1 - t0;
        floor += t3 - t2;
        state.SetIterationTime(Seconds(t1 - t0));
    }
    vs_list_free(list);
    state.counters["floor_us"] = Seconds(floor) * 1e6 / static_cast<double>(state.iterations());
    state.counters["ratio"] = Seconds(provided) / Seconds(floor);
}
BENCHMARK(BM_GetPriceBatch4000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_GetMinuteListLoaded(benchmark::State &state) {
    BenchProvider provider;
    vs::Provider &p = provider.Provider();
    p.subscibe("1,600000|", 600001, 0, 1, 0);
    // This first call is made before timing, and the check makes sure that the loop below measures
    // a full day rather than an empty line.
    const VsList *line = p.GetMinuteList('1', "600000");
    if (!line || line->count != kDayPoints) {
        state.SkipWithError("the day was not loaded");
        return;
    }
    p.Store().FRealList.Find("1|600000")->Quote->Last = 10.5;
    constexpr int kCalls = 1000;
    const char *code = "600000";
    Clock::duration provided{}, floor{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kCalls; i++) benchmark::DoNotOptimize(p.GetMinuteList('1', code));
        auto t1 = Clock::now();
        for (int i = 0; i < kCalls; i++) {
            // The floor builds the key on every call, as a lookup from a plain code must. The
            // record was subscribed above, so the result is used without a null check.
            vs::TDataIndex *record = p.Store().FRealList.Find(vs::CodeKey('1', std::string(code)));
            benchmark::DoNotOptimize(record->MinuteList->AsVsList());
        }
        auto t2 = Clock::now();
        provided += t1 - t0;
        floor += t2 - t1;
        state.SetIterationTime(Seconds(t1 - t0));
    }
    // 100 iterations make 100,000 calls, so 10 ms in provided reads as 100 ns per call.
    const double calls = static_cast<double>(state.iterations()) * kCalls;
    state.counters["call_ns"] = Seconds(provided) * 1e9 / calls;
    state.counters["floor_ns"] = Seconds(floor) * 1e9 / calls;
    state.counters["ratio"] = Seconds(provided) / Seconds(floor);
    // line was fetched before the loop, so this relies on the record keeping the same list
    // throughout.
    state.counters["points"] = line->count;
}
BENCHMARK(BM_GetMinuteListLoaded)->UseManualTime()->Unit(benchmark::kMicrosecond); // an iteration: 1,000 calls

} // namespace
