#include "store/minute_history.h"

#include <exception>

#include "market/session_clock.h"
#include "store/data_index.h"
#include "store/snapshot.h"

namespace vs {

using namespace veloapi;

namespace {
constexpr int32_t kMinuteStep = 60;
constexpr int32_t kAllData = -1;
} // namespace

MinuteHistory ReadMinuteHistory(IStockInfo *info, PushCallback callback, const std::string &market, int32_t from) {
    MinuteHistory history;
    if (!info) return history;
    try {
        ApiRef<IMinuteData> data(info->MinuteData(callback, kAllData));
        if (!data) return history;
        int32_t count = 0;
        data->Count(&count);
        // With from 242 and count 240 the loop does not run and 240 comes back, which is no
        // failure. Points go straight into history, so those read before an exception survive it.
        const int32_t missing = ReadMinutePoints(
            data.get(), from < 0 ? 0 : from, count, market,
            [info] { return info->SimpleQuote(nullptr, kAllData); }, history.points);
        if (missing < count) {
            history.failed = true;
            history.failure = "分时数据缺第" + std::to_string(missing) + "分钟";
        }
    } catch (const std::exception &e) {
        history.failed = true;
        history.failure = e.what();
    } catch (...) {
        history.failed = true;
    }
    return history;
}

MinuteHistory RequestMinuteHistory(const QuoteApiFunctions &api, int32_t type, const std::string &code,
                                   const std::string &market, int32_t from) {
    try {
        ApiRef<IStockInfo> info(api.GetStockInfo(type, code.c_str()));
        if (info) return ReadMinuteHistory(info.get(), nullptr, market, from);
    } catch (const std::exception &e) {
        MinuteHistory history;
        history.failed = true;
        history.failure = e.what();
        return history;
    } catch (...) {
        MinuteHistory history;
        history.failed = true;
        return history;
    }
    return MinuteHistory();
}

int32_t ReadMinutePoints(IMinuteData *data, int32_t from, int32_t count, const std::string &market,
                         const std::function<ISimpleQuote *()> &simpleQuote, std::vector<MinutePoint> &points) {
    // Two flags, so that a null simple quote is not asked for again at the next unpriced minute.
    bool askedPrevClose = false, havePrevClose = false;
    double prevClose = 0;
    for (int32_t i = from; i < count; i++) {
        const MinuteItem *item = data->Item(i);
        if (!item) return i;
        MinutePoint point;
        point.Price = item->price;
        if (point.Price < kMissingPrice) {
            if (!askedPrevClose) {
                askedPrevClose = true;
                ApiRef<ISimpleQuote> quote(simpleQuote());
                if (quote) {
                    havePrevClose = true;
                    prevClose = quote->PrevClose();
                }
            }
            if (havePrevClose) point.Price = prevClose;
        }
        point.Amount = static_cast<double>(item->volume) * item->averagePrice;
        point.Volume = static_cast<double>(item->volume);
        // The index counts from the start of the data, not from the first point pushed: reading
        // from 30 gives the first point the time of minute 30.
        point.Time = MinuteToTime(market, i, kMinuteStep);
        points.push_back(point);
    }
    return count;
}

void AppendMinutePoint(VsList *list, const MinutePoint &point) {
    SharedBlock<MinutePoint> block = NewSharedBlock<MinutePoint>();
    *block = point;
    if (list->ops->Add(list, block.get()) >= 0) block.release();
}

} // namespace vs

namespace vs {

void AppendMinutePoint(TDataList &list, const MinutePoint &point) {
    SharedBlock<MinutePoint> block = NewSharedBlock<MinutePoint>();
    *block = point;
    // The throw comes before release, so a refused block is still owned here and freed on
    // unwinding.
    if (list.Append(block.get()) < 0) throw std::bad_alloc();
    block.release();
}

} // namespace vs
