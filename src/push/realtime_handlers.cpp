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

// A simple quote's values as a push reads them. Each is set before it is used, so nothing
// is cleared first but the three values that only some pushes ask for and the text.
struct PushedQuote {
    double last, prevClose, open, high, low, amount, value25, value32, value33, optionValue, upper, lower;
    double futuresValue = 0;
    int32_t volume, optionInt;
    int32_t minuteIndex = 0, secondPart = 0;
    char optionText[6] = {};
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
    // The objects as plain pointers: the calls below cannot change them, so they stay in
    // registers instead of being read back from the held references before every call.
    ICodeInfo *const info = push.info.get();
    ISimpleQuote *const data = push.data.get();

    // Everything from the quote API before the lock, in the order the update uses it, each
    // operation once: the name (only while the record has none), the header's status, the
    // last price (the previous close right after it only when the last price is missing),
    // open, high, low, the previous close, volume, amount and the three further values,
    // the option block, the limit prices, the Stock Connect quota, the futures value, and
    // the time stamp of the level-5 line (asked at every level, so the quote API sees one
    // sequence).
    const char *name = HasName(*record) ? nullptr : info->Name();
    const char status = info->Status();
    PushedQuote q;
    q.last = data->Last();
    const bool lastMissing = q.last < kMissingPrice;
    if (lastMissing) q.prevClose = data->PrevClose();
    q.open = data->Open();
    q.high = data->High();
    q.low = data->Low();
    if (!lastMissing) q.prevClose = data->PrevClose();
    q.volume = data->Volume();
    q.amount = data->Amount();
    q.value25 = data->Value25();
    q.value32 = data->Value32();
    q.value33 = data->Value33();
    q.optionValue = data->OptionValue();
    q.optionInt = data->OptionInt();
    CopyOptionText(q.optionText, data->OptionText());
    q.upper = data->UpperLimit();
    q.lower = data->LowerLimit();
    const bool futures = IsFuturesMarket(market);
    // Only a Shenzhen Stock Connect push asks for the setting: it decides the quota's steps.
    const bool szConnect = market == VS_MARKET_SZ_HK_CONNECT;
    const bool useUhq = szConnect && ctx.settings && ctx.settings->UseUHQ.load(std::memory_order_relaxed);
    bool haveQuota = false;
    QuotaValues quota;
    if (szConnect && !useUhq) {
        ApiRef<ISgtQuota> quotaObject(message->SgtQuota(nullptr));
        if (quotaObject) {
            haveQuota = true;
            quota.initial = static_cast<double>(quotaObject->Initial());
            quota.balance = static_cast<double>(quotaObject->Balance());
            quota.status = quotaObject->Status();
        }
    }
    if (!(szConnect && !useUhq && !haveQuota)) { // without a quota the push ends after the prices
        if (futures) q.futuresValue = data->FuturesValue();
        q.minuteIndex = data->MinuteIndex();
        q.secondPart = data->SecondPart();
    }

    DeferredLog log(kLogData);
    PendingNotice notice;
    bool notify = true;
    {
        std::lock_guard<RecordLock> lock(record->Lock);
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

        WriteOptionValues(record->Option.get(), q.optionValue, q.optionInt, q.optionText);

        TPriceInfoExtra &prices = *record->PriceInfo;
        const bool insideVcm = market == VS_MARKET_SH_HK_CONNECT && prices.VcmStartTime < now && now < prices.VcmEndTime;
        if (!insideVcm) {
            prices.UpLimitPrice = q.upper;
            prices.DownLimitPrice = q.lower;
        }

        if (szConnect) {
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
            if (futures) {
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
    const bool log = LogEnabled(kLogData); // one threshold for the push's lines
    if (log) WriteLog(logFile, "处理买卖档主推!代码：" + hostCode, kLogData);
    TDataIndex *record = FindRealRecord(ctx, market, hostCode);
    if (!record) return;

    const char status = push.info->Status();
    if (log) WriteLog(logFile, "DealBIDOFF收到主推行情, 处理档位!", kLogData);
    const BookLevels levels = ReadRealBidOffer(logFile, push.data.get());
    PendingNotice notice;
    {
        std::lock_guard<RecordLock> lock(record->Lock);
        record->Pushed.levels++;
        WritePushHeader(record->Quote.get(), market, now, hostCode, status);
        ApplyRealBidOffer(record->Quote.get(), levels);
        if (!levels.error) notice.PrepareRealTimeLocked(*record);
    }
    if (levels.error) throw std::runtime_error(levels.error);
    if (log) WriteLog(logFile, "On DealBIDOFF:处理行情数据完成>>>>", kLogData);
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

    // A real-time record has its minute list from the start; the list's count is published
    // atomically, so the look whether a line exists takes no lock (the lock below decides).
    TDataList *minutes = record->MinuteList.get();
    if (!minutes) return;
    const bool lineStarted = minutes->Count() != 0;
    // The point this push most likely rewrites is fetched while the quote API is asked.
    if (lineStarted) __builtin_prefetch(minutes->Last(), 1);

    // This push's own minute index: a push for another code cannot change it halfway.
    const int32_t minute = push.data->MinuteIndex();
    if (ctx.minuteIndex) ctx.minuteIndex->store(minute, std::memory_order_relaxed);
    if (minute < 0 || minute > kLastMinuteOfDay) return;
    // A minute line starts only with the first minutes of the day (or the history loaded
    // at subscription); such a push asks the quote API nothing more.
    if (!lineStarted && minute > 1) return;
    // In the order the update uses them: the header's status, then the point's values
    // (the previous close only for a missing last price).
    const char status = push.info->Status();
    MinutePoint current;
    current.Price = push.data->Last();
    if (current.Price < kMissingPrice) current.Price = push.data->PrevClose();
    current.Amount = push.data->Amount();
    current.Volume = static_cast<double>(push.data->Volume());

    std::lock_guard<RecordLock> lock(record->Lock);
    if (minutes->Count() == 0 && minute > 1) return;
    WritePushHeader(record->Quote.get(), market, now, hostCode, status);
    if (minutes->Count() == 0) {
        MinutePoint first = current;
        first.Time = MinuteToTime(market, 0);
        AppendPoint(*minutes, first);
    }
    current.Time = MinuteToTime(market, minute);
    const int32_t count = minutes->Count();
    if (minute >= count) {
        // Copies of the last point up to the minute before this one, then this minute's
        // point: each complete before the host can count it.
        const MinutePoint last = *static_cast<const MinutePoint *>(minutes->Last());
        for (int32_t i = count; i < minute; i++) AppendPoint(*minutes, last);
        AppendPoint(*minutes, current);
        return;
    }
    *static_cast<MinutePoint *>(minutes->Last()) = current; // the last point is rewritten in place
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
            std::lock_guard<RecordLock> lock(record->Lock);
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

        std::lock_guard<RecordLock> lock(record->Lock);
        TDataList &minutes = *record->MinuteList;
        // Minutes that another push appended meanwhile are not appended twice.
        for (size_t k = 0; k < points.size(); k++)
            if (have + static_cast<int32_t>(k) >= minutes.Count()) AppendPoint(minutes, points[k]);
    } catch (...) {
    }
}

} // namespace vs
