#include "push/realtime_handlers.h"

#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "api/quote_record.h"
#include "market/session_clock.h"
#include "push/notify.h"
#include "push/push_common.h"
#include "store/host_quote.h"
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

// A Shenzhen Stock Connect push without a quota (and without the U feed) ends after the
// prices: its futures value, minute index and second part are not read.
bool EndsAfterPrices(bool szConnect, bool useUhq, bool haveQuota) { return szConnect && !useUhq && !haveQuota; }

// Only a Shenzhen Stock Connect push asks for the setting: it decides the quota's steps.
bool UsesUhq(const PushContext &ctx, bool szConnect) {
    return szConnect && ctx.settings && ctx.settings->UseUHQ.load(std::memory_order_relaxed);
}

// The reads of a simple-quote push have two sources that give the same values: the quote
// API's objects, or the push the recorder captured ([Record] File on: the capture has read
// the message once, and the quote API sees the capture's sequence only). DealSIMPLEQUOTE
// and UpdateMinuteLine are written once over both.

// From the objects: the code information and the simple quote, held for the push, as every
// handler opens (PushSubject).
class ObjectQuoteSource {
public:
    // keep and reuse: the push's codes, kept by its first step, taken by its minute line's.
    [[gnu::always_inline]] ObjectQuoteSource(const PushContext &ctx, IPushMessage *message, KeptCode *keep = nullptr,
                                             const KeptCode *reuse = nullptr)
        : message_(message),
          subject_(ctx, message, [message] { return message->SimpleQuote(nullptr, kAllData); }, keep, reuse) {}
    explicit operator bool() const { return static_cast<bool>(subject_); }
    const CodeText &HostCode() const { return subject_.hostCode; }
    const char *Name() const { return subject_.info->Name(); }
    char Status() const { return subject_.info->Status(); }
    int32_t MinuteIndex() const { return subject_.data->MinuteIndex(); }
    static int32_t Now() { return NowTimeInt(); }
    static constexpr bool kReadsClock = true; // each step would look at the clock itself

    // In the order the update uses them, each operation once: the last price (the previous
    // close right after it only when the last price is missing), open, high, low, the
    // previous close, volume, amount and the three further values, the option block, the
    // limit prices, the Stock Connect quota, the futures value, and the time stamp of the
    // level-5 line (asked at every level, so the quote API sees one sequence).
    // Always inlined: with the minute line's handler in the same file the compiler would
    // otherwise call it, which costs a simple quote some 30 instructions.
    [[gnu::always_inline]] void ReadQuote(const PushContext &ctx, char market, PushedQuote &q, QuotaValues &quota,
                                          bool &haveQuota, bool &useUhq) const {
        // The object as a plain pointer: the calls below cannot change it, so it stays in a
        // register instead of being read back from the held reference before every call.
        ISimpleQuote *const data = subject_.data.get();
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
        const bool szConnect = market == VS_MARKET_SZ_HK_CONNECT;
        useUhq = UsesUhq(ctx, szConnect);
        if (szConnect && !useUhq) {
            ApiRef<ISgtQuota> quotaObject(message_->SgtQuota(nullptr));
            if (quotaObject) {
                haveQuota = true;
                quota.initial = static_cast<double>(quotaObject->Initial());
                quota.balance = static_cast<double>(quotaObject->Balance());
                quota.status = quotaObject->Status();
            }
        }
        if (!EndsAfterPrices(szConnect, useUhq, haveQuota)) {
            if (IsFuturesMarket(market)) q.futuresValue = data->FuturesValue();
            q.minuteIndex = data->MinuteIndex();
            q.secondPart = data->SecondPart();
        }
    }

    // The minute line's point: the last price (the previous close only when it is missing),
    // amount, volume.
    void ReadPoint(MinutePoint &point) const {
        ISimpleQuote *const data = subject_.data.get();
        point.Price = data->Last();
        if (point.Price < kMissingPrice) point.Price = data->PrevClose();
        point.Amount = data->Amount();
        point.Volume = static_cast<double>(data->Volume());
    }

private:
    IPushMessage *message_;
    PushSubject<ISimpleQuote> subject_;
};

// From the capture: the same fields, copied. An API code or name longer than its record
// field (31 and 63 bytes) is cut there; the host's fields are shorter still.
class CapturedQuoteSource {
public:
    explicit CapturedQuoteSource(const CapturedQuote &captured)
        : push_(captured.push), hostCode_(captured.hostCode), now_(captured.now),
          present_((push_.parts & kParts) == kParts) {}
    explicit operator bool() const { return present_; }
    const CodeText &HostCode() const { return hostCode_; }
    const char *Name() const { return push_.info.name; }
    char Status() const { return push_.info.status; }
    int32_t MinuteIndex() const { return push_.quote.minuteIndex; }
    int32_t Now() const { return now_; }
    static constexpr bool kReadsClock = false; // the capture's one time serves both steps

