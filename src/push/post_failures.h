// Window messages that the host's queue refused (a host that stopped pumping: Windows
// refuses a post once a thread's queue holds 10,000 messages, and so does the POSIX queue),
// and quote notifications held back from a window whose thread stopped reading its queue.
// A refused quote notification marks its record, and the one-second tick posts the record
// again (RepostMarkedNotices, push/notify.h), so the latest value of every code reaches the
// host when it pumps again. Refused status notices are only counted.
//
// The failures are written to the log at level 3, at most one line a second, never to the
// message log. Any thread may call these.
#pragma once

#include <cstdint>

namespace vs {

// Counts refused posts; writes the log line when the last one is a second old or more.
void CountFailedPosts(uint32_t count);
// From the tick: writes the line for failures not logged yet, at most once a second.
void LogFailedPosts();
// Every refused post since the module was loaded (tests and the closing figures).
uint64_t FailedPostTotal();

// Set by a refused quote notification; cleared by the tick that walks the records.
void MarkRepostPending();
bool TakeRepostPending();

} // namespace vs
