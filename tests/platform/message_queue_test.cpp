// The POSIX message queue: posting threads and a pumping thread that waits; the one queue's
// order, its limit and the removal of queued messages.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/posix/message_queue.h"
#include "veloshell/posix_messages.h"

namespace {

using vs::posixq::Post;
using vs::posixq::RemoveQueued;

class MessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override { vs_posix_clear_messages(); }
    void TearDown() override { vs_posix_clear_messages(); }
};

using Clock = std::chrono::steady_clock;

// A pump waits up to 20 s, far longer than any post here takes to arrive; a wake-up lost
// between its look at the queue and its wait shows as a message that waits seconds.
constexpr int32_t kPumpWaitMs = 20000;
constexpr auto kLostWake = std::chrono::seconds(2);

// Posting threads and a pumping thread that often finds the queue empty and waits.
TEST_F(MessageQueueTest, PostingThreadsWakeAWaitingPump) {
    constexpr int kPosters = 4, kEach = 5000;
    std::atomic<int> received{0};
    std::atomic<bool> pumpGone{false};
    std::vector<int> last(kPosters, -1);
    bool inOrder = true, slept = false;
    std::thread pump([&] {
        while (received.load() < kPosters * kEach) {
            VsPosixMessage m;
            const Clock::time_point asked = Clock::now();
            const bool got = vs_posix_get_message(&m, kPumpWaitMs) == 1;
            if (!got || Clock::now() - asked > kLostWake) {
                slept = true;
                break;
            }
            const int poster = static_cast<int>(m.wParam), n = static_cast<int>(m.lParam);
            inOrder = inOrder && n == last[static_cast<size_t>(poster)] + 1;
            last[static_cast<size_t>(poster)] = n;
            received.fetch_add(1);
        }
        pumpGone = true;
    });
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p)
        posters.emplace_back([&, p] {
            for (int n = 0; n < kEach && !pumpGone; ++n) {
                while (!Post(1, 0x0400, p, n) && !pumpGone) std::this_thread::yield(); // full: let the pump catch up
                // Now and then the queue runs dry, so the pump goes back to waiting.
                if (n % 64 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
    for (std::thread &t : posters) t.join();
    pump.join();
    EXPECT_FALSE(slept) << "the pump slept through a post after " << received.load() << " messages";
    EXPECT_EQ(kPosters * kEach, received.load());
    EXPECT_TRUE(inOrder) << "one thread's posts arrive in the order posted";
}

// Every post finds the pump waiting: each one must wake it.
TEST_F(MessageQueueTest, EveryPostWakesThePumpWaitingForIt) {
    constexpr int kRounds = 2000;
    std::atomic<int> received{0};
    std::atomic<bool> stop{false};
    std::thread pump([&] {
        VsPosixMessage m;
        while (!stop && received.load() < kRounds)
            if (vs_posix_get_message(&m, kPumpWaitMs)) received.fetch_add(1);
    });
    bool lost = false;
    for (int i = 0; i < kRounds && !lost; ++i) {
        ASSERT_TRUE(Post(1, 0x0400, 0, i));
        const Clock::time_point posted = Clock::now();
        while (received.load() <= i && !lost) {
            std::this_thread::yield();
            lost = Clock::now() - posted > kLostWake;
        }
    }
    stop = true;
    pump.join();
    EXPECT_FALSE(lost) << "lost wake-up after " << received.load() << " messages";
    EXPECT_EQ(kRounds, received.load());
}

// The queue holds 10,000 messages; the ring it keeps them in wraps around, and a removal
// keeps the others in order across the wrap.
TEST_F(MessageQueueTest, LimitOrderAndRemovalAcrossTheWrap) {
    for (int n = 0; n < 10000; ++n) ASSERT_TRUE(Post(1, 0x0400, 0, n));
    EXPECT_FALSE(Post(1, 0x0400, 0, 10000)) << "the 10,001st message is refused";
    VsPosixMessage m;
    for (int n = 0; n < 3; ++n) {
        ASSERT_EQ(1, vs_posix_get_message(&m, 0));
        EXPECT_EQ(n, m.lParam);
    }
    for (int n = 10000; n < 10003; ++n) ASSERT_TRUE(Post(1, n % 2 ? 0x0401 : 0x0400, 0, n));
    EXPECT_FALSE(Post(1, 0x0400, 0, 10003));
    // Only the odd lParams of message 0x0400: 10,001 is another message and stays.
    EXPECT_EQ(4999u, RemoveQueued(0x0400, [](intptr_t lParam) { return lParam % 2 != 0; }));
    std::vector<intptr_t> left;
    while (vs_posix_get_message(&m, 0)) left.push_back(m.lParam);
    ASSERT_EQ(10000u - 4999u, left.size());
    for (size_t i = 0; i + 3 < left.size(); ++i) EXPECT_EQ(static_cast<intptr_t>(4 + 2 * i), left[i]);
    EXPECT_EQ((std::vector<intptr_t>{10000, 10001, 10002}),
              std::vector<intptr_t>(left.end() - 3, left.end()));
    EXPECT_TRUE(Post(1, 0x0400, 0, 1)) << "room again once pumped";
}

// Timers run inside the pump of the thread that owns their window, also when it waits
// with nothing posted; a killed timer runs no more, and another thread's pump runs none.
TEST_F(MessageQueueTest, TimersRunInTheirOwnersPump) {
    using namespace vs::posixq;
    std::atomic<int> ticks{0};
    auto tick = [](void *context, uint32_t) { static_cast<std::atomic<int> *>(context)->fetch_add(1); };
    const uintptr_t window = CreateTimerWindow();
    ASSERT_TRUE(SetTimer(window, 7, 10, tick, &ticks));
    std::thread other([] {
        VsPosixMessage m;
        EXPECT_EQ(0, vs_posix_get_message(&m, 100));
    });
    other.join();
    EXPECT_EQ(0, ticks.load()) << "another thread's pump runs no timer of this thread";
    VsPosixMessage m;
    EXPECT_EQ(0, vs_posix_get_message(&m, 100));
    EXPECT_GE(ticks.load(), 1);
    KillTimer(window, 7);
    const int before = ticks.load();
    EXPECT_EQ(0, vs_posix_get_message(&m, 50));
    EXPECT_EQ(before, ticks.load());
    DestroyTimerWindow(window);
}

} // namespace
#endif
