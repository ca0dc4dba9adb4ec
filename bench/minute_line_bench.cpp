// A kind-3 push as the dispatcher runs it (DealSIMPLEQUOTE, then UpdateMinuteLine) for one
// of 10,000 subscribed codes in turn, in output mode 1 with one window: records whose minute
// line holds the day so far (minute 30, 31 points) against records whose minute list is
// empty, timed alternately in the same iterations. ratio: the first over the second
// (budget: 1.2).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "bench_quote_objects.h"
#include "market/session_clock.h"
#include "platform/platform.h"
#include "push/push_context.h"
#include "push/quote_dispatch.h"
#include "store/quote_store.h"
#include "support/log_writer.h"
#include "veloshell/records.h"

namespace {

using namespace veloapi;
using Clock = std::chrono::steady_clock;

// Shows whether the cost of a push depends on how many minute points its record already holds. Two
// Feeds, alike except for their minute lists, each own a store, a market index and a push context,
// and receive the same pushes through DispatchQuotePush. The benchmark alternates them in rounds
// and compares the summed times. Window posts end in CountingEnv, so no real window takes part.
constexpr int kCodes = 10000;
// Minutes 0 to 30 make 31 points, so the minute being pushed is already the last one in the line.
constexpr int kMinutesSoFar = 31; // BenchQuote's minute index is 30

using bench::BenchBook;
using bench::BenchQuote;
using bench::Static;

class BenchCodeInfo : public Static<ICodeInfo> {
public:
    std::string code;
    const char *VA_CALL ApiCode() override { return code.c_str(); }
    const char *VA_CALL Name() override { return "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0"; }
    VA_UNUSED_SLOT(5)
    char VA_CALL Status() override { return 'N'; }
    VA_UNUSED_SLOT(7)
    int32_t VA_CALL MarketType() override { return 0x101; }
};

// One message serves every push of a Feed, and only info changes between pushes. It carries a
// quote, a book and code information; the other parts answer null.
class BenchMessage : public Static<IPushMessage> {
public:
    BenchCodeInfo *info = nullptr;
    BenchQuote quote;
    BenchBook book;
    VA_UNUSED_SLOT(3) VA_UNUSED_SLOT(4)
    ISimpleQuote *VA_CALL SimpleQuote(void *, int32_t) override { return &quote; }
    IOrderBook *VA_CALL OrderBook(void *, int32_t) override { return &book; }
    ICodeInfo *VA_CALL CodeInfo(void *) override { return info; }
    VA_UNUSED_SLOT(8) VA_UNUSED_SLOT(9)
    IMinuteData *VA_CALL MinuteData(void *) override { return nullptr; }
    VA_UNUSED_SLOT(11) VA_UNUSED_SLOT(12) VA_UNUSED_SLOT(13)
    INeeqLevels *VA_CALL NeeqLevels(void *, int32_t) override { return nullptr; }
    VA_UNUSED_SLOT(15)
    INeeqOrders *VA_CALL NeeqOrders(void *, int32_t) override { return nullptr; }
    VA_UNUSED_SLOT(17) VA_UNUSED_SLOT(18) VA_UNUSED_SLOT(19) VA_UNUSED_SLOT(20)
    VA_UNUSED_SLOT(21) VA_UNUSED_SLOT(22) VA_UNUSED_SLOT(23) VA_UNUSED_SLOT(24)
    INeeqCombined *VA_CALL NeeqCombined(void *, int32_t) override { return nullptr; }
    VA_UNUSED_SLOT(26) VA_UNUSED_SLOT(27) VA_UNUSED_SLOT(28)
    IVcm *VA_CALL Vcm(void *) override { return nullptr; }
    ICas *VA_CALL Cas(void *) override { return nullptr; }
    VA_UNUSED_SLOT(31) VA_UNUSED_SLOT(32) VA_UNUSED_SLOT(33) VA_UNUSED_SLOT(34) VA_UNUSED_SLOT(35)
    ISgtStatus *VA_CALL SgtStatus(void *) override { return nullptr; }
    VA_UNUSED_SLOT(37)
    ISgtQuota *VA_CALL SgtQuota(void *) override { return nullptr; }
};

#undef PH

class CountingEnv : public vs::ForwardingEnv {
public:
    CountingEnv() : ForwardingEnv(vs::SystemEnv()) {}
    // Returning true tells the sender the post succeeded, while nothing is queued that would have
    // to be drained. The counter orders no other data, so relaxed is enough.
    bool PostWindowMessage(uint32_t, uint32_t, intptr_t, intptr_t) override {
        posts.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    std::atomic<int64_t> posts{0};
};

// 10,000 codes of market 1 in a store; withLine: each minute line holds the day so far.
struct Feed {
    explicit Feed(bool withLine) : market(api, settings, logFile) {
        vs::gLogLevel = 0;
        // The context points at members of this same Feed, so a Feed must stay where it was built:
        // a copied or moved one would still point into the old object.
        ctx.api = &api;
        ctx.settings = &settings;
        ctx.market = &market;
        ctx.store = &store;
        ctx.vcm = &vcm;
        ctx.head = &head;
        ctx.minuteIndex = &minuteIndex;
        ctx.logFile = &logFile;
        // Sized once, before any push: Push hands out addresses of elements, and growing the
        // vector later would invalidate them.
        infos.resize(kCodes);
        for (int i = 0; i < kCodes; i++) {
            infos[i].code = std::to_string(600000 + i);
            vs::TDataIndex *record =
                store.FRealList.Add(vs::CodeKey('1', infos[i].code),
                                    vs::NewDataIndex(vs::StoreKind::RealTime, '1', infos[i].code, 0x101, 1));
            // Each record gets a window number of its own, 1000 to 10999, so one push has one
            // window to notify.
            vs::AddWindowHandle(record, 1, 1000u + static_cast<uint32_t>(i));
            if (!withLine) continue;
            for (int m = 0; m < kMinutesSoFar; m++) {
                auto *point = static_cast<MinutePoint *>(vs_shared_alloc(sizeof(MinutePoint)));
                point->Time = vs::MinuteToTime("1", m, 60);
                // Prices climb from 10.00 at minute 0 to 10.30 at minute 30.
                point->Price = 10 + m / 100.0;
                record->MinuteList->Append(point);
            }
        }
    }
    void Push(int at) {
        message.info = &infos[at];
        vs::DispatchQuotePush(ctx, 1, &message, 1, &kKind);
    }
    // Static because DispatchQuotePush takes the kind by address.
    static constexpr int32_t kKind = 3;
    // The order of these members matters: api, settings and logFile are passed to market's
    // constructor, so they must be declared before it.
    vs::QuoteApiFunctions api;
    vs::ProviderSettings settings;
    std::string logFile;
    vs::MarketIndex market;
    vs::QuoteStore store;
    vs::VcmExpiryList vcm;
    VsProviderObject head{};
    std::atomic<int32_t> minuteIndex{0};
    vs::PushContext ctx;
    std::vector<BenchCodeInfo> infos;
    BenchMessage message;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_Kind3PushWithMinuteLine(benchmark::State &state) {
    CountingEnv env;
    // Installed before the feeds are built and pushed to, so the posts of the warm-up are caught
    // as well.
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
        // With kRound = 1000 the rounds cover codes 0 to 999, then 1000 to 1999, and after ten
        // iterations start again at 0. Both feeds get the same codes, and alternating them spreads
        // changes in machine speed over both sums.
        for (int i = 0; i < kRound; i++) withLine.Push((at + i) % kCodes);
        auto t1 = Clock::now();
        for (int i = 0; i < kRound; i++) empty.Push((at + i) % kCodes);
        auto t2 = Clock::now();
        at = (at + kRound) % kCodes;
        lined += t1 - t0;
        bare += t2 - t1;
        // Only the feed with minute lines counts as the iteration's time; the empty one shows up
        // just in the counters.
        state.SetIterationTime(Seconds(t1 - t0));
    }
    // Pushes per feed, not for both together: 200 iterations make 200,000 pushes, so 0.1 s in
    // lined reads as 500 ns.
    const double pushes = static_cast<double>(state.iterations()) * kRound;
    state.counters["push_ns"] = Seconds(lined) * 1e9 / pushes;
    state.counters["empty_list_ns"] = Seconds(bare) * 1e9 / pushes;
    state.counters["ratio"] = Seconds(lined) / Seconds(bare);
    const vs::TDataIndex *record = withLine.store.FRealList.Find("1|600000");
    // Should still read 31. Any other number means the pushes added or dropped points, and the
    // ratio no longer compares what it is meant to.
    state.counters["points"] = record->MinuteList->Count();
}
BENCHMARK(BM_Kind3PushWithMinuteLine)->UseManualTime()->Unit(benchmark::kMicrosecond); // an iteration: 1,000 pushes

} // namespace
