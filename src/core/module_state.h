// What is module-wide: the state that outlives one provider of the loaded module (the
// connection bookkeeping and its lock, the status windows, the volatility bands, the
// refused-post counts) and the parts a
// provider is constructed with. The Module (core/module.h) owns both and hands them to
// the provider it builds.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "api/init_thread.h"
#include "api/quote_api_binding.h"
#include "config/settings.h"
#include "push/post_failures.h"
#include "push/status_windows.h"
#include "push/vcm_expiry.h"
#include "subscribe/record_preparation.h"

namespace vs {

// Shared by the provider (which resets it at construction), the quote API's connection
// callback and the tick; each part is guarded or atomic on its own.
struct ModuleState {
    // gConnState and gHadBreak: the connection callback's bookkeeping.
    std::atomic<uint32_t> connState{0};
    std::atomic<bool> hadBreak{false};
    // Serialises one connection report's read-modify-write of connState, hadBreak and
    // FConnected (push/connection_status.h).
    std::mutex connectionLock;
    // gStatusWindows: the windows that get the connection notices.
    StatusWindowList statusWindows;
    // gVcmExpiry: filled by the VCM push handler, expired by the tick.
    VcmExpiryList vcmExpiry;
    // The window messages the host's queues refused, and the tick's repost mark.
    RefusedPosts refusedPosts;
    // gCheckL2Info, gApiParamSet, gUseNewNEEQZS.
    ModuleSwitches switches;
};

// How a provider is built. The defaults are the product's; tests pass their own.
struct ProviderOptions {
    // The quote API to use; null loads the library from the executable's folder.
    const QuoteApiFunctions *quoteApi = nullptr;
    // The pause between two failed InitApi calls.
    uint32_t initRetryPauseMs = InitThread::kDefaultRetryPauseMs;
    // Finds or prepares a subscription's store record.
    RecordPreparer prepareRecord = &FindOrPrepareRecord;
};

} // namespace vs
