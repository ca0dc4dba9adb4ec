// Quote API objects for the benchmarks: static objects (references are not counted) with
// fixed values, so the figures are the provider's own.
#pragma once

#include <cstdint>

#include "api/quote_api.h"

namespace bench {

using namespace veloapi;

#define VS_BENCH_PH(n) \
    void VA_CALL Slot##n() override {}

// Objects that live as long as the benchmark: references are not counted.
template <class I>
class Static : public I {
public:
    int32_t VA_CALL QueryInterface(const void *, void **out) override {
        if (out) *out = nullptr;
        return -1;
    }
    uint32_t VA_CALL AddRef() override { return 1; }
    uint32_t VA_CALL Release() override { return 1; }
};

class BenchQuote : public Static<ISimpleQuote> {
public:
    double last = 10.4;
    char VA_CALL Status() override { return 'T'; }
    double VA_CALL Open() override { return 10.1; }
    double VA_CALL High() override { return 10.9; }
    double VA_CALL Low() override { return 9.8; }
    double VA_CALL Last() override { return last; }
    double VA_CALL PrevClose() override { return 10.2; }
    double VA_CALL UpperLimit() override { return 11.22; }
    double VA_CALL LowerLimit() override { return 9.18; }
    double VA_CALL Amount() override { return 123456.5; }
    int32_t VA_CALL Volume() override { return 4200; }
    int32_t VA_CALL MinuteIndex() override { return 30; }
    int32_t VA_CALL SecondPart() override { return 15; }
    double VA_CALL FuturesValue() override { return 0; }
    VS_BENCH_PH(16) VS_BENCH_PH(17) VS_BENCH_PH(18) VS_BENCH_PH(19)
    double VA_CALL OptionValue() override { return 0; }
    int32_t VA_CALL OptionInt() override { return 0; }
    const char *VA_CALL OptionText() override { return ""; }
    VS_BENCH_PH(23) VS_BENCH_PH(24)
    double VA_CALL Value25() override { return 0; }
    VS_BENCH_PH(26) VS_BENCH_PH(27) VS_BENCH_PH(28) VS_BENCH_PH(29) VS_BENCH_PH(30) VS_BENCH_PH(31)
    double VA_CALL Value32() override { return 0; }
    double VA_CALL Value33() override { return 0; }
};

class BenchBook : public Static<IOrderBook> {
public:
    BenchBook() {
        for (int i = 0; i < 10; i++) {
            bids[i] = {10.3 - 0.01 * i, 100u + i};
            asks[i] = {10.5 + 0.01 * i, 200u + i};
        }
    }
    int32_t VA_CALL LevelCount() override { return 10; }
    const BookLevel *VA_CALL Bid(int32_t i) override { return &bids[i]; }
    const BookLevel *VA_CALL Ask(int32_t i) override { return &asks[i]; }
    BookLevel bids[10], asks[10];
};

} // namespace bench
