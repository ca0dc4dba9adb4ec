// The silent-feed watchdog ([Watchdog] SilentSeconds in the server ini; 0, the default,
// leaves it off and the provider builds none). A quote feed can stay connected and still
// stop pushing; the reconnect path never notices, because nothing breaks. On the
// provider's one-second tick the watchdog looks at every API market type of the market
// table and renews the subscriptions of one (the reconnect path's per-market renewal) when
//   - its last connection report was "connected" (state 6),
//   - the time of day lies in one of its trading windows (market/trading_windows.h), or
//     [Watchdog] AllHours is set,
//   - it has real-time subscriptions (keys whose first subscription used the type), and
//   - no push of any code of the type arrived for SilentSeconds.
// The silence is measured only while the first three hold, so a market that opens, or
// comes back, or gets its first subscription is given the full period. After a renewal it
// waits the full period again. After three renewals without a push it logs once that it
// gives up, and does nothing more for the type until a push arrives; then it logs the
// return and starts over. Every line goes to the current day's log at level 0.
//
// Threads: Tick runs on the host's thread only (the tick's timer); the counts and
// connection states it reads are the push path's relaxed atomics (push/feed_activity.h).
// The renewal runs on the host's thread, while the quote API's threads may be pushing or
// renewing after a reconnect: the subscription service guards what both touch.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "push/feed_activity.h"

namespace vs {

struct WatchdogParts {
    int32_t silentSeconds = 0; // > 0
    bool allHours = false;     // every hour of every day counts as trading time
    const FeedActivity *activity = nullptr;
    // True when the type has real-time subscriptions.
    std::function<bool(int32_t)> hasSubscriptions;
    // The per-market renewal (ResubscribeMarket).
    std::function<void(int32_t)> resubscribeMarket;
};

class SilentFeedWatchdog {
public:
    static constexpr int kRenewalsBeforeGivingUp = 3;

    explicit SilentFeedWatchdog(WatchdogParts parts);

    // One tick at the local time `now`.
    void Tick(const LocalTime &now);

    // The log lines, exactly as written.
    static std::string SilentLine(int32_t type, int32_t seconds, int renewal);
    static std::string GiveUpLine(int32_t type);
    static std::string ReturnLine(int32_t type);

private:
    struct Watch {
        int32_t type;
        bool seen = false;      // pushes holds the count of the last tick
        uint32_t pushes = 0;
        bool watching = false;  // the conditions held at the last tick
        int64_t quietSince = 0; // second from which the silence counts, while watching
        int64_t lastSecond = 0;
        int renewals = 0;       // renewals since the last push
        bool gaveUp = false;
    };

    WatchdogParts parts_;
    std::vector<Watch> watches_;
};

} // namespace vs
