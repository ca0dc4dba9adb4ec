// A scriptable quote API library for lifecycle tests: the thirteen functions (some left
// out per build variant) and a control block the tests reach through fake_api_control.
#pragma once

#include <atomic>
#include <cstdint>

#include "api/quote_api.h"

struct FakeApiControl {
    std::atomic<int32_t> initCalls{0};
    std::atomic<int32_t> initFailuresLeft{0}; // InitApi returns initFailureResult this many times first
    int32_t initFailureResult = -5;
    std::atomic<int32_t> unInitCalls{0};
    std::atomic<int32_t> setApiParamCalls{0};
    char lastConfigName[260] = {};
    char lastAccount[96] = {};
    int32_t lastInitSize = 0;
    std::atomic<veloapi::ConnectCallback> onStatus{nullptr};
    int64_t sentBytes = 1234567890123LL;
    int64_t receivedBytes = 42;
    std::atomic<int32_t> setApiParamPauseMs{0}; // SetApiParam takes this long
    // Calls in order, as letters: I InitApi, U UnInitApi, S GetTotalSendbytes, R GetTotalRecebytes,
    // P SetApiParam entered, p SetApiParam returning
    char trace[256] = {};
    std::atomic<int32_t> traceLength{0};
};

extern "C" typedef FakeApiControl *(*FakeApiControlFn)();
