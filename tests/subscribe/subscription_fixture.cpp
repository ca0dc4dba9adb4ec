#include "subscription_fixture.h"

#include <algorithm>
#include <new>
#include <chrono>
#include <thread>
#include <stdexcept>

#include "api/quote_api_loader.h"
#include "core/module.h"
#include "market/market_index.h"
#include "subscribe/record_preparation.h"
#include "support/log_writer.h"

namespace vs::testkit {

// The counter rises even when recording is off, so a test with many posts can count them without
// growing the list. Without forwarding the post is reported as delivered. The mutex is released
// before forwarding.
bool RecordingEnv::PostWindowMessage(uint32_t window, uint32_t message, intptr_t wParam, intptr_t lParam) {
    postCount++;
    if (recordPosts.load()) {
        std::lock_guard<std::mutex> lock(mutex_);
        posted_.push_back({window, message, wParam, lParam});
    }
    if (forwardPosts.load()) return target_.PostWindowMessage(window, message, wParam, lParam);
    return true;
}

// The failure comes first: neither the base sleep nor the hook runs then. Otherwise the hook runs
// after the base sleep.
void RecordingEnv::SleepMs(uint32_t ms) {
    if (failSleep.load()) throw std::runtime_error("sleep failed");
    RelocatedEnv::SleepMs(ms);
    if (onSleep) onSleep(ms);
}

void RecordingEnv::ShowMessageDialog(const std::string &text) {
    if (failDialog.load()) throw std::runtime_error("dialog failed");
    RelocatedEnv::ShowMessageDialog(text);
}

std::vector<PostedMessage> RecordingEnv::Posted() {
    std::lock_guard<std::mutex> lock(mutex_);
    return posted_;
}

void RecordingEnv::ClearPosted() {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.clear();
}

namespace {
// Static storage shared by all sinks. Entries below the message slot stay null, so the provider
// may call no other entry of this table.
VsMsgSinkFn SinkTable[VS_MSG_SINK_SLOT + 1];
} // namespace

MessageSink::MessageSink() : table_(SinkTable) { SinkTable[VS_MSG_SINK_SLOT] = &MessageSink::Receive; }

// The object itself arrives as self, which works because its table pointer is its first member. A
// null text is stored as "", so a test cannot tell the two apart.
void VS_REGCALL MessageSink::Receive(void *self, const char *text) {
    auto *sink = static_cast<MessageSink *>(self);
    std::lock_guard<std::mutex> lock(sink->mutex_);
    sink->texts_.push_back(text ? text : "");
}

std::vector<std::string> MessageSink::Texts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
}

void MessageSink::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    texts_.clear();
}

std::atomic<int> &PreparationFailures() {
    static std::atomic<int> failures{0};
    return failures;
}

PreparedRecord FailingRecordPreparation(QuoteStore &stores, int32_t function, char market, const std::string &code,
                                        int32_t apiMarketType, uint8_t newOutputMode) {
    if (PreparationFailures().load() > 0 && PreparationFailures().fetch_sub(1) > 0) throw std::bad_alloc();
    return FindOrPrepareRecord(stores, function, market, code, apiMarketType, newOutputMode);
}

