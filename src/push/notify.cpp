#include "push/notify.h"

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/platform.h"
#include "push/post_failures.h"
#include "store/host_quote.h"

namespace vs {

namespace {

// The record's notification list, created when it has none. The caller holds the lock.
inline TDataList &NotifyListOf(TDataIndex &record) {
    if (!record.NotifyList) record.NotifyList = std::make_unique<TDataList>(&record.Lock);
    return *record.NotifyList;
}

template <class Block>
void *CopyOf(const Block &block) {
    SharedBlock<Block> copy = NewSharedBlock<Block>();
    std::memcpy(copy.get(), &block, sizeof block);
    return copy.release();
}

// Appends a block the list then owns; frees it when the list cannot take it.
void AppendOwned(TDataList &list, void *block) {
    if (list.Append(block) < 0) {
        vs_shared_free(block);
        throw std::bad_alloc();
    }
}

} // namespace

uint32_t *PendingNotice::MoreHandles(size_t slots) {
    more_.reset(new uint32_t[slots]);
    handles_ = more_.get();
    return more_.get();
}

void PendingNotice::PostTaken(RefusedPosts *refusedPosts) const {
    Env &e = env();
    // A window whose thread stopped reading its queue is not flooded with notices it would
    // read seconds later: the record is marked as for a refused post, and the tick posts it
    // once, with its current data, when the thread reads again.
    if (count_ == 1) { // the common record: one window
        const uint32_t handle = handles_[0];
        if (e.WindowStopsPumping(handle) || !e.PostWindowMessage(handle, VS_WM_QUOTE, VS_QUOTE_WPARAM, data_))
            CountRefused(1, refusedPosts);
        return;
    }
    uint32_t refused = 0;
    for (size_t i = 0; i < count_; i++)
        if (e.WindowStopsPumping(handles_[i]) || !e.PostWindowMessage(handles_[i], VS_WM_QUOTE, VS_QUOTE_WPARAM, data_))
            refused++;
    if (refused != 0) CountRefused(refused, refusedPosts);
}

void PendingNotice::CountRefused(uint32_t refused, RefusedPosts *refusedPosts) const {
    // Marked before counted: a tick that sees the count finds the record marked.
    if (record_) record_->RepostPending.store(true, std::memory_order_release);
    if (!refusedPosts) return;
    refusedPosts->MarkRepostPending();
    refusedPosts->Count(refused);
}

void PendingNotice::PrepareItemLocked(TDataIndex &record, uint8_t mode) {
    TDataList &list = NotifyListOf(record);
    if (mode == 1) {
        if (list.Count() == 0) { // the item is made in full once
            SharedBlock<HostQuoteItem> item = NewHostQuoteItem(record);
            AppendOwned(list, item.get());
            record.HostQuoteItem = item.release();
        } else if (list.Item(0) == record.HostQuoteItem) {
            RefreshHostQuote(record, static_cast<HostQuoteItem *>(list.Item(0)));
        } else {
            // Not an item this record made (a record never returns to mode 1 from mode 0):
            // rebuilt aside and written once.
            THostQuote fresh;
            FillHostQuote(record, &fresh);
            std::memcpy(list.Item(0), &fresh, sizeof fresh);
        }
    } else if (list.Count() == 0) {
        AppendOwned(list, CopyOf(*record.Quote));
        record.HostQuoteItem = nullptr; // whatever the host removed is gone
    } else if (record.HostQuoteItem == list.Item(0)) {
        void *copy = CopyOf(*record.Quote);
        VsList *items = list.AsVsList();
        // The host may still be reading the THostQuote it was sent: it is kept, unused,
        // until the record is released (a record switches to mode 0 once at most).
        record.RetiredHostQuote.reset(static_cast<THostQuote *>(items->items[0]));
        items->items[0] = copy;
        record.HostQuoteItem = nullptr;
    }
    data_ = reinterpret_cast<intptr_t>(list.AsVsList());
}

void PendingNotice::PrepareNeeqLocked(TDataIndex &record, bool firstSubscription) {
    TakeWindows(record.RealTimeWindows);
    if (count_ == 0) return;
    record_ = &record;
    const bool ownBlock = record.OutputMode == 1;
    if (!ownBlock || firstSubscription) {
        TDataList &list = NotifyListOf(record);
        if (list.Count() == 0) AppendOwned(list, CopyOf(*record.Neeq));
        data_ = reinterpret_cast<intptr_t>(list.AsVsList());
    }
    if (ownBlock) data_ = reinterpret_cast<intptr_t>(record.Neeq.get());
}

void NotifyRealTimeWindows(TDataIndex &record, RefusedPosts *refused) {
    PendingNotice notice;
    {
        std::lock_guard<RecordLock> lock(record.Lock);
        notice.PrepareRealTimeLocked(record);
    }
    notice.Post(refused);
}

void NotifyHostQuoteWindows(TDataIndex &record, RefusedPosts *refused) {
    PendingNotice notice;
    {
        std::lock_guard<RecordLock> lock(record.Lock);
        notice.PrepareRealTimeLocked(record, true);
    }
    notice.Post(refused);
}

void NotifyNeeqWindows(TDataIndex &record, bool firstSubscription, RefusedPosts *refused) {
    PendingNotice notice;
    {
        std::lock_guard<RecordLock> lock(record.Lock);
        notice.PrepareNeeqLocked(record, firstSubscription);
    }
    notice.Post(refused);
}

void RepostMarkedNotices(QuoteStore &store, RefusedPosts *refused) {
    if (!refused || !refused->TakeRepostPending()) return;
    // Collected under the stores' reader locks, posted after they are left; records stay
    // valid until the provider is destroyed, on this same thread.
    std::vector<TDataIndex *> realTime, neeq;
    store.FRealList.ForEach([&](const std::string &, TDataIndex *record) {
        if (record->RepostPending.exchange(false, std::memory_order_acq_rel)) realTime.push_back(record);
    });
    store.FNeeqList.ForEach([&](const std::string &, TDataIndex *record) {
        if (record->RepostPending.exchange(false, std::memory_order_acq_rel)) neeq.push_back(record);
    });
    for (TDataIndex *record : realTime) NotifyRealTimeWindows(*record, refused);
    for (TDataIndex *record : neeq) NotifyNeeqWindows(*record, false, refused);
}

} // namespace vs
