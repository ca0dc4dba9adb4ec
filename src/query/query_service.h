// The query service: the host's real-time, batch and time-sharing queries and the host's
// settings operations (status windows, data level, message receiver, Level-2 account).
// It is built from the parts it works with, all owned by the provider and outliving the
// service; it owns only the Level-2 account it hands to the quote API.
//
// Called on the host's thread. The store and its records are guarded where they live; no
// lock is held here while the quote API is called or the message log is called.
//
// The queries use the code-list and failure-text helpers of src/subscribe (the host's
// list texts are the same for both); the subscription side knows nothing of the queries.
#pragma once

#include <cstdint>
#include <string>

#include "api/init_thread.h"
#include "api/quote_api_binding.h"
#include "config/settings.h"
#include "market/market_index.h"
#include "push/status_windows.h"
#include "store/quote_store.h"
#include "store/snapshot.h"
#include "support/message_log.h"
#include "veloshell/vs_list.h"

namespace vs {

class QueryService {
public:
    // initThread is woken when the Level-2 account arrives.
    QueryService(QuoteStore &store, MarketIndex &market, const QuoteApiFunctions &api, ProviderSettings &settings,
                 const std::string &logFile, MessageLog &messages, StatusWindowList &statusWindows,
                 ModuleSwitches &switches, InitThread &initThread);
    QueryService(const QueryService &) = delete;
    QueryService &operator=(const QueryService &) = delete;

    // ---- Real-time queries ----
    int32_t GetPriceFromServer(VsList **list, const char *markets, const char *codes);
    int32_t PrefetchPrices(int32_t ignored, const char *codes);
    int32_t GetPrice(char market, const char *code, void *record, uint8_t kind);
    int32_t GetHostPrice(char market, const char *code, void *record, uint8_t kind);
    int32_t GetCachedPrice(char market, const char *code, void *record, uint8_t kind);
    int32_t GetCachedPriceList(const char *codes, VsList **list);
    int32_t GetCachedHostPrice(char market, const char *code, void *record, uint8_t kind);
    int32_t GetCachedHostPriceList(const char *codes, VsList **list);
    int32_t GetNeeqQuote(char market, const char *code, void *record);
    // ---- Batch queries ----
    int32_t GetPriceBatch(VsList **list, const char *items);
    bool GetPriceFromServerBatchEX(const char *markets, const char *codes, const char *functions, VsList **list);
    // ---- Time-sharing queries ----
    int32_t GetMinuteData(const char *markets, const char *codes, int32_t startTime, int32_t endTime, VsList **list);
    VsList *GetMinuteList(char market, const char *code);
    VsList *GetAuxList(char market, const char *code);
    int32_t ReservedQuery(int32_t a, int32_t b, const char *text, int32_t c, int32_t d, int32_t e);
    // ---- The host's settings ----
    void RegisterStatusWindow(uint32_t handle);
    void UnregisterStatusWindow(uint32_t handle);
    void SetLevel(int32_t kind);
    void SetMsgSink(void *sink);
    int32_t SetL2Account(const char *user, const char *password);

private:
    void ShowMsg(const std::string &text) const { messages_.Show(text); }
    // What the fetches of a query need: no push callback is registered.
    SnapshotContext QueryContext() const;

    int32_t QueryMarketType(char market, const std::string &code);
    std::string QueryApiCode(char market, const std::string &code) const;
    int32_t PriceInto(char market, const char *code, void *record, uint8_t kind, bool *failed);
    int32_t CachedPriceInto(char market, const std::string &code, void *record, uint8_t kind);
    int32_t CachedHostPriceInto(char market, const std::string &code, void *record, uint8_t kind);
    bool MinutesOfCode(const std::string &marketItem, const std::string &code, int32_t startTime, int32_t endTime,
                       VsList *hostList);

    QuoteStore &store_;
    MarketIndex &market_;
    const QuoteApiFunctions &api_;
    ProviderSettings &settings_;
    const std::string &FLogFile;
    MessageLog &messages_;
    StatusWindowList &statusWindows_;
    ModuleSwitches &switches_;
    InitThread &initThread_;
    std::string FL2User;
    std::string FL2Password;
};

} // namespace vs
