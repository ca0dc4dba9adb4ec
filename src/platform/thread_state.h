// One object of a type per thread, for the push path's per-thread state (the kept second of
// the time key). MinGW's thread_local goes through emulated TLS, a pthread key looked up
// under a spin lock on every access (about 15 ns under Wine); the Windows build keeps the
// object in a thread-local slot read straight from the thread's block (no call, the last
// error untouched), and owned by a fiber-local slot, which deletes it when its thread ends
// (FlsGetValue itself costs some 10 ns under Wine, three calls deep). Elsewhere a native
// thread_local does the same at no cost.
#pragma once

#include <cstdint>

namespace vs {

#ifdef _WIN32
namespace thread_state {
// The system calls it with the Windows calling convention.
using Deleter = void(__attribute__((stdcall)) *)(void *);
// A new slot whose values are handed to deleter when their thread ends (and when the
// module goes); 0xFFFFFFFF when the system has no slot left.
uint32_t NewSlot(Deleter deleter);
void *Value(uint32_t slot);
bool SetValue(uint32_t slot, void *value);
template <class T> void __attribute__((stdcall)) Delete(void *value) { delete static_cast<T *>(value); }
} // namespace thread_state
#endif

// This thread's T, value-initialised on the thread's first call. T is default-constructible;
// with no slot left (Windows) a thread_local serves instead.
template <class T> T &ThisThreadState() {
#ifdef _WIN32
    static const uint32_t slot = thread_state::NewSlot(&thread_state::Delete<T>);
    if (void *value = thread_state::Value(slot)) return *static_cast<T *>(value);
    T *made = new T();
    if (thread_state::SetValue(slot, made)) return *made;
    delete made;
    thread_local T fallback{};
    return fallback;
#else
    thread_local T value{};
    return value;
#endif
}

} // namespace vs
