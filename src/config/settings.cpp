#include "config/settings.h"

namespace vs {

std::atomic<bool> gUseNewNEEQZS{false};

} // namespace vs
