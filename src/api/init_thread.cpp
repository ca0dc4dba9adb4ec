/*
 * Calls InitApi on a thread of its own until it returns 0 or a stop is asked. The stop flag is
 * guarded by mutex_ and signalled through wake_, so StopAndJoin cuts a pause short, but a running
 * InitApi call has to return first. Start and StopAndJoin use thread_ without a lock, so they must
 * not run at the same time.
 */
#include "api/init_thread.h"

#include <chrono>
#include <exception>

#include "support/log_writer.h"

namespace vs {

void InitThread::Start(Params params) {
    // The old thread must have ended before params_ is replaced and stop_ cleared, since it reads
    // both.
    StopAndJoin();
    params_ = std::move(params);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = false;
    }
    succeeded_ = false;
    thread_ = std::thread([this] { Run(); });
}

void InitThread::StopAndJoin() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void InitThread::Wake() { wake_.notify_all(); }

bool InitThread::Wait(uint32_t ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate ignores spurious wake-ups and returns at once when the stop came before the
    // wait.
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
    return !stop_;
}

void InitThread::Run() {
    WriteLog(params_.logFile, "创建线程开始调用InitApi", kLogEvent);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) return;
        }
        // With CheckL2Info the first call waits for the Level-2 account, except in the
        // new-server mode, where the account is never handed over.
        bool waitForAccount = params_.checkL2Info && params_.checkL2Info->load() &&
                              !(params_.accountSet && params_.accountSet->load()) &&
                              !(params_.newServerMode && params_.newServerMode->load());
        if (waitForAccount) {
            // The flags are read afresh about every millisecond, so a change needs no
            // notification.
            if (!Wait(1)) return;
            continue;
        }
        if (!params_.initApi) {
            // No InitApi in the library: nothing can ever succeed; wait quietly for the end.
            if (!Wait(params_.retryPauseMs)) return;
            continue;
        }
        int32_t result = -1;
        // An exception leaving the thread function would terminate the process, so it counts as a
        // failed call and is retried.
        try {
            result = params_.initApi(params_.configName.c_str(), params_.onStatus, 100000);
        } catch (const std::exception &e) {
            WriteLog(params_.logFile, std::string("致命错误:InitApi失败!") + e.what(), kLogEvent);
            if (!Wait(params_.retryPauseMs)) return;
            continue;
        } catch (...) {
            WriteLog(params_.logFile, "致命错误:InitApi失败!", kLogEvent);
            if (!Wait(params_.retryPauseMs)) return;
            continue;
        }
        if (result == 0) {
            succeeded_ = true;
            WriteLog(params_.logFile, "调用InitApi成功，退出线程", kLogEvent);
            return;
        }
        WriteLog(params_.logFile, "致命错误:InitApi失败!,返回值" + std::to_string(result), kLogEvent);
        if (!Wait(params_.retryPauseMs)) return;
    }
}

} // namespace vs
