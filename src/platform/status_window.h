// The hidden status window (TFrmDataDeal) that the module keeps on Windows. Nothing in
// the provider shows it or writes its label.
#pragma once

namespace vs {

// Creates the window, hidden, once per process; later calls do nothing. It is made on
// the first getvelohqInstance rather than while the loader holds its lock.
void EnsureStatusWindow();

} // namespace vs
