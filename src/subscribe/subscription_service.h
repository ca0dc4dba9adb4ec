// The subscription service: subscibe and its per-kind entries, subscribeex, the automatic
// unsubscription, unSubBatch, unSub, UnBookFunc, and the renewal of the subscriptions
// after a reconnect. It is built from the parts it works with, all owned by the provider
// and outliving the service; it owns nothing itself.
//
// The host's thread calls everything but the renewal, which runs on the quote API's
// connection-status thread. The shared state is guarded where it lives (the book, the
// stores, the records); no lock is held here while the quote API is called, a message is
// posted or the message log is called.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/quote_api_binding.h"
#include "config/settings.h"
#include "market/market_index.h"
#include "push/post_failures.h"
#include "store/quote_store.h"
#include "subscribe/record_preparation.h"
#include "subscribe/subscription_book.h"
#include "support/message_log.h"

namespace vs {

class SubscriptionService {
public:
    // pushCallback is the quote API push callback that every subscription registers;
    // prepareRecord finds or prepares the store record of a subscribed code.
    SubscriptionService(SubscriptionBook &book, QuoteStore &store, MarketIndex &market, const QuoteApiFunctions &api,
                        const ProviderSettings &settings, const std::string &logFile, const MessageLog &messages,
                        veloapi::PushCallback pushCallback, RecordPreparer prepareRecord,
                        const ModuleSwitches &switches, RefusedPosts &refusedPosts);
    SubscriptionService(const SubscriptionService &) = delete;
    SubscriptionService &operator=(const SubscriptionService &) = delete;

    // ---- The host's operations, in the host's parameter order ----
    int32_t subscibe(const char *pSud, int32_t iFunc, uint32_t hRecvWnd, uint8_t iOutMode, uint8_t bAutoUnsub);
    int32_t subscribeex(const char *pMarkets, const char *pCodes, const char *pFunc, uint32_t hRecvWnd,
                        uint8_t iOutMode, uint8_t bAutoUnsub);
    int32_t unSubBatch(const char *pCodes, uint32_t hRecvWnd);
    int32_t unSub(char market, const char *code, int32_t reserved);
    int32_t UnBookFunc(const char *pMarkets, const char *pCodes, uint32_t hRecvWnd);

    // ---- The renewal after a reconnect, on the quote API's callback thread ----
    void Resubscribe();
    void ResubscribeMarket(int32_t iExch);

private:
    void ShowMsg(const std::string &text) const { messages_.Show(text); }

    int32_t OnBookFunc(std::string &codes, uint32_t hRecvWnd, int32_t iFunc, uint8_t iOutMode);
    int32_t Onsubscibereal(const std::string &codes, uint32_t hRecvWnd, uint8_t iOutMode, std::string &sErrMsg);
    int32_t Onsubscibeim(const std::string &codes, uint32_t hRecvWnd, uint8_t iOutMode, std::string &sErrMsg);
    int32_t Onsubscibehfm(const std::string &codes, uint32_t hRecvWnd, uint8_t iOutMode, std::string &sErrMsg);
    int32_t Onsubsciberate(const std::string &codes, uint32_t hRecvWnd, uint8_t iOutMode, std::string &sErrMsg);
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
    // Sets the record block's market and code and fetches its snapshot (see
    // subscription_snapshot.h), registering the push callback for later changes.
    void FetchSnapshot(TDataIndex &record, char market, const std::string &code, const std::string &apiCode,
                       int32_t apiMarketType);

    SubscriptionBook &subscriptions_;
    QuoteStore &store_;
    MarketIndex &market_;
    const QuoteApiFunctions &api_;
    const ProviderSettings &settings_;
    const std::string &FLogFile;
    const MessageLog &messages_;
    const veloapi::PushCallback pushCallback_;
    const RecordPreparer prepareRecord_;
    const ModuleSwitches &switches_;
    RefusedPosts &refusedPosts_;
};

} // namespace vs
