// Quote API objects for the benchmarks: static objects (references are not counted) with
// fixed values, so the figures are the provider's own.
#pragma once

#include <cstdint>

#include "api/quote_api.h"
#include "harness/quote_object.h"

namespace bench {

using namespace veloapi;

// Objects that live as long as the benchmark: references are not counted.
template <class I> using Static = harness::Uncounted<I>;

class BenchQuote : public Static<ISimpleQuote> {
public:
    // What a push changes.
    double last = 10.4;
    double amount = 123456.5;
    int32_t volume = 4200;
    char VA_CALL Status() override { return 'T'; }
    double VA_CALL Open() override { return 10.1; }
    double VA_CALL High() override { return 10.9; }
    double VA_CALL Low() override { return 9.8; }
    double VA_CALL Last() override { return last; }
    double VA_CALL PrevClose() override { return 10.2; }
    double VA_CALL UpperLimit() override { return 11.22; }
    double VA_CALL LowerLimit() override { return 9.18; }
    double VA_CALL Amount() override { return amount; }
    int32_t VA_CALL Volume() override { return volume; }
    int32_t VA_CALL MinuteIndex() override { return 30; }
    int32_t VA_CALL SecondPart() override { return 15; }
    double VA_CALL FuturesValue() override { return 0; }
    VA_UNUSED_SLOT(16) VA_UNUSED_SLOT(17) VA_UNUSED_SLOT(18) VA_UNUSED_SLOT(19)
    double VA_CALL OptionValue() override { return 0; }
    int32_t VA_CALL OptionInt() override { return 0; }
    const char *VA_CALL OptionText() override { return ""; }
    VA_UNUSED_SLOT(23) VA_UNUSED_SLOT(24)
    double VA_CALL Value25() override { return 0; }
    VA_UNUSED_SLOT(26) VA_UNUSED_SLOT(27) VA_UNUSED_SLOT(28) VA_UNUSED_SLOT(29) VA_UNUSED_SLOT(30) VA_UNUSED_SLOT(31)
    double VA_CALL Value32() override { return 0; }
    double VA_CALL Value33() override { return 0; }
};

class BenchBook : public Static<IOrderBook> {
public:
    BenchBook() {
        for (int i = 0; i < 10; i++) {
            // Bids run from 10.30 down to 10.21 and asks from 10.50 up to 10.59, with volumes 100
            // to 109 and 200 to 209.
            bids[i] = {10.3 - 0.01 * i, 100u + i};
            asks[i] = {10.5 + 0.01 * i, 200u + i};
        }
    }
    int32_t VA_CALL LevelCount() override { return 10; }
    // The index is used as it comes, so it must be 0 to LevelCount() - 1. The level stays owned by
    // the book.
    const BookLevel *VA_CALL Bid(int32_t i) override { return &bids[i]; }
    const BookLevel *VA_CALL Ask(int32_t i) override { return &asks[i]; }
    BookLevel bids[10], asks[10];
};

} // namespace bench
