#include "platform/posix/message_queue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <limits>
#include <memory>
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
constexpr std::chrono::microseconds kBetweenLooks(4);

// A timer is identified by window and id together, so two windows may use the same id.
struct Timer {
    uintptr_t window;
    uint32_t id;
    std::chrono::milliseconds period;
    Clock::time_point due;
    TimerCallback callback;
    void *context;
};

// The owner is the creating thread; only its pump calls run the timers of this window.
struct TimerWindow {
    uintptr_t id;
    std::thread::id owner;
};

// The posted messages, oldest first, in a ring that is allocated once and takes no lock:
// a bounded array queue with a sequence word per slot. Position p lives in slot p % kSlots;
// the slot's word is p while the slot is free for p, p + 1 once p's message is in it, and
// p + kSlots once it is taken (free for the next round). A post claims the tail and writes
// its slot, a pump claims the head and takes its slot, so the two sides share only the
// slot that passes between them.
//
// A withdrawn message is marked in its slot's word (kWithdrawn) by a compare-and-swap that
// races the pump's own swap on the same word: exactly one of them wins. The withdrawn
// message keeps its place until a pump (or the withdrawal itself, while the withdrawn
// messages lead the ring) passes it. It does not count against the limit: the limit counts
// the messages still to be delivered, as Windows counts a thread's queue. The ring has
// room for kSlots - kQueueLimit withdrawn messages besides a full queue; only a host that
// stops pumping while its queue is withdrawn again and again behind one live message can
// fill those places, and then a post is refused as from a full queue.
class Ring {
public:
    bool Post(const VsPosixMessage &m) {
        uint64_t pos = tail_.load(std::memory_order_relaxed);
        for (;;) {
            Slot &s = slots_[pos % kSlots];
            const uint64_t seq = s.seq.load(std::memory_order_acquire);
            if (seq == pos) {
                if (Full(pos)) return false;
                if (tail_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                    s.window.store(m.window, std::memory_order_relaxed);
                    s.message.store(m.message, std::memory_order_relaxed);
                    s.wParam.store(m.wParam, std::memory_order_relaxed);
                    s.lParam.store(m.lParam, std::memory_order_relaxed);
                    // Sequentially consistent: the handshake with a waiting pump (Post below).
                    s.seq.store(pos + 1, std::memory_order_seq_cst);
                    return true;
                }
            } else if (Before(seq & ~kWithdrawn, pos)) {
                return false; // the slot still holds a message of the round before
            } else {
                pos = tail_.load(std::memory_order_relaxed); // another post took pos
            }
        }
    }

    // The oldest message still to be delivered, passing withdrawn ones; false when there
    // is none (also while the oldest one's post has claimed its place and not yet written it).
    bool Take(VsPosixMessage *out) {
        uint64_t pos = head_.load(std::memory_order_relaxed);
        for (;;) {
            Slot &s = slots_[pos % kSlots];
            const uint64_t seq = s.seq.load(std::memory_order_acquire);
            if ((seq & ~kWithdrawn) == pos + 1) {
                if (!head_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) continue;
                if (!(seq & kWithdrawn)) {
                    VsPosixMessage m{s.window.load(std::memory_order_relaxed), s.message.load(std::memory_order_relaxed),
                                     s.wParam.load(std::memory_order_relaxed), s.lParam.load(std::memory_order_relaxed)};
                    uint64_t full = pos + 1;
                    if (s.seq.compare_exchange_strong(full, pos + kSlots, std::memory_order_release,
                                                      std::memory_order_acquire)) {
                        if (out) *out = m;
                        return true;
                    }
                }
                Pass(s, pos); // withdrawn, before or after this pump claimed its place
                ++pos;
            } else if (Before(seq & ~kWithdrawn, pos + 1)) {
                return false;
            } else {
                pos = head_.load(std::memory_order_relaxed); // another pump took pos
            }
        }
    }

    // Whether a message waits at the head (a withdrawn one counts: taking it passes it).
    // Sequentially consistent: a pump about to wait looks here last.
    bool Ready() const {
        const uint64_t pos = head_.load(std::memory_order_seq_cst);
        return (slots_[pos % kSlots].seq.load(std::memory_order_seq_cst) & ~kWithdrawn) == pos + 1;
    }

