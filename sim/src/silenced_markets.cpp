#include "silenced_markets.h"

#include <atomic>
#include <mutex>
#include <set>

namespace vasim {

namespace {

std::mutex gMutex; // guards gTypes; a leaf, taken under the session's lock
std::set<int32_t> gTypes;
bool gAll = false;
// Nothing silenced: the push rounds pay one load.
std::atomic<bool> gAny{false};

} // namespace

void SilenceMarket(int32_t type, bool silent) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (type == 0) {
        gAll = silent;
        if (!silent) gTypes.clear();
    } else if (silent) {
        gTypes.insert(type);
    } else {
        gTypes.erase(type);
    }
    gAny = gAll || !gTypes.empty();
}

bool MarketSilenced(int32_t type) {
    if (!gAny.load(std::memory_order_relaxed)) return false;
    std::lock_guard<std::mutex> lock(gMutex);
    return gAll || gTypes.count(type) > 0;
}

void ClearSilencedMarkets() { SilenceMarket(0, false); }

} // namespace vasim
