// The provider's subscription bookkeeping: the three key lists and the window registry.
//
// FSubKeys     "<market>|<code>|<function>" per real-time subscription, never removed,
//              with the API market type its first subscription used; the renewal after
//              a reconnect walks it.
// FMinSubKeys  "<market>|<code>" per time-sharing subscription.
// FSpeedSubKeys "<window>|<market>,<code>|" per rise/fall-speed subscription.
// FWindowList  window handle in unsigned decimal -> that window's entries, keyed
//              "<market>|<code>" (the automatic unsubscription's memory of a window).
//
// The host's thread changes all of it while the quote API's callback thread renews the
// subscriptions from FSubKeys, so one lock guards everything here. It is never held while
// the quote API is called, a message is posted or the message receiver is called; the
// renewal walks a copy of the keys. Lock order: this lock, then a store's lock, then a
// record's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "market/hq_data_list.h"
#include "support/sorted_string_list.h"

namespace vs {

// One code of a window's entries: 40 bytes.
struct TWindowSubEntry {
    char Market;
    char Code[35]; // zero-terminated; read back as at most 32 characters
    int32_t State; // kStateKept or kStateAutomatic
};
static_assert(sizeof(TWindowSubEntry) == 40, "a window entry is 40 bytes");

constexpr int32_t kStateKept = 1;      // never dropped automatically
constexpr int32_t kStateAutomatic = 2; // may be dropped by the automatic unsubscription

// The code of an entry as it is read back: at most 32 characters.
std::string EntryCode(const TWindowSubEntry &entry);

// A window's entries. Entries are never removed while the provider lives; they are freed
// with the book.
using TWindowEntryList = THQDataList<std::unique_ptr<TWindowSubEntry>>;

struct SubscriptionLists {
    SortedStringList<int32_t> FSubKeys;
    SortedStringList<int32_t> FMinSubKeys;
    SortedStringList<int32_t> FSpeedSubKeys;
    THQDataList<std::unique_ptr<TWindowEntryList>> FWindowList{false};

    // The window's entries, or null.
    TWindowEntryList *WindowEntries(uint32_t window);
    // The window's entries, created (and filed) when missing.
    TWindowEntryList &WindowEntriesCreated(uint32_t window);
};

class SubscriptionBook {
public:
    // Adds a key to FSubKeys with the market type of its first subscription; true when it
    // was not there yet (an existing key keeps its type).
    bool AddSubKey(const std::string &key, int32_t apiMarketType);
    bool AddMinSubKey(const std::string &key);
    bool AddSpeedSubKey(const std::string &key);
    struct SubKey {
        std::string key;
        int32_t apiMarketType;
    };
    // Copies, in list order.
    std::vector<SubKey> SubKeys() const;
    std::vector<std::string> MinSubKeys() const;
    std::vector<std::string> SpeedSubKeys() const;

    // Runs work with the lists under the lock; work must not call the quote API, post a
    // message or call the message receiver.
    template <class Work>
    auto Locked(Work work) -> decltype(work(std::declval<SubscriptionLists &>())) {
        std::lock_guard<std::mutex> lock(mutex_);
        return work(lists_);
    }

private:
    mutable std::mutex mutex_;
    SubscriptionLists lists_;
};

// The key of a window in FWindowList: the handle in unsigned decimal.
std::string WindowKey(uint32_t window);

} // namespace vs
