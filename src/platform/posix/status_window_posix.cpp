#include "platform/status_window.h"

namespace vs {

// No desktop on POSIX builds: there is no status window to keep.
void EnsureStatusWindow() {}

} // namespace vs
