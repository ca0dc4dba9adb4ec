// The lock of one store record. A push holds it for well under a microsecond; the host's
// Delete on a notification list, a subscription's snapshot and the queries hold it for a
// few microseconds at most, and nothing waits on anything else while holding it. So it is
// one word: a taker swaps it, a taker that finds it held spins a little, then gives up its
// time slice, then sleeps a millisecond at a time (a holder preempted by a spinning thread
// of higher priority still gets to run). A free lock costs one swap and one store, where a
// pthread or winpthreads mutex costs a call with several branches (and on MinGW a
// separately allocated object, one more cache miss a push).
#pragma once

#include <atomic>
#include <cstdint>

namespace vs {

class RecordLock {
public:
    RecordLock() = default;
    RecordLock(const RecordLock &) = delete;
    RecordLock &operator=(const RecordLock &) = delete;

    void lock() {
        if (!held_.exchange(1, std::memory_order_acquire)) return;
        LockContended();
    }
    bool try_lock() { return held_.load(std::memory_order_relaxed) == 0 && !held_.exchange(1, std::memory_order_acquire); }
    void unlock() { held_.store(0, std::memory_order_release); }

private:
    void LockContended();
    std::atomic<uint32_t> held_{0};
};

} // namespace vs
