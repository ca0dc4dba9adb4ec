#include "push/silent_feed_watchdog.h"

#include "market/market_table.h"
#include "market/trading_windows.h"
#include "support/log_writer.h"

namespace vs {

namespace {

// Days from 1970-01-01 of a civil date (Hinnant's rule), for seconds that run across
// midnight and month ends.
int64_t DaysFromCivil(int year, int month, int day) {
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yoe = year - era * 400;
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int64_t SecondsOf(const LocalTime &t) {
    return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

} // namespace

SilentFeedWatchdog::SilentFeedWatchdog(WatchdogParts parts) : parts_(std::move(parts)) {
    for (const MarketRow *row = MarketRowsBegin(); row != MarketRowsEnd(); ++row)
        if (TradingWindowsOf(row->type).count > 0) watches_.push_back(Watch{row->type});
}

std::string SilentFeedWatchdog::SilentLine(int32_t type, int32_t seconds, int renewal) {
    return "市场[" + std::to_string(type) + "]连接正常但已" + std::to_string(seconds) + "秒未收到行情推送，第" +
           std::to_string(renewal) + "次执行单市场重订阅";
}

std::string SilentFeedWatchdog::GiveUpLine(int32_t type) {
    return "市场[" + std::to_string(type) + "]已重订阅" + std::to_string(kRenewalsBeforeGivingUp) +
           "次仍未收到行情推送，停止重订阅，待行情恢复后再检查";
}

std::string SilentFeedWatchdog::ReturnLine(int32_t type) {
    return "市场[" + std::to_string(type) + "]行情推送已恢复";
}

void SilentFeedWatchdog::Tick(const LocalTime &now) {
    const int64_t second = SecondsOf(now);
    const int32_t date = now.year * 10000 + now.month * 100 + now.day;
    const int32_t time = now.hour * 10000 + now.minute * 100 + now.second;
    for (Watch &w : watches_) {
        // A clock set back starts the silence again rather than waiting for the old second.
        if (second < w.lastSecond) w.watching = false;
        w.lastSecond = second;
        const uint32_t pushes = parts_.activity->Pushes(w.type);
        const bool pushed = w.seen && pushes != w.pushes;
        w.seen = true;
        w.pushes = pushes;
        if (pushed) {
            if (w.renewals > 0) WriteLog(TodayLogPath(), ReturnLine(w.type), kLogEvent);
            w.renewals = 0;
            w.gaveUp = false;
            w.watching = true;
            w.quietSince = second;
            continue;
        }
        const bool trading = parts_.allHours || InTradingWindow(w.type, date, time);
        if (!parts_.activity->Connected(w.type) || !trading) {
            w.watching = false;
            continue;
        }
        if (!w.watching) {
            w.watching = true;
            w.quietSince = second;
        }
        if (second - w.quietSince < parts_.silentSeconds || w.gaveUp) continue;
        // Asked last and only of a silent market: the subscriptions are a walk over the keys.
        if (!parts_.hasSubscriptions || !parts_.hasSubscriptions(w.type)) {
            w.quietSince = second;
            continue;
        }
        if (w.renewals >= kRenewalsBeforeGivingUp) {
            WriteLog(TodayLogPath(), GiveUpLine(w.type), kLogEvent);
            w.gaveUp = true;
            continue;
        }
        ++w.renewals;
        w.quietSince = second;
        WriteLog(TodayLogPath(), SilentLine(w.type, parts_.silentSeconds, w.renewals), kLogEvent);
        if (parts_.resubscribeMarket) parts_.resubscribeMarket(w.type);
    }
}

} // namespace vs
