/*
 * Refused posts are added to a total that only grows, and a second counter remembers how much of
 * it the log has reported; the difference is what the next line announces. Both the thread that
 * counts a failure and the tick can write that line, and an atomic time stamp lets one of them
 * through per second. A separate flag tells the tick that records are waiting for a repost.
 */
#include "push/post_failures.h"

#include <atomic>
#include <chrono>
#include <string>

#include "support/log_writer.h"

namespace vs {

namespace {

std::atomic<uint64_t> gFailedTotal{0};
std::atomic<uint64_t> gFailedLogged{0};
// Far enough back that the first failure is logged at once, yet now - last cannot overflow as it
// would with INT64_MIN itself.
std::atomic<int64_t> gLastLineMs{INT64_MIN / 2};
std::atomic<bool> gRepostPending{false};

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void LogIfDue() {
    if (!LogEnabled(kLogTrace)) return;
    const int64_t now = SteadyMs();
    int64_t last = gLastLineMs.load(std::memory_order_relaxed);
    if (now - last < 1000) return;
    // One thread wins the second; the others leave their counts to its line or the next.
    if (!gLastLineMs.compare_exchange_strong(last, now, std::memory_order_relaxed)) return;
    const uint64_t total = gFailedTotal.load(std::memory_order_relaxed);
    // With 7 failures in total and 4 already logged, the line reports 3 new and 7 overall, and 7
    // becomes the logged figure.
    const uint64_t logged = gFailedLogged.exchange(total, std::memory_order_relaxed);
    if (total <= logged) return;
    WriteLog(TodayLogPath(),
             "投递窗口消息失败" + std::to_string(total - logged) + "次，累计" + std::to_string(total) +
                 "次，行情通知将在下一秒重发",
             kLogTrace);
}

} // namespace

void CountFailedPosts(uint32_t count) {
    if (count == 0) return;
    gFailedTotal.fetch_add(count, std::memory_order_relaxed);
    LogIfDue();
}

void LogFailedPosts() {
    // Calling LogIfDue with nothing new would still use up the current second and delay the line
    // of a failure that follows.
    if (gFailedTotal.load(std::memory_order_relaxed) != gFailedLogged.load(std::memory_order_relaxed)) LogIfDue();
}

uint64_t FailedPostTotal() { return gFailedTotal.load(std::memory_order_relaxed); }

void MarkRepostPending() { gRepostPending.store(true, std::memory_order_release); }
// Read and cleared in one step, so a mark set just after it waits for the next tick instead of
// being lost.
bool TakeRepostPending() { return gRepostPending.exchange(false, std::memory_order_acq_rel); }

} // namespace vs
