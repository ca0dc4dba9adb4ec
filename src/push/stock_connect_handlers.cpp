#include "push/stock_connect_handlers.h"

#include <mutex>

#include "push/notify.h"
#include "push/push_common.h"
#include "store/level_writers.h"
#include "store/snapshot.h"
#include "support/log_writer.h"
#include "support/pascal_text.h"
#include "support/time_keys.h"

namespace vs {

using namespace veloapi;

namespace {

void LogData(const PushContext &ctx, const std::string &text) {
    if (LogEnabled(kLogData)) WriteLog(LogFileOf(ctx), text, kLogData);
}

// Runs the update, then writes its log line, also when the update fails.
template <class Update, class Line>
void UpdateThenLog(const PushContext &ctx, Update update, Line line) {
    // The line is built only after the update has returned or thrown, so the update's locks are
    // already released while the text is formatted and written. A failure is logged and then
    // passed on, which skips the caller's notification.
    try {
        update();
    } catch (...) {
        if (LogEnabled(kLogData)) LogData(ctx, line());
        throw;
    }
    if (LogEnabled(kLogData)) LogData(ctx, line());
}

struct LotStatuses {
    const char *boardLot; // null: unchanged
    const char *oddLot;
};

// The statuses of the special flags; any value but these eight changes neither.
bool StatusesOf(int64_t flags, LotStatuses &out) {
    // The last four values are sums of one board-lot and one odd-lot value: 0x900000 is 0x100000 +
    // 0x800000, so it sets board lot "11" and odd lot "01". A single value leaves the other status
    // null. On false, out is not filled in and must not be read.
    switch (flags) {
    case 0x100000: out = {"11", nullptr}; return true;
    case 0x200000: out = {"01", nullptr}; return true;
    case 0x400000: out = {nullptr, "11"}; return true;
    case 0x800000: out = {nullptr, "01"}; return true;
    case 0x500000: out = {"11", "11"}; return true;
    case 0x600000: out = {"01", "11"}; return true;
    case 0x900000: out = {"11", "01"}; return true;
    case 0xA00000: out = {"01", "01"}; return true;
    default: return false;
    }
}

} // namespace

int32_t TimeToSeconds(int32_t time) {
    // 93015 gives h = 9, m = 930 - 900 = 30 and s = 93015 - 90000 - 3000 = 15, so 34215 seconds.
    const int32_t h = time / 10000;
    const int32_t m = time / 100 - 100 * h;
    const int32_t s = time - 10000 * h - 100 * m;
    return 3600 * h + 60 * m + s;
}

int32_t SecondsToTime(int32_t seconds) {
    const int32_t h = seconds / 3600;
    const int32_t r = seconds - 3600 * h;
    const int32_t m = r / 60;
    const int32_t s = r - 60 * m;
    return 10000 * h + 100 * m + s;
}

int32_t ShiftWindowEnd(int32_t now, int32_t start, int32_t end) {
    // The subtraction is done in seconds because HHMMSS numbers do not subtract evenly across
    // minutes. A window from 100000 to 100500 lasts 300 seconds; started at 100203 (36123 seconds)
    // it ends at 36423, which is 100703.
    return SecondsToTime(TimeToSeconds(end) - TimeToSeconds(start) + TimeToSeconds(now));
}

void DealHKTVCM(PushContext &ctx, char market, IPushMessage *message) {
    const int32_t now = NowTimeInt();
    const PushSubject<IVcm> push(ctx, message, [&] { return message->Vcm(nullptr); });
    if (!push) return;
    const CodeText &hostCode = push.hostCode;
    if (LogEnabled(kLogData)) LogData(ctx, "处理沪港通VCM行情!代码：" + hostCode);
    TDataIndex *record = FindRealRecord(ctx, market, hostCode);
    if (!record) return;
    const double upper = push.data->Upper();
    const double lower = push.data->Lower();
    // The window's start before its end (one expression would leave the order open).
    const int32_t windowStart = push.data->StartTime();
    const int32_t windowEnd = push.data->EndTime();
    const int32_t end = ShiftWindowEnd(now, windowStart, windowEnd);
    TPriceInfoExtra shown;
    UpdateThenLog(
        ctx,
        [&] {
            std::unique_lock<std::mutex> expiryLock;
            if (ctx.vcm) expiryLock = std::unique_lock<std::mutex>(ctx.vcm->Lock());
            std::lock_guard<RecordLock> lock(record->Lock);
            TPriceInfoExtra &prices = *record->PriceInfo;
            record->Pushed.limits++;
            prices.UpLimitPrice = upper;
            prices.DownLimitPrice = lower;
            prices.VcmStartTime = now;
            prices.VcmEndTime = end;
            shown.UpLimitPrice = upper;
            shown.DownLimitPrice = lower;
            shown.VcmStartTime = now;
            shown.VcmEndTime = end;
            if (ctx.vcm) ctx.vcm->ActivateLocked(CodeKey(market, hostCode.str()), end);
        },
        [&] {
            return "DealHKTVCM收到主推行情。市场:" + std::string(1, market) + "代码:" + hostCode + "涨停价:" +
                   FloatToStr(shown.UpLimitPrice) + "|跌停价:" + FloatToStr(shown.DownLimitPrice) + "|开始时间:" +
                   std::to_string(shown.VcmStartTime) + "|结束时间:" + std::to_string(shown.VcmEndTime);
        });
    NotifyHostQuoteWindows(*record, ctx.refusedPosts);
}

void DealHKTCAS(PushContext &ctx, char market, IPushMessage *message) {
    const PushSubject<ICas> push(ctx, message, [&] { return message->Cas(nullptr); });
    if (!push) return;
    const CodeText &hostCode = push.hostCode;
    if (LogEnabled(kLogData)) LogData(ctx, "处理沪港通CAS行情!代码：" + hostCode);
    TDataIndex *record = FindRealRecord(ctx, market, hostCode);
    if (!record) return;
    const double upper = push.data->Upper();
    const double lower = push.data->Lower();
    UpdateThenLog(
        ctx,
        [&] {
            std::lock_guard<RecordLock> lock(record->Lock);
            record->Pushed.limits++;
            record->PriceInfo->UpLimitPrice = upper;
            record->PriceInfo->DownLimitPrice = lower;
        },
        [&] {
            return "DealHKTCAS收到主推行情。市场:" + std::string(1, market) + "代码:" + hostCode + "涨停价:" +
                   FloatToStr(upper) + "跌停价:" + FloatToStr(lower);
        });
    NotifyHostQuoteWindows(*record, ctx.refusedPosts);
}

void DealSGTQUOTA(PushContext &ctx, char market, IPushMessage *message) {
    const PushSubject<ISgtStatus> push(ctx, message, [&] { return message->SgtStatus(nullptr); });
    if (!push) return;
    const CodeText &hostCode = push.hostCode;
    if (LogEnabled(kLogData)) LogData(ctx, "处理深港通额度和状态行情!代码：" + hostCode);
    TDataIndex *record = FindRealRecord(ctx, market, hostCode);
    if (!record) return;
    const int64_t flags = push.data->SpecialFlags();
    TPriceInfoExtra shown;
    UpdateThenLog(
        ctx,
        [&] {
            std::lock_guard<RecordLock> lock(record->Lock);
            TPriceInfoExtra &prices = *record->PriceInfo;
            prices.SgtTag = "SGTED";
            LotStatuses statuses;
            if (StatusesOf(flags, statuses)) {
                if (statuses.boardLot) prices.BoardLotStatus = statuses.boardLot;
                if (statuses.oddLot) prices.OddLotStatus = statuses.oddLot;
            }
            shown = prices;
        },
        [&] {
            return "DealSGTQUOTA收到深港通额度及状态主推行情。市场:" + std::string(1, market) + "代码:" + hostCode +
                   "股票代码:" + shown.SgtTag + "特殊标识:" + std::to_string(flags) + "整股状态:" +
                   shown.BoardLotStatus + "零股状态:" + shown.OddLotStatus + "初始额度:" +
                   FloatToStr(shown.InitialQuota) + "日中额度: " + FloatToStr(shown.DailyQuotaBalance) +
                   "额度状态:" + std::to_string(shown.QuotaStatus);
        });
    NotifyHostQuoteWindows(*record, ctx.refusedPosts);
}

} // namespace vs
