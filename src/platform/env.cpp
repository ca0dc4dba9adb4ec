#include "platform/platform.h"

#include <atomic>

namespace vs {

namespace env_detail {
std::atomic<Env *> replacement{nullptr};
}

Env *SetEnv(Env *replacement) { return env_detail::replacement.exchange(replacement, std::memory_order_acq_rel); }

} // namespace vs
