#include "platform/thread_state.h"

#include <windows.h>
#include <winternl.h>

#include <mutex>
#include <new>
#include <vector>

namespace vs {
namespace thread_state {

namespace {

// A slot is a pair: a thread-local (TLS) index that a look reads straight from the
// thread's own block (no call, and the thread's last error stays as it was), and a
// fiber-local (FLS) index that owns the value, so that the value is deleted when its
// thread ends. What the FLS slot holds is a holder that also clears the TLS slot first.
struct Pair {
    DWORD tls;
    DWORD fls;
    Deleter deleter;
};

struct Holder {
    void *value;
    const Pair *pair;
};

void __attribute__((stdcall)) ReleaseHolder(void *data) {
    Holder *holder = static_cast<Holder *>(data);
    TlsSetValue(holder->pair->tls, nullptr);
    holder->pair->deleter(holder->value);
    delete holder;
}

// The slots made, freed when the module goes: a slot's deleter is this module's code, which
// must not be called at a thread's end once the module is unloaded.
class Slots {
public:
    ~Slots() {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Pair *pair : pairs_) {
            FlsFree(pair->fls); // hands every thread's value to the deleter
            TlsFree(pair->tls);
            delete pair;
        }
    }
    // The pair's TLS index, or 0xFFFFFFFF when the system has no slot left.
    uint32_t Add(Deleter deleter) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pairs_.size() == pairs_.capacity()) pairs_.reserve(pairs_.size() + 4); // may throw: nothing made yet
        const DWORD tls = TlsAlloc();
        if (tls == TLS_OUT_OF_INDEXES) return 0xFFFFFFFFu;
        Pair *pair = new (std::nothrow) Pair{tls, FLS_OUT_OF_INDEXES, deleter};
        const DWORD fls = pair ? FlsAlloc(&ReleaseHolder) : FLS_OUT_OF_INDEXES;
        if (fls == FLS_OUT_OF_INDEXES) {
            delete pair;
            TlsFree(tls);
            return 0xFFFFFFFFu;
        }
        pair->fls = fls;
        pairs_.push_back(pair);
        return tls;
    }
    const Pair *Of(uint32_t tls) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Pair *pair : pairs_)
            if (pair->tls == tls) return pair;
        return nullptr;
    }

private:
    std::mutex mutex_;
    std::vector<const Pair *> pairs_;
};

Slots &AllSlots() {
    static Slots slots;
    return slots;
}

// The thread's own block (its TEB): on x86 at fs:0x18, read directly because the header's
// reader trips an array-bounds warning.
TEB *ThisThreadBlock() {
#if defined(__i386__)
    TEB *teb;
    __asm__("movl %%fs:0x18, %0" : "=r"(teb));
    return teb;
#else
    return NtCurrentTeb();
#endif
}

} // namespace

uint32_t NewSlot(Deleter deleter) {
    try {
        return AllSlots().Add(deleter); // the slots are made first, so they go after every user
    } catch (...) {
        return 0xFFFFFFFFu;
    }
}

void *Value(uint32_t slot) {
    if (slot < TLS_MINIMUM_AVAILABLE) return ThisThreadBlock()->TlsSlots[slot];
    if (slot == 0xFFFFFFFFu) return nullptr;
    const DWORD error = GetLastError(); // TlsGetValue clears it
    void *value = TlsGetValue(slot);
    SetLastError(error);
    return value;
}

// Once per thread and slot: the value is filed in both slots.
bool SetValue(uint32_t slot, void *value) {
    if (slot == 0xFFFFFFFFu) return false;
    const Pair *pair = AllSlots().Of(slot);
    if (!pair) return false;
    Holder *holder = new (std::nothrow) Holder{value, pair};
    if (!holder) return false;
    if (!FlsSetValue(pair->fls, holder)) {
        delete holder;
        return false;
    }
    if (!TlsSetValue(pair->tls, value)) {
        FlsSetValue(pair->fls, nullptr);
        delete holder;
        return false;
    }
    return true;
}

} // namespace thread_state
} // namespace vs
