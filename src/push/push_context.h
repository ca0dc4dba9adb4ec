// What the push path works with: the provider's parts that the quote API callbacks
// reach. The provider fills it once at construction; the callbacks receive it from the
// provider that CallbackTarget names (core/provider.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "api/quote_api_binding.h"
#include "config/settings.h"
#include "market/market_index.h"
#include "push/post_failures.h"
#include "push/vcm_expiry.h"
#include "store/quote_store.h"
#include "store/snapshot.h"
#include "veloshell/host_abi.h"

namespace vs {

struct PushContext {
    const QuoteApiFunctions *api = nullptr;
    ProviderSettings *settings = nullptr;
    MarketIndex *market = nullptr;
    QuoteStore *store = nullptr;
    VcmExpiryList *vcm = nullptr;
    // The module's count of refused posts; null: refusals are not counted.
    RefusedPosts *refusedPosts = nullptr;
    // FConnected and the four last-receive times live in the host-visible head; they are
    // written with atomic stores because the host reads them at any time.
    VsProviderObject *head = nullptr;
    std::atomic<int32_t> *minuteIndex = nullptr; // FMinuteIndex
    const std::string *logFile = nullptr;       // FLogFile
    // The message log of the provider.
    std::function<void(const std::string &)> showMsg;
    // The resubscription after a reconnect (all keys, or the keys of one market type).
    std::function<void()> resubscribe;
    std::function<void(int32_t)> resubscribeMarket;
};

// What the snapshot fetches need, from the push context; callback is OnQuotePush for the
// fetches of a subscription (they register it for later changes), null for a query.
inline SnapshotContext SnapshotContextOf(const PushContext &push, veloapi::PushCallback callback) {
    SnapshotContext snapshot;
    snapshot.api = push.api;
    snapshot.market = push.market;
    snapshot.logFile = push.logFile;
    snapshot.showMsg = push.showMsg;
    snapshot.pushCallback = callback;
    return snapshot;
}

} // namespace vs
