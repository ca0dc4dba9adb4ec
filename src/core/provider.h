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
#include "store/quote_store.h"
#include "subscribe/subscription_book.h"
#include "veloshell/host_abi.h"

namespace vs {

class Provider;

// What the host holds: the contract's 36 bytes, then a link to the provider.
struct HostFacade {
    VsProviderObject object;
    Provider *self;
};

class Provider {
public:
    // Runs construction; null when a quote API function other than InitApi is missing.
    // Null texts are empty texts.
    static Provider *Construct(const char *svrIniName, const char *xmlName);
    // Runs every destruction step, whatever fails, then frees the provider.
    static void Destroy(Provider *provider);

    static Provider *FromHost(VsProviderObject *object) {
        return reinterpret_cast<HostFacade *>(object)->self;
    }
    VsProviderObject *HostObject() { return &facade_.object; }

    // The one-second tick (timer 100): expires Stock Connect volatility bands.
    void Tick(uint32_t timerId);

    // The message log.
    void ShowMsg(const std::string &text);

    // The resubscription after a reconnect, on the quote API's callback thread.
    void Resubscribe();
    void ResubscribeMarket(int32_t iExch);

    // ---- The operations, slot by slot, in the host's parameter order ----
    int32_t subscibe(const char *pSud, int32_t iFunc, uint32_t hRecvWnd, uint8_t iOutMode, uint8_t bAutoUnsub);
    int32_t GetPriceFromServer(VsList **list, const char *markets, const char *codes);
    int32_t PrefetchPrices(int32_t ignored, const char *codes);
    int32_t GetPrice(char market, const char *code, void *record, uint8_t kind);
    int32_t GetHostPrice(char market, const char *code, void *record, uint8_t kind);
    int32_t GetPriceBatch(VsList **list, const char *items);
    int32_t GetCachedPrice(char market, const char *code, void *record, uint8_t kind);
    int32_t GetCachedPriceList(const char *codes, VsList **list);
    int32_t GetCachedHostPrice(char market, const char *code, void *record, uint8_t kind);
    int32_t GetCachedHostPriceList(const char *codes, VsList **list);
    int32_t GetMinuteData(const char *markets, const char *codes, int32_t startTime, int32_t endTime, VsList **list);
    VsList *GetMinuteList(char market, const char *code);
    int32_t ReservedQuery(int32_t a, int32_t b, const char *text, int32_t c, int32_t d, int32_t e);
    VsList *GetAuxList(char market, const char *code);
    int32_t unSubBatch(const char *pCodes, uint32_t hRecvWnd);
    int32_t unSub(char market, const char *code, int32_t reserved);
    int32_t UnBookFunc(const char *pMarkets, const char *pCodes, uint32_t hRecvWnd);
    void RegisterStatusWindow(uint32_t handle);
    void UnregisterStatusWindow(uint32_t handle);
    void SetLevel(int32_t kind);
    void SetMsgSink(void *sink);
    int32_t subscribeex(const char *pMarkets, const char *pCodes, const char *pFunc, uint32_t hRecvWnd,
                        uint8_t iOutMode, uint8_t bAutoUnsub);
    bool GetPriceFromServerBatchEX(const char *markets, const char *codes, const char *functions, VsList **list);
    int32_t GetNeeqQuote(char market, const char *code, void *record);
    int32_t SetL2Account(const char *user, const char *password);

    // ---- State ----
    const std::string &LogFile() const { return FLogFile; }
    const QuoteApiFunctions &Api() const { return api_; }
    ProviderSettings &Settings() { return settings_; }
    MarketIndex &Market() { return market_; }
    QuoteStore &Store() { return store_; }
    PushContext &Push() { return push_; }
    std::atomic<int32_t> &MinuteIndex() { return FMinuteIndex; }
    bool ShowMessageFlag() const {
        return __atomic_load_n(&facade_.object.FShowMessage, __ATOMIC_RELAXED) != 0;
    }

private:
    Provider();
    ~Provider();
    Provider(const Provider &) = delete;
    Provider &operator=(const Provider &) = delete;

