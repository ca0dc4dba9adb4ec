// The steering state of the stand-in that outlives every InitApi/UnInitApi cycle: push
// rate, clock, seed, pending failures and dropped objects, counters.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "veloapi_control.h"

namespace vasim {

constexpr uint32_t kDefaultSeed = 20261222;
constexpr int32_t kDefaultPushRate = 1;
constexpr int32_t kDefaultPushThreads = 2;
constexpr int32_t kMaxPushThreads = 8;
constexpr int32_t kDefaultConnectDelayMs = 20;

// The thirteen functions, for failure injection.
enum ApiFunction {
    kFnInitApi, kFnGetSupportMarketInfo, kFnGetStockInfo, kFnSubStock, kFnUnInitApi, kFnSubStockEx,
    kFnCreatRealTimeEX, kFnGetRealTimeEx, kFnSetApiParam, kFnGetTotalSendbytes, kFnClearTotalSendbytes,
    kFnGetTotalRecebytes, kFnClearTotalRecebytes, kFnCount
};

struct Controls {
    std::atomic<int32_t> pushRate{kDefaultPushRate};
    std::atomic<int32_t> pushThreads{kDefaultPushThreads};
    std::atomic<int32_t> connectDelayMs{kDefaultConnectDelayMs};
    std::atomic<int32_t> timeOfDay{-1};
    std::atomic<int32_t> clockOffsetSeconds{0}; // added to the local clock (VaSimBreakMarketFor)
    std::atomic<uint32_t> seed{kDefaultSeed};

    std::atomic<int64_t> objectsAlive{0};
    std::atomic<int64_t> pushes{0};
    std::atomic<int64_t> connectEvents{0};
    std::atomic<int64_t> subStock[3] = {};
    std::atomic<int64_t> subStockOther{0};
    std::atomic<int64_t> getStockInfo{0};
    std::atomic<int64_t> getSupportMarketInfo{0};
    std::atomic<int64_t> getRealTimeEx{0};
    std::atomic<int64_t> setApiParam{0};
    std::atomic<int64_t> sentBytes{0};
    std::atomic<int64_t> receivedBytes{0};

    std::atomic<int32_t> failNext[kFnCount] = {};
    std::atomic<int32_t> dropNext[VA_SIM_OBJ_KIND_END] = {};
    std::atomic<int32_t> randomDropPermille{0}; // VaSimDropObjectsAtRandom
    std::atomic<uint64_t> randomDropSeed{0};
    std::atomic<uint64_t> randomDropDraws{0};

    std::mutex lastMutex; // guards the two below
    VaSimSubStockCall lastSubStock{};
    bool hasLastSubStock = false;
};

Controls &Ctl();

// True (and one pending failure used up) when the call is to fail.
bool ShouldFail(ApiFunction fn);
// True (and one pending drop used up) when this request of the kind gets no object.
bool ShouldDrop(int kind);
int FunctionByName(const char *name); // -1 when unknown
// Estimated bytes of an object kind on the wire, counted as received when handed out.
int64_t ObjectWireSize(int kind);
void CountSent(int64_t bytes);
void CountReceived(int64_t bytes);
void ResetControls();

} // namespace vasim
