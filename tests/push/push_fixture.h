// The push path over test-owned parts: a fake quote API, a market index, the stores, the
// volatility-band list and a host-visible head, with the clock faked, the log in a test
// folder and every posted message recorded.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "fake_quote_api.h"
#include "provider_fixture.h"
#include "push/push_context.h"
#include "store/quote_store.h"

namespace vs::testkit {

struct Post {
    uint32_t window;
    uint32_t message;
    intptr_t wParam;
    intptr_t lParam;
    bool operator==(const Post &o) const {
        return window == o.window && message == o.message && wParam == o.wParam && lParam == o.lParam;
    }
};

// Records posted messages instead of delivering them (both lanes).
class PostRecordingEnv : public RelocatedEnv {
public:
    using RelocatedEnv::RelocatedEnv;
    bool PostWindowMessage(uint32_t window, uint32_t message, intptr_t wParam, intptr_t lParam) override {
        std::lock_guard<std::mutex> lock(mutex_);
        for (uint32_t refused : refused_)
            if (refused == window) return false; // a full queue: nothing arrives
        posts_.push_back({window, message, wParam, lParam});
        return true;
    }
    // These windows' threads have stopped reading their queues.
    bool WindowStopsPumping(uint32_t window) override {
        std::lock_guard<std::mutex> lock(mutex_);
        for (uint32_t stalled : stalled_)
            if (stalled == window) return true;
        return false;
    }
    void Stall(std::vector<uint32_t> windows) {
        std::lock_guard<std::mutex> lock(mutex_);
        stalled_ = std::move(windows);
    }
    // Posts to these windows fail from now on, as they do when the host's queue is full.
    void Refuse(std::vector<uint32_t> windows) {
        std::lock_guard<std::mutex> lock(mutex_);
        refused_ = std::move(windows);
    }
    std::vector<Post> Posts() {
        std::lock_guard<std::mutex> lock(mutex_);
        return posts_;
    }
    void ClearPosts() {
        std::lock_guard<std::mutex> lock(mutex_);
        posts_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<Post> posts_;
    std::vector<uint32_t> refused_;
    std::vector<uint32_t> stalled_;
};

// Sets the log threshold for a scope.
class ScopedLogLevel {
public:
    explicit ScopedLogLevel(int32_t level);
    ~ScopedLogLevel();

private:
    int32_t previous_;
};

class PushTest : public ::testing::Test {
protected:
    PushTest();
    void SetUp() override;
    void TearDown() override;

    // The instrument a push delivers (created with a simple quote, a one-level book and a
    // name); changes take effect at the next Push.
    FakeInstrument &Instrument(int32_t type, const std::string &code);
    // A record filed directly in a store, with its real-time windows.
    TDataIndex *AddRecord(char market, const std::string &code, int32_t type, uint8_t mode,
                          std::vector<uint32_t> windows = {});
    TDataIndex *AddNeeqRecord(char market, const std::string &code, uint8_t mode, std::vector<uint32_t> windows = {});
    // Delivers a push of a data kind through the dispatch.
    void Push(int32_t type, const std::string &code, int32_t kind);
    // Delivers a push message of the instrument straight to one handler.
    void Deliver(int32_t type, const std::string &code,
                 void (*handler)(PushContext &, char, veloapi::IPushMessage *), char market);
    void SetTime(int hour, int minute, int second) { env_.SetNow(2026, 12, 22, hour, minute, second); }

    // The texts of the provider's log (FLogFile) and of the current day's file.
    std::vector<std::string> LogLines() const { return LogTexts(logFile_); }
    std::vector<std::string> TodayLines() const { return LogTexts(todayLog_); }
    std::vector<Post> Posts() { return env_.Posts(); }
    static intptr_t ListOf(TDataIndex *record) {
        return reinterpret_cast<intptr_t>(record->NotifyList->AsVsList());
    }
    int32_t HeadTime(const int32_t &field) const { return __atomic_load_n(&field, __ATOMIC_RELAXED); }

    std::string folder_;
    PostRecordingEnv env_;
    ScopedEnv scoped_{&env_};
    FakeQuoteApi api_;
    QuoteApiFunctions functions_;
    ProviderSettings settings_;
    std::string logFile_;
    std::string todayLog_;
    std::atomic<bool> firstMarketCheck_{false};
    MarketIndex market_{functions_, settings_, logFile_, firstMarketCheck_};
    QuoteStore store_;
    VcmExpiryList vcm_;
    VsProviderObject head_{};
    std::atomic<int32_t> minuteIndex_{0};
    RefusedPosts refusedPosts_;
    PushContext ctx_;
    std::vector<std::string> shown_;
    int liveAtStart_ = 0;
    std::map<std::pair<int32_t, std::string>, FakeInstrument> instruments_;
};

} // namespace vs::testkit
