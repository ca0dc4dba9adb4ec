// The last answer, per window, of the system's "has this window's thread stopped reading
// its queue" (IsHungAppWindow), asked before every post of a quote notice. An answer holds
// for kValidMs; a push thread finds it without a lock in an open-addressing table keyed by
// the handle, so a post costs the same with one window or thousands. The table only grows
// (a window seen first is added under a lock and tables are swapped whole, the old ones
// kept until the table goes, as a reader may still probe one); when it grows, windows not
// asked about for kForgetMs are left behind, so handles of closed windows do not pile up.
// Written without <windows.h>: the question is passed in, the handle is the Env's number.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vs {

class HungWindowTable {
public:
    static constexpr uint32_t kValidMs = 200;
    static constexpr uint32_t kForgetMs = 60000;

    HungWindowTable() : table_(NewTable(kFirstBits).release()) {}
    ~HungWindowTable() {
        delete table_.load(std::memory_order_relaxed);
        for (Table *t : retired_) delete t;
    }
    HungWindowTable(const HungWindowTable &) = delete;
    HungWindowTable &operator=(const HungWindowTable &) = delete;

    // The answer for window at tick nowMs (milliseconds, wrapping at 32 bits): the held one
    // while it is younger than kValidMs, else ask(window), which is then held. Handle 0 is
    // no window: asked every time.
    template <class Ask>
    bool StopsPumping(uint32_t window, uint32_t nowMs, Ask &&ask) {
        if (window == 0) return ask(window);
        Slot *slot = table_.load(std::memory_order_acquire)->Find(window);
        if (slot) {
            const uint32_t answer = slot->answer.load(std::memory_order_relaxed);
            if (AgeMs(answer, nowMs) < kValidMs) return (answer & kHung) != 0;
        }
        const bool hung = ask(window);
        // Two threads that both asked store answers of the same moment: either holds.
        if (slot) slot->answer.store(Answer(nowMs, hung), std::memory_order_relaxed);
        else Add(window, Answer(nowMs, hung), nowMs);
        return hung;
    }

    // How many windows the table holds (for tests).
    size_t Held() const {
        std::lock_guard<std::mutex> lock(addLock_);
        return held_;
    }

private:
    static constexpr uint32_t kHung = 1;
    static constexpr int kFirstBits = 6;

    // A slot's window is set once, after its answer, with release: a reader that finds the
    // window sees an answer. The answer is the tick in the upper 31 bits and the hung flag.
    struct Slot {
        std::atomic<uint32_t> window{0};
        std::atomic<uint32_t> answer{0};
    };
    struct Table {
        explicit Table(int b) : bits(b), mask((1u << b) - 1), slots(new Slot[size_t(1) << b]) {}
        Slot *Find(uint32_t window) const {
            for (uint32_t i = Home(window);; i = (i + 1) & mask) {
                const uint32_t held = slots[i].window.load(std::memory_order_acquire);
                if (held == window) return &slots[i];
                if (held == 0) return nullptr;
            }
        }
        // Handles share their low bits across generations: the multiply spreads them.
        uint32_t Home(uint32_t window) const { return (window * 0x9E3779B1u) >> (32 - bits); }
        const int bits;
        const uint32_t mask;
        std::unique_ptr<Slot[]> slots;
    };

    static std::unique_ptr<Table> NewTable(int bits) { return std::unique_ptr<Table>(new Table(bits)); }
    static uint32_t Answer(uint32_t nowMs, bool hung) { return (nowMs << 1) | (hung ? kHung : 0); }
    // Modulo 2^31 ms (24 days), so a wrapping tick is no fault.
    static uint32_t AgeMs(uint32_t answer, uint32_t nowMs) { return ((nowMs << 1) - (answer & ~kHung)) >> 1; }

    static void Put(Table &t, uint32_t window, uint32_t answer) {
        uint32_t i = t.Home(window);
        while (t.slots[i].window.load(std::memory_order_relaxed) != 0) i = (i + 1) & t.mask;
        t.slots[i].answer.store(answer, std::memory_order_relaxed);
        t.slots[i].window.store(window, std::memory_order_release);
    }

    void Add(uint32_t window, uint32_t answer, uint32_t nowMs) {
        std::lock_guard<std::mutex> lock(addLock_);
        Table *t = table_.load(std::memory_order_relaxed);
        if (Slot *slot = t->Find(window)) { // added by another thread meanwhile
            slot->answer.store(answer, std::memory_order_relaxed);
            return;
        }
        // At most half full, so a probe ends soon at an empty slot.
        if ((held_ + 1) * 2 > t->mask + 1) t = Regrown(*t, nowMs);
        Put(*t, window, answer);
        held_++;
    }

    // A table with the windows asked about within kForgetMs, twice as large as they need.
    Table *Regrown(Table &old, uint32_t nowMs) {
        std::vector<std::pair<uint32_t, uint32_t>> kept;
        kept.reserve(held_);
        for (uint32_t i = 0; i <= old.mask; i++) {
            const uint32_t window = old.slots[i].window.load(std::memory_order_relaxed);
            const uint32_t answer = old.slots[i].answer.load(std::memory_order_relaxed);
            if (window != 0 && AgeMs(answer, nowMs) < kForgetMs) kept.emplace_back(window, answer);
        }
        int bits = kFirstBits;
        while ((kept.size() + 1) * 4 > (size_t(1) << bits)) bits++;
        std::unique_ptr<Table> grown = NewTable(bits);
        for (const auto &k : kept) Put(*grown, k.first, k.second);
        retired_.reserve(retired_.size() + 1);
        retired_.push_back(&old);
        held_ = kept.size();
        Table *published = grown.release();
        table_.store(published, std::memory_order_release);
        return published;
    }

    std::atomic<Table *> table_;
    mutable std::mutex addLock_; // a leaf: taken only to add a window
    size_t held_ = 0;
    std::vector<Table *> retired_;
};

} // namespace vs
