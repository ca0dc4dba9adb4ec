// The per-code real-time subscription and subscribeex, the host's subscription by
// parallel market, code and function lists.
#include <algorithm>

#include "subscribe/subscription_service.h"
#include "platform/platform.h"
#include "push/notify.h"
#include "subscribe/code_list.h"
#include "subscribe/failure_text.h"
#include "subscribe/record_preparation.h"
#include "subscribe/request_line.h"
#include "subscribe/subscription_kinds.h"
#include "support/log_writer.h"
#include "support/pascal_text.h"
#include "support/time_keys.h"

namespace vs {

namespace {
constexpr uint32_t kMarketWaitMs = 100;
constexpr size_t kExceptionCodeChars = 10;
} // namespace

bool SubscriptionService::WaitForMarket(int32_t apiMarketType) {
    // At most two questions, 100 ms apart, and a last pause before giving up.
    if (market_.IsMarketReady(apiMarketType)) return true;
    env().SleepMs(kMarketWaitMs);
    if (market_.IsMarketReady(apiMarketType)) return true;
    env().SleepMs(kMarketWaitMs);
    return false;
}

int32_t SubscriptionService::SubscribeRealCode(const std::string &market, const std::string &code, int32_t iFunc,
                                               uint32_t hRecvWnd, std::string &sErrMsg, uint8_t iOutMode,
                                               std::vector<int32_t> *notReady) {
    const char marketCode = FirstChar(market);
    const int32_t apiMarketType = market_.ApiMarketType(marketCode, code, iFunc);
    const bool knownNotReady =
        notReady && std::find(notReady->begin(), notReady->end(), apiMarketType) != notReady->end();
    if (knownNotReady || !WaitForMarket(apiMarketType)) {
        if (notReady && !knownNotReady) notReady->push_back(apiMarketType);
        sErrMsg = "服务器连接超时....";
        return -1;
    }

    const std::string subKey = CodeKey(marketCode, code) + "|" + std::to_string(iFunc);
    const bool newKey = subscriptions_.AddSubKey(subKey, apiMarketType);
    if (LogEnabled(kLogTrace)) WriteLog(FLogFile, "代码[" + subKey + (newKey ? "]未订阅" : "]已订阅"), kLogTrace);

    // The record is filed before the quote API is asked for anything about the code, so
    // the first pushes of a new code find it. A failure here leaves no sound record to
    // work on: the rest of this code is skipped.
    PreparedRecord prepared;
    try {
        prepared = prepareRecord_(store_, iFunc, marketCode, code, apiMarketType, NewRecordOutputMode(iOutMode));
        if (prepared.existed) ApplySubscriberOutputMode(*prepared.record, iOutMode);
    } catch (...) {
        sErrMsg = CurrentFailureText();
        WriteLog(FLogFile, "On Subscribereal:" + sErrMsg, kLogEvent);
        return -1;
    }
    TDataIndex &record = *prepared.record;

    AddWindowHandle(&record, 1, hRecvWnd);

    // An existing record keeps the market type of its first subscription; this request
    // fetches and subscribes with its own.
    const std::string apiCode = market_.HostToApiCode(std::string(1, marketCode) + "," + code);
    FetchSnapshot(record, marketCode, code, apiCode, apiMarketType);
    if (record.Store == StoreKind::Neeq)
        NotifyNeeqWindows(record, true, &refusedPosts_);
    else
        NotifyRealTimeWindows(record, &refusedPosts_);

    if (LogEnabled(kLogTrace)) WriteLog(FLogFile, "代码订阅[" + apiCode + "]", kLogTrace);
    const SubscriptionKinds kinds = KindsForSubscription(iFunc, apiMarketType, switches_.UseNewNEEQZS.load());
    const std::string upperCode = UpperAscii(apiCode);
    api_.SubStock(veloapi::kSubSubscribe, apiMarketType, apiMarketType, upperCode.c_str(), kinds.count, kinds.kinds,
                  pushCallback_, -1);
    return 0;
}

int32_t SubscriptionService::subscribeex(const char *pMarkets, const char *pCodes, const char *pFunc, uint32_t hRecvWnd,
                              uint8_t iOutMode, uint8_t bAutoUnsub) {
    const std::string markets = pMarkets ? pMarkets : "";
    const std::string codes = pCodes ? pCodes : "";
    const std::string functions = pFunc ? pFunc : "";
    try {
        if (markets.empty() || !pCodes) {
            ShowMsg("取行情失败，代码或者市场为空\r市场：" + (markets.empty() ? std::string("#0") : markets) +
                    ",代码：" + codes);
            return 0;
        }
        WriteLog(FLogFile,
                 SubscriptionRequestLine(settings_, "[subscribeex]订阅实时,市场:", "") + "市场:[" + markets + "]" + "代码[" +
                     codes + "]类型[" + functions + "]",
                 kLogEvent);

        ItemCursor market(markets), code(codes), function(functions);
        std::string sSubString;
        // A market that was not ready at both questions is not asked again in this request:
        // 50 codes of it would otherwise hold the host's thread for 10 s.
        std::vector<int32_t> notReady;
        bool more = true;
        while (more && !code.Current().empty() && !market.Current().empty()) {
            sSubString += "|" + market.Current() + "," + code.Current();
            std::string sErrMsg;
            if (SubscribeRealCode(market.Current(), code.Current(), StrToIntDef(function.Current(), 0), hRecvWnd,
                                  sErrMsg, iOutMode, &notReady) == -1) {
                WriteLog(FLogFile,
                         "[subscribeex]订阅市场出错!错误信息: " + market.Current() + "|" + code.Current() + "|" +
                             function.Current() + " " + sErrMsg,
                         kLogEvent);
            }
            // A shorter market or function list repeats its last item.
            more = code.AdvanceOrEnd();
            market.Advance();
            function.Advance();
        }

        if (hRecvWnd != 0 && iOutMode == 1) {
            WriteLog(FLogFile, "[subscibeex]触发自动退订逻辑[sSubString=" + sSubString + "][pFunc=" + functions + "]",
                     kLogEvent);
            AutoUnsubscribe(sSubString, hRecvWnd, bAutoUnsub);
        }
    } catch (...) {
        try {
            ShowMsg("[subscribeex]取行情异常.市场:" + markets.substr(0, 1) + " 代码:" + codes.substr(0, kExceptionCodeChars));
        } catch (...) {
        }
    }
    return 0;
}

} // namespace vs
