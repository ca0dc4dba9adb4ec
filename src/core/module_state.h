// Module-level state: one instance per loaded module, shared by the provider, the
// quote API callbacks and the tick.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "push/vcm_expiry.h"

namespace vs {

class Provider;

// The single provider handed to the host (gVelohq); set by getvelohqInstance, cleared
// by destruction. Touched on the host's thread only.
extern Provider *gVelohq;

// The provider the quote API callbacks reach. Set before the init thread starts and
// cleared once UnInitApi has returned, so no callback touches a provider being torn down.
extern std::atomic<Provider *> gCallbackTarget;

// Connection bookkeeping of the connection-status callback.
extern std::atomic<uint32_t> gConnState;
extern std::atomic<bool> gHadBreak;

// gStatusWindows: window handles as decimal texts, "0" marks a free slot. The host's
// thread registers windows while the callback threads post to them.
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
extern StatusWindowList gStatusWindows;

// gVcmExpiry: filled by the VCM push handler, expired by the tick.
extern VcmExpiryList gVcmExpiry;

} // namespace vs
