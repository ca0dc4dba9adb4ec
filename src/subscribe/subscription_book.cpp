/*
 * Keeps the subscription keys and each window's entries. The book's methods take the mutex
 * themselves and hand out copies, so callers can walk the keys without holding it. The window
 * lookups take no lock and rely on their caller, who reaches the lists through Locked.
 */
#include "subscribe/subscription_book.h"

#include "support/gbk_text.h"

namespace vs {

namespace {
constexpr size_t kEntryCodeChars = 32;

std::vector<std::string> KeysOf(const SortedStringList<int32_t> &list) {
    std::vector<std::string> keys;
    keys.reserve(static_cast<size_t>(list.Count()));
    for (int32_t i = 0; i < list.Count(); i++) keys.push_back(list.Key(i));
    return keys;
}
} // namespace

std::string EntryCode(const TWindowSubEntry &entry) { return FieldText(entry.Code).substr(0, kEntryCodeChars); }

std::string WindowKey(uint32_t window) { return std::to_string(window); }

// Lookup yields a pointer to the owning slot, hence the two steps: no slot gives null, otherwise
// the entries it owns.
TWindowEntryList *SubscriptionLists::WindowEntries(uint32_t window) {
    std::unique_ptr<TWindowEntryList> *entries = FWindowList.Lookup(WindowKey(window));
    return entries ? entries->get() : nullptr;
}

TWindowEntryList &SubscriptionLists::WindowEntriesCreated(uint32_t window) {
    if (TWindowEntryList *entries = WindowEntries(window)) return *entries;
    auto created = std::make_unique<TWindowEntryList>(false);
    // The reference stays valid after the move below, because only the owning pointer changes
    // hands while the entries stay where they are.
    TWindowEntryList &result = *created;
    FWindowList.Add(WindowKey(window), std::move(created));
    return result;
}

bool SubscriptionBook::AddSubKey(const std::string &key, int32_t apiMarketType) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Novelty is read from the count, under the same lock as the insertion: 3 keys before and 3
    // after means the key was already there, so the result is false.
    const int32_t before = lists_.FSubKeys.Count();
    lists_.FSubKeys.Add(key, apiMarketType);
    return lists_.FSubKeys.Count() != before;
}

bool SubscriptionBook::AddMinSubKey(const std::string &key) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int32_t before = lists_.FMinSubKeys.Count();
    lists_.FMinSubKeys.Add(key);
    return lists_.FMinSubKeys.Count() != before;
}

bool SubscriptionBook::AddSpeedSubKey(const std::string &key) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int32_t before = lists_.FSpeedSubKeys.Count();
    lists_.FSpeedSubKeys.Add(key);
    return lists_.FSpeedSubKeys.Count() != before;
}

std::vector<SubscriptionBook::SubKey> SubscriptionBook::SubKeys() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<SubKey> keys;
    keys.reserve(static_cast<size_t>(lists_.FSubKeys.Count()));
    // Key and market type are copied under one lock, so each pair belongs together.
    for (int32_t i = 0; i < lists_.FSubKeys.Count(); i++) keys.push_back({lists_.FSubKeys.Key(i), lists_.FSubKeys.Value(i)});
    return keys;
}

std::vector<std::string> SubscriptionBook::MinSubKeys() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return KeysOf(lists_.FMinSubKeys);
}

std::vector<std::string> SubscriptionBook::SpeedSubKeys() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return KeysOf(lists_.FSpeedSubKeys);
}

} // namespace vs
