// A push finds its record by market and code among the subscribed codes: the lookup should
// stay flat in the number of records (1,000, 10,000 and 100,000 here). ByKey looks up a
// built key, ByMarketAndCode a market and a code (no key built), ByPushCode what the push
// path passes: the code in its padded buffer.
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

struct Probe {
    char market;
    std::string code, key;
    vs::CodeText padded;
};

// A store of `records` codes over three markets and 4,096 random probes of them.
struct Filled {
    explicit Filled(int64_t records) {
        std::vector<Probe> all;
        for (int64_t i = 0; i < records; i++) {
            const char market = "12I"[i % 3];
            const std::string code = CodeOf(i);
            all.push_back(Probe{market, code, vs::CodeKey(market, code), vs::CodeText(code)});
            store.Add(all.back().key, vs::NewDataIndex(vs::StoreKind::RealTime, market, code, 0x101, 1));
        }
        std::mt19937 random(1);
        for (int i = 0; i < 4096; i++) probes.push_back(all[random() % all.size()]);
    }
    vs::RecordStore store;
    std::vector<Probe> probes;
};

// The random probes in turn, each looked up by find(store, probe).
template <class Find>
void LookUpProbes(benchmark::State &state, Find find) {
    Filled filled(state.range(0));
    size_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(find(filled.store, filled.probes[at]));
        at = (at + 1) & 4095;
    }
    state.SetComplexityN(state.range(0));
}

void BM_StoreLookupByKey(benchmark::State &state) {
    LookUpProbes(state, [](const vs::RecordStore &store, const Probe &probe) { return store.Find(probe.key); });
}
BENCHMARK(BM_StoreLookupByKey)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::o1);

void BM_StoreLookupByMarketAndCode(benchmark::State &state) {
    LookUpProbes(state, [](const vs::RecordStore &store, const Probe &probe) {
        return store.Find(probe.market, std::string_view(probe.code));
    });
}
BENCHMARK(BM_StoreLookupByMarketAndCode)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::o1);

void BM_StoreLookupByPushCode(benchmark::State &state) {
    LookUpProbes(state,
                 [](const vs::RecordStore &store, const Probe &probe) { return store.Find(probe.market, probe.padded); });
}
BENCHMARK(BM_StoreLookupByPushCode)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::o1);

void BM_StoreLookupMissingKey(benchmark::State &state) {
    const int64_t records = state.range(0);
    vs::RecordStore store;
    for (int64_t i = 0; i < records; i++)
        store.Add(vs::CodeKey('1', CodeOf(i)), vs::NewDataIndex(vs::StoreKind::RealTime, '1', CodeOf(i), 0x101, 1));
    const std::string missing = vs::CodeKey('2', "999999");
    for (auto _ : state) benchmark::DoNotOptimize(store.Find(missing));
}
BENCHMARK(BM_StoreLookupMissingKey)->Arg(1000)->Arg(10000)->Arg(100000);

} // namespace
