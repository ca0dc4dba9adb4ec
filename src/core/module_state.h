// Module-level state: one instance per loaded module, shared by the provider, the
// quote API callbacks and the tick.
#pragma once

#include <atomic>
#include <cstdint>

#include "push/status_windows.h"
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

// gStatusWindows: the windows that get the connection notices.
extern StatusWindowList gStatusWindows;

// gVcmExpiry: filled by the VCM push handler, expired by the tick.
extern VcmExpiryList gVcmExpiry;

} // namespace vs