    // Always inlined: with the minute line's handler in the same file the compiler would
    // otherwise call it, which costs a simple quote some 30 instructions.
    [[gnu::always_inline]] void ReadQuote(const PushContext &ctx, char market, PushedQuote &q, QuotaValues &quota,
                                          bool &haveQuota, bool &useUhq) const {
        const RecordedQuote &r = push_.quote;
        q.last = r.last;
        q.prevClose = r.prevClose;
        q.open = r.open;
        q.high = r.high;
        q.low = r.low;
        q.volume = r.volume;
        q.amount = r.amount;
        q.value25 = r.value25;
        q.value32 = r.value32;
        q.value33 = r.value33;
        q.optionValue = r.optionValue;
        q.optionInt = r.optionInt;
        CopyOptionText(q.optionText, r.optionText);
        q.upper = r.upper;
        q.lower = r.lower;
        const bool szConnect = market == VS_MARKET_SZ_HK_CONNECT;
        useUhq = UsesUhq(ctx, szConnect);
        if (szConnect && !useUhq && (push_.parts & kPartSgtQuota)) {
            haveQuota = true;
            quota.initial = static_cast<double>(push_.quotaInitial);
            quota.balance = static_cast<double>(push_.quotaBalance);
            quota.status = push_.quotaStatus;
        }
        if (!EndsAfterPrices(szConnect, useUhq, haveQuota)) {
            if (IsFuturesMarket(market)) q.futuresValue = r.futuresValue;
            q.minuteIndex = r.minuteIndex;
            q.secondPart = r.secondPart;
        }
    }

    void ReadPoint(MinutePoint &point) const {
        const RecordedQuote &r = push_.quote;
        point.Price = r.last < kMissingPrice ? r.prevClose : r.last;
        point.Amount = r.amount;
        point.Volume = static_cast<double>(r.volume);
    }

private:
    static constexpr uint32_t kParts = kPartCodeInfo | kPartSimpleQuote;
    const RecordedPush &push_;
    const CodeText &hostCode_;
    int32_t now_;
    bool present_;
};

} // namespace

