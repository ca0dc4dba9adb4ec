// The host's time-sharing queries: GetMinuteData hands the minute points of a time range
// to a host list (and completes the store's minute lines on the way), GetMinuteList hands
// out the store's own minute line, GetAuxList the record's second list.
//
// The store's lists are read by the host in place while the push handlers append to them
// on the quote API's threads: they are changed only under the record's lock, and the
// last point is rewritten in place, never replaced (only the minute-line backfill swaps
// points of a break for new blocks: subscribe/minute_backfill.h).
#include <memory>
#include <mutex>
#include <stdexcept>

#include "query/query_service.h"
#include "market/session_clock.h"
#include "store/minute_history.h"
#include "store/snapshot.h"
#include "subscribe/code_list.h"
#include "subscribe/failure_text.h"
#include "support/time_keys.h"
#include "veloshell/function_numbers.h"

namespace vs {

namespace {

constexpr int32_t kQueryFunction = VS_FUNC_REAL_TIME_L1;
constexpr int32_t kMinuteStep = 60;
// The range GetMinuteList loads a line with.
constexpr int32_t kDayStart = 91500;
constexpr int32_t kDayEnd = 151500;

std::string TextOf(const char *text) { return text ? std::string(text) : std::string(); }

} // namespace

int32_t QueryService::GetMinuteData(const char *markets, const char *codes, int32_t startTime, int32_t endTime,
                                VsList **list) {
    const std::string marketText = TextOf(markets), codeText = TextOf(codes);
    try {
        if (settings_.UseUHQ.load()) {
            ShowMsg("新版行情服务器暂不支持分时行情");
            return -1;
        }
        if (marketText.empty() || !codes) {
            ShowMsg("取分时行情失败，代码或者市场为空\r市场：" + (marketText.empty() ? std::string("#0") : marketText) +
                    ",代码：" + codeText);
            return -1;
        }
        if (!list || !*list) return -1;
        // One market item per code item; the last market item serves any further codes.
        ItemCursor marketItems(marketText);
        ItemCursor codeItems(codeText);
        while (!codeItems.Current().empty()) {
            if (marketItems.Current().empty()) throw std::runtime_error("市场为空");
            if (!MinutesOfCode(marketItems.Current(), codeItems.Current(), startTime, endTime, *list)) return -1;
            marketItems.Advance();
            if (!codeItems.AdvanceOrEnd()) break;
        }
        return 0;
    } catch (...) {
        ShowMsg("取分时行情出错!" + CurrentFailureText());
        return -1;
    }
}

// One code of GetMinuteData: every minute the quote API holds, those of the range to the
// host's list, those beyond the record's minute line to the line. False after a failure
// (reported); a record prepared for the code is then discarded.
bool QueryService::MinutesOfCode(const std::string &marketItem, const std::string &code, int32_t startTime,
                             int32_t endTime, VsList *hostList) {
    const char market = marketItem[0];
    const int32_t type = market_.ApiMarketType(market, code, kQueryFunction);
    const std::string key = CodeKey(market, code);
    TDataIndex *record = store_.FRealList.Find(key);
    std::unique_ptr<TDataIndex> fresh;
    if (!record) {
        fresh = NewDataIndex(StoreKind::RealTime, market, code, type, 0);
        record = fresh.get();
    }
    {
        std::lock_guard<RecordLock> lock(record->Lock);
        if (!record->MinuteList) record->MinuteList = std::make_unique<TDataList>(&record->Lock, kMinuteLineDaySlots);
    }

    // The host's code itself, without the code map. No lock while the quote API is asked.
    MinuteHistory history = RequestMinuteHistory(api_, type, UpperAscii(code), marketItem, 0);

    TDataList &line = *record->MinuteList;
    auto inRange = [&](const MinutePoint &p) { return startTime <= p.Time && p.Time <= endTime; };
    const int32_t count = static_cast<int32_t>(history.points.size());
    if (hostList == line.AsVsList()) {
        // The line is the host's list (GetMinuteList loading it): each minute lands in it
        // once, through the range or through the copy of a minute beyond the line.
        std::lock_guard<RecordLock> lock(record->Lock);
        for (int32_t i = 0; i < count; i++) {
            if (inRange(history.points[i])) AppendMinutePoint(line, history.points[i]);
            if (i >= line.Count()) AppendMinutePoint(line, history.points[i]);
        }
    } else {
        {
            std::lock_guard<RecordLock> lock(record->Lock);
            for (int32_t i = line.Count(); i < count; i++) AppendMinutePoint(line, history.points[i]);
        }
        for (const MinutePoint &point : history.points)
            if (inRange(point)) AppendMinutePoint(hostList, point);
    }

    if (history.failed) {
        ShowMsg("写入分时出错!" + std::to_string(TodayInt()) + std::to_string(NowTimeInt()) + history.failure);
        return false;
    }
    if (fresh) store_.FRealList.Add(key, std::move(fresh));
    return true;
}

VsList *QueryService::GetMinuteList(char market, const char *code) {
    if (settings_.UseUHQ.load()) return nullptr;
    const std::string text = TextOf(code);
    TDataIndex *record = store_.FRealList.Find(CodeKey(market, text));
    if (!record) return nullptr;
    VsList *line = nullptr;
    {
        std::lock_guard<RecordLock> lock(record->Lock);
        if (!record->MinuteList) record->MinuteList = std::make_unique<TDataList>(&record->Lock, kMinuteLineDaySlots);
        TDataList &minutes = *record->MinuteList;
        line = minutes.AsVsList();
        const int32_t count = minutes.Count();
        if (count > 0) {
            // The last point shows the latest quote, rewritten in place: the host may be
            // reading it, so it is never replaced.
            const TQuoteRecord &quote = *record->Quote;
            auto *last = static_cast<MinutePoint *>(minutes.Item(count - 1));
            if (quote.Last > kMissingPrice && last) {
                last->Time = MinuteToTime(std::string(1, market), count - 1, kMinuteStep);
                last->Price = quote.Last;
                last->Amount = quote.Amount;
                last->Volume = quote.Volume;
            }
            return line;
        }
    }
    // The first use loads the line through GetMinuteData, with the line as the host list.
    GetMinuteData(std::string(1, market).c_str(), text.c_str(), kDayStart, kDayEnd, &line);
    return line;
}

VsList *QueryService::GetAuxList(char market, const char *code) {
    TDataIndex *record = store_.FRealList.Find(CodeKey(market, TextOf(code)));
    return record && record->SecondList ? record->SecondList->AsVsList() : nullptr;
}

} // namespace vs
