/*
 * Defines the module-wide variables that stay in place when a provider is destroyed.
 */
#include "core/module_state.h"

#include <cstdlib>

namespace vs {

Provider *gVelohq = nullptr;
std::atomic<Provider *> gCallbackTarget{nullptr};
std::atomic<uint32_t> gConnState{0};
std::atomic<bool> gHadBreak{false};
StatusWindowList gStatusWindows;
VcmExpiryList gVcmExpiry;

} // namespace vs
