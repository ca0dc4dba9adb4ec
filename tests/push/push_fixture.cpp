#include "push_fixture.h"

#include "push/quote_dispatch.h"
#include "support/log_writer.h"

namespace vs::testkit {

namespace {

std::atomic<PushContext *> gPushTarget{nullptr};

// Loads the target without a null check, so a push may run only between SetUp and TearDown.
int32_t VA_CALL TestPushCallback(int32_t regId, veloapi::IPushMessage *message, int32_t results, int32_t *resultId,
                                 int32_t) {
    DispatchQuotePush(*gPushTarget.load(), regId, message, results, resultId);
    return 0;
}

struct Delivery {
    PushContext *ctx;
    void (*handler)(PushContext &, char, veloapi::IPushMessage *);
    char market;
};
std::atomic<Delivery *> gDelivery{nullptr};

int32_t VA_CALL DeliverCallback(int32_t, veloapi::IPushMessage *message, int32_t, int32_t *, int32_t) {
    Delivery *d = gDelivery.load();
    d->handler(*d->ctx, d->market, message);
    return 0;
}

std::string TestFolder() {
    // The process id keeps test programs running at the same time out of each other's logs.
    return BinSubfolder({"push_test_" + std::to_string(SystemEnv().ProcessId())});
}

} // namespace

// exchange stores the new level and returns the old one in a single step, so nested scopes restore
// in reverse order.
ScopedLogLevel::ScopedLogLevel(int32_t level) : previous_(gLogLevel.exchange(level)) {}
ScopedLogLevel::~ScopedLogLevel() { gLogLevel = previous_; }

PushTest::PushTest() : folder_(TestFolder()), env_(folder_) {}

void PushTest::SetUp() {
    MakeFolder(folder_ + "log");
    SetTime(10, 0, 0);
    functions_ = api_.Functions();
    logFile_ = folder_ + "log" + SystemEnv().PathSeparator() + "provider.log";
    todayLog_ = LogPathForDate(20261222);
    RemoveFile(logFile_);
    RemoveFile(todayLog_);
    ctx_.api = &functions_;
    ctx_.settings = &settings_;
    ctx_.market = &market_;
    ctx_.store = &store_;
    ctx_.vcm = &vcm_;
    ctx_.refusedPosts = &refusedPosts_;
    ctx_.head = &head_;
    ctx_.minuteIndex = &minuteIndex_;
    ctx_.logFile = &logFile_;
    ctx_.showMsg = [this](const std::string &text) { shown_.push_back(text); };
    gPushTarget = &ctx_;
    liveAtStart_ = FakeQuoteApi::LiveObjects();
}

void PushTest::TearDown() {
    EXPECT_EQ(FakeQuoteApi::LiveObjects(), liveAtStart_) << "a quote API object was not released exactly once";
    gPushTarget = nullptr;
    store_.ReleaseAll();
}

FakeInstrument &PushTest::Instrument(int32_t type, const std::string &code) {
    auto key = std::make_pair(type, code);
    auto it = instruments_.find(key);
    // A known instrument comes back as the test last left it, not reset to the defaults below.
    // References stay valid while others are added, since map nodes do not move.
    if (it != instruments_.end()) return it->second;
    FakeInstrument &i = instruments_[key];
    i.marketType = type;
    i.apiCode = code;
    i.name = "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0"; // four double-byte characters
    i.infoStatus = 'S';
    i.quote.status = 'T';
    i.quote.open = 10.1;
    i.quote.high = 10.9;
    i.quote.low = 9.8;
    i.quote.last = 10.4;
    i.quote.prevClose = 10.2;
    // The band is the previous close plus and minus 10%: 10.2 gives 11.22 and 9.18.
    i.quote.upper = 11.22;
    i.quote.lower = 9.18;
    i.quote.amount = 1000.5;
    i.quote.volume = 300;
    i.bids = {{10.3, 100}};
    i.asks = {{10.5, 200}};
    return i;
}

TDataIndex *PushTest::AddRecord(char market, const std::string &code, int32_t type, uint8_t mode,
                                std::vector<uint32_t> windows) {
    TDataIndex *record = store_.FRealList.Add(CodeKey(market, code),
                                              NewDataIndex(StoreKind::RealTime, market, code, type, mode));
    record->RealTimeWindows = std::move(windows);
    return record;
}

TDataIndex *PushTest::AddNeeqRecord(char market, const std::string &code, uint8_t mode, std::vector<uint32_t> windows) {
    TDataIndex *record =
        store_.FNeeqList.Add(CodeKey(market, code), NewDataIndex(StoreKind::Neeq, market, code, 0x10B, mode));
    record->RealTimeWindows = std::move(windows);
    return record;
}

void PushTest::Push(int32_t type, const std::string &code, int32_t kind) {
    api_.SetInstrument(Instrument(type, code));
    api_.Push(type, code, kind, &TestPushCallback);
}

} // namespace vs::testkit

namespace vs::testkit {

void PushTest::Deliver(int32_t type, const std::string &code,
                       void (*handler)(PushContext &, char, veloapi::IPushMessage *), char market) {
    api_.SetInstrument(Instrument(type, code));
    // This lives on the stack, so the callback must have run before Push returns.
    Delivery delivery{&ctx_, handler, market};
    gDelivery = &delivery;
    api_.Push(type, code, 0, &DeliverCallback);
    gDelivery = nullptr;
}

} // namespace vs::testkit
