// gVcmExpiry: the end of each Stock Connect volatility-control window, by code key, with
// an active flag. The VCM push handler activates an entry; the one-second tick expires
// entries whose end has passed and clears the band's prices on the record.
//
// Locking: the list's lock is the one lock that the tick and the Stock Connect handlers
// share. Whoever holds it may go on to take the store's and a record's lock (in that
// order); the simple-quote handler writes the limit prices under the record's lock only.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "support/sorted_string_list.h"

namespace vs {

struct VcmExpiryEntry {
    int32_t EndTime = 0; // HHMMSS
    int32_t Active = 0;  // 1 active, 0 expired
};

class VcmExpiryList {
public:
    // The lock shared by the tick and the Stock Connect handlers.
    std::mutex &Lock() { return mutex_; }

    // With Lock() held: an existing entry takes the new end and becomes active; otherwise
    // a new active entry is added.
    void ActivateLocked(const std::string &key, int32_t endTime);
    // With Lock() held: walks the entries in list order; each active entry whose end time
    // lies before the current time (now(), taken for each entry) is handed to expire(key)
    // and marked inactive, whether or not the key names a record.
    template <class Now, class Expire>
    void ExpireLocked(Now now, Expire expire) {
        for (int32_t i = 0; i < entries_.Count(); ++i) {
            VcmExpiryEntry &entry = *entries_.Value(i);
            int32_t current = now();
            if (entry.Active && current > entry.EndTime) {
                expire(entries_.Key(i));
                entry.Active = 0;
            }
        }
    }
    // Frees every entry.
    void Clear();
    // A copy of an entry (Active -1 when the key has none); takes the lock.
    VcmExpiryEntry Entry(const std::string &key);
    int32_t Count();

private:
    std::mutex mutex_;
    SortedStringList<std::unique_ptr<VcmExpiryEntry>> entries_;
};

} // namespace vs
