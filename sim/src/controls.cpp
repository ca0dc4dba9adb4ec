#include "controls.h"
#include "silenced_markets.h"

#include <cstring>

namespace vasim {

Controls &Ctl() {
    static Controls *controls = new Controls(); // never destroyed: threads may outlive static destruction
    return *controls;
}

// A failed exchange reloads n, so two threads cannot take the same unit or push the count below
// zero. With 1 pending and two callers, one gets true, the other then sees 0 and gets false.
static bool TakeOne(std::atomic<int32_t> &pending) {
    int32_t n = pending.load();
    while (n > 0) {
        if (pending.compare_exchange_weak(n, n - 1)) return true;
    }
    return false;
}

bool ShouldFail(ApiFunction fn) { return TakeOne(Ctl().failNext[fn]); }

bool ShouldDrop(int kind) {
    if (kind <= 0 || kind >= VA_SIM_OBJ_KIND_END) return false;
    // Counted drops come first and use no draw, so they do not shift the random sequence.
    if (TakeOne(Ctl().dropNext[kind])) return true;
    const int32_t permille = Ctl().randomDropPermille.load();
    if (permille <= 0) return false;
    // The n-th request since the seed was set: a fixed sequence of draws, whichever
    // thread asks (splitmix64 of the seed and n).
    uint64_t z = Ctl().randomDropSeed.load() + 0x9E3779B97F4A7C15ull * (Ctl().randomDropDraws.fetch_add(1) + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The remainder lies in 0 to 999: permille 5 drops remainders 0 to 4, and 1000 drops every
    // request.
    return static_cast<int32_t>(z % 1000) < permille;
}

int FunctionByName(const char *name) {
    // The order must match ApiFunction, because the position found here is used as an index into
    // failNext.
    static const char *const kNames[kFnCount] = {
        "InitApi",         "GetSupportMarketInfo", "GetStockInfo",        "SubStock",
        "UnInitApi",       "SubStockEx",           "CreatRealTimeEX",     "GetRealTimeEx",
        "SetApiParam",     "GetTotalSendbytes",    "ClearTotalSendbytes", "GetTotalRecebytes",
        "ClearTotalRecebytes"};
    if (!name) return -1;
    for (int i = 0; i < kFnCount; ++i)
        if (std::strcmp(name, kNames[i]) == 0) return i;
    return -1;
}

int64_t ObjectWireSize(int kind) {
    switch (kind) {
    case VA_SIM_OBJ_MARKET_INFO: return 64;
    case VA_SIM_OBJ_CODE_ENTRY: return 16;
    case VA_SIM_OBJ_STOCK_INFO: return 32;
    case VA_SIM_OBJ_SIMPLE_QUOTE: return 160;
    case VA_SIM_OBJ_ORDER_BOOK: return 8 + 2 * 10 * 12;
    case VA_SIM_OBJ_CODE_INFO: return 64;
    case VA_SIM_OBJ_MINUTE_DATA: return 8 + 24 * 240;
    case VA_SIM_OBJ_NEEQ_LEVELS: return 8 + 2 * 5 * 12;
    case VA_SIM_OBJ_NEEQ_ORDERS: return 12 + 2 * 10 * 12;
    case VA_SIM_OBJ_VCM: return 32;
    case VA_SIM_OBJ_CAS: return 24;
    case VA_SIM_OBJ_SGT_STATUS: return 16;
    case VA_SIM_OBJ_SGT_QUOTA: return 24;
    case VA_SIM_OBJ_BATCH_ITEM: return 16;
    default: return 16;
    }
}

void CountSent(int64_t bytes) { Ctl().sentBytes.fetch_add(bytes); }
void CountReceived(int64_t bytes) { Ctl().receivedBytes.fetch_add(bytes); }

void ResetControls() {
    Controls &c = Ctl();
    ClearSilencedMarkets();
    c.pushRate = kDefaultPushRate;
    c.pushThreads = kDefaultPushThreads;
    c.randomDropPermille = 0;
    c.connectDelayMs = kDefaultConnectDelayMs;
    c.timeOfDay = -1;
    c.clockOffsetSeconds = 0;
    c.seed = kDefaultSeed;
    c.pushes = 0;
    c.connectEvents = 0;
    for (auto &n : c.subStock) n = 0;
    c.subStockOther = 0;
    c.getStockInfo = 0;
    c.getSupportMarketInfo = 0;
    c.getRealTimeEx = 0;
    c.setApiParam = 0;
    for (auto &n : c.failNext) n = 0;
    for (auto &n : c.dropNext) n = 0;
    std::lock_guard<std::mutex> lock(c.lastMutex);
    c.lastSubStock = VaSimSubStockCall{};
    c.hasLastSubStock = false;
}

} // namespace vasim
