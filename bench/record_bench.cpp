// The cost of [Record] File on the push path: a simple-quote push through the dispatch
// (the recorder's hook, DealSIMPLEQUOTE, UpdateMinuteLine and the mode 1 notification) for
// one of 10,000 subscribed codes in turn, or always the same code (cached), with recording
// off and on. On, the recorder reads the push and puts its record into the ring; its writer
// thread drains to /dev/null, so the figure is the push path's own and not the disk's. The
// "dropped" counter says whether the ring ever overflowed (then some pushes skipped the copy).
// The runs of a fixed count get a ring that holds every record they make: under callgrind
// the writer thread hardly runs, and a full ring would leave most pushes unencoded.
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

#include "push_feed.h"

namespace {

constexpr int kCodes = bench::kFeedCodes;

// The push benchmark's fixture: 10,000 subscribed codes in output mode 1 and a message whose
// simple quote the dispatch reads (kind 3 asks for nothing else), posts counted.
using bench::CountingEnv;
using bench::Feed;

// A cached push's record (its code information and simple quote: 296 bytes), rounded up.
constexpr size_t kPushRecordBytes = 320;
constexpr int64_t kMaxHeldPushes = 1000000;

// range(0): codes gone round; range(1): 1 recording on, 0 off.
void BM_RecordedPush(benchmark::State &state) {
    CountingEnv env;
    vs::ScopedEnv scoped(&env);
    Feed feed;
    const bool fixedCount = state.max_iterations < kMaxHeldPushes;
    vs::QuoteRecorder recorder(fixedCount ? kPushRecordBytes * static_cast<size_t>(kCodes + state.max_iterations)
                                          : vs::QuoteRecorder::kDefaultRingBytes);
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