    // Marks the queued messages `drop` accepts as withdrawn; the number marked. A message
    // a pump has already taken is not among them.
    template <class Drop> size_t Withdraw(Drop drop) {
        size_t withdrawn = 0;
        const uint64_t end = tail_.load(std::memory_order_acquire);
        for (uint64_t pos = head_.load(std::memory_order_acquire); pos < end; ++pos) {
            Slot &s = slots_[pos % kSlots];
            uint64_t full = pos + 1;
            if (s.seq.load(std::memory_order_acquire) != full) continue;
            // Acquire loads, so that the second look at the word comes after them: still this
            // position's message? Otherwise a pump took it and a post reused the slot.
            const VsPosixMessage m{s.window.load(std::memory_order_acquire), s.message.load(std::memory_order_acquire),
                                   s.wParam.load(std::memory_order_acquire), s.lParam.load(std::memory_order_acquire)};
            if (s.seq.load(std::memory_order_relaxed) != full || !drop(m)) continue;
            // Counted before the mark, so that a pump passing the mark never counts below zero.
            withdrawnInRing_.fetch_add(1, std::memory_order_relaxed);
            if (s.seq.compare_exchange_strong(full, full | kWithdrawn, std::memory_order_release,
                                              std::memory_order_relaxed))
                ++withdrawn;
            else
                withdrawnInRing_.fetch_sub(1, std::memory_order_relaxed); // a pump took it first
        }
        PassWithdrawnAtHead();
        return withdrawn;
    }

    // Takes and drops what is queued now.
    void Clear() {
        const uint64_t end = tail_.load(std::memory_order_acquire);
        while (Before(head_.load(std::memory_order_relaxed), end) && Take(nullptr)) {
        }
    }

private:
    static constexpr size_t kSlots = 16384;
    static constexpr uint64_t kWithdrawn = uint64_t(1) << 63;

    struct alignas(32) Slot {
        std::atomic<uint64_t> seq;
        // Atomics because a withdrawal reads them while a pump may take the slot and a post
        // refill it (it then finds the word changed and ignores what it read).
        std::atomic<uint32_t> window{0}, message{0};
        std::atomic<intptr_t> wParam{0}, lParam{0};
    };

    static bool Before(uint64_t a, uint64_t b) { return static_cast<int64_t>(a - b) < 0; }

    // A post at pos would make more than kQueueLimit messages to deliver. The head a post
    // last read is at or behind the real one, so the count it gives is at least the real
    // count: the pump's line is read only when that count reaches the limit.
    bool Full(uint64_t pos) {
        if (Before(pos - seenHead_.load(std::memory_order_relaxed), kQueueLimit)) return false;
        const uint64_t head = head_.load(std::memory_order_acquire);
        seenHead_.store(head, std::memory_order_relaxed);
        const int64_t waiting =
            static_cast<int64_t>(pos - head) - withdrawnInRing_.load(std::memory_order_relaxed);
        return waiting >= static_cast<int64_t>(kQueueLimit);
    }

    // Frees the slot of a withdrawn message at pos, which this thread has claimed.
    void Pass(Slot &s, uint64_t pos) {
        s.seq.store(pos + kSlots, std::memory_order_release);
        withdrawnInRing_.fetch_sub(1, std::memory_order_relaxed);
    }

    // Passes the withdrawn messages that lead the ring, so that a host that is not pumping
    // gets their places back.
    void PassWithdrawnAtHead() {
        uint64_t pos = head_.load(std::memory_order_relaxed);
        for (;;) {
            Slot &s = slots_[pos % kSlots];
            if (s.seq.load(std::memory_order_acquire) != ((pos + 1) | kWithdrawn)) return;
            if (!head_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) continue;
            Pass(s, pos);
            ++pos;
        }
    }

    // The posts' line, the pumps' line and the withdrawals' count apart, so that a post
    // and a pump touch each other's lines only through the slot that passes between them.
    alignas(64) std::atomic<uint64_t> tail_{0};
    std::atomic<uint64_t> seenHead_{0};
    alignas(64) std::atomic<uint64_t> head_{0};
    alignas(64) std::atomic<int64_t> withdrawnInRing_{0};
    alignas(64) std::unique_ptr<Slot[]> slots_ = MakeSlots();

    static std::unique_ptr<Slot[]> MakeSlots() {
        std::unique_ptr<Slot[]> slots(new Slot[kSlots]);
        for (size_t i = 0; i < kSlots; ++i) slots[i].seq.store(i, std::memory_order_relaxed);
        return slots;
    }
};

