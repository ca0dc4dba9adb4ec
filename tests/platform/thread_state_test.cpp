// One object per thread: each thread keeps its own across calls, starts from a
// value-initialised one, and its object is destroyed when the thread ends.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/thread_state.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

std::atomic<int> gLive{0};

struct Counted {
    Counted() { gLive.fetch_add(1); }
    ~Counted() { gLive.fetch_sub(1); }
    int uses = 0;
    uint64_t wide = 0;
};

TEST(ThreadStateTest, EachThreadKeepsItsOwnObjectUntilItEnds) {
    Counted &mine = vs::ThisThreadState<Counted>();
    mine.uses++;
    EXPECT_EQ(&vs::ThisThreadState<Counted>(), &mine);
    const int liveBefore = gLive.load();

    constexpr int kThreads = 8, kUses = 1000;
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([&, t] {
            Counted &own = vs::ThisThreadState<Counted>();
            if (own.uses != 0 || own.wide != 0 || &own == &mine) wrong++;
            for (int i = 0; i < kUses; i++) {
                Counted &again = vs::ThisThreadState<Counted>();
                if (&again != &own) wrong++;
                again.uses++;
                again.wide += static_cast<uint64_t>(t);
            }
            if (own.uses != kUses || own.wide != static_cast<uint64_t>(t) * kUses) wrong++;
        });
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(gLive.load(), liveBefore) << "an ended thread's object is destroyed";
    EXPECT_EQ(mine.uses, 1) << "other threads do not touch this thread's object";
}

// A look at this thread's object leaves the thread's last error as the host set it, on the
// first call (which makes the object) and on later ones; two types have two objects.
TEST(ThreadStateTest, LooksLeaveTheLastErrorAndTypesApart) {
    struct Other {
        int value = 7;
    };
#ifdef _WIN32
    SetLastError(1234);
    Other &other = vs::ThisThreadState<Other>();
    EXPECT_EQ(GetLastError(), 1234u);
    vs::ThisThreadState<Other>();
    EXPECT_EQ(GetLastError(), 1234u);
#else
    Other &other = vs::ThisThreadState<Other>();
#endif
    EXPECT_EQ(other.value, 7);
    EXPECT_NE(static_cast<void *>(&other), static_cast<void *>(&vs::ThisThreadState<Counted>()));
}

} // namespace
