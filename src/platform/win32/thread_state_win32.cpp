#include "platform/thread_state.h"

#include <windows.h>

#include <mutex>
#include <vector>

namespace vs {
namespace thread_state {

namespace {

// The slots made, freed when the module goes: a slot's deleter is this module's code, which
// must not be called at a thread's end once the module is unloaded.
class Slots {
public:
    ~Slots() {
        std::lock_guard<std::mutex> lock(mutex_);
        for (DWORD slot : slots_) FlsFree(slot); // hands every thread's value to the deleter
    }
    void Add(DWORD slot) {
        std::lock_guard<std::mutex> lock(mutex_);
        slots_.push_back(slot);
    }

private:
    std::mutex mutex_;
    std::vector<DWORD> slots_;
};

Slots &AllSlots() {
    static Slots slots;
    return slots;
}

} // namespace

uint32_t NewSlot(Deleter deleter) {
    Slots &slots = AllSlots(); // made first, so it goes after every user of a slot
    const DWORD slot = FlsAlloc(deleter);
    if (slot == FLS_OUT_OF_INDEXES) return 0xFFFFFFFFu;
    try {
        slots.Add(slot);
    } catch (...) {
        FlsFree(slot);
        return 0xFFFFFFFFu;
    }
    return slot;
}

void *Value(uint32_t slot) { return slot == 0xFFFFFFFFu ? nullptr : FlsGetValue(slot); }

bool SetValue(uint32_t slot, void *value) { return slot != 0xFFFFFFFFu && FlsSetValue(slot, value) != FALSE; }

} // namespace thread_state
} // namespace vs
