// The quote API's two callbacks. They run on the library's threads and reach the provider
// that CallbackTarget names (none before construction has set it or after UnInitApi has
// returned). No exception leaves them: a failure becomes a level-0 line.
#include <atomic>
#include <exception>
#include <string>

#include "core/provider.h"
#include "push/connection_status.h"
#include "push/quote_dispatch.h"
#include "support/log_writer.h"

namespace vs {

namespace {

std::atomic<Provider *> gCallbackTarget{nullptr};

void LogCallbackFailure(const char *callback, const char *what) {
    try {
        WriteLog(TodayLogPath(), std::string(callback) + ":" + (what ? what : ""), kLogEvent);
    } catch (...) {
    }
}

} // namespace

void SetCallbackTarget(Provider *provider) { gCallbackTarget = provider; }

Provider *CallbackTarget() { return gCallbackTarget.load(); }

int32_t VA_CALL OnConnectStatus(int32_t marketType, int32_t connection, int32_t state) {
    try {
        Provider *provider = gCallbackTarget.load();
        if (!provider) return 0;
        ConnectionBook book;
        ModuleState &module = provider->ModuleWide();
        book.connState = &module.connState;
        book.hadBreak = &module.hadBreak;
        book.lock = &module.connectionLock;
        book.refusedPosts = &module.refusedPosts;
        book.statusWindows = [&module] { return module.statusWindows.Registered(); };
        HandleConnectStatus(provider->Push(), book, marketType, connection, state);
    } catch (const std::exception &e) {
        LogCallbackFailure("OnConnectStatus", e.what());
    } catch (...) {
        LogCallbackFailure("OnConnectStatus", "");
    }
    return 0;
}

int32_t VA_CALL OnQuotePush(int32_t regId, veloapi::IPushMessage *message, int32_t results, int32_t *resultId,
                            int32_t) {
    try {
        Provider *provider = gCallbackTarget.load();
        if (!provider) return 0;
        DispatchQuotePush(provider->Push(), regId, message, results, resultId);
    } catch (const std::exception &e) {
        LogCallbackFailure("OnQuotePush", e.what());
    } catch (...) {
        LogCallbackFailure("OnQuotePush", "");
    }
    return 0;
}

} // namespace vs
