// A push finds its record by code key among the subscribed codes: the lookup must stay
// logarithmic in the number of records (1,000 and 100,000 here).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "store/quote_store.h"

namespace {

// Fills a RecordStore with the requested number of records, then times Find alone, once for keys
// that are present and once for one that is not. Building the keys and records stays outside the
// timed loops. Comparing the two store sizes shows how the lookup grows.
std::string CodeOf(int64_t i) { return std::to_string(100000 + i * 7); }

void BM_StoreLookupByKey(benchmark::State &state) {
    const int64_t records = state.range(0);
    vs::RecordStore store;
    std::vector<std::string> keys;
    for (int64_t i = 0; i < records; i++) {
        // Markets rotate through 1, 2 and I, so keys differ in their first character as well as in
        // the code.
        const char market = "12I"[i % 3];
        const std::string code = CodeOf(i);
        keys.push_back(vs::CodeKey(market, code));
        store.Add(keys.back(), vs::NewDataIndex(vs::StoreKind::RealTime, market, code, 0x101, 1));
    }
    // The fixed seed gives every run the same probes.
    std::mt19937 random(1);
    std::vector<std::string> probes;
    for (int i = 0; i < 4096; i++) probes.push_back(keys[random() % keys.size()]);
    size_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.Find(probes[at]));
        // The mask wraps 4095 to 0, which works because the number of probes is a power of two.
        at = (at + 1) & 4095;
    }
    state.SetComplexityN(records);
}
BENCHMARK(BM_StoreLookupByKey)->Arg(1000)->Arg(100000)->Complexity(benchmark::oLogN);

void BM_StoreLookupMissingKey(benchmark::State &state) {
    const int64_t records = state.range(0);
    vs::RecordStore store;
    for (int64_t i = 0; i < records; i++)
        store.Add(vs::CodeKey('1', CodeOf(i)), vs::NewDataIndex(vs::StoreKind::RealTime, '1', CodeOf(i), 0x101, 1));
    // The store holds only market 1, so this key can never match.
    const std::string missing = vs::CodeKey('2', "999999");
    for (auto _ : state) benchmark::DoNotOptimize(store.Find(missing));
}
BENCHMARK(BM_StoreLookupMissingKey)->Arg(1000)->Arg(100000);

} // namespace
