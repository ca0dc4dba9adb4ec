// subscibe and its dispatch: the code list is normalised and handed to the per-kind entry
// of the function number, which logs the request and subscribes code by code.
#include "core/provider.h"
#include "subscribe/code_list.h"
#include "subscribe/failure_text.h"
#include "support/log_writer.h"
#include "support/pascal_text.h"
#include "veloshell/function_numbers.h"

namespace vs {

namespace {

constexpr int32_t kRealTimeL1 = VS_FUNC_REAL_TIME_L1;
constexpr int32_t kRealTimeL2 = VS_FUNC_REAL_TIME_L2;
constexpr int32_t kTimeSharing = VS_FUNC_TIME_SHARING;
constexpr int32_t kHighFrequency = VS_FUNC_HIGH_FREQUENCY;
constexpr int32_t kRiseFallSpeed = VS_FUNC_RISE_FALL_SPEED;

// Every per-kind entry subscribes under this function number, whatever the host passed.
constexpr int32_t kEntryFunction = VS_FUNC_REAL_TIME_L1;

} // namespace

int32_t Provider::subscibe(const char *pSud, int32_t iFunc, uint32_t hRecvWnd, uint8_t iOutMode, uint8_t bAutoUnsub) {
    const std::string passed = pSud ? pSud : "";
    std::string codes = passed;
    const int32_t result = OnBookFunc(codes, hRecvWnd, iFunc, iOutMode);
    if (hRecvWnd != 0 && iOutMode == 1) {
        try {
            WriteLog(FLogFile, "[subscibe]触发自动退订逻辑[pSud=" + passed + "][iFunc=" + std::to_string(iFunc) + "]",
                     kLogEvent);
            // A rise/fall-speed list starts with the speed window, which is no code: read
            // literally it would be taken for a code of market '3' and registered.
            std::string wanted = passed;
            if (iFunc == kRiseFallSpeed) {
                if (!wanted.empty() && wanted[0] == '|') wanted.erase(0, 1);
                const size_t bar = wanted.find('|');
                wanted = bar == std::string::npos ? std::string() : wanted.substr(bar + 1);
            }
            AutoUnsubscribe(wanted, hRecvWnd, bAutoUnsub);
        } catch (...) {
            // The subscription's result stands (AutoUnsubscribe logs its own failures).
        }
    }
    return result;
}

int32_t Provider::OnBookFunc(std::string &codes, uint32_t hRecvWnd, int32_t iFunc, uint8_t iOutMode) {
    int32_t result = 0;
    try {
        NormaliseCodeList(codes);
        using Entry = int32_t (Provider::*)(const std::string &, uint32_t, uint8_t, std::string &);
        Entry entry = nullptr;
        const char *failureText = nullptr;
        switch (iFunc) {
        case kRealTimeL1:
            entry = &Provider::Onsubscibereal;
            failureText = "错误信息:OnBookFunc,Onsubscibereal,OnL1";
            break;
        case kRealTimeL2:
            entry = &Provider::Onsubscibereal;
            failureText = "错误信息:OnBookFunc,Onsubscibereal,OnL2";
            break;
        case kTimeSharing:
            entry = &Provider::Onsubscibeim;
            failureText = "错误信息:OnBookFunc,Onsubscibeim";
            break;
        case kHighFrequency:
            entry = &Provider::Onsubscibehfm;
            failureText = "错误信息:OnBookFunc,Onsubscibehfm";
            break;
        case kRiseFallSpeed:
            entry = &Provider::Onsubsciberate;
            failureText = "错误信息:OnBookFunc,Onsubsciberate";
            break;
        default:
            return 0; // accepted, nothing to do
        }
        std::string sErrMsg;
        try {
            result = (this->*entry)(codes, hRecvWnd, iOutMode, sErrMsg);
        } catch (...) {
            // A failed entry is a failed request: -1, and its line in the log; the message
            // log is not called for it.
            result = -1;
            WriteLog(FLogFile, failureText + CurrentFailureText(), kLogEvent);
            return result;
        }
        if (result != 0) ShowMsg(sErrMsg);
    } catch (...) {
        // Nothing else leaves the dispatch: the result reached so far stands.
    }
    return result;
}

std::string Provider::SubscriptionRequestLine(const char *title, const std::string &codes) const {
    std::string line = title;
    line += settings_.SHLevel.load() == 0 ? "上海L1" : "上海L2";
    line += " ";
    line += settings_.SZLevel.load() == 0 ? "深圳L1" : "深圳L2";
    line += "订阅串:";
    line += codes;
    return line;
}

int32_t Provider::Onsubscibereal(const std::string &codes, uint32_t hRecvWnd, uint8_t iOutMode, std::string &sErrMsg) {
    WriteLog(FLogFile, SubscriptionRequestLine("订阅实时,市场:", codes), kLogEvent);
    CodeListWalker walker(codes);
    char market;
    std::string code;
    while (walker.Next(market, code)) {
        if (SubscribeRealCode(std::string(1, market), code, kEntryFunction, hRecvWnd, sErrMsg, iOutMode) == -1)
            return -1; // the remaining codes are not subscribed
    }
    return 0;
}

int32_t Provider::Onsubscibeim(const std::string &codes, uint32_t hRecvWnd, uint8_t iOutMode, std::string &sErrMsg) {
    if (settings_.UseUHQ.load()) {
        WriteLog(FLogFile, "使用新版行情服务器,暂不支持分时行情信息", kLogEvent);
        return -1;
    }
    WriteLog(FLogFile, SubscriptionRequestLine("订阅分时,市场:", codes), kLogEvent);
    CodeListWalker walker(codes);
    char market;
    std::string code;
    while (walker.Next(market, code)) {
        if (SubscribeMinuteCode(std::string(1, market), code, kEntryFunction, hRecvWnd, sErrMsg, iOutMode) == -1)
            return -1;
    }
    return 0;
}

int32_t Provider::Onsubscibehfm(const std::string &codes, uint32_t, uint8_t, std::string &) {
    // High-frequency data is logged, never subscribed.
    WriteLog(FLogFile, SubscriptionRequestLine("订阅高频,市场:", codes), kLogEvent);
    return 0;
}

int32_t Provider::Onsubsciberate(const std::string &codes, uint32_t hRecvWnd, uint8_t iOutMode, std::string &sErrMsg) {
    if (settings_.UseUHQ.load()) {
        WriteLog(FLogFile, "新版行情服务器暂不支持订阅涨跌速", kLogEvent);
        return -1;
    }
    WriteLog(FLogFile, SubscriptionRequestLine("订阅涨跌速,市场:", codes), kLogEvent);
    // The first entry is the speed window in seconds (0 when it is not an integer).
    const size_t bar = codes.find('|');
    const int32_t window = StrToIntDef(codes.substr(0, bar), 0);
    CodeListWalker walker(codes, bar + 1);
    char market;
    std::string code;
    while (walker.Next(market, code)) {
        if (SubscribeSpeedCode(std::string(1, market), code, window, kEntryFunction, hRecvWnd, sErrMsg, iOutMode) ==
            -1)
            return -1;
    }
    return 0;
}

} // namespace vs
