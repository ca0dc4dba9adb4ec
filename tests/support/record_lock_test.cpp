#include "support/record_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace vs {
namespace {

TEST(RecordLockTest, TryLockFailsWhileHeldAndSucceedsAfterUnlock) {
    RecordLock lock;
    ASSERT_TRUE(lock.try_lock());
    EXPECT_FALSE(lock.try_lock());
    std::thread other([&] { EXPECT_FALSE(lock.try_lock()); });
    other.join();
    lock.unlock();
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

// Threads that all take the lock at once lose no update of the plain counter it guards
// (the thread-sanitizer lane sees the order the lock gives).
TEST(RecordLockTest, ContendingThreadsLoseNoUpdate) {
    RecordLock lock;
    long counter = 0;
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; i++) {
                std::lock_guard<RecordLock> guard(lock);
                counter++;
            }
        });
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
}

// A holder that keeps the lock longer than the spinning and yielding last: the waiter
// goes on to sleep and still gets the lock once it is released, after the holder's writes.
TEST(RecordLockTest, AWaiterPastItsSpinsGetsTheLockAfterALongHold) {
    RecordLock lock;
    int value = 0;
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        std::lock_guard<RecordLock> guard(lock);
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        value = 42;
    });
    while (!holding) std::this_thread::yield();
    int seen = 0;
    {
        std::lock_guard<RecordLock> guard(lock);
        seen = value;
    }
    holder.join();
    EXPECT_EQ(seen, 42);
}

} // namespace
} // namespace vs
