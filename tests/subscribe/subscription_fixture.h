// A provider constructed in-process against the fake quote API, with the clock faked, the
// log in a test folder, posted messages and message-log texts recorded.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/module.h"
#include "core/provider.h"
#include "fake_quote_api.h"
#include "provider_fixture.h"
#include "short_string_bytes.h"

namespace vs::testkit {

struct PostedMessage {
    uint32_t window;
    uint32_t message;
    intptr_t wParam;
    intptr_t lParam;
};

// Records every posted message (and forwards it to the system when asked); sleeping can
// run a hook or fail, and so can the message dialog.
class RecordingEnv : public RelocatedEnv {
public:
    using RelocatedEnv::RelocatedEnv;
    bool PostWindowMessage(uint32_t window, uint32_t message, intptr_t wParam, intptr_t lParam) override;
    void SleepMs(uint32_t ms) override;
    void ShowMessageDialog(const std::string &text) override;

    std::vector<PostedMessage> Posted();
    void ClearPosted();
    std::atomic<bool> forwardPosts{false};
    std::atomic<bool> recordPosts{true}; // false: only counted
    std::atomic<uint64_t> postCount{0};
    std::atomic<bool> failSleep{false};  // SleepMs throws std::runtime_error("sleep failed")
    std::atomic<bool> failDialog{false}; // ShowMessageDialog throws std::runtime_error("dialog failed")
    std::function<void(uint32_t)> onSleep; // set before the provider runs

private:
    std::mutex mutex_;
    std::vector<PostedMessage> posted_;
};

// The host's message receiver: entry 14 of its table receives each text.
class MessageSink {
public:
    MessageSink();
    std::vector<std::string> Texts();
    void Clear();

private:
    static void VS_REGCALL Receive(void *self, const char *text);
    const VsMsgSinkFn *table_; // first: the object's table pointer
    std::mutex mutex_;
    std::vector<std::string> texts_;
};

// The record preparations still to fail (as if memory had run out) in the provider that
// SubscriptionTest builds.
std::atomic<int> &PreparationFailures();
PreparedRecord FailingRecordPreparation(QuoteStore &stores, int32_t function, char market, const std::string &code,
                                        int32_t apiMarketType, uint8_t newOutputMode);

class SubscriptionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Destroys the provider and constructs a fresh one (with the functions_ of the moment).
    void Rebuild();
    // Market types that answer "initialised".
    void Ready(std::initializer_list<int32_t> types);
    // An instrument with a simple quote and a one-level order book.
    FakeInstrument &Instrument(int32_t type, const std::string &apiCode, double last = 10.5);

    int32_t Subscibe(const std::string &list, int32_t function, uint32_t window = 0, uint8_t mode = 1,
                     uint8_t autoUnsub = 1) {
        return provider_->subscibe(list.c_str(), function, window, mode, autoUnsub);
    }
    int32_t SubscribeEx(const char *markets, const char *codes, const char *functions, uint32_t window = 0,
                        uint8_t mode = 1, uint8_t autoUnsub = 1) {
        return provider_->subscribeex(markets, codes, functions, window, mode, autoUnsub);
    }

    std::vector<std::string> Log() { return LogTexts(logFile_); }
    bool LogHas(const std::string &text);
    int LogCount(const std::string &text);
    std::vector<std::string> DayLog(int32_t date);
    // SubStock calls since the last ClearCalls.
    std::vector<SubStockCall> Calls() { return fake_.SubStockCalls(); }
    std::vector<SubStockCall> CallsOf(int32_t operation);
    std::vector<std::string> SubKeys();
    TDataIndex *Real(const std::string &key) { return provider_->Store().FRealList.Find(key); }
    TDataIndex *Neeq(const std::string &key) { return provider_->Store().FNeeqList.Find(key); }
    // The window's entries as "<market>|<code>=<state>", in list order; empty when none.
    std::vector<std::string> WindowEntries(uint32_t window);
    bool HasWindowList(uint32_t window);

    FakeQuoteApi fake_;
    QuoteApiFunctions functions_;
    // The module the provider is built in: the fake quote API, and record preparations
    // that fail on request (PreparationFailures).
    std::unique_ptr<Module> module_;
    std::string folder_, logFile_;
    std::unique_ptr<RecordingEnv> env_;
    std::unique_ptr<ScopedEnv> scope_;
    MessageSink sink_;
    VsProviderObject *object_ = nullptr;
    Provider *provider_ = nullptr;
    std::map<std::pair<int32_t, std::string>, FakeInstrument> instruments_;
};

} // namespace vs::testkit
