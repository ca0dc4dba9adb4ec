// The provider object (TVelohqimplement): the host-visible head, its own state, its
// lifecycle and the 25 operations of the host's interface. The operations are methods
// in the host's parameter order; src/core/provider_table.cpp adapts them to the table's
// calling convention and keeps every failure from reaching the host as an exception.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/init_thread.h"
#include "api/quote_api_binding.h"
#include "config/settings.h"
#include "market/market_index.h"
#include "push/push_context.h"
#include "push/silent_feed_watchdog.h"
#include "store/quote_store.h"
#include "core/module_state.h"
#include "query/query_service.h"
#include "subscribe/minute_backfill.h"
#include "subscribe/subscription_book.h"
#include "subscribe/subscription_service.h"
#include "support/message_log.h"
#include "veloshell/host_abi.h"

namespace vs {

class Provider;

// The quote API's two callbacks, handed to InitApi and SubStock.
int32_t VA_CALL OnConnectStatus(int32_t marketType, int32_t connection, int32_t state);
int32_t VA_CALL OnQuotePush(int32_t regId, veloapi::IPushMessage *message, int32_t results, int32_t *resultId,
                            int32_t reserved);
// The provider the two callbacks reach. The library calls plain functions without a
// context, so this is the one process-wide link: set before the init thread starts,
// cleared once UnInitApi has returned (no callback touches a provider being torn down).
void SetCallbackTarget(Provider *provider);
Provider *CallbackTarget();

// What the host holds: the contract's 36 bytes, then a link to the provider.
struct HostFacade {
    VsProviderObject object;
    Provider *self;
};

class Provider {
public:
    // Runs construction with the module-wide state and the options the module owns (both
    // outlive the provider); null when a quote API function other than InitApi is
    // missing. Null texts are empty texts.
    static Provider *Construct(ModuleState &module, const ProviderOptions &options, const char *svrIniName,
                               const char *xmlName);
    // Runs every destruction step, whatever fails, then frees the provider.
    static void Destroy(Provider *provider);

    static Provider *FromHost(VsProviderObject *object) {
        return reinterpret_cast<HostFacade *>(object)->self;
    }
    VsProviderObject *HostObject() { return &facade_.object; }

    // The one-second tick (timer 100): expires Stock Connect volatility bands.
    void Tick(uint32_t timerId);

    // The message log.
    void ShowMsg(const std::string &text) { messages_.Show(text); }

    // The resubscription after a reconnect, on the quote API's callback thread.
    void Resubscribe() { subscriptionService_.Resubscribe(); }
    void ResubscribeMarket(int32_t iExch) { subscriptionService_.ResubscribeMarket(iExch); }
    // The minute lines filled after a reconnect ([Watchdog] BackfillMinutes).
    MinuteBackfill &Backfill() { return backfill_; }

    // ---- The operations, slot by slot, in the host's parameter order ----
    int32_t subscibe(const char *pSud, int32_t iFunc, uint32_t hRecvWnd, uint8_t iOutMode, uint8_t bAutoUnsub) {
        return subscriptionService_.subscibe(pSud, iFunc, hRecvWnd, iOutMode, bAutoUnsub);
    }
    int32_t GetPriceFromServer(VsList **list, const char *markets, const char *codes) {
        return queryService_.GetPriceFromServer(list, markets, codes);
    }
    int32_t PrefetchPrices(int32_t ignored, const char *codes) { return queryService_.PrefetchPrices(ignored, codes); }
    int32_t GetPrice(char market, const char *code, void *record, uint8_t kind) {
        return queryService_.GetPrice(market, code, record, kind);
    }
    int32_t GetHostPrice(char market, const char *code, void *record, uint8_t kind) {
        return queryService_.GetHostPrice(market, code, record, kind);
    }
    int32_t GetPriceBatch(VsList **list, const char *items) { return queryService_.GetPriceBatch(list, items); }
    int32_t GetCachedPrice(char market, const char *code, void *record, uint8_t kind) {
        return queryService_.GetCachedPrice(market, code, record, kind);
    }
    int32_t GetCachedPriceList(const char *codes, VsList **list) { return queryService_.GetCachedPriceList(codes, list); }
    int32_t GetCachedHostPrice(char market, const char *code, void *record, uint8_t kind) {
        return queryService_.GetCachedHostPrice(market, code, record, kind);
    }
    int32_t GetCachedHostPriceList(const char *codes, VsList **list) {
        return queryService_.GetCachedHostPriceList(codes, list);
    }
    int32_t GetMinuteData(const char *markets, const char *codes, int32_t startTime, int32_t endTime, VsList **list) {
        return queryService_.GetMinuteData(markets, codes, startTime, endTime, list);
    }
    VsList *GetMinuteList(char market, const char *code) { return queryService_.GetMinuteList(market, code); }
    int32_t ReservedQuery(int32_t a, int32_t b, const char *text, int32_t c, int32_t d, int32_t e) {
        return queryService_.ReservedQuery(a, b, text, c, d, e);
    }
    VsList *GetAuxList(char market, const char *code) { return queryService_.GetAuxList(market, code); }
    int32_t unSubBatch(const char *pCodes, uint32_t hRecvWnd) { return subscriptionService_.unSubBatch(pCodes, hRecvWnd); }
    int32_t unSub(char market, const char *code, int32_t reserved) {
        return subscriptionService_.unSub(market, code, reserved);
    }
    int32_t UnBookFunc(const char *pMarkets, const char *pCodes, uint32_t hRecvWnd) {
        return subscriptionService_.UnBookFunc(pMarkets, pCodes, hRecvWnd);
    }
    void RegisterStatusWindow(uint32_t handle) { queryService_.RegisterStatusWindow(handle); }
    void UnregisterStatusWindow(uint32_t handle) { queryService_.UnregisterStatusWindow(handle); }
    void SetLevel(int32_t kind) { queryService_.SetLevel(kind); }
    void SetMsgSink(void *sink) { queryService_.SetMsgSink(sink); }
    int32_t subscribeex(const char *pMarkets, const char *pCodes, const char *pFunc, uint32_t hRecvWnd,
                        uint8_t iOutMode, uint8_t bAutoUnsub) {
        return subscriptionService_.subscribeex(pMarkets, pCodes, pFunc, hRecvWnd, iOutMode, bAutoUnsub);
    }
    bool GetPriceFromServerBatchEX(const char *markets, const char *codes, const char *functions, VsList **list) {
        return queryService_.GetPriceFromServerBatchEX(markets, codes, functions, list);
    }
    int32_t GetNeeqQuote(char market, const char *code, void *record) {
        return queryService_.GetNeeqQuote(market, code, record);
    }
    int32_t SetL2Account(const char *user, const char *password) { return queryService_.SetL2Account(user, password); }

