// The per-code time-sharing and rise/fall-speed subscriptions: the code's real-time
// record, its minute history of the day loaded into the record's minute line, the
// window registered, and the code subscribed for the data kinds 3 and 5.
#include <mutex>

#include "subscribe/subscription_service.h"
#include "store/minute_history.h"
#include "store/snapshot.h"
#include "subscribe/code_list.h"
#include "subscribe/failure_text.h"
#include "subscribe/record_preparation.h"
#include "support/time_keys.h"

namespace vs {

namespace {

constexpr int32_t kRealTimeWindows = 1;
constexpr int32_t kMinuteWindows = 2;
const int32_t kQuoteAndBook[] = {3, 5};

// Appends the points from the minute the line lacks on: the line may have grown (pushes)
// while the history was read.
void AppendHistory(TDataIndex &record, int32_t from, const std::vector<MinutePoint> &points) {
    std::lock_guard<RecordLock> lock(record.Lock);
    TDataList &minutes = *record.MinuteList;
    for (size_t k = 0; k < points.size(); k++)
        if (from + static_cast<int32_t>(k) >= minutes.Count()) AppendMinutePoint(minutes, points[k]);
}

} // namespace

int32_t SubscriptionService::SubscribeMinuteCode(const std::string &market, const std::string &code, int32_t iFunc,
                                      uint32_t hRecvWnd, std::string &, uint8_t iOutMode) {
    SubscribeTimeSharingCode(market, code, iFunc, hRecvWnd, iOutMode, false, 0);
    return 0;
}

int32_t SubscriptionService::SubscribeSpeedCode(const std::string &market, const std::string &code, int32_t window,
                                     int32_t iFunc, uint32_t hRecvWnd, std::string &, uint8_t iOutMode) {
    SubscribeTimeSharingCode(market, code, iFunc, hRecvWnd, iOutMode, true, window);
    return 0;
}

void SubscriptionService::SubscribeTimeSharingCode(const std::string &market, const std::string &code, int32_t iFunc,
                                        uint32_t hRecvWnd, uint8_t iOutMode, bool speed, int32_t window) {
    const char marketCode = FirstChar(market);
    const std::string marketText(1, marketCode);
    const int32_t apiMarketType = market_.ApiMarketType(marketCode, code, iFunc);
    if (speed)
        subscriptions_.AddSpeedSubKey(std::to_string(window) + "|" + marketText + "," + code + "|");
    else
        subscriptions_.AddMinSubKey(CodeKey(marketCode, code));

    // The record is filed at once, as the real-time subscription files it, so the pushes
    // that the quote API sends from the moment it is asked find it.
    PreparedRecord prepared =
        prepareRecord_(store_, iFunc, marketCode, code, apiMarketType, NewRecordOutputMode(iOutMode));
    TDataIndex &record = *prepared.record;
    if (prepared.existed) ApplySubscriberOutputMode(record, iOutMode);
    if (speed) {
        // One record has one speed window: the last subscription sets it for every subscriber.
        std::lock_guard<RecordLock> lock(record.Lock);
        if (record.SpeedWindow != window) record.SpeedWindow = window;
    }
    AddWindowHandle(&record, speed ? kRealTimeWindows : kMinuteWindows, hRecvWnd);
    int32_t have = 0;
    {
        std::lock_guard<RecordLock> lock(record.Lock);
        if (!record.MinuteList) record.MinuteList = std::make_unique<TDataList>(&record.Lock, kMinuteLineDaySlots);
        have = record.MinuteList->Count();
    }

    const std::string apiCode = market_.HostToApiCode(marketText + "," + code);
    const std::string upperCode = UpperAscii(apiCode);
    // The history is read from the quote API without a lock (the library may call back
    // on this thread) and appended under the record's lock; minutes already in the line
    // are never read again.
    std::string failure;
    bool failed = false;
    try {
        ApiRef<veloapi::IStockInfo> info(api_.GetStockInfo(apiMarketType, upperCode.c_str()));
        if (info) {
            MinuteHistory history = ReadMinuteHistory(info.get(), pushCallback_, marketText, have);
            AppendHistory(record, have, history.points);
            failed = history.failed;
            failure = history.failure;
        }
    } catch (...) {
        failed = true;
        failure = CurrentFailureText();
    }
    if (failed) {
        try {
            ShowMsg(std::string(speed ? "订阅涨跌速出错!" : "订阅分时出错!") + std::to_string(TodayInt()) +
                    std::to_string(NowTimeInt()) + failure);
        } catch (...) {
        }
    }
    // The code is subscribed even when its history could not be loaded.

    api_.SubStock(veloapi::kSubSubscribe, apiMarketType, apiMarketType, upperCode.c_str(), 2, kQuoteAndBook,
                  pushCallback_, -1);
}

} // namespace vs