namespace {

// Inlined into each entry below: the message's entry costs what it cost before it had two.
template <class Source>
[[gnu::always_inline]] inline void DealSimpleQuoteFrom(PushContext &ctx, char market, const Source &push,
                                                      FoundRecord *found) {
    const int32_t now = push.Now();
    if (Source::kReadsClock && found) found->KeepTime(now);
    if (!push) return;
    RecordReceiveTime(ctx, market, now, true);
    const CodeText &hostCode = push.HostCode();
    TDataIndex *record = FindRealRecord(ctx, market, hostCode);
    if (!record) return;
    if (found) found->Keep(record, market, hostCode);

    // Everything from the push before the lock, in the order the update uses it: the name
    // (only while the record has none), the header's status, then the quote's values.
    const char *name = HasName(*record) ? nullptr : push.Name();
    const char status = push.Status();
    PushedQuote q;
    bool haveQuota = false, useUhq;
    QuotaValues quota;
    push.ReadQuote(ctx, market, q, quota, haveQuota, useUhq);
    const bool futures = IsFuturesMarket(market);
    const bool szConnect = market == VS_MARKET_SZ_HK_CONNECT;
    // A Stock Connect push without a quota ends after the prices and tells nobody.
    const bool notify = !EndsAfterPrices(szConnect, useUhq, haveQuota);

    DeferredLog log(kLogData);
    PendingNotice notice;
    {
        std::lock_guard<RecordLock> lock(record->Lock);
        if (name && record->Name[0] == 0) SetNameLocked(*record, name);
        TQuoteRecord *block = record->Quote.get();
        WritePushHeader(block, market, now, hostCode, status);
        TPriceInfoExtra &prices = *record->PriceInfo;
        const bool insideVcm = market == VS_MARKET_SH_HK_CONNECT && prices.VcmStartTime < now && now < prices.VcmEndTime;
        // The item's prices and limit prices in the same pass.
        ApplyQuotePrices(*record,
                         {PriceOrPrevClose(q.last, q.prevClose), q.prevClose, q.open, q.high, q.low,
                          static_cast<double>(q.volume), q.amount, q.upper, q.lower, !insideVcm},
                         notify);
        block->Value25 = q.value25;
        block->Value32 = q.value32;
        block->Value33 = q.value33;

        WriteOptionValues(record->Option.get(), q.optionValue, q.optionInt, q.optionText);

        if (szConnect) {
            if (useUhq) {
                prices.InitialQuota = 0;
                prices.DailyQuotaBalance = 0;
                prices.QuotaStatus = 0;
                log.Add("使用U行情暂不支持深港通额度信息");
            } else if (haveQuota) { // without one the push ends after the prices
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

} // namespace

void DealSIMPLEQUOTE(PushContext &ctx, char market, IPushMessage *message) {
    const ObjectQuoteSource push(ctx, message);
    DealSimpleQuoteFrom(ctx, market, push, nullptr);
}

void DealSIMPLEQUOTE(PushContext &ctx, char market, IPushMessage *message, FoundRecord *found) {
    const ObjectQuoteSource push(ctx, message, found ? found->Code() : nullptr);
    DealSimpleQuoteFrom(ctx, market, push, found);
}

CapturedQuote::CapturedQuote(const PushContext &ctx, const RecordedPush &captured) : push(captured), now(NowTimeInt()) {
    hostCode.AssignZeroPadded(captured.info.apiCode, sizeof captured.info.apiCode); // zero past its end
    if (ctx.market) ctx.market->ApiToHostCode(hostCode);
}

void DealSIMPLEQUOTE(PushContext &ctx, char market, const CapturedQuote &captured, FoundRecord *found) {
    const CapturedQuoteSource push(captured);
    DealSimpleQuoteFrom(ctx, market, push, found);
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
        WritePushHeader(record->Quote.get(), market, now, hostCode, status);
        // The item's levels in the same pass (a push that fails is told nothing).
        ApplyBookLevels(*record, levels, !levels.error);
        if (!levels.error) notice.PrepareRealTimeLocked(*record);
    }
    if (levels.error) throw std::runtime_error(levels.error);
    if (log) WriteLog(logFile, "On DealBIDOFF:处理行情数据完成>>>>", kLogData);
    notice.Post(ctx.refusedPosts);
}

namespace {

template <class Source>
[[gnu::always_inline]] inline void UpdateMinuteLineFrom(PushContext &ctx, char market, const Source &push,
                                                       const FoundRecord *found) {
    const int32_t now = Source::kReadsClock && found ? found->TimeOr([&push] { return push.Now(); }) : push.Now();
    if (!push) return;
    RecordReceiveTime(ctx, market, now, false);
    const CodeText &hostCode = push.HostCode();
    TDataIndex *record = found ? found->For(market, hostCode) : nullptr;
    if (!record) record = FindRealRecord(ctx, market, hostCode);
    if (!record) return;

    // A real-time record has its minute list from the start; the list's count is published
    // atomically, so the look whether a line exists takes no lock (the lock below decides).
    TDataList *minutes = record->MinuteList.get();
    if (!minutes) return;
    const bool lineStarted = minutes->Count() != 0;
    // The point this push most likely rewrites is fetched while the quote API is asked.
    if (lineStarted) __builtin_prefetch(minutes->Last(), 1);

    // This push's own minute index: a push for another code cannot change it halfway.
    const int32_t minute = push.MinuteIndex();
    if (ctx.minuteIndex) ctx.minuteIndex->store(minute, std::memory_order_relaxed);
    if (minute < 0 || minute > kLastMinuteOfDay) return;
    // A minute line starts only with the first minutes of the day (or the history loaded
    // at subscription); such a push asks the quote API nothing more.
    if (!lineStarted && minute > 1) return;
    // In the order the update uses them: the header's status, then the point's values
    // (the previous close only for a missing last price).
    const char status = push.Status();
    MinutePoint current;
    push.ReadPoint(current);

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

} // namespace

void UpdateMinuteLine(PushContext &ctx, char market, IPushMessage *message) {
    const ObjectQuoteSource push(ctx, message);
    UpdateMinuteLineFrom(ctx, market, push, nullptr);
}

void UpdateMinuteLine(PushContext &ctx, char market, IPushMessage *message, const FoundRecord *found) {
    const ObjectQuoteSource push(ctx, message, nullptr, found ? found->Code() : nullptr);
    UpdateMinuteLineFrom(ctx, market, push, found);
}

void UpdateMinuteLine(PushContext &ctx, char market, const CapturedQuote &captured, const FoundRecord *found) {
    const CapturedQuoteSource push(captured);
    UpdateMinuteLineFrom(ctx, market, push, found);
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