    // ---- State ----
    const std::string &LogFile() const { return FLogFile; }
    const QuoteApiFunctions &Api() const { return api_; }
    ProviderSettings &Settings() { return settings_; }
    MarketIndex &Market() { return market_; }
    QuoteStore &Store() { return store_; }
    PushContext &Push() { return push_; }
    std::atomic<int32_t> &MinuteIndex() { return FMinuteIndex; }
    bool ShowMessageFlag() const { return messages_.ShowDialog(); }

    // The module-wide state this provider works with.
    ModuleState &ModuleWide() { return module_; }

private:
    Provider(ModuleState &module, const ProviderOptions &options);
    ~Provider();
    Provider(const Provider &) = delete;
    Provider &operator=(const Provider &) = delete;

    bool RunConstruction(const std::string &svrIniName, const std::string &xmlName);
    void RunDestruction();
    void ArmWatchdog();
    static void OnTimer(void *context, uint32_t timerId);

public:
    // The key lists and the window registry (tests read them).
    SubscriptionBook &Subscriptions() { return subscriptions_; }

private:
    // The parts, built in this order; the services hold references to the parts above
    // them and own nothing the destruction steps release. Destruction does not follow
    // this order backwards: RunDestruction fixes it (traffic lines, UnInitApi, records,
    // volatility bands, tick), and the members' destructors then free what is left.
    ModuleState &module_;
    const ProviderOptions options_;
    HostFacade facade_;
    std::atomic<int32_t> FMinuteIndex{0};
    std::string FLogFile;
    std::string FSvrIniName;
    std::string FXmlName;
    std::string FBakIniName;
    MessageLog messages_{FLogFile, &facade_.object.FShowMessage};
    ProviderSettings settings_;
    QuoteApiFunctions api_;
    MarketIndex market_{api_, settings_, FLogFile, module_.switches.FirstMarketCheck};
    QuoteStore store_;
    SubscriptionBook subscriptions_;
    PushContext push_;
    InitThread initThread_;
    std::unique_ptr<QuoteRecorder> recorder_; // [Record] File; stopped after UnInitApi
    SubscriptionService subscriptionService_{subscriptions_, store_,   market_,     api_,
                                             settings_,      FLogFile, messages_, &OnQuotePush,
                                             options_.prepareRecord, module_.switches,
                                             module_.refusedPosts};
    QueryService queryService_{store_, market_, api_, settings_, FLogFile, messages_, module_.statusWindows,
                               module_.switches, initThread_};
    MinuteBackfill backfill_{subscriptions_, store_, market_, api_, settings_};
    uintptr_t timerWindow_ = 0;
    // The silent-feed watchdog and what it reads of the push path; none while it is off.
    FeedActivity feedActivity_;
    std::unique_ptr<SilentFeedWatchdog> watchdog_;
};

// The table the host object points at.
const VsProviderTable *ProviderTable();

} // namespace vs
