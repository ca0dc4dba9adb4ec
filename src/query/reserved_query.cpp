#include "core/provider.h"

namespace vs {

// The reserved slot takes its six values and does nothing.
int32_t Provider::ReservedQuery(int32_t, int32_t, const char *, int32_t, int32_t, int32_t) { return 0; }

} // namespace vs
