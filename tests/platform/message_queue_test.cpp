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

// Withdrawn messages do not count against the limit, and a withdrawal that leaves withdrawn
// messages at the front of the queue gives their places back, also while nobody pumps.
TEST_F(MessageQueueTest, WithdrawnMessagesLeaveRoomUnderTheLimit) {
    for (int n = 0; n < 10000; ++n) ASSERT_TRUE(Post(1, 0x0400, 0, n));
    ASSERT_FALSE(Post(1, 0x0400, 0, -1));
    EXPECT_EQ(5000u, RemoveQueued(0x0400, [](intptr_t lParam) { return lParam % 2 != 0; }));
    for (int n = 10000; n < 15000; ++n) ASSERT_TRUE(Post(1, 0x0400, 0, n)) << n;
    EXPECT_FALSE(Post(1, 0x0400, 0, -1)) << "5,000 left and 5,000 new make 10,000 to deliver";
    // Every message withdrawn: the queue is empty for the limit and for the ring alike.
    EXPECT_EQ(10000u, RemoveQueued(0x0400, [](intptr_t) { return true; }));
    for (int n = 20000; n < 30000; ++n) ASSERT_TRUE(Post(1, 0x0400, 0, n)) << n;
    EXPECT_FALSE(Post(1, 0x0400, 0, -1));
    VsPosixMessage m;
    for (int n = 20000; n < 30000; ++n) {
        ASSERT_EQ(1, vs_posix_get_message(&m, 0));
        ASSERT_EQ(n, m.lParam) << "no withdrawn message is delivered";
    }
    EXPECT_EQ(0, vs_posix_get_message(&m, 0));
    // A cleared queue takes withdrawn places back too.
    for (int n = 0; n < 10000; ++n) ASSERT_TRUE(Post(1, 0x0400, 0, n));
    EXPECT_EQ(1u, RemoveQueued(0x0400, [](intptr_t lParam) { return lParam == 5000; }));
    vs_posix_clear_messages();
    EXPECT_EQ(0, vs_posix_get_message(&m, 0));
    for (int n = 0; n < 10000; ++n) ASSERT_TRUE(Post(1, 0x0400, 0, n));
    EXPECT_FALSE(Post(1, 0x0400, 0, -1));
}

// Posting threads, pumping threads and withdrawing threads at once: each message is either
// delivered once or counted by exactly one withdrawal, never both, and every pump sees each
// poster's messages in the order posted.
TEST_F(MessageQueueTest, PumpsAndWithdrawalsRacingShareEveryMessageOnce) {
    constexpr int kPosters = 3, kPumps = 3, kEach = 60000;
    // lParam: poster and number; one in three is withdrawable.
    auto lParamOf = [](int poster, int n) { return static_cast<intptr_t>(poster) * 1000000 + n; };
    std::vector<std::atomic<int>> delivered(kPosters * kEach);
    std::atomic<long> deliveredCount{0}, removedCount{0};
    std::atomic<bool> postersDone{false}, stop{false}, inOrder{true};
    std::vector<std::thread> threads;
    for (int p = 0; p < kPumps; ++p)
        threads.emplace_back([&] {
            std::vector<int> last(kPosters, -1);
            VsPosixMessage m;
            while (!stop) {
                if (!vs_posix_get_message(&m, 5)) continue;
                const int poster = static_cast<int>(m.lParam / 1000000), n = static_cast<int>(m.lParam % 1000000);
                if (n <= last[static_cast<size_t>(poster)]) inOrder = false;
                last[static_cast<size_t>(poster)] = n;
                delivered[static_cast<size_t>(poster * kEach + n)].fetch_add(1);
                deliveredCount.fetch_add(1);
            }
        });
    for (int w = 0; w < 2; ++w)
        threads.emplace_back([&] {
            while (!postersDone)
                removedCount.fetch_add(static_cast<long>(
                    RemoveQueued(0x0400, [](intptr_t lParam) { return lParam % 1000000 % 3 == 0; })));
        });
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p)
        posters.emplace_back([&, p] {
            // Now and then a pause, so that the pumps catch up and the withdrawals meet them
            // at the front of a short queue.
            for (int n = 0; n < kEach; ++n) {
                while (!Post(1, 0x0400, p, lParamOf(p, n))) std::this_thread::yield();
                if (n % 8 == 0) std::this_thread::yield();
            }
        });
    for (std::thread &t : posters) t.join();
    postersDone = true;
    const Clock::time_point until = Clock::now() + std::chrono::seconds(20);
    while (deliveredCount + removedCount < kPosters * kEach && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop = true;
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(kPosters * kEach, deliveredCount + removedCount)
        << deliveredCount << " delivered, " << removedCount << " withdrawn";
    EXPECT_GT(removedCount.load(), 0) << "the withdrawals met queued messages";
    long twice = 0, wrongKind = 0;
    for (int p = 0; p < kPosters; ++p)
        for (int n = 0; n < kEach; ++n) {
            const int times = delivered[static_cast<size_t>(p * kEach + n)].load();
            twice += times > 1;
            wrongKind += times == 0 && n % 3 != 0; // only withdrawable ones may go missing
        }
    EXPECT_EQ(0, twice);
    EXPECT_EQ(0, wrongKind);
    EXPECT_TRUE(inOrder) << "each pump sees one poster's messages in the order posted";
}

// Pumps that have gone to sleep (beyond their short look) are woken by each post, one
// message at a time, whichever of them waits.
TEST_F(MessageQueueTest, SleepingPumpsAreWokenByEachPost) {
    constexpr int kPumps = 3, kRounds = 200;
    std::atomic<int> received{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> pumps;
    for (int p = 0; p < kPumps; ++p)
        pumps.emplace_back([&] {
            VsPosixMessage m;
            while (!stop)
                if (vs_posix_get_message(&m, kPumpWaitMs)) received.fetch_add(1);
        });
    bool lost = false;
    for (int i = 0; i < kRounds && !lost; ++i) {
        // Long enough for every pump to stop looking and wait.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        ASSERT_TRUE(Post(1, 0x0400, 0, i));
        const Clock::time_point posted = Clock::now();
        while (received.load() <= i && !lost) {
            std::this_thread::yield();
            lost = Clock::now() - posted > kLostWake;
        }
    }
    EXPECT_FALSE(lost) << "lost wake-up after " << received.load() << " messages";
    stop = true;
    for (int p = 0; p < kPumps; ++p) ASSERT_TRUE(Post(1, 0x0401, 0, 0)); // one to end each wait
    for (std::thread &t : pumps) t.join();
    EXPECT_EQ(kRounds + kPumps, received.load());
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
