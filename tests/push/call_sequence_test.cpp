// The quote API operations each push handler calls, and their order, at every log level:
// getters whose values only feed level-5 log lines are called at level 0 too, so the quote
// API sees one sequence whatever the threshold. Each operation is asked once, where the
// handler's update first needs its value.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "push/neeq_handlers.h"
#include "push/realtime_handlers.h"
#include "push/stock_connect_handlers.h"
#include "push_fixture.h"

namespace vs::testkit {
namespace {

using Handler = void (*)(PushContext &, char, veloapi::IPushMessage *);
using Sequence = std::vector<std::string>;

using CallSequenceTest = PushTest;

// Puts a space after each name, the last one too. The text serves only the failure message, where
// it shows the recorded calls on one line.
std::string Join(const Sequence &s) {
    std::string out;
    for (const std::string &op : s) out += op + " ";
    return out;
}

// Two levels on each side: shows how the level writers interleave bids and asks.
void TwoLevels(FakeInstrument &i) {
    // The best price comes first on both sides. Both sides have two levels, so a writer that walks
    // the levels gives 4:0, 5:0, 4:1, 5:1, while one that finishes a side first gives 4:0, 4:1 and
    // then the other side.
    i.bids = {{10.1, 100}, {10.0, 200}};
    i.asks = {{10.2, 300}, {10.3, 400}};
    i.neeqBids = i.bids;
    i.neeqAsks = i.asks;
    i.makerBids = i.bids;
    // One ask against two bids on purpose: the maker order sequences then show `orders.9:0` once
    // but `orders.7:0` and `orders.7:1`, so a handler that used one count for both sides would be
    // caught.
    i.makerAsks = {{10.2, 300}};
}

// The simple-quote prices in the order the real-time update uses them: the previous close
// after the low price, or right after the last price when that is missing.
const Sequence kRealTimePrices = {"quote.7",  "quote.4",  "quote.5",  "quote.6",  "quote.8",  "quote.12",
                                  "quote.11", "quote.25", "quote.32", "quote.33", "quote.20", "quote.21",
                                  "quote.22", "quote.9",  "quote.10"};
// The same fifteen operations as above; `quote.8` moves from fifth place to second and is still
// asked once, as the later use takes the value already read.
const Sequence kRealTimePricesLastMissing = {"quote.7",  "quote.8",  "quote.4",  "quote.5",  "quote.6",
                                             "quote.12", "quote.11", "quote.25", "quote.32", "quote.33",
                                             "quote.20", "quote.21", "quote.22", "quote.9",  "quote.10"};

// Joins the parts in the order given, so a case can name a shared run of calls and add its own
// tail, for example `head`, the prices, then `quote.13` and `quote.14`.
Sequence Cat(std::initializer_list<Sequence> parts) {
    Sequence all;
    for (const Sequence &p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(CallSequenceTest, EveryHandlerAtEveryLogLevel) {
    struct Case {
        const char *what;
        Handler handler;
        char market;
        int32_t type;
        const char *code;
        bool neeq;
        // Changes the instrument before recording starts, so nothing it does can appear in the
        // sequence.
        std::function<void(FakeInstrument &)> setup;
        Sequence expected;
    };
    const auto none = [](FakeInstrument &) {};
    // The calls with which the `DealSIMPLEQUOTE` cases begin, before the first price is read.
    const Sequence head = {"msg.7", "msg.5", "info.3", "info.4", "info.6"};
    // A name is the object asked and the number of the operation, with the level or minute index
    // after a colon. Early ends are part of the expectation: without a quota the list stops at
    // `msg.38`, and with no line yet at minute 2 it stops at `quote.13`. In the `DealMinute` case
    // minute 0 has a price and minutes 1 and 2 are zero, so `msg.5` and `quote.8` come after
    // `minutes.4:1` and are not repeated after `minutes.4:2`.
    const Case cases[] = {
        {"DealSIMPLEQUOTE", &DealSIMPLEQUOTE, '1', 0x101, "600000", false, none,
         Cat({head, kRealTimePrices, {"quote.13", "quote.14"}})},
        {"DealSIMPLEQUOTE, missing last price", &DealSIMPLEQUOTE, '1', 0x101, "600000", false,
         [](FakeInstrument &i) { i.quote.last = 0; }, Cat({head, kRealTimePricesLastMissing, {"quote.13", "quote.14"}})},
        {"DealSIMPLEQUOTE, Stock Connect quota", &DealSIMPLEQUOTE, 'J', 0x507, "00700", false, none,
         Cat({head, kRealTimePrices, {"msg.38", "quota.3", "quota.4", "quota.6", "quote.13", "quote.14"}})},
        {"DealSIMPLEQUOTE, no quota ends the push", &DealSIMPLEQUOTE, 'J', 0x507, "00700", false,
         [](FakeInstrument &i) { i.hasQuota = false; }, Cat({head, kRealTimePrices, {"msg.38"}})},
        {"DealSIMPLEQUOTE, futures", &DealSIMPLEQUOTE, '5', 0x303, "IF2401", false, none,
         Cat({head, kRealTimePrices, {"quote.15", "quote.13", "quote.14"}})},
        {"DealBIDOFF", &DealBIDOFF, '1', 0x101, "600000", false, TwoLevels,
         {"msg.7", "msg.6", "info.3", "info.6", "book.3", "book.4:0", "book.5:0", "book.4:1", "book.5:1"}},
        {"UpdateMinuteLine", &UpdateMinuteLine, '1', 0x101, "600000", false, none,
         {"msg.7", "msg.5", "info.3", "quote.13", "info.6", "quote.7", "quote.11", "quote.12"}},
        {"UpdateMinuteLine, missing last price", &UpdateMinuteLine, '1', 0x101, "600000", false,
         [](FakeInstrument &i) { i.quote.last = 0; },
         {"msg.7", "msg.5", "info.3", "quote.13", "info.6", "quote.7", "quote.8", "quote.11", "quote.12"}},
        {"UpdateMinuteLine, no line yet at minute 2", &UpdateMinuteLine, '1', 0x101, "600000", false,
         [](FakeInstrument &i) { i.quote.minuteIndex = 2; }, {"msg.7", "msg.5", "info.3", "quote.13"}},
        {"DealMinute", &DealMinute, '1', 0x101, "600000", false,
         [](FakeInstrument &i) { i.minutes = {{10.0, 10.0, 5}, {0, 0, 0}, {0, 0, 0}}; },
         {"msg.7", "info.3", "info.6", "msg.10", "minutes.3", "minutes.4:0", "minutes.4:1", "msg.5", "quote.8",
          "minutes.4:2"}},
        {"DealHKTVCM", &DealHKTVCM, 'I', 0x506, "00700", false, none,
         {"msg.7", "msg.29", "info.3", "vcm.4", "vcm.5", "vcm.6", "vcm.7"}},
        {"DealHKTCAS", &DealHKTCAS, 'I', 0x506, "00700", false, none, {"msg.7", "msg.30", "info.3", "cas.4", "cas.5"}},
        {"DealSGTQUOTA", &DealSGTQUOTA, 'J', 0x507, "00700", false, none, {"msg.7", "msg.36", "info.3", "status.4"}},
        {"DealNEEQSIMPLEQUOTE", &DealNEEQSIMPLEQUOTE, '9', 0x10B, "430001", true, none,
         {"msg.7", "msg.5", "info.3", "quote.7", "quote.4", "quote.5", "quote.6", "quote.12", "quote.8", "quote.11",
          "quote.9", "quote.10"}},
        {"DealNEEQZSLevel", &DealNEEQZSLevel, '9', 0x10B, "430001", true, TwoLevels,
         {"msg.7", "msg.14", "info.3", "levels.3", "levels.6", "levels.7:0", "levels.8:0", "levels.7:1",
          "levels.8:1"}},
        {"DealNEEQZSOrder", &DealNEEQZSOrder, '9', 0x10B, "430001", true, TwoLevels,
         {"msg.7", "msg.16", "info.3", "orders.3", "orders.6", "orders.8", "orders.9:0", "orders.7:0",
          "orders.7:1"}},
        {"DealNEEQZSOrderLevel", &DealNEEQZSOrderLevel, '9', 0x10B, "430001", true, TwoLevels,
         {"msg.7", "msg.25", "combined.3", "combined.4", "info.3", "orders.3", "orders.6", "orders.8", "orders.9:0",
          "orders.7:0", "orders.7:1", "levels.6", "levels.7:0", "levels.8:0", "levels.7:1", "levels.8:1"}},
    };
    for (const Case &c : cases) {
        for (int level : {0, 3, 5}) {
            ScopedLogLevel scoped(level);
            // Starts each run without records. A minute line left by an earlier run would
            // otherwise change what `UpdateMinuteLine` asks.
            store_.ReleaseAll();
            if (c.neeq)
                AddNeeqRecord(c.market, c.code, 1);
            else
                AddRecord(c.market, c.code, c.type, 1);
            // A copy, since `setup` edits the shared instrument in place. Several cases use type
            // 0x101 with code 600000, so without the restore below a last price of 0 would carry
            // over into the next run.
            FakeInstrument saved = Instrument(c.type, c.code);
            c.setup(Instrument(c.type, c.code));
            // Recording covers the delivery alone: it starts after the record and the instrument
            // are ready and stops before anything is checked.
            FakeQuoteApi::StartRecording();
            Deliver(c.type, c.code, c.handler, c.market);
            const Sequence called = FakeQuoteApi::StopRecording();
            Instrument(c.type, c.code) = saved;
            // An expectation and not an assertion, so one wrong sequence does not hide the results
            // of the remaining cases and levels.
            EXPECT_EQ(called, c.expected) << c.what << " at level " << level << ":\n  " << Join(called);
        }
    }
}

} // namespace
} // namespace vs::testkit
