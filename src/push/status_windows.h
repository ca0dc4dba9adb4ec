// The status windows (gStatusWindows): window handles as decimal texts, "0" marks a free
// slot. The host's thread registers windows while the connection-status callback posts
// its notices to them, so one lock guards the list.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vs {

class StatusWindowList {
public:
    void Clear();
    void Register(uint32_t handle);
    void Unregister(uint32_t handle);
    // The registered windows (entries other than "0"), in list order.
    std::vector<uint32_t> Registered() const;
    std::vector<std::string> Entries() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

} // namespace vs
