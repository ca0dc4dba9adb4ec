// The quote notification: window message 2025, wParam 263, posted (never sent) to every
// non-zero real-time window of a record, in array order, with provider-owned data that the
// host reads in place:
//
//   real-time record, output mode 1: the notification list, its one item a THostQuote
//                                    refreshed from the record;
//   real-time record, output mode 0: the notification list, its one item a copy of the
//                                    quote block made when the list was empty;
//   NEEQ record, output mode 1:      the NEEQ block itself;
//   NEEQ record, any other mode:     the notification list, its one item a copy of the
//                                    NEEQ block made when the list was empty.
//
// The item is checked, filled or appended under the record's lock (the host's Delete
// takes the same lock); the messages are posted after the lock is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "push/post_failures.h"
#include "store/data_index.h"
#include "store/host_quote.h"
#include "store/quote_store.h"

namespace vs {

// A notification prepared while the record's lock is held and posted after it is left, so
// a handler that already holds the lock for its update takes it only once.
class PendingNotice {
public:
    PendingNotice() = default;
    PendingNotice(const PendingNotice &) = delete;
    PendingNotice &operator=(const PendingNotice &) = delete;

    // With record.Lock held: the real-time step (hostQuoteOnly: mode 1 records only).
    // Inline: the common push, a mode 1 record whose item is its list's, pays no call. One
    // fill serves every window: they are told about the same state. The host may be
    // reading the item right now, so only the fields that changed are written, each once
    // (never blanked, never half old).
    void PrepareRealTimeLocked(TDataIndex &record, bool hostQuoteOnly = false) {
        const uint8_t mode = record.OutputMode;
        if (mode > 1 || (hostQuoteOnly && mode != 1)) return;
        TakeWindows(record.RealTimeWindows);
        if (count_ == 0) return;
        record_ = &record;
        if (HostQuoteItem *item = ShownHostQuoteItem(record)) {
            data_ = reinterpret_cast<intptr_t>(record.NotifyList->AsVsList());
            return RefreshHostQuote(record, item);
        }
        PrepareItemLocked(record, mode);
    }
    // With record.Lock held: the NEEQ step.
    void PrepareNeeqLocked(TDataIndex &record, bool firstSubscription);
    // Posts window message 2025, wParam 263, to every window taken; without the lock. A
    // refused post is counted in refused (when given) and marks the record for the tick's
    // repost.
    void Post(RefusedPosts *refused) const {
        if (count_ != 0) PostTaken(refused);
    }

private:
    // Taken once per prepared notice (a notice is prepared for one record).
    void TakeWindows(const WindowArray &windows) {
        const size_t slots = windows.size();
        uint32_t *to = slots > kInline ? MoreHandles(slots) : inline_;
        size_t count = 0;
        for (size_t i = 0; i < slots; i++) {
            const uint32_t handle = windows[i];
            to[count] = handle;
            count += handle != 0;
        }
        count_ = count;
    }
    // Room for the handles of a record with more windows than the inline ones.
    uint32_t *MoreHandles(size_t slots);
    // The real-time step's other cases: an item to make, replace or rebuild.
    [[gnu::noinline]] void PrepareItemLocked(TDataIndex &record, uint8_t mode);
    void PostTaken(RefusedPosts *refused) const;
    void CountRefused(uint32_t refused, RefusedPosts *refusedPosts) const;

    static constexpr size_t kInline = 8; // most records have a handful of windows
    size_t count_ = 0;
    const uint32_t *handles_ = inline_; // inline_, or more_ for a record with more windows
    intptr_t data_ = 0;
    TDataIndex *record_ = nullptr;
    uint32_t inline_[kInline];
    std::unique_ptr<uint32_t[]> more_;
};

// The notification step of the real-time handlers and of a real-time subscription. A
// record in another output mode is told nothing. A record that moved from mode 1 to 0
// gets its THostQuote item replaced by a copy of the quote block, so a mode-0 window never
// reads a THostQuote as a quote block. Throws std::bad_alloc when no item can be made.
void NotifyRealTimeWindows(TDataIndex &record, RefusedPosts *refused);

// The notification step of the Stock Connect handlers: as NotifyRealTimeWindows for a
// record in output mode 1; records in any other mode are told nothing.
void NotifyHostQuoteWindows(TDataIndex &record, RefusedPosts *refused);

// The notification step of the NEEQ handlers and of a NEEQ subscription. On the first
// subscription of the record the copy is added to an empty list in mode 1 too.
void NotifyNeeqWindows(TDataIndex &record, bool firstSubscription, RefusedPosts *refused);

// From the one-second tick, on the host's thread: posts every record whose notification
// was refused again, with its current data (a refused post marks it anew).
void RepostMarkedNotices(QuoteStore &store, RefusedPosts *refused);

} // namespace vs
