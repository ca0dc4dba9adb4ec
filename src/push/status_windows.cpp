/*
 * Keeps window handles as texts in slots that are reused rather than removed, each method holding
 * the one lock for its whole walk.
 */
#include "push/status_windows.h"

#include <cstdlib>

namespace vs {

void StatusWindowList::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

void StatusWindowList::Register(uint32_t handle) {
    std::string text = std::to_string(handle);
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::string &entry : entries_) {
        if (entry == text) return;     // already registered
        if (entry == "0") {            // first free slot met before it
            entry = text;
            return;
        }
    }
    entries_.push_back(text);
}

void StatusWindowList::Unregister(uint32_t handle) {
    std::string text = std::to_string(handle);
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::string &entry : entries_)
        if (entry == text) {
            // The slot stays in place for the next Register to take: with 5 and 7 listed, removing
            // 5 leaves "0", 7, and adding 9 then gives 9, 7.
            entry = "0";
            return;
        }
}

// The result is a copy, so the caller can post without the lock, though a window unregistered
// meanwhile may still be in it.
std::vector<uint32_t> StatusWindowList::Registered() const {
    std::vector<uint32_t> handles;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string &entry : entries_)
        if (entry != "0") handles.push_back(static_cast<uint32_t>(std::strtoul(entry.c_str(), nullptr, 10)));
    return handles;
}

std::vector<std::string> StatusWindowList::Entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

} // namespace vs
