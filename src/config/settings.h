// The provider's switches that the configuration sets and the operations read. They are
// read on the quote API's threads while the host's thread may set them, hence atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace vs {

struct ProviderSettings {
    std::atomic<bool> HGTGetHqFromHK{false}; // FHGTGetHqFromHK: Hong Kong market types for Stock Connect
    std::atomic<bool> UseUHQ{false};         // FUseUHQ: new quote server mode
    std::atomic<int32_t> SHLevel{0};         // FSHLevel: 0 Level-1, 1 Level-2
    std::atomic<int32_t> SZLevel{0};         // FSZLevel: 0 Level-1, 1 Level-2
    // [Watchdog] SilentSeconds: seconds without a push after which a connected market in
    // its trading hours is renewed (push/silent_feed_watchdog.h); 0, the default, is off.
    std::atomic<int32_t> SilentSeconds{0};
    // [Watchdog] AllHours: watch at every hour of every day instead of the trading windows
    // (a feed with night sessions, a test feed).
    std::atomic<bool> WatchAllHours{false};
    // [Record] File: the file every push and connection report is recorded to, a relative
    // name taken in the module's folder; empty: nothing is recorded. Set and read at
    // construction only, before the quote API's threads start.
    std::string RecordFile;
    // [Watchdog] BackfillMinutes: above 0, the minute lines of a market are filled from the
    // quote API after its connection is restored (0, the default, or below: off).
    std::atomic<int32_t> BackfillMinutes{0};
};

// The module's switches. They outlive one provider: like the log threshold, each keeps
// what an earlier provider of the process read when a later one does not read the
// configuration. Read on the quote API's threads while the host's thread may set them.
struct ModuleSwitches {
    std::atomic<bool> CheckL2Info{false};  // gCheckL2Info: InitApi waits for the Level-2 account
    std::atomic<bool> ApiParamSet{false};  // gApiParamSet: the Level-2 account was handed over
    std::atomic<bool> UseNewNEEQZS{false}; // gUseNewNEEQZS: NEEQ market making subscribes 3, 12
    // Set at load: only the first readiness check of the module waits 100 ms.
    std::atomic<bool> FirstMarketCheck{true};
};

} // namespace vs
