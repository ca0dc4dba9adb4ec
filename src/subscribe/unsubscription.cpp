// unSubBatch, unSub and UnBookFunc: stopping the real-time data of codes at the quote API,
// the overlay subscription of one code, and detaching a window from codes. None of them
// changes the key lists, the stores or the window registry.
#include <mutex>

#include "api/api_market_types.h"
#include "subscribe/subscription_service.h"
#include "subscribe/code_list.h"
#include "subscribe/failure_text.h"
#include "subscribe/subscription_kinds.h"
#include "support/log_writer.h"
#include "veloshell/function_numbers.h"

namespace vs {

namespace {

constexpr int32_t kLookupFunction = VS_FUNC_REAL_TIME_L1;
constexpr size_t kUnSubLookupChars = 255;

// Clears the first slot that holds the window.
void ClearFirstSlot(WindowArray &windows, uint32_t window) {
    for (uint32_t &slot : windows) {
        if (slot == window) {
            slot = 0;
            return;
        }
    }
}

} // namespace

// The record's market type when FRealList has the code, otherwise the type of the lookup
// for VS_FUNC_REAL_TIME_L1 (FNeeqList is not consulted).
int32_t SubscriptionService::UnsubscribeMarketType(char market, const std::string &code) {
    if (TDataIndex *record = store_.FRealList.Find(CodeKey(market, code))) return record->ApiMarketType;
    return market_.ApiMarketType(market, code, kLookupFunction);
}

int32_t SubscriptionService::unSubBatch(const char *pCodes, uint32_t) {
    try {
        const std::string codes = NormalisedCodeList(pCodes ? pCodes : "");
        const SubscriptionKinds kinds = RealTimeKinds();
        CodeListWalker walker(codes);
        char market;
        std::string code;
        while (walker.Next(market, code)) {
            const int32_t type = UnsubscribeMarketType(market, code);
            if (!market_.IsMarketReady(type)) {
                ShowMsg("市场" + std::to_string(type) + "还未初始化!请稍等再查询");
                return -1; // the later entries are not handled
            }
            const std::string apiCode = market_.HostToApiCode(std::string(1, market) + "," + code);
            if (type == kApiNeeq) {
                // NEEQ codes stay subscribed.
                WriteLog(FLogFile, "[unSub]触发覆盖订阅逻辑[iExch=" + std::to_string(type) + "][sRealCode=" + apiCode + "]",
                         kLogEvent);
                continue;
            }
            WriteLog(FLogFile,
                     "[unSubBatch]发生退订逻辑[iExch=" + std::to_string(type) + "][sRealCode=" + apiCode + "]",
                     kLogEvent);
            const std::string upperCode = UpperAscii(apiCode);
            api_.SubStock(veloapi::kSubUnsubscribe, type, type, upperCode.c_str(), kinds.count, kinds.kinds,
                          pushCallback_, -1);
        }
        return 0;
    } catch (...) {
        ShowMsg("TClassHqProvider.unSubBatch" + CurrentFailureText());
        return -1;
    }
}

int32_t SubscriptionService::unSub(char market, const char *code, int32_t) {
    try {
        const std::string text = code ? code : "";
        const int32_t type = UnsubscribeMarketType(market, text.substr(0, kUnSubLookupChars));
        if (!market_.IsMarketReady(type)) {
            ShowMsg("市场" + std::to_string(type) + "还未初始化!请稍等再查询");
            return -1;
        }
        const std::string apiCode = market_.HostToApiCode(std::string(1, market) + "," + text);
        if (type == kApiNeeq) {
            WriteLog(FLogFile,
                     "[unSub]股转市场未触发覆盖订阅逻辑[iExch=" + std::to_string(type) + "][sRealCode=" + apiCode + "]",
                     kLogEvent);
            return 0;
        }
        WriteLog(FLogFile, "[unSub]触发覆盖订阅逻辑[iExch=" + std::to_string(type) + "][sRealCode=" + apiCode + "]",
                 kLogEvent);
        const SubscriptionKinds kinds = RealTimeKinds();
        const std::string upperCode = UpperAscii(apiCode);
        api_.SubStock(veloapi::kSubOverlay, type, type, upperCode.c_str(), kinds.count, kinds.kinds, pushCallback_, -1);
        return 0;
    } catch (...) {
        ShowMsg("TClassHqProvider.unSub" + CurrentFailureText());
        return -1;
    }
}

// Always -1, also on success: the host cannot tell the two apart by the result.
int32_t SubscriptionService::UnBookFunc(const char *pMarkets, const char *pCodes, uint32_t hRecvWnd) {
    try {
        const std::string markets = pMarkets ? pMarkets : "";
        const std::string codes = pCodes ? pCodes : "";
        if (markets.empty() || codes.empty()) {
            ShowMsg("取分时行情失败，代码或者市场为空\r市场：" + (markets.empty() ? std::string("#0") : markets) +
                    ",代码：" + codes);
            return -1;
        }
        ItemCursor market(markets), code(codes);
        bool more = true;
        while (more && !code.Current().empty()) {
            const std::string key = market.Current().substr(0, 1) + "|" + code.Current();
            TDataIndex *record = store_.FRealList.Find(key);
            if (!record) break; // the remaining codes are not handled
            if (hRecvWnd != 0) {
                std::lock_guard<RecordLock> lock(record->Lock);
                ClearFirstSlot(record->RealTimeWindows, hRecvWnd);
                ClearFirstSlot(record->MinuteWindows, hRecvWnd);
            }
            more = code.AdvanceOrEnd();
            market.Advance();
        }
    } catch (...) {
        ShowMsg("TClassHqProvider.UnBookFunc" + CurrentFailureText());
    }
    return -1;
}

} // namespace vs