    bool RunConstruction(const std::string &svrIniName, const std::string &xmlName);
    void RunDestruction();
    static void OnTimer(void *context, uint32_t timerId);

    // ---- Real-time queries (src/query) ----
    int32_t QueryMarketType(char market, const std::string &code);
    std::string QueryApiCode(char market, const std::string &code) const;
    int32_t PriceInto(char market, const char *code, void *record, uint8_t kind, bool *failed);
    int32_t CachedPriceInto(char market, const std::string &code, void *record, uint8_t kind);
    int32_t CachedHostPriceInto(char market, const std::string &code, void *record, uint8_t kind);
    bool MinutesOfCode(const std::string &marketItem, const std::string &code, int32_t startTime, int32_t endTime,
                       VsList *hostList);

    // ---- Subscriptions (src/subscribe) ----
public:
    // The key lists and the window registry (tests and the queries read them).
    SubscriptionBook &Subscriptions() { return subscriptions_; }

private:
    int32_t OnBookFunc(std::string &codes, uint32_t hRecvWnd, int32_t iFunc, uint8_t iOutMode);
    int32_t Onsubscibereal(const std::string &codes, uint32_t hRecvWnd, uint8_t iOutMode, std::string &sErrMsg);
    int32_t Onsubscibeim(const std::string &codes, uint32_t hRecvWnd, uint8_t iOutMode, std::string &sErrMsg);
    int32_t Onsubscibehfm(const std::string &codes, uint32_t hRecvWnd, uint8_t iOutMode, std::string &sErrMsg);
    int32_t Onsubsciberate(const std::string &codes, uint32_t hRecvWnd, uint8_t iOutMode, std::string &sErrMsg);
    std::string SubscriptionRequestLine(const char *title, const std::string &codes) const;
    // notReady: API market types that already failed both readiness questions in this
    // request; their codes fail at once, a new failure is added (null: always ask).
    int32_t SubscribeRealCode(const std::string &market, const std::string &code, int32_t iFunc, uint32_t hRecvWnd,
                              std::string &sErrMsg, uint8_t iOutMode, std::vector<int32_t> *notReady = nullptr);
    int32_t SubscribeMinuteCode(const std::string &market, const std::string &code, int32_t iFunc, uint32_t hRecvWnd,
                                std::string &sErrMsg, uint8_t iOutMode);
    int32_t SubscribeSpeedCode(const std::string &market, const std::string &code, int32_t window, int32_t iFunc,
                               uint32_t hRecvWnd, std::string &sErrMsg, uint8_t iOutMode);
    // The steps both share; speed: a rise/fall-speed subscription with its window.
    void SubscribeTimeSharingCode(const std::string &market, const std::string &code, int32_t iFunc,
                                  uint32_t hRecvWnd, uint8_t iOutMode, bool speed, int32_t window);
    bool WaitForMarket(int32_t apiMarketType);
    void AutoUnsubscribe(const std::string &text, uint32_t hRecvWnd, uint8_t bAutoUnsub);
    void RenewSubscriptions(bool oneMarket, int32_t iExch);
    int32_t UnsubscribeMarketType(char market, const std::string &code);
    SubscriptionBook subscriptions_;
    // ---- end of subscriptions ----

    HostFacade facade_;
    std::atomic<int32_t> FMinuteIndex{0};
    std::string FLogFile;
    std::string FSvrIniName;
    std::string FXmlName;
    std::string FBakIniName;
    std::string FL2User;
    std::string FL2Password;
    std::atomic<void *> FMsgSink{nullptr};
    ProviderSettings settings_;
    QuoteApiFunctions api_;
    MarketIndex market_{api_, settings_, FLogFile};
    QuoteStore store_;
    PushContext push_;
    InitThread initThread_;
    uintptr_t timerWindow_ = 0;
};

// The quote API's two callbacks, handed to InitApi and SubStock.
int32_t VA_CALL OnConnectStatus(int32_t marketType, int32_t connection, int32_t state);
int32_t VA_CALL OnQuotePush(int32_t regId, veloapi::IPushMessage *message, int32_t results, int32_t *resultId,
                            int32_t reserved);

// The table the host object points at.
const VsProviderTable *ProviderTable();

} // namespace vs