void SubscriptionTest::SetUp() {
    folder_ = BinSubfolder({"subscribe_tests"});
    ASSERT_TRUE(MakeFolder(folder_ + "log"));
    env_ = std::make_unique<RecordingEnv>(folder_);
    env_->SetNow(2026, 12, 22, 10, 0, 0);
    scope_ = std::make_unique<ScopedEnv>(env_.get());
    logFile_ = folder_ + "log" + env_->PathSeparator() + "log20261222.log";
    RemoveFile(logFile_);
    functions_ = fake_.Functions();
    ProviderOptions options;
    options.quoteApi = &functions_;
    options.prepareRecord = &FailingRecordPreparation;
    module_ = std::make_unique<Module>(options);
    module_->State().switches.FirstMarketCheck = false;
    object_ = module_->GetInstance("", "");
    ASSERT_NE(object_, nullptr);
    provider_ = Provider::FromHost(object_);
    provider_->SetMsgSink(&sink_);
    // The init thread's lines come first; every test starts from an empty log.
    for (int i = 0; i < 500 && !fake_.ConnectCallback(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    for (int i = 0; i < 500 && !LogHas("调用InitApi成功，退出线程"); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    RemoveFile(logFile_);
    gLogLevel = 3; // the subscriptions' tracing lines are level 3
}

void SubscriptionTest::Rebuild() {
    module_->Finalize();
    object_ = module_->GetInstance("", "");
    ASSERT_NE(object_, nullptr);
    provider_ = Provider::FromHost(object_);
    provider_->SetMsgSink(&sink_);
    gLogLevel = 3;
}

void SubscriptionTest::TearDown() {
    module_.reset();
    gLogLevel = 0;
    PreparationFailures() = 0;
    scope_.reset();
    EXPECT_EQ(FakeQuoteApi::LiveObjects(), 0) << "every quote API object is released once";
}

void SubscriptionTest::Ready(std::initializer_list<int32_t> types) {
    for (int32_t type : types) fake_.SetMarketStatus(type, 6);
}

// Repeating a type and code updates the same map entry, and earlier references stay valid. With
// last 10.5 the book is one bid at 10.49 and one ask at 10.51.
FakeInstrument &SubscriptionTest::Instrument(int32_t type, const std::string &apiCode, double last) {
    FakeInstrument &instrument = instruments_[{type, apiCode}];
    instrument.marketType = type;
    instrument.apiCode = apiCode;
    instrument.name = "name";
    instrument.quote.last = last;
    instrument.quote.prevClose = 10;
    instrument.quote.open = 10.1;
    instrument.quote.volume = 1000;
    instrument.bids = {{last - 0.01, 100}};
    instrument.asks = {{last + 0.01, 200}};
    fake_.SetInstrument(instrument);
    return instrument;
}

bool SubscriptionTest::LogHas(const std::string &text) { return LogCount(text) > 0; }

// Compares whole log texts: a fragment of a line counts as zero.
int SubscriptionTest::LogCount(const std::string &text) {
    auto lines = Log();
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

std::vector<std::string> SubscriptionTest::DayLog(int32_t date) {
    return LogTexts(folder_ + "log" + env_->PathSeparator() + "log" + std::to_string(date) + ".log");
}

// In these tests operation 1 is a subscription, 0 comes from unSubBatch and 2 from unSub.
std::vector<SubStockCall> SubscriptionTest::CallsOf(int32_t operation) {
    std::vector<SubStockCall> calls;
    for (const SubStockCall &call : fake_.SubStockCalls())
        if (call.operation == operation) calls.push_back(call);
    return calls;
}

std::vector<std::string> SubscriptionTest::SubKeys() {
    std::vector<std::string> keys;
    for (const auto &key : provider_->Subscriptions().SubKeys()) keys.push_back(key.key);
    return keys;
}

std::vector<std::string> SubscriptionTest::WindowEntries(uint32_t window) {
    // The entries become strings inside the lock, so no list pointer outlives it. A missing list
    // and an empty one both give an empty result; HasWindowList tells them apart.
    return provider_->Subscriptions().Locked([&](SubscriptionLists &lists) {
        std::vector<std::string> entries;
        if (TWindowEntryList *list = lists.WindowEntries(window))
            for (int32_t i = 0; i < list->Count(); i++) {
                const TWindowSubEntry &entry = *list->Value(i);
                entries.push_back(std::string(1, entry.Market) + "|" + EntryCode(entry) + "=" +
                                  std::to_string(entry.State));
            }
        return entries;
    });
}

bool SubscriptionTest::HasWindowList(uint32_t window) {
    return provider_->Subscriptions().Locked(
        [&](SubscriptionLists &lists) { return lists.WindowEntries(window) != nullptr; });
}

} // namespace vs::testkit
