/*
 * Answers the requests a caller makes through a session, either for one code or for a batch. Each
 * request counts its sent bytes, takes the current snapshot from the session's market without
 * stepping it, and leaves the building of the answer to the quote object factories. The stock
 * information object can also register a push on the way, while the batch object stores snapshots
 * until its items are read.
 */
#include "request_objects.h"

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "controls.h"
#include "quote_objects.h"
#include "ref_object.h"

namespace vasim {
namespace {

using namespace veloapi;

// Push kinds registered by the stock-information operations given a push callback.
constexpr int32_t kKindMinute = 2, kKindQuote = 3, kKindBook = 5, kKindNeeqLevels = 6, kKindNeeqOrders = 7;

// Shares ownership of the session, so the session object exists as long as the caller holds this
// one. The code must already be in the market's spelling, because RegisterPush uses it as a map
// key unchanged.
class StockInfoObject final : public RefObject<IStockInfo> {
public:
    StockInfoObject(std::shared_ptr<Session> session, int32_t type, std::string code)
        : session_(std::move(session)), type_(type), code_(std::move(code)) {}

    // Take runs before the factory decides on a drop, so even a dropped answer registers the push
    // and counts as sent.
    IMinuteData *VA_CALL MinuteData(PushCallback cb, int32_t) override { return MakeMinuteData(Take(cb, kKindMinute)); }
    VA_UNUSED_SLOT(4)
    ISimpleQuote *VA_CALL SimpleQuote(PushCallback cb, int32_t) override { return MakeSimpleQuote(Take(cb, kKindQuote)); }
    IOrderBook *VA_CALL OrderBook(PushCallback cb, int32_t) override { return MakeOrderBook(Take(cb, kKindBook)); }
    // With no callback nothing is registered, so the kind 0 is never used.
    ICodeInfo *VA_CALL CodeInfo(void *) override { return MakeCodeInfo(Take(nullptr, 0)); }
    VA_UNUSED_SLOT(8)
    VA_UNUSED_SLOT(9)
    VA_UNUSED_SLOT(10)
    VA_UNUSED_SLOT(11)
    VA_UNUSED_SLOT(12)
    VA_UNUSED_SLOT(13)
    INeeqLevels *VA_CALL NeeqLevels(PushCallback cb, int32_t) override { return MakeNeeqLevels(Take(cb, kKindNeeqLevels)); }
    VA_UNUSED_SLOT(15)
    INeeqOrders *VA_CALL NeeqOrders(PushCallback cb, int32_t) override { return MakeNeeqOrders(Take(cb, kKindNeeqOrders)); }

private:
    // The code's current state; with a callback, later pushes of the kind are registered.
    SnapshotPtr Take(PushCallback cb, int32_t kind) {
        if (cb) session_->RegisterPush(type_, code_, kind, cb);
        // A code of 6 characters counts as 32 + 6 = 38 bytes.
        CountSent(32 + static_cast<int64_t>(code_.size()));
        SnapshotPtr snapshot;
        // The result is not tested, because a snapshot left null makes the factory answer null.
        session_->market().Take(type_, code_.c_str(), &snapshot);
        return snapshot;
    }

    std::shared_ptr<Session> session_;
    int32_t type_;
    std::string code_;
};

class BatchRequestObject final : public RefObject<IBatchRequest> {
public:
    int32_t VA_CALL ItemCount() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int32_t>(items_.size());
    }
    IBatchItem *VA_CALL Item(int32_t index) override {
        SnapshotPtr item;
        {
            // Only the shared pointer is copied under the lock; the object is built after it is
            // released, and a Replace in between cannot take the snapshot away.
            std::lock_guard<std::mutex> lock(mutex_);
            if (index < 0 || index >= static_cast<int32_t>(items_.size())) return nullptr;
            item = items_[static_cast<size_t>(index)];
        }
        return MakeBatchItem(item);
    }
    void Replace(std::vector<SnapshotPtr> items) {
        std::lock_guard<std::mutex> lock(mutex_);
        items_ = std::move(items);
    }

private:
    std::mutex mutex_;
    std::vector<SnapshotPtr> items_;
};

} // namespace

IStockInfo *MakeStockInfo(const std::shared_ptr<Session> &session, int32_t type, const std::string &code) {
    if (ShouldDrop(VA_SIM_OBJ_STOCK_INFO)) return nullptr;
    CountReceived(ObjectWireSize(VA_SIM_OBJ_STOCK_INFO));
    return new StockInfoObject(session, type, code);
}

IBatchRequest *MakeBatchRequest() {
    if (ShouldDrop(VA_SIM_OBJ_BATCH_REQUEST)) return nullptr;
    return new BatchRequestObject();
}

int32_t FillBatchRequest(IBatchRequest *request, const std::shared_ptr<Session> &session, int32_t type,
                         int32_t count, const char **codes) {
    // A null request or one of another class fails the cast and leaves everything untouched.
    auto *ours = dynamic_cast<BatchRequestObject *>(request);
    if (!ours) return -2;
    std::vector<SnapshotPtr> items;
    int64_t sent = 32;
    for (int32_t i = 0; i < count; ++i) {
        SnapshotPtr snapshot;
        // Two codes of 6 characters give 32 + 7 + 7 = 46 bytes; a null code adds nothing.
        if (codes[i]) sent += static_cast<int64_t>(std::strlen(codes[i])) + 1;
        // Refused codes leave no gap. If the second of three is refused, item 1 is the third code,
        // so callers must match items by ApiCode and not by position.
        if (session->market().Take(type, codes[i], &snapshot)) items.push_back(std::move(snapshot));
    }
    CountSent(sent);
    ours->Replace(std::move(items));
    return 0;
}

} // namespace vasim
