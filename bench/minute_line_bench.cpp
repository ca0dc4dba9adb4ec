// A kind-3 push as the dispatcher runs it (DealSIMPLEQUOTE, then UpdateMinuteLine) for one
// of 10,000 subscribed codes in turn, in output mode 1 with one window: records whose minute
// line holds the day so far (minute 30, 31 points) against records whose minute list is
// empty, timed alternately in the same iterations. ratio: the first over the second
// (budget: 1.2).
#include <benchmark/benchmark.h>

#include <chrono>

#include "market/session_clock.h"
#include "push/quote_dispatch.h"
#include "push_feed.h"
#include "veloshell/records.h"

namespace {

using namespace veloapi;
using Clock = std::chrono::steady_clock;

// Minutes 0 to 30 make 31 points, so the minute being pushed is already the last one in the line.
constexpr int kMinutesSoFar = 31; // BenchQuote's minute index is 30

constexpr int kCodes = bench::kFeedCodes;

// A record's minute line holding the day so far.
void AddDaySoFar(vs::TDataIndex &record) {
    for (int m = 0; m < kMinutesSoFar; m++) {
        auto *point = static_cast<MinutePoint *>(vs_shared_alloc(sizeof(MinutePoint)));
        point->Time = vs::MinuteToTime("1", m, 60);
        point->Price = 10 + m / 100.0;
        record.MinuteList->Append(point);
    }
}

// The push fixture's 10,000 codes; withLine: each minute line holds the day so far.
struct Feed : bench::Feed {
    explicit Feed(bool withLine) : bench::Feed(kCodes, withLine ? AddDaySoFar : nullptr) {}
    void Push(int at) {
        message.info = &infos[at];
        vs::DispatchQuotePush(ctx, 1, &message, 1, &kKind);
    }
    static constexpr int32_t kKind = 3;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_Kind3PushWithMinuteLine(benchmark::State &state) {
    bench::CountingEnv env;
    vs::ScopedEnv scoped(&env);
    Feed withLine(true), empty(false);
    // Every record's notification item exists before timing: the steady state.
    for (int i = 0; i < kCodes; i++) {
        withLine.Push(i);
        empty.Push(i);
    }
    constexpr int kRound = 1000;
    int at = 0;
    Clock::duration lined{}, bare{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kRound; i++) withLine.Push((at + i) % kCodes);
        auto t1 = Clock::now();
        for (int i = 0; i < kRound; i++) empty.Push((at + i) % kCodes);
        auto t2 = Clock::now();
        at = (at + kRound) % kCodes;
        lined += t1 - t0;
        bare += t2 - t1;
        state.SetIterationTime(Seconds(t1 - t0));
    }
    const double pushes = static_cast<double>(state.iterations()) * kRound;
    state.counters["push_ns"] = Seconds(lined) * 1e9 / pushes;
    state.counters["empty_list_ns"] = Seconds(bare) * 1e9 / pushes;
    state.counters["ratio"] = Seconds(lined) / Seconds(bare);
    const vs::TDataIndex *record = withLine.store.FRealList.Find("1|600000");
    state.counters["points"] = record->MinuteList->Count();
}
BENCHMARK(BM_Kind3PushWithMinuteLine)->UseManualTime()->Unit(benchmark::kMicrosecond); // an iteration: 1,000 pushes

} // namespace
