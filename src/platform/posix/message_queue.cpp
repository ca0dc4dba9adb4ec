#include "platform/posix/message_queue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "veloshell/posix_messages.h"

namespace vs::posixq {

namespace {

using Clock = std::chrono::steady_clock;

// Windows refuses a post once the receiving thread's queue holds 10,000 messages. Window
// handles here have no owning thread and every message goes to whoever pumps, so the one
// queue stands for the one receiving thread and holds 10,000 in all.
constexpr size_t kQueueLimit = 10000;
constexpr std::chrono::microseconds kLookBeforeSleep(50);

struct Timer {
    uintptr_t window;
    uint32_t id;
    std::chrono::milliseconds period;
    Clock::time_point due;
    TimerCallback callback;
    void *context;
};

struct TimerWindow {
    uintptr_t id;
    std::thread::id owner;
};

// The posted messages, oldest first, in a ring that is allocated once: a post never
// allocates.
class Ring {
public:
    Ring() : slots_(kQueueLimit) {}
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == slots_.size(); }
    void push_back(const VsPosixMessage &m) { slots_[(head_ + count_++) % slots_.size()] = m; }
    const VsPosixMessage &front() const { return slots_[head_]; }
    void pop_front() {
        head_ = (head_ + 1) % slots_.size();
        --count_;
    }
    void clear() { head_ = count_ = 0; }
    // Drops the messages `drop` accepts; the others keep their order.
    template <class Drop> void remove_if(Drop drop) {
        size_t kept = 0;
        for (size_t i = 0; i < count_; ++i) {
            const VsPosixMessage &m = slots_[(head_ + i) % slots_.size()];
            if (drop(m)) continue;
            if (kept != i) slots_[(head_ + kept) % slots_.size()] = m;
            ++kept;
        }
        count_ = kept;
    }

private:
    std::vector<VsPosixMessage> slots_;
    size_t head_ = 0, count_ = 0;
};

struct Queue {
    // The posting threads and the pump take the mutex for a few instructions each: apart
    // from the count a waiting pump watches, so that the watching does not steal its line.
    alignas(64) std::mutex mutex;
    std::condition_variable changed;
    // Threads inside vs_posix_get_message's wait, counted under the mutex: a post wakes
    // a thread only when one waits (a thread that is not waiting finds the message
    // when it next looks), so a host busy pumping costs the posting thread no kernel call.
    int waiters = 0;
    Ring messages;
    // The number of messages, also read without the mutex by a pump about to wait.
    alignas(64) std::atomic<size_t> queued{0};
    std::vector<TimerWindow> windows;
    std::vector<Timer> timers;
    // The earliest due time of all timers (steady clock ticks; the largest value when there
    // are none), also read without the mutex: a pump runs no timer before then.
    std::atomic<Clock::rep> earliestDue{std::numeric_limits<Clock::rep>::max()};
    uintptr_t nextWindow = 0x7F000001;
};

Queue &queue() {
    static Queue *q = new Queue; // lives until the process ends: hosts may pump after unloading
    return *q;
}

// A moment's pause of a thread that looks at the queue again and again.
inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// The queue's mutex is held for a few instructions at a time: a thread that finds it taken
// tries again for a moment before it sleeps in the kernel (and makes its holder wake it).
void LockSoon(std::unique_lock<std::mutex> &lock) {
    for (int i = 0; i < 64; ++i) {
        if (lock.try_lock()) return;
        Pause();
    }
    lock.lock();
}

// After every change of the timers, under the mutex.
void NoteEarliestDue(Queue &q) {
    Clock::rep earliest = std::numeric_limits<Clock::rep>::max();
    for (const Timer &t : q.timers) earliest = std::min(earliest, t.due.time_since_epoch().count());
    q.earliestDue.store(earliest, std::memory_order_release);
}

bool OwnedByCaller(Queue &q, uintptr_t window) {
    for (const TimerWindow &w : q.windows)
        if (w.id == window) return w.owner == std::this_thread::get_id();
    return false;
}

// Runs due timers of the calling thread's windows, without the queue lock held.
void RunDueTimers() {
    Queue &q = queue();
    if (Clock::now().time_since_epoch().count() < q.earliestDue.load(std::memory_order_acquire)) return;
    std::vector<Timer> due;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        Clock::time_point now = Clock::now();
        for (Timer &t : q.timers) {
            if (t.due <= now && OwnedByCaller(q, t.window)) {
                due.push_back(t);
                t.due = now + t.period;
            }
        }
        NoteEarliestDue(q);
    }
    for (const Timer &t : due) {
        // A timer killed by an earlier callback of this round does not run.
        bool alive = false;
        {
            std::lock_guard<std::mutex> lock(q.mutex);
            for (const Timer &live : q.timers)
                if (live.window == t.window && live.id == t.id) alive = true;
        }
        if (alive) t.callback(t.context, t.id);
    }
}

