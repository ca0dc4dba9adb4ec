/*
 * Counts refused posts in relaxed atomics and turns them into at most one log line a second; Count
 * tries to write at once, and LogPending later picks up what the limit held back.
 */
#include "push/post_failures.h"

#include <chrono>
#include <string>

#include "support/log_writer.h"

namespace vs {

namespace {

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void RefusedPosts::LogIfDue() {
    if (!LogEnabled(kLogTrace)) return;
    const int64_t now = SteadyMs();
    int64_t last = lastLineMs_.load(std::memory_order_relaxed);
    // The initial INT64_MIN / 2 lets the first failure through without overflowing the
    // subtraction.
    if (now - last < 1000) return;
    // One thread wins the second; the others leave their counts to its line or the next.
    if (!lastLineMs_.compare_exchange_strong(last, now, std::memory_order_relaxed)) return;
    const uint64_t total = total_.load(std::memory_order_relaxed);
    const uint64_t logged = logged_.exchange(total, std::memory_order_relaxed);
    // With total 12 and logged 5 the line reports 7; without this test the unsigned difference
    // could be 0 or wrap.
    if (total <= logged) return;
    WriteLog(TodayLogPath(),
             "投递窗口消息失败" + std::to_string(total - logged) + "次，累计" + std::to_string(total) +
                 "次，行情通知将在下一秒重发",
             kLogTrace);
}

void RefusedPosts::Count(uint32_t count) {
    if (count == 0) return;
    total_.fetch_add(count, std::memory_order_relaxed);
    LogIfDue();
}

void RefusedPosts::LogPending() {
    if (total_.load(std::memory_order_relaxed) != logged_.load(std::memory_order_relaxed)) LogIfDue();
}

} // namespace vs
