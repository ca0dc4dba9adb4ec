// The quote API data kinds a code is subscribed for (SubStock's field list). The first
// subscription and the renewal after a reconnect use the same kinds: renewing with fewer
// would silently stop the Stock Connect band and status pushes after every reconnect.
#pragma once

#include <cstdint>

namespace vs {

struct SubscriptionKinds {
    int32_t count = 0;
    int32_t kinds[4] = {};
};

// Function VS_FUNC_NEEQ_MARKET_MAKING: 3, 12 with gUseNewNEEQZS set, otherwise 3, 6, 7.
// Any other function: 3, 5, 17, 18 for kApiShanghaiConnect, 3, 5, 19 for
// kApiShenzhenConnect, 3, 5 for every other market type.
SubscriptionKinds KindsForSubscription(int32_t function, int32_t apiMarketType);

// What unSubBatch and unSub send: the real-time kinds 3 and 5.
SubscriptionKinds RealTimeKinds();

} // namespace vs
