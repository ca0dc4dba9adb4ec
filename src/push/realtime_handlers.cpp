#include "push/realtime_handlers.h"

#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "market/session_clock.h"
#include "push/notify.h"
#include "push/push_common.h"
#include "store/level_writers.h"
#include "store/minute_history.h"
#include "store/snapshot.h"
#include "support/gbk_text.h"
#include "support/log_writer.h"
#include "support/pascal_text.h"
#include "support/time_keys.h"
#include "veloshell/host_markets.h"

namespace vs {

using namespace veloapi;

namespace {

constexpr int32_t kMinuteStep = 60;
constexpr int32_t kLastMinuteOfDay = 1440;

double PriceOrPrevClose(double last, double prevClose) { return last < kMissingPrice ? prevClose : last; }

MinutePoint *PointAt(TDataList &list, int32_t index) { return static_cast<MinutePoint *>(list.Item(index)); }

// Appends a point the list then owns.
void AppendPoint(TDataList &list, const MinutePoint &point) {
    SharedBlock<MinutePoint> block = NewSharedBlock<MinutePoint>();
    *block = point;
    if (list.Append(block.get()) < 0) throw std::bad_alloc();
    block.release();
}

// The base price of the rise/fall speed: the price of point n - m, where m is the window in
// minutes rounded up; the first point when the line is shorter; 0 for an empty line.
double SpeedBase(TDataList *minutes, int32_t windowSeconds) {
    const int32_t n = minutes ? minutes->Count() : 0;
    if (n == 0) return 0;
    const int32_t m = windowSeconds / 60 + (windowSeconds % 60 != 0 ? 1 : 0);
    return m < n ? PointAt(*minutes, n - m)->Price : PointAt(*minutes, 0)->Price;
}

// A record's name is set once, under its lock, by the first simple quote that finds it
// empty; a push checks for it without taking the lock: the name's first byte is stored
// last, with release, and read with acquire (every other access holds the lock).
bool HasName(const TDataIndex &record) { return __atomic_load_n(&record.Name[0], __ATOMIC_ACQUIRE) != 0; }
void SetNameLocked(TDataIndex &record, const char *name) {
    char field[sizeof record.Name];
    CopyNameToField(field, name);
    std::memcpy(record.Name + 1, field + 1, sizeof field - 1);
    __atomic_store_n(&record.Name[0], field[0], __ATOMIC_RELEASE);
}

struct QuotaValues {
    double initial = 0, balance = 0;
    int32_t status = 0;
};

} // namespace

void DealSIMPLEQUOTE(PushContext &ctx, char market, IPushMessage *message) {
    const int32_t now = NowTimeInt();
    const PushSubject<ISimpleQuote> push(ctx, message, [&] { return message->SimpleQuote(nullptr, kAllData); });
    if (!push) return;
    RecordReceiveTime(ctx, market, now, true);
    const CodeText &hostCode = push.hostCode;
    TDataIndex *record = FindRealRecord(ctx, market, hostCode);
    if (!record) return;

    // Everything from the quote API before the lock, in the order the update uses it, each
    // operation once: the name (only while the record has none), the header's status, the
    // last price (the previous close right after it only when the last price is missing),
    // open, high, low, the previous close, volume, amount and the three further values,
    // the option block, the limit prices, the Stock Connect quota, the futures value, and
    // the time stamp of the level-5 line (asked at every level, so the quote API sees one
    // sequence).
    const char *name = HasName(*record) ? nullptr : push.info->Name();
    const char status = push.info->Status();
    SimpleQuoteValues q;
    q.last = push.data->Last();
    const bool lastMissing = q.last < kMissingPrice;
    if (lastMissing) q.prevClose = push.data->PrevClose();
    q.open = push.data->Open();
    q.high = push.data->High();
    q.low = push.data->Low();
    if (!lastMissing) q.prevClose = push.data->PrevClose();
    q.volume = push.data->Volume();
    q.amount = push.data->Amount();
    q.value25 = push.data->Value25();
    q.value32 = push.data->Value32();
    q.value33 = push.data->Value33();
    q.optionValue = push.data->OptionValue();
    q.optionInt = push.data->OptionInt();
    if (const char *text = push.data->OptionText())
        for (size_t i = 0; i + 1 < sizeof q.optionText && text[i]; i++) q.optionText[i] = text[i];
    q.upper = push.data->UpperLimit();
    q.lower = push.data->LowerLimit();
    const bool useUhq = ctx.settings && ctx.settings->UseUHQ.load(std::memory_order_relaxed);
    bool haveQuota = false;
    QuotaValues quota;
    if (market == VS_MARKET_SZ_HK_CONNECT && !useUhq) {
        ApiRef<ISgtQuota> quotaObject(message->SgtQuota(nullptr));
        if (quotaObject) {
            haveQuota = true;
            quota.initial = static_cast<double>(quotaObject->Initial());
            quota.balance = static_cast<double>(quotaObject->Balance());
            quota.status = quotaObject->Status();
        }
    }
    if (!(market == 'J' && !useUhq && !haveQuota)) { // without a quota the push ends after the prices
        if (IsFuturesMarket(market)) q.futuresValue = push.data->FuturesValue();
        q.minuteIndex = push.data->MinuteIndex();
        q.secondPart = push.data->SecondPart();
    }

    DeferredLog log(kLogData);
    PendingNotice notice;
    bool notify = true;
    {
        std::lock_guard<std::mutex> lock(record->Lock);
        if (name && record->Name[0] == 0) SetNameLocked(*record, name);
        TQuoteRecord *block = record->Quote.get();
        record->Pushed.prices++;
        WritePushHeader(block, market, now, hostCode, status);
        block->Last = PriceOrPrevClose(q.last, q.prevClose);
        block->Open = q.open;
        block->High = q.high;
        block->Low = q.low;
        block->PrevClose = q.prevClose;
        block->Volume = static_cast<double>(q.volume);
        block->Amount = q.amount;
        block->Value25 = q.value25;
        block->Value32 = q.value32;
        block->Value33 = q.value33;

        WriteOptionBlock(record->Option.get(), q);

        TPriceInfoExtra &prices = *record->PriceInfo;
        const bool insideVcm = market == VS_MARKET_SH_HK_CONNECT && prices.VcmStartTime < now && now < prices.VcmEndTime;
        if (!insideVcm) {
            prices.UpLimitPrice = q.upper;
            prices.DownLimitPrice = q.lower;
        }

        if (market == VS_MARKET_SZ_HK_CONNECT) {
            if (useUhq) {
                prices.InitialQuota = 0;
                prices.DailyQuotaBalance = 0;
                prices.QuotaStatus = 0;
                log.Add("使用U行情暂不支持深港通额度信息");
            } else if (!haveQuota) {
                notify = false; // no quota: the push ends after the prices
            } else {
                prices.InitialQuota = quota.initial;
                prices.DailyQuotaBalance = quota.balance;
                prices.QuotaStatus = quota.status;
                if (log.Enabled())
                    log.Add("DealSIMPLEQUOTEF收到深港通额度主推行情。市场:" + std::string(1, market) + "代码:" + hostCode +
                            "初始额度:" + FloatToStr(prices.InitialQuota) + "日中额度: " +
                            FloatToStr(prices.DailyQuotaBalance) + "额度状态:" + std::to_string(prices.QuotaStatus));
            }
        }

        if (notify) {
            if (IsFuturesMarket(market)) {
                block->UpLimit = q.upper;
                block->DownLimit = q.lower;
                block->FuturesValue = q.futuresValue;
            }
            if (log.Enabled())
                log.Add("DealSIMPLEQUOTEF收到主推行情。市场:" + std::string(1, market) + "代码:" + hostCode + "最新价:" +
                        FloatToStr(block->Last) + "时间戳: " + std::to_string(q.minuteIndex) + ":" +
                        std::to_string(q.secondPart));
            const int32_t window = record->SpeedWindow;
            if (window > 0) {
                const double base = SpeedBase(record->MinuteList.get(), window);
                block->RiseSpeed = base <= kMissingPrice ? 0.0 : RoundTo4Places((block->Last - base) / base);
            }
            // The notification step, prepared while the lock is held anyway.
            notice.PrepareRealTimeLocked(*record);
        }
    }
    if (log.Enabled()) log.WriteTo(LogFileOf(ctx));
    if (!notify) return;
    notice.Post(ctx.refusedPosts);
    if (LogEnabled(kLogData)) WriteLog(LogFileOf(ctx), "On DealSIMPLEQUOTE:处理行情数据完成>>>>", kLogData);
}

void DealBIDOFF(PushContext &ctx, char market, IPushMessage *message) {
    const int32_t now = NowTimeInt();
    const PushSubject<IOrderBook> push(ctx, message, [&] { return message->OrderBook(nullptr, kAllData); });
    if (!push) return;
    RecordReceiveTime(ctx, market, now, true);
    const CodeText &hostCode = push.hostCode;
    const std::string &logFile = LogFileOf(ctx);
    if (LogEnabled(kLogData)) WriteLog(logFile, "处理买卖档主推!代码：" + hostCode, kLogData);
    TDataIndex *record = FindRealRecord(ctx, market, hostCode);
    if (!record) return;

    const char status = push.info->Status();
    if (LogEnabled(kLogData)) WriteLog(logFile, "DealBIDOFF收到主推行情, 处理档位!", kLogData);
    const BookLevels levels = ReadRealBidOffer(logFile, push.data.get());
    PendingNotice notice;
    {
        std::lock_guard<std::mutex> lock(record->Lock);
        record->Pushed.levels++;
        WritePushHeader(record->Quote.get(), market, now, hostCode, status);
        ApplyRealBidOffer(record->Quote.get(), levels);
        if (!levels.error) notice.PrepareRealTimeLocked(*record);
    }
    if (levels.error) throw std::runtime_error(levels.error);
    if (LogEnabled(kLogData)) WriteLog(logFile, "On DealBIDOFF:处理行情数据完成>>>>", kLogData);
    notice.Post(ctx.refusedPosts);
}

void UpdateMinuteLine(PushContext &ctx, char market, IPushMessage *message) {
    const int32_t now = NowTimeInt();
    const PushSubject<ISimpleQuote> push(ctx, message, [&] { return message->SimpleQuote(nullptr, kAllData); });
    if (!push) return;
    RecordReceiveTime(ctx, market, now, false);
    const CodeText &hostCode = push.hostCode;
    TDataIndex *record = FindRealRecord(ctx, market, hostCode);
    if (!record) return;

    // This push's own minute index: a push for another code cannot change it halfway.
    const int32_t minute = push.data->MinuteIndex();
    if (ctx.minuteIndex) ctx.minuteIndex->store(minute, std::memory_order_relaxed);
    if (minute < 0 || minute > kLastMinuteOfDay) return;
    // A minute line starts only with the first minutes of the day (or the history loaded
    // at subscription); such a push asks the quote API nothing more.
    {
        std::lock_guard<std::mutex> lock(record->Lock);
        if (!record->MinuteList || (record->MinuteList->Count() == 0 && minute > 1)) return;
    }
    // In the order the update uses them: the header's status, then the point's values
    // (the previous close only for a missing last price).
    const char status = push.info->Status();
    MinutePoint current;
    current.Price = push.data->Last();
    if (current.Price < kMissingPrice) current.Price = push.data->PrevClose();
    current.Amount = push.data->Amount();
    current.Volume = static_cast<double>(push.data->Volume());
    const std::string marketText(1, market);

    std::lock_guard<std::mutex> lock(record->Lock);
    TDataList *minutes = record->MinuteList.get();
    if (minutes->Count() == 0 && minute > 1) return;
    WritePushHeader(record->Quote.get(), market, now, hostCode, status);
    if (minutes->Count() == 0) {
        MinutePoint first = current;
        first.Time = MinuteToTime(marketText, 0, kMinuteStep);
        AppendPoint(*minutes, first);
    }
    current.Time = MinuteToTime(marketText, minute, kMinuteStep);
    const int32_t count = minutes->Count();
    if (minute >= count) {
        // Copies of the last point up to the minute before this one, then this minute's
        // point: each complete before the host can count it.
        const MinutePoint last = *PointAt(*minutes, count - 1);
        for (int32_t i = count; i < minute; i++) AppendPoint(*minutes, last);
        AppendPoint(*minutes, current);
        return;
    }
    *PointAt(*minutes, count - 1) = current; // the last point is rewritten in place
}

void DealMinute(PushContext &ctx, char market, IPushMessage *message) {
    try {
        const int32_t now = NowTimeInt();
        ApiRef<ICodeInfo> info(message->CodeInfo(nullptr));
        if (!info) return;
        const CodeText hostCode = HostCodeOf(ctx, info.get());
        TDataIndex *record = FindRealRecord(ctx, market, hostCode);
        if (!record) return;
        const char status = info->Status();
        int32_t have = 0;
        {
            std::lock_guard<std::mutex> lock(record->Lock);
            WritePushHeader(record->Quote.get(), market, now, hostCode, status);
            if (!record->MinuteList) return;
            have = record->MinuteList->Count();
        }
        ApiRef<IMinuteData> data(message->MinuteData(nullptr));
        if (!data) return;
        int32_t total = 0;
        data->Count(&total);

        // The missing minutes, read before the lock; the previous close is asked once, at
        // the first minute without a price.
        const std::string marketText(1, market);
        std::vector<MinutePoint> points;
        // A missing item ends the walk; the minutes read before it are kept.
        ReadMinutePoints(
            data.get(), have, total, marketText,
            [message] { return message->SimpleQuote(nullptr, kAllData); }, points);

        std::lock_guard<std::mutex> lock(record->Lock);
        TDataList &minutes = *record->MinuteList;
        // Minutes that another push appended meanwhile are not appended twice.
        for (size_t k = 0; k < points.size(); k++)
            if (have + static_cast<int32_t>(k) >= minutes.Count()) AppendPoint(minutes, points[k]);
    } catch (...) {
    }
}

} // namespace vs
