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
};

// Module-level switch read by the NEEQ market-making subscription; like the log threshold it
// keeps what an earlier provider of the process read when the configuration is not read.
extern std::atomic<bool> gUseNewNEEQZS;

} // namespace vs
