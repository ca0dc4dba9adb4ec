// A provider constructed in-process against the fake quote API for the query tests: two
// Shanghai and Shenzhen instruments, the clock faked, the message log's texts recorded.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "api/quote_api_loader.h"
#include "core/module.h"
#include "core/provider.h"
#include "fake_quote_api.h"
#include "market/market_index.h"
#include "provider_fixture.h"
#include "short_string_bytes.h"
#include "store/data_index.h"
#include "support/log_writer.h"
#include "veloshell/records.h"
#include "veloshell/vs_list.h"

namespace vs {

using testkit::FakeInstrument;
using testkit::FakeQuoteApi;
using testkit::ShortStringAt;

// Reads a 10-byte x87 extended at a byte offset. memcpy copes with unaligned fields, and v starts
// at zero because a long double usually occupies more than the 10 bytes copied. The result is
// rounded to double, so compare it with a double.
inline double ExtendedAt(const void *record, size_t offset) {
    long double v = 0;
    std::memcpy(&v, static_cast<const char *>(record) + offset, 10);
    return static_cast<double>(v);
}

// Records the message log's texts.
struct Sink {
    // Must stay the first member: the provider gets the address of the Sink and finds the function
    // table through its first pointer. It points into this same object, so a copied Sink would
    // still refer to the entries of the one it was copied from.
    const VsMsgSinkFn *table;
    std::vector<std::string> texts;
    static void VS_REGCALL Receive(void *self, const char *text) { static_cast<Sink *>(self)->texts.push_back(text); }
    VsMsgSinkFn entries[16];
    Sink() {
        // The same receiver fills all 16 slots, so a text is recorded whichever slot the call goes
        // through.
        for (VsMsgSinkFn &e : entries) e = &Receive;
        table = entries;
    }
};

class QueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = testkit::BinSubfolder({"query_tests"});
        ASSERT_TRUE(testkit::MakeFolder(folder_ + "log"));
        env_ = std::make_unique<testkit::RelocatedEnv>(folder_);
        env_->SetNow(2026, 12, 22, 10, 30, 0);
        // The faked environment is installed before the module is built, so construction already
        // sees the fake clock and folder.
        scope_ = std::make_unique<ScopedEnv>(env_.get());
        logFile_ = folder_ + "log" + env_->PathSeparator() + "log20261222.log";
        // A log left by an earlier run would mix its lines into this one, as the faked date gives
        // the same file name each time.
        testkit::RemoveFile(logFile_);
        functions_ = fake_.Functions();
        ProviderOptions options;
        options.quoteApi = &functions_;
        module_ = std::make_unique<Module>(options);
        module_->State().switches.FirstMarketCheck = false;
        // The baseline is taken before GetInstance, so TearDown can tell whether objects created
        // from here on were released.
        live_ = FakeQuoteApi::LiveObjects();
        object_ = module_->GetInstance("", "");
        ASSERT_NE(object_, nullptr);
        provider_ = Provider::FromHost(object_);
        provider_->SetMsgSink(&sink_);
        fake_.SetMarketStatus(0x101, 6);
        fake_.SetMarketStatus(0x102, 6);
        FakeInstrument a;
        a.marketType = 0x101;
        a.apiCode = "600000";
        a.name = "浦发银行";
        a.quote.last = 7.52;
        a.quote.prevClose = 7.5;
        a.quote.open = 7.51;
        a.quote.volume = 123456;
        a.quote.amount = 928000.5;
        a.quote.upper = 8.25;
        a.quote.lower = 6.75;
        a.quote.futuresValue = 99;
        a.bids = {{7.51, 100}, {7.50, 200}};
        a.asks = {{7.53, 300}, {7.54, 400}};
        fake_.SetInstrument(a);
        // The second instrument is a copy: apart from type, code, name and last price it shares
        // the first one's values, including the previous close of 7.5. A test that must tell the
        // two closes apart has to change one.
        FakeInstrument b = a;
        b.marketType = 0x102;
        b.apiCode = "000001";
        b.name = "平安银行";
        b.quote.last = 10.85;
        fake_.SetInstrument(b);
    }
    void TearDown() override {
        // The module goes first, because the live count is compared after its objects are
        // released, and while the faked environment is still installed. The log level is a global,
        // so it is put back for the next test.
        module_.reset();
        EXPECT_EQ(FakeQuoteApi::LiveObjects(), live_) << "every quote API object is released once";
        gLogLevel = 0;
        scope_.reset();
    }
    // A store record as a subscription leaves it.
    TDataIndex *Store(char market, const std::string &code, int32_t type, double last) {
        // The record is filed under the market and code key, such as "1|600000", and stays in the
        // store's list; callers use the returned pointer without freeing it.
        TDataIndex *record = provider_->Store().FRealList.Add(
            CodeKey(market, code), NewDataIndex(StoreKind::RealTime, market, code, type, 1));
        record->Quote->Last = last;
        record->Quote->Value32 = 3.25;
        record->Quote->Value33 = -1.5;
        std::strcpy(record->Name, "浦发银行");
        return record;
    }

    FakeQuoteApi fake_;
    QuoteApiFunctions functions_;
    std::unique_ptr<Module> module_;
    std::string folder_, logFile_;
    std::unique_ptr<testkit::RelocatedEnv> env_;
    std::unique_ptr<ScopedEnv> scope_;
    Sink sink_;
    VsProviderObject *object_ = nullptr;
    Provider *provider_ = nullptr;
    int live_ = 0;
};

} // namespace vs
