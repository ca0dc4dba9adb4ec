/*
 * Keeps one entry per code key, reused when a new window starts; expired entries stay, inactive,
 * until Clear.
 */
#include "push/vcm_expiry.h"

namespace vs {

// Takes no lock itself because the caller holds it and the mutex is not recursive; for the same
// reason Clear, Entry and Count must not be called under Lock().
void VcmExpiryList::ActivateLocked(const std::string &key, int32_t endTime) {
    std::unique_ptr<VcmExpiryEntry> *existing = entries_.Lookup(key);
    if (existing) {
        (*existing)->EndTime = endTime;
        (*existing)->Active = 1;
        return;
    }
    auto entry = std::make_unique<VcmExpiryEntry>();
    entry->EndTime = endTime;
    entry->Active = 1;
    entries_.Add(key, std::move(entry));
}

void VcmExpiryList::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.Clear();
}

VcmExpiryEntry VcmExpiryList::Entry(const std::string &key) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::unique_ptr<VcmExpiryEntry> *existing = entries_.Lookup(key);
    if (!existing) return VcmExpiryEntry{0, -1};
    return **existing;
}

int32_t VcmExpiryList::Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.Count();
}

} // namespace vs
