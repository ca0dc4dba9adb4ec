#include "support/record_lock.h"

#include <chrono>
#include <thread>

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#define VS_CPU_PAUSE() _mm_pause()
#else
#define VS_CPU_PAUSE() ((void)0)
#endif

namespace vs {

void RecordLock::LockContended() {
    constexpr int kSpins = 128;  // about a microsecond: most holders are done by then
    constexpr int kYields = 64;
    for (int round = 0;; round++) {
        if (held_.load(std::memory_order_relaxed) == 0 && !held_.exchange(1, std::memory_order_acquire)) return;
        if (round < kSpins)
            VS_CPU_PAUSE();
        else if (round < kSpins + kYields)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace vs
