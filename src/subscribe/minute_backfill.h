// The minute-line backfill: after a market's connection is restored following a break, the
// minute line of each time-sharing code of that market ([Watchdog] BackfillMinutes above 0)
// is asked of the quote API again from the last minute it held, and the answered minutes
// are written over the copies of the last point that the pushes put into the gap.
//
// The host reads the lines in place: a backfilled minute goes into a new point block whose
// address replaces the item in one store (TDataList::Replace); the replaced block stays
// allocated until the record goes.
//
// Threads: Queue runs on the quote API's connection thread and only notes what to ask
// (locks, no request); the requests run on a worker thread of their own. The connection
// callback must not wait on a request to the same library, and the host's thread (where
// the one-second tick runs) must not wait on one either: a slow answer would stall the
// host's message loop.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/quote_api_binding.h"
#include "config/settings.h"
#include "market/market_index.h"
#include "store/quote_store.h"
#include "subscribe/subscription_book.h"

namespace vs {

// One code to fill: its record, what the request needs, and the minute its line last held
// when the connection came back.
struct BackfillJob {
    TDataIndex *record = nullptr;
    char market = 0;
    std::string apiCode;
    int32_t apiMarketType = 0;
    int32_t from = 0;
};

// The line's minutes from job.from on, given the answered points of those minutes (in order,
// the first being job.from's): the point of minute i is written over the line's point i,
// except the line's last point when the answer ends there (the live minute, which the
// pushes keep current); answered minutes beyond the line are appended. Returns how many
// points were written. The caller holds the record's lock.
int32_t WriteBackfilledMinutes(TDataList &line, int32_t from, const std::vector<MinutePoint> &points);

class MinuteBackfill {
public:
    // The parts outlive the backfill; records are never removed before Stop.
    MinuteBackfill(SubscriptionBook &subscriptions, QuoteStore &store, MarketIndex &market,
                   const QuoteApiFunctions &api, const ProviderSettings &settings);
    ~MinuteBackfill();
    MinuteBackfill(const MinuteBackfill &) = delete;
    MinuteBackfill &operator=(const MinuteBackfill &) = delete;

    // Starts the worker when the setting is on (after the configuration is read).
    void Start();
    // Stops and joins the worker; jobs not started are dropped and later Queue calls ignored.
    // Called before the quote API is shut down and before the records go.
    void Stop();

    // A market type's connection is restored after a break (allMarkets: every market type).
    // Notes each time-sharing code of it (time-sharing and rise/fall-speed subscriptions)
    // whose line holds a point, with its line's last minute, for the worker. Returns at once;
    // does nothing while the worker is not running. Never throws.
    void Queue(int32_t apiMarketType, bool allMarkets);

    // Waits up to timeoutMs until no job is queued or running; true when so (tests, demo).
    bool WaitIdle(int32_t timeoutMs);

private:
    std::vector<BackfillJob> CollectJobs(int32_t apiMarketType, bool allMarkets);
    void Run();
    // Asks the quote API for one code's minutes and writes them; the written count.
    int32_t Fill(const BackfillJob &job, const std::string &dayLog);

    SubscriptionBook &subscriptions_;
    QuoteStore &store_;
    MarketIndex &market_;
    const QuoteApiFunctions &api_;
    const ProviderSettings &settings_;

    std::mutex mutex_; // guards everything below; never held while the quote API is asked
    std::condition_variable wake_, idle_;
    struct Batch {
        int32_t apiMarketType;
        std::vector<BackfillJob> jobs;
    };
    std::deque<Batch> batches_;
    bool running_ = false;
    bool busy_ = false;
    std::thread worker_;
};

} // namespace vs