Clock::time_point NextDue(Queue &q, Clock::time_point limit) {
    for (const Timer &t : q.timers)
        if (OwnedByCaller(q, t.window) && t.due < limit) limit = t.due;
    return limit;
}

} // namespace

bool Post(uint32_t window, uint32_t message, intptr_t wParam, intptr_t lParam) {
    Queue &q = queue();
    bool wake;
    {
        std::unique_lock<std::mutex> lock(q.mutex, std::defer_lock);
        LockSoon(lock);
        if (q.messages.full()) return false; // a host that stopped pumping
        q.messages.push_back(VsPosixMessage{window, message, wParam, lParam});
        q.queued.store(q.messages.size(), std::memory_order_relaxed);
        wake = q.waiters > 0;
    }
    // One message needs one pumping thread; a woken thread that finds it gone (another
    // pumping thread took it) waits again.
    if (wake) q.changed.notify_one();
    return true;
}

size_t RemoveQueued(uint32_t message, const std::function<bool(intptr_t)> &remove) {
    Queue &q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    size_t before = q.messages.size();
    q.messages.remove_if([&](const VsPosixMessage &m) { return m.message == message && remove(m.lParam); });
    q.queued.store(q.messages.size(), std::memory_order_relaxed);
    return before - q.messages.size();
}

uintptr_t CreateTimerWindow() {
    Queue &q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    uintptr_t id = q.nextWindow++;
    q.windows.push_back(TimerWindow{id, std::this_thread::get_id()});
    return id;
}

void DestroyTimerWindow(uintptr_t window) {
    Queue &q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    for (size_t i = 0; i < q.timers.size();)
        if (q.timers[i].window == window) q.timers.erase(q.timers.begin() + static_cast<long>(i));
        else ++i;
    NoteEarliestDue(q);
    for (size_t i = 0; i < q.windows.size(); ++i)
        if (q.windows[i].id == window) {
            q.windows.erase(q.windows.begin() + static_cast<long>(i));
            break;
        }
}

bool SetTimer(uintptr_t window, uint32_t timerId, uint32_t periodMs, TimerCallback callback, void *context) {
    Queue &q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    bool known = false;
    for (const TimerWindow &w : q.windows) known = known || w.id == window;
    if (!known || !callback) return false;
    auto period = std::chrono::milliseconds(periodMs ? periodMs : 1);
    for (Timer &t : q.timers)
        if (t.window == window && t.id == timerId) {
            t = Timer{window, timerId, period, Clock::now() + period, callback, context};
            NoteEarliestDue(q);
            return true;
        }
    q.timers.push_back(Timer{window, timerId, period, Clock::now() + period, callback, context});
    NoteEarliestDue(q);
    q.changed.notify_all();
    return true;
}

void KillTimer(uintptr_t window, uint32_t timerId) {
    Queue &q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    for (size_t i = 0; i < q.timers.size(); ++i)
        if (q.timers[i].window == window && q.timers[i].id == timerId) {
            q.timers.erase(q.timers.begin() + static_cast<long>(i));
            NoteEarliestDue(q);
            return;
        }
}

} // namespace vs::posixq

extern "C" __attribute__((visibility("default"))) int vs_posix_get_message(VsPosixMessage *out,
                                                                           int32_t timeoutMs) {
    using namespace vs::posixq;
    Queue &q = queue();
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    bool looked = false;
    for (;;) {
        RunDueTimers();
        std::unique_lock<std::mutex> lock(q.mutex, std::defer_lock);
        LockSoon(lock);
        if (!q.messages.empty()) {
            if (out) *out = q.messages.front();
            q.messages.pop_front();
            q.queued.store(q.messages.size(), std::memory_order_relaxed);
            return 1;
        }
        Clock::time_point now = Clock::now();
        if (now >= deadline) return 0;
        if (!looked) {
            // A feed posts in quick succession: look a few microseconds before sleeping,
            // so that neither side pays a kernel wake for each message.
            looked = true;
            lock.unlock();
            const Clock::time_point until = std::min(deadline, now + kLookBeforeSleep);
            while (q.queued.load(std::memory_order_relaxed) == 0 && Clock::now() < until) Pause();
            continue;
        }
        ++q.waiters;
        q.changed.wait_until(lock, NextDue(q, deadline));
        --q.waiters;
    }
}

extern "C" __attribute__((visibility("default"))) void vs_posix_clear_messages(void) {
    using namespace vs::posixq;
    Queue &q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.messages.clear();
    q.queued.store(0, std::memory_order_relaxed);
}
