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

#include "bench_provider.h"
#include "market/market_index.h"
#include "support/extended.h"
#include "support/log_writer.h"
#include "support/short_string.h"
#include "veloshell/records.h"
#include "veloshell/vs_list.h"

namespace {

using namespace veloapi;
using Clock = std::chrono::steady_clock;

using bench::BenchProvider;
using bench::BenchQuote;
using bench::BenchBook;
using bench::gStockInfo;

constexpr int kBatchCodes = 4000;
constexpr int kDayPoints = bench::BenchMinutes::kDayPoints;

std::string CodeOf(int i) { return std::to_string(600000 + i); }

// While it lives, every code's stock information answers a day of minutes and every batch
// request is answered at once.
struct QueryAnswers {
    QueryAnswers() {
        gStockInfo.minutes = &minutes;
        bench::gBatch = &batch;
    }
    ~QueryAnswers() {
        gStockInfo.minutes = nullptr;
        bench::gBatch = nullptr;
    }
    bench::BenchMinutes minutes;
    bench::BenchBatch batch;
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
    QueryAnswers answers;
    BenchProvider provider;
    std::vector<std::string> codes;
    std::string items = "|";
    for (int i = 0; i < kBatchCodes; i++) {
        codes.push_back(CodeOf((i * 7919) % kBatchCodes)); // not in order, as a host's list
        items += "1," + codes.back() + "|";
    }
    VsList *list = vs_list_new();
    Clock::duration provided{}, floor{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        provider.Provider().GetPriceBatch(&list, items.c_str());
        auto t1 = Clock::now();
        if (list->count != kBatchCodes) state.SkipWithError("wrong record count");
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
    QueryAnswers answers;
    BenchProvider provider;
    vs::Provider &p = provider.Provider();
    p.subscibe("1,600000|", 600001, 0, 1, 0);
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
            vs::TDataIndex *record = p.Store().FRealList.Find(vs::CodeKey('1', std::string(code)));
            benchmark::DoNotOptimize(record->MinuteList->AsVsList());
        }
        auto t2 = Clock::now();
        provided += t1 - t0;
        floor += t2 - t1;
        state.SetIterationTime(Seconds(t1 - t0));
    }
    const double calls = static_cast<double>(state.iterations()) * kCalls;
    state.counters["call_ns"] = Seconds(provided) * 1e9 / calls;
    state.counters["floor_ns"] = Seconds(floor) * 1e9 / calls;
    state.counters["ratio"] = Seconds(provided) / Seconds(floor);
    state.counters["points"] = line->count;
}
BENCHMARK(BM_GetMinuteListLoaded)->UseManualTime()->Unit(benchmark::kMicrosecond); // an iteration: 1,000 calls

} // namespace
