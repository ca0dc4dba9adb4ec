// Quote notifications still queued when the provider is destroyed point at its notification
// lists and NEEQ blocks; a host that handles its queue after finalize (the usual order when
// a window closes) would read freed memory. Run on the host's thread after the quote API's
// last callback, before the records go.
#pragma once

#include <cstddef>

#include "store/quote_store.h"

namespace vs {

// Removes this provider's quote notifications (message 2025 whose lParam is one of its
// lists or blocks) from every queue the platform lets the calling thread search: the POSIX
// queue, the calling thread's queue on Windows. Status notices and the host's own messages
// stay queued. Then releases every record, except one with a window whose queue is out of
// reach (a window of another thread on Windows): nothing tells when a notice there has
// been read, so that record is kept, unchanged, until the process ends. Returns the number
// of notifications removed.
size_t WithdrawQueuedNotices(QuoteStore &store);

// Records kept by WithdrawQueuedNotices since the module was loaded.
size_t KeptRecordCount();

} // namespace vs
