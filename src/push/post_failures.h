// Window messages that the host's queue refused (a host that stopped pumping: Windows
// refuses a post once a thread's queue holds 10,000 messages, and so does the POSIX queue),
// and quote notifications held back from a window whose thread stopped reading its queue.
// A refused quote notification marks its record, and the one-second tick posts the record
// again (RepostMarkedNotices, push/notify.h), so the latest value of every code reaches the
// host when it pumps again. Refused status notices are only counted.
//
// The failures are written to the log at level 3, at most one line a second, never to the
// message log. The module state owns the one RefusedPosts of the loaded module (its
// counts outlive a provider); the push path reaches it through PushContext. Any thread
// may call its members.
#pragma once

#include <atomic>
#include <cstdint>

namespace vs {

class RefusedPosts {
public:
    // Counts refused posts; writes the log line when the last one is a second old or more.
    void Count(uint32_t count);
    // From the tick: writes the line for failures not logged yet, at most once a second.
    void LogPending();
    // Every refused post counted here (tests and the closing figures).
    uint64_t Total() const { return total_.load(std::memory_order_relaxed); }

    // Set by a refused quote notification; cleared by the tick that walks the records.
    void MarkRepostPending() { repostPending_.store(true, std::memory_order_release); }
    bool TakeRepostPending() { return repostPending_.exchange(false, std::memory_order_acq_rel); }

private:
    void LogIfDue();

    std::atomic<uint64_t> total_{0};
    std::atomic<uint64_t> logged_{0};
    std::atomic<int64_t> lastLineMs_{INT64_MIN / 2};
    std::atomic<bool> repostPending_{false};
};

} // namespace vs
