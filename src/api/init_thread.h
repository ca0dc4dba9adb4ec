// The init thread: calls InitApi until it succeeds. The provider keeps it so that
// destruction can stop and join it before the library is uninitialised.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "api/quote_api_binding.h"

namespace vs {

class InitThread {
public:
    struct Params {
        std::string configName;       // the second argument exactly as the host passed it
        std::string logFile;          // FLogFile
        veloapi::InitApiFn initApi;   // null when the library has no InitApi
        veloapi::ConnectCallback onStatus;
        const std::atomic<bool> *newServerMode; // FUseUHQ: the account wait does not apply
        const std::atomic<bool> *checkL2Info;   // the first call waits for the Level-2 account
        const std::atomic<bool> *accountSet;    // the Level-2 account was handed over
        uint32_t retryPauseMs;        // pause between failed calls
    };

    InitThread() = default;
    ~InitThread() { StopAndJoin(); }
    InitThread(const InitThread &) = delete;
    InitThread &operator=(const InitThread &) = delete;

    void Start(Params params);
    // Asks the thread to stop at its next wait and waits for it to end.
    void StopAndJoin();
    // Wakes a thread that waits for the Level-2 account.
    void Wake();
    bool Succeeded() const { return succeeded_.load(); }

    // A failing InitApi is retried after this pause, so the loop never spins a core.
    static constexpr uint32_t kDefaultRetryPauseMs = 1000;

private:
    void Run();
    // Waits up to ms; false when a stop was asked.
    bool Wait(uint32_t ms);

    Params params_{};
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::atomic<bool> succeeded_{false};
};

} // namespace vs
