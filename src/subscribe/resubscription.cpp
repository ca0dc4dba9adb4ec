// The renewal of the real-time subscriptions after a reconnect, on the quote API's
// connection-status thread, from the keys in FSubKeys: every key (Resubscribe) or the keys
// of one API market type (ResubscribeMarket). No readiness check, no window, no
// notification; the lines go to the current day's log file.
#include "core/provider.h"
#include "subscribe/code_list.h"
#include "subscribe/failure_text.h"
#include "subscribe/record_preparation.h"
#include "subscribe/subscription_kinds.h"
#include "subscribe/subscription_snapshot.h"
#include "support/log_writer.h"
#include "support/pascal_text.h"

namespace vs {

namespace {

// A record that the renewal has to create (its key is known, its record missing) gets no
// subscriber's request: it takes output mode 1, from which a later subscriber asking for
// raw copies still switches it to 0.
constexpr uint8_t kRenewedRecordMode = 1;

struct SubKeyParts {
    char market = 0;
    std::string code;
    int32_t function = 0;
};

// "<market>|<code>|<function>": the market is the first character; from the third on the
// code runs to the next "|", the function number follows it.
SubKeyParts SplitSubKey(const std::string &key) {
    SubKeyParts parts;
    if (key.empty()) return parts;
    parts.market = key[0];
    const std::string rest = key.size() > 2 ? key.substr(2) : std::string();
    const size_t bar = rest.find('|');
    parts.code = rest.substr(0, bar);
    parts.function = bar == std::string::npos ? 0 : StrToIntDef(rest.substr(bar + 1), 0);
    return parts;
}

} // namespace

void Provider::Resubscribe() { RenewSubscriptions(false, 0); }

void Provider::ResubscribeMarket(int32_t iExch) { RenewSubscriptions(true, iExch); }

void Provider::RenewSubscriptions(bool oneMarket, int32_t iExch) {
    const std::string dayLog = TodayLogPath();
    if (oneMarket)
        WriteLog(dayLog, "执行单市场重订阅，市场号：" + std::to_string(iExch), kLogTrace);
    else
        WriteLog(dayLog, "执行重订阅", kLogEvent);

    // The host may add keys meanwhile: the walk runs over a copy.
    for (const SubscriptionBook::SubKey &subKey : subscriptions_.SubKeys()) {
        try {
            const SubKeyParts parts = SplitSubKey(subKey.key);
            const int32_t lookedUp = market_.ApiMarketType(parts.market, parts.code, parts.function);
            if (oneMarket && lookedUp != iExch) continue;

            PreparedRecord prepared;
            try {
                prepared = FindOrPrepareRecord(store_, parts.function, parts.market, parts.code, lookedUp,
                                               kRenewedRecordMode);
            } catch (...) {
                // No sound record to work on: the rest of this key is skipped.
                WriteLog(dayLog, "重订阅出错:" + CurrentFailureText(), kLogEvent);
                continue;
            }
            TDataIndex &record = *prepared.record;
            // Each key is renewed at the market type its first subscription used. The
            // record's own type would be the first key's: a code subscribed under VS_FUNC_REAL_TIME_L1
            // and VS_FUNC_OPTIONS would be renewed twice at the share's type and its option
            // subscription never.
            const int32_t type = subKey.apiMarketType;

            const std::string apiCode = market_.HostToApiCode(std::string(1, parts.market) + "," + parts.code);
            FetchSubscriptionSnapshot(*this, record, parts.market, parts.code, apiCode, type);
            if (record.Store == StoreKind::Neeq && LogEnabled(kLogTrace))
                WriteLog(FLogFile, "代码订阅[" + apiCode + "]", kLogTrace);
            // The kinds of the first subscription, Stock Connect kinds included.
            const SubscriptionKinds kinds = KindsForSubscription(parts.function, type);
            const std::string upperCode = UpperAscii(apiCode);
            api_.SubStock(veloapi::kSubSubscribe, type, type, upperCode.c_str(), kinds.count, kinds.kinds,
                          &OnQuotePush, -1);
            if (LogEnabled(kLogTrace)) WriteLog(dayLog, "市场:" + std::to_string(type) + apiCode, kLogTrace);
        } catch (...) {
            // One key's failure does not stop the renewal of the others.
            try {
                WriteLog(dayLog, "重订阅出错:" + CurrentFailureText(), kLogEvent);
            } catch (...) {
            }
        }
    }
}

} // namespace vs
