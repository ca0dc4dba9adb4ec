/*
 * Chooses the data kinds to request from the function number first and the market type second,
 * filling a counted array: {3, 5} gives count 2.
 */
#include "subscribe/subscription_kinds.h"

#include <initializer_list>

#include "api/api_market_types.h"
#include "config/settings.h"
#include "store/quote_store.h"

namespace vs {

namespace {
SubscriptionKinds Kinds(std::initializer_list<int32_t> list) {
    SubscriptionKinds result;
    for (int32_t kind : list) result.kinds[result.count++] = kind;
    return result;
}
} // namespace

SubscriptionKinds KindsForSubscription(int32_t function, int32_t apiMarketType) {
    // This test precedes the market tests, so this function ignores the market type; the flag is
    // read anew on each call.
    if (function == kNeeqFunction) return gUseNewNEEQZS.load() ? Kinds({3, 12}) : Kinds({3, 6, 7});
    if (apiMarketType == kApiShanghaiConnect) return Kinds({3, 5, 17, 18});
    if (apiMarketType == kApiShenzhenConnect) return Kinds({3, 5, 19});
    return Kinds({3, 5});
}

SubscriptionKinds RealTimeKinds() { return Kinds({3, 5}); }

} // namespace vs
