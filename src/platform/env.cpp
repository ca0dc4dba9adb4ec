/*
 * Keeps one process-wide atomic pointer that steers env() to an installed replacement, which stays
 * owned by its installer.
 */
#include "platform/platform.h"

#include <atomic>

namespace vs {

namespace {
std::atomic<Env *> g_replacement{nullptr};
}

Env &env() {
    Env *replacement = g_replacement.load(std::memory_order_acquire);
    return replacement ? *replacement : SystemEnv();
}

Env *SetEnv(Env *replacement) { return g_replacement.exchange(replacement, std::memory_order_acq_rel); }

} // namespace vs
