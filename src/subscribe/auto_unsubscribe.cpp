// The automatic unsubscription of a window (after a subscription with a window and output
// mode 1): the window's automatic codes that the new request no longer names are dropped
// at the quote API, and the request's codes are remembered for the window.
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "subscribe/subscription_service.h"
#include "subscribe/code_list.h"
#include "subscribe/failure_text.h"
#include "support/gbk_text.h"
#include "support/log_writer.h"
#include "veloshell/function_numbers.h"

namespace vs {

namespace {

constexpr int32_t kRegistrationFunction = VS_FUNC_REAL_TIME_L1;

// True when a window other than `window` is registered on the record, for quotes or for
// the time-sharing line.
bool HasOtherWindow(TDataIndex &record, uint32_t window) {
    std::lock_guard<RecordLock> lock(record.Lock);
    for (const WindowArray *windows : {&record.RealTimeWindows, &record.MinuteWindows})
        for (uint32_t slot : *windows)
            if (slot != 0 && slot != window) return true;
    return false;
}

uint8_t OutputModeOf(TDataIndex &record) {
    std::lock_guard<RecordLock> lock(record.Lock);
    return record.OutputMode;
}

} // namespace

void SubscriptionService::AutoUnsubscribe(const std::string &text, uint32_t hRecvWnd, uint8_t bAutoUnsub) {
    // Nothing of this reaches the host: a failure is logged and the subscription stands.
    try {
        // 1. The window's automatic codes that are no longer wanted.
        std::string dropList = "|";
        subscriptions_.Locked([&](SubscriptionLists &lists) {
            TWindowEntryList *entries = lists.WindowEntries(hRecvWnd);
            if (!entries) return;
            for (int32_t i = 0; i < entries->Count(); i++) {
                TWindowSubEntry &entry = *entries->Value(i);
                if (entry.State != kStateAutomatic) continue;
                const std::string code = EntryCode(entry);
                const std::string entryText = std::string(1, entry.Market) + "," + code;
                TDataIndex *record = store_.FRealList.Find(CodeKey(entry.Market, code));
                if (!record) {
                    dropList += entryText + "|";
                } else if (OutputModeOf(*record) == 1) {
                    // Still wanted when the request names it anywhere (a plain substring
                    // search); kept also while another window is registered on the code,
                    // whose pushes dropping it would stop.
                    if (text.find(entryText) == std::string::npos && !HasOtherWindow(*record, hRecvWnd))
                        dropList += entryText + "|";
                } else {
                    entry.State = kStateKept;
                }
            }
        });

        // 2. Dropped through the host's own operation, also when the list is empty, and
        // guarded as the host's call is: a failure goes to the message log and the
        // registration below still runs.
        auto report = [this](const char *text) {
            try {
                ShowMsg(text);
            } catch (...) {
            }
        };
        try {
            unSubBatch(dropList.c_str(), hRecvWnd);
        } catch (const std::exception &e) {
            report(e.what());
        } catch (...) {
            report("");
        }

        // 3. The request's codes, remembered for the window. The market type lookup is
        // made for its side effect (the first Stock Connect request loads the Hong Kong
        // code lists) and outside the lock, since it may ask the quote API.
        const std::string wanted = NormalisedCodeList(text);
        std::vector<std::pair<char, std::string>> codes;
        CodeListWalker walker(wanted);
        char market;
        std::string code;
        while (walker.Next(market, code)) {
            market_.ApiMarketType(market, code, kRegistrationFunction);
            codes.emplace_back(market, code);
        }
        const int32_t state = bAutoUnsub != 0 ? kStateAutomatic : kStateKept;
        if (!codes.empty()) subscriptions_.Locked([&](SubscriptionLists &lists) {
            TWindowEntryList &entries = lists.WindowEntriesCreated(hRecvWnd);
            for (const auto &wantedCode : codes) {
                const std::string key = CodeKey(wantedCode.first, wantedCode.second);
                int32_t index;
                if (entries.Find(key, index)) continue; // an existing entry keeps its state
                auto entry = std::make_unique<TWindowSubEntry>();
                entry->Market = wantedCode.first;
                CopyCodeToField(entry->Code, wantedCode.second);
                entry->State = state;
                entries.Add(key, std::move(entry));
            }
        });
    } catch (...) {
        try {
            WriteLog(FLogFile, "错误信息:AutoUnsubscribe," + CurrentFailureText(), kLogEvent);
        } catch (...) {
        }
    }
}

} // namespace vs
