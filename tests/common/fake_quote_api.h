// An in-process quote API for tests: instruments whose values a test sets, objects with
// counted references (every object must be released exactly once), recorded SubStock
// calls, market statuses, and push messages that a test (or its threads) delivers.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "api/quote_api_binding.h"
#include "api/quote_api.h"
#include "scripted_market_info.h"

namespace vs::testkit {

struct FakeQuote {
    char status = 'T';
    double open = 0, high = 0, low = 0, last = 0, prevClose = 0, upper = 0, lower = 0, amount = 0;
    int32_t volume = 0, minuteIndex = 0, secondPart = 0;
    double futuresValue = 0, optionValue = 0;
    int32_t optionInt = 0;
    std::string optionText;
    double value25 = 0, value32 = 0, value33 = 0;
};

struct FakeInstrument {
    int32_t marketType = 0;
    std::string apiCode;
    std::string name; // GBK
    char infoStatus = 'N';
    FakeQuote quote;
    std::vector<veloapi::BookLevel> bids, asks; // the order book's level count is bids.size()
    std::vector<veloapi::MinuteItem> minutes;
    int32_t minutesMissingFrom = -1; // minute items from this index on are null (the count stays)
    std::vector<veloapi::BookLevel> neeqBids, neeqAsks;       // investor levels
    std::vector<veloapi::BookLevel> makerBids, makerAsks;     // market-maker orders
    int32_t neeqTime = 0;
    double vcmUpper = 0, vcmLower = 0;
    int32_t vcmStart = 0, vcmEnd = 0;
    double casUpper = 0, casLower = 0;
    int64_t sgtFlags = 0;
    int64_t quotaInitial = 0, quotaBalance = 0;
    int32_t quotaStatus = 0;
    // Which objects exist.
    bool hasQuote = true, hasBook = true, hasInfo = true, hasMinutes = true, hasNeeq = true;
    bool hasVcm = true, hasCas = true, hasSgt = true, hasQuota = true;
};

struct SubStockCall {
    int32_t operation, marketType, marketType2;
    std::string code;
    std::vector<int32_t> kinds;
    veloapi::PushCallback callback;
    int32_t flag;
};

struct BatchCall {
    int32_t marketType;
    std::vector<std::string> codes;
};

struct StockInfoRequest {
    int32_t marketType;
    std::string code;
};

class FakeQuoteApi {
public:
    FakeQuoteApi();  // becomes the current fake
    ~FakeQuoteApi(); // no longer current

    // The functions to hand the provider's code; they act on the current fake.
    QuoteApiFunctions Functions() const;

    void SetInstrument(const FakeInstrument &instrument);
    FakeInstrument Instrument(int32_t marketType, const std::string &apiCode) const;
    // Updates an instrument in place.
    template <class Fn> void Change(int32_t marketType, const std::string &apiCode, Fn change) {
        std::lock_guard<std::mutex> lock(mutex_);
        change(instruments_[{marketType, apiCode}]);
    }
    void SetMarketStatus(int32_t marketType, int32_t status);
    void SetHongKongCodes(int32_t board, std::vector<std::string> codes);
    // GetSupportMarketInfo of a type answers from a script instead, one answer per request
    // in order, the last one repeating; AllReleasedOnce checks the objects it handed out.
    void ScriptMarket(int32_t marketType, std::vector<MarketAnswer> answers);
    bool AllReleasedOnce() const { return scripted_.AllReleasedOnce(); }
    int ObjectsHandedOut() const { return scripted_.ObjectsHandedOut(); }
    // GetStockInfo answers null for the next n requests.
    void FailStockInfo(int n) { failStockInfo_ = n; }
    // Runs once, inside the next GetStockInfo of the code, after its object was made
    // (without the fake's lock): what happens there happens while the caller fetches its
    // snapshot.
    void DuringNextStockInfo(const std::string &apiCode, std::function<void()> run) {
        std::lock_guard<std::mutex> lock(mutex_);
        duringStockInfoCode_ = apiCode;
        duringStockInfo_ = std::move(run);
    }

    std::vector<SubStockCall> SubStockCalls() const;
    // GetRealTimeEx calls, and the result it gives (0: the request is filled).
    std::vector<BatchCall> BatchCalls() const;
    void SetBatchResult(int32_t result) { batchResult_ = result; }
    std::vector<StockInfoRequest> StockInfoRequests() const;
    int MarketInfoRequests(int32_t marketType) const;
    // The size argument of every GetSupportMarketInfo request, in order.
    std::vector<int32_t> MarketInfoSizes() const;
    void ClearCalls();
    veloapi::ConnectCallback ConnectCallback() const { return onStatus_.load(); }
    veloapi::PushCallback LastPushCallback() const { return lastPush_.load(); }

    // Delivers one push of a data kind for an instrument through a push callback (the
    // last one that SubStock received when null). The message is borrowed by the callback.
    int32_t Push(int32_t marketType, const std::string &apiCode, int32_t kind, veloapi::PushCallback callback = nullptr);

    // Records the operations called on the fake's objects (push messages included), on any
    // thread, as "<object>.<operation>" with ":<index>" for indexed ones: quote, book,
    // info, minutes, levels, orders, combined, vcm, cas, status, quota, msg.
    static void StartRecording();
    static std::vector<std::string> StopRecording();

    // The last account block SetApiParam received (96 bytes), and how many it received.
    std::string LastAccountBlock() const;
    int AccountBlocks() const;
    void SetAccountBlock(const void *block);

    static FakeQuoteApi *Current();
    // Objects handed out and not yet released, over all fakes.
    static int LiveObjects();

    // Used by the exported functions.
    veloapi::IStockInfo *GetStockInfo(int32_t marketType, const char *code);
    veloapi::IMarketInfo *GetSupportMarketInfo(int32_t marketType, int32_t size);
    int32_t SubStock(int32_t op, int32_t type, int32_t type2, const char *code, int32_t count, const int32_t *kinds,
                     veloapi::PushCallback cb, int32_t flag);
    void SetConnectCallback(veloapi::ConnectCallback cb) { onStatus_ = cb; }
    veloapi::IBatchRequest *CreateBatch();
    int32_t FillBatch(veloapi::IBatchRequest *request, int32_t marketType, int32_t count, const char **codes);

private:
    mutable std::mutex mutex_;
    std::map<std::pair<int32_t, std::string>, FakeInstrument> instruments_;
    std::map<int32_t, int32_t> statuses_;
    std::map<int32_t, std::vector<std::string>> hongKongCodes_;
    std::vector<SubStockCall> subCalls_;
    std::vector<BatchCall> batchCalls_;
    std::atomic<int32_t> batchResult_{0};
    std::vector<StockInfoRequest> stockInfoRequests_;
    std::map<int32_t, int> marketInfoRequests_;
    std::vector<int32_t> marketInfoSizes_;
    std::map<int32_t, std::vector<MarketAnswer>> marketScripts_;
    ScriptedMarkets scripted_;
    std::atomic<int> failStockInfo_{0};
    std::string duringStockInfoCode_;
    std::string accountBlock_;
    int accountBlocks_ = 0;
    std::function<void()> duringStockInfo_;
    std::atomic<veloapi::ConnectCallback> onStatus_{nullptr};
    std::atomic<veloapi::PushCallback> lastPush_{nullptr};
};

} // namespace vs::testkit