struct Queue {
    Ring messages;
    // Threads inside vs_posix_get_message's wait, counted under the mutex and read by every
    // post after its sequentially consistent publish: a post wakes a thread only when one
    // waits, so a host busy pumping costs the posting thread no lock and no kernel call.
    // Read-mostly, beside the timers' earliest due time that every pump call reads.
    alignas(64) std::atomic<int> waiters{0};
    // The earliest due time of all timers (steady clock ticks; the largest value when there
    // are none), also read without the mutex: a pump runs no timer before then.
    std::atomic<Clock::rep> earliestDue{std::numeric_limits<Clock::rep>::max()};
    // Guards the timers and the timer windows, and orders a waiting pump's last look at the
    // ring against a post's wake.
    alignas(64) std::mutex mutex;
    std::condition_variable changed;
    std::vector<TimerWindow> windows;
    std::vector<Timer> timers;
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

// After every change of the timers, under the mutex.
void NoteEarliestDue(Queue &q) {
    Clock::rep earliest = std::numeric_limits<Clock::rep>::max();
    for (const Timer &t : q.timers) earliest = std::min(earliest, t.due.time_since_epoch().count());
    q.earliestDue.store(earliest, std::memory_order_release);
}

// The caller must hold the queue lock. An unknown window counts as not owned.
bool OwnedByCaller(Queue &q, uintptr_t window) {
    for (const TimerWindow &w : q.windows)
        if (w.id == window) return w.owner == std::this_thread::get_id();
    return false;
}

// Whether a timer may be due, cheaply: the pump asks before every message. The coarse clock
// is a word the kernel updates each tick (a few milliseconds) and lags the steady clock by
// less than its resolution, so only the last tick before a due time reads the steady one.
bool TimerMayBeDue(Queue &q) {
    const Clock::rep due = q.earliestDue.load(std::memory_order_acquire);
    if (due == std::numeric_limits<Clock::rep>::max()) return false;
#ifdef CLOCK_MONOTONIC_COARSE
    static const Clock::rep resolution = [] {
        timespec r{};
        clock_getres(CLOCK_MONOTONIC_COARSE, &r);
        return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(r.tv_sec) +
                                                          std::chrono::nanoseconds(r.tv_nsec))
            .count();
    }();
    timespec coarse{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &coarse);
    const Clock::rep lagging = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(coarse.tv_sec) +
                                                                           std::chrono::nanoseconds(coarse.tv_nsec))
                                   .count();
    if (lagging + resolution < due) return false;
#endif
    return Clock::now().time_since_epoch().count() >= due;
}

// Runs due timers of the calling thread's windows, without the queue lock held.
void RunDueTimers() {
    Queue &q = queue();
    if (!TimerMayBeDue(q)) return;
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

// Gives the earlier of limit and the next due time among the calling thread's timers; the queue
// lock must be held. With limit 500 and own timers due at 300 and 200 the answer is 200.
Clock::time_point NextDue(Queue &q, Clock::time_point limit) {
    for (const Timer &t : q.timers)
        if (OwnedByCaller(q, t.window) && t.due < limit) limit = t.due;
    return limit;
}

} // namespace

bool Post(uint32_t window, uint32_t message, intptr_t wParam, intptr_t lParam) {
    Queue &q = queue();
    if (!q.messages.Post(VsPosixMessage{window, message, wParam, lParam})) return false; // a host that stopped pumping
    // Against the waiting pump's count-then-look, all sequentially consistent: either it sees
    // this message in its last look, or this post sees it counted and wakes it.
    if (q.waiters.load(std::memory_order_seq_cst) > 0) {
        // Taking the mutex waits out a pump between its last look and its wait, so the
        // wake reaches it. One message needs one pumping thread; a woken thread that finds
        // it gone (another pumping thread took it) waits again.
        { std::lock_guard<std::mutex> lock(q.mutex); }
        q.changed.notify_one();
    }
    return true;
}

size_t RemoveQueued(uint32_t message, const std::function<bool(intptr_t)> &remove) {
    return queue().messages.Withdraw(
        [&](const VsPosixMessage &m) { return m.message == message && remove(m.lParam); });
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
    // The clock is read for the deadline only once there is nothing to take.
    bool dated = false, looked = false;
    Clock::time_point deadline;
    for (;;) {
        RunDueTimers();
        if (q.messages.Take(out)) return 1;
        const Clock::time_point now = Clock::now();
        if (!dated) {
            dated = true;
            deadline = now + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
        }
        if (now >= deadline) return 0;
        if (!looked) {
            // A feed posts in quick succession: look a few microseconds before sleeping,
            // so that neither side pays a kernel wake for each message.
            looked = true;
            // A look at an empty ring pulls the line of the slot the next post writes, and
            // that post then waits for it at its next locked instruction: looks far enough
            // apart let a few messages gather for each one.
            const Clock::time_point until = std::min(deadline, now + kLookBeforeSleep);
            Clock::time_point look = now;
            do {
                look += kBetweenLooks;
                while (Clock::now() < look) Pause();
            } while (!q.messages.Ready() && look < until);
            continue;
        }
        std::unique_lock<std::mutex> lock(q.mutex);
        q.waiters.fetch_add(1, std::memory_order_seq_cst);
        if (!q.messages.Ready()) q.changed.wait_until(lock, NextDue(q, deadline));
        q.waiters.fetch_sub(1, std::memory_order_relaxed);
    }
}

extern "C" __attribute__((visibility("default"))) void vs_posix_clear_messages(void) {
    vs::posixq::queue().messages.Clear();
}
