// What the silent-feed watchdog reads of the push path: per API market type, how many
// pushes arrived (counted by the dispatch) and whether the last connection report was
// "connected" (kept by the connection callback). Both are written on the quote API's
// threads with relaxed atomics, so the push path pays one increment and reads no clock;
// the watchdog's tick on the host's thread compares the counts from one second to the
// next. The provider hands the push path its FeedActivity only when the watchdog is armed.
#pragma once

#include <atomic>
#include <cstdint>

#include "api/quote_api.h"

namespace vs {

class FeedActivity {
public:
    // Every type of the market table (market/market_table.h) has a slot of its own: the
    // types are 0x0H0L or 0x1H0L with H < 0x20 and L < 0x10 (tests/push check the rows).
    static constexpr int kSlots = 32 * 16;
    static int SlotOf(int32_t apiMarketType) {
        const uint32_t type = static_cast<uint32_t>(apiMarketType);
        if (type & ~0x1F0Fu) return -1;
        return static_cast<int>(((type >> 8) & 0x1F) * 16 + (type & 0xF));
    }

    void CountPush(int32_t apiMarketType) {
        const int slot = SlotOf(apiMarketType);
        if (slot >= 0) pushes_[slot].fetch_add(1, std::memory_order_relaxed);
    }
    void NoteConnectionReport(int32_t apiMarketType, int32_t state) {
        const int slot = SlotOf(apiMarketType);
        if (slot >= 0) connected_[slot].store(state == veloapi::kStateConnected, std::memory_order_relaxed);
    }

    uint32_t Pushes(int32_t apiMarketType) const {
        const int slot = SlotOf(apiMarketType);
        return slot >= 0 ? pushes_[slot].load(std::memory_order_relaxed) : 0;
    }
    bool Connected(int32_t apiMarketType) const {
        const int slot = SlotOf(apiMarketType);
        return slot >= 0 && connected_[slot].load(std::memory_order_relaxed);
    }

private:
    std::atomic<uint32_t> pushes_[kSlots] = {};
    std::atomic<bool> connected_[kSlots] = {};
};

} // namespace vs
