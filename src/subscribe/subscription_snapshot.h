// The snapshot fetches of a subscription and of the renewal after a reconnect: the
// current data written into the record's block under the record's lock, with the push
// callback registered for later changes.
#pragma once

#include <cstdint>
#include <string>

#include "store/data_index.h"
#include "store/snapshot.h"

namespace vs {

// Sets the block's market code and code (the code as this request spells it) and fetches
// the snapshot: the NEEQ block for a NEEQ record, the quote block and the option block for
// a real-time record. ctx names the push callback to register.
void FetchSubscriptionSnapshot(const SnapshotContext &ctx, TDataIndex &record, char market, const std::string &code,
                               const std::string &apiCode, int32_t apiMarketType);

} // namespace vs
