/*
 * Stands in for the quote API library and records how it is driven, so that lifecycle tests can
 * check which calls arrived and in what order. The entry points share one control block: some
 * write counters, parameters and trace letters into it, and some read from it what to answer or
 * how long to wait. A test obtains the block through fake_api_control and sets its fields before
 * the call they should affect. Queries and subscriptions do no work and return fixed values.
 */
#include "fake_quote_library.h"

#include <chrono>
#include <cstring>
#include <thread>

#ifdef _WIN32
#define FAKE_EXPORT extern "C" __declspec(dllexport)
#else
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {
FakeApiControl g_control;
// The atomic increment gives concurrent callers different slots. Index 255 is never written, so
// the trace stays zero-terminated; later calls still raise traceLength but leave no letter.
void Trace(char c) {
    int32_t at = g_control.traceLength.fetch_add(1);
    if (at < 255) g_control.trace[at] = c;
}
} // namespace

FAKE_EXPORT FakeApiControl *fake_api_control() { return &g_control; }

// Each function can be left out of a build variant: FAKE_OMIT_<NAME IN UPPER CASE>.
#ifndef FAKE_OMIT_INITAPI
FAKE_EXPORT int32_t VA_CALL InitApi(const char *configName, veloapi::ConnectCallback onStatus, int32_t size) {
    Trace('I');
    // Copies at most 259 characters; the last byte keeps its initial zero, so a longer name is cut
    // but still terminated.
    std::strncpy(g_control.lastConfigName, configName ? configName : "(null)", sizeof(g_control.lastConfigName) - 1);
    g_control.lastInitSize = size;
    g_control.onStatus = onStatus;
    g_control.initCalls++;
    // With initFailuresLeft at 2, the first two calls return initFailureResult and the third
    // returns 0. Failed calls are counted and traced as well.
    if (g_control.initFailuresLeft.load() > 0) {
        g_control.initFailuresLeft--;
        return g_control.initFailureResult;
    }
    return 0;
}
#endif

#ifndef FAKE_OMIT_GETSUPPORTMARKETINFO
FAKE_EXPORT veloapi::IMarketInfo *VA_CALL GetSupportMarketInfo(int32_t, int32_t, int32_t *) { return nullptr; }
#endif

#ifndef FAKE_OMIT_GETSTOCKINFO
FAKE_EXPORT veloapi::IStockInfo *VA_CALL GetStockInfo(int32_t, const char *) { return nullptr; }
#endif

#ifndef FAKE_OMIT_SUBSTOCK
FAKE_EXPORT int32_t VA_CALL SubStock(int32_t, int32_t, int32_t, const char *, int32_t, const int32_t *,
                                     veloapi::PushCallback, int32_t) {
    return 0;
}
#endif
#ifndef FAKE_OMIT_UNINITAPI
FAKE_EXPORT int32_t VA_CALL UnInitApi() {
    Trace('U');
    g_control.unInitCalls++;
    return 0;
}
#endif
#ifndef FAKE_OMIT_SUBSTOCKEX
FAKE_EXPORT int32_t VA_CALL SubStockEx(int32_t, int32_t, int32_t, const char **, int32_t, const int32_t *,
                                       veloapi::PushCallback, int32_t) {
    return 0;
}
#endif
#ifndef FAKE_OMIT_CREATREALTIMEEX
FAKE_EXPORT veloapi::IBatchRequest *VA_CALL CreatRealTimeEX() { return nullptr; }
#endif
#ifndef FAKE_OMIT_GETREALTIMEEX
FAKE_EXPORT int32_t VA_CALL GetRealTimeEx(veloapi::IBatchRequest *, int32_t, int32_t, const char **, int32_t) {
    return -1;
}
#endif
#ifndef FAKE_OMIT_SETAPIPARAM
FAKE_EXPORT int32_t VA_CALL SetApiParam(int32_t, const void *block) {
    Trace('P');
    // Reads the full size of lastAccount, 96 bytes, whatever the caller meant to pass, so the
    // block must be at least that long and not null.
    std::memcpy(g_control.lastAccount, block, sizeof(g_control.lastAccount));
    g_control.setApiParamCalls++;
    // The pause sits between the letters P and p, so a call made meanwhile shows up between them:
    // "PUp" would mean that UnInitApi ran before SetApiParam returned.
    if (int32_t pause = g_control.setApiParamPauseMs.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    Trace('p');
    return 0;
}
#endif
#ifndef FAKE_OMIT_GETTOTALSENDBYTES
FAKE_EXPORT int64_t VA_CALL GetTotalSendbytes() {
    Trace('S');
    return g_control.sentBytes;
}
#endif
#ifndef FAKE_OMIT_CLEARTOTALSENDBYTES
FAKE_EXPORT void VA_CALL ClearTotalSendbytes() {}
#endif
#ifndef FAKE_OMIT_GETTOTALRECEBYTES
FAKE_EXPORT int64_t VA_CALL GetTotalRecebytes() {
    Trace('R');
    return g_control.receivedBytes;
}
#endif
#ifndef FAKE_OMIT_CLEARTOTALRECEBYTES
FAKE_EXPORT void VA_CALL ClearTotalRecebytes() {}
#endif
