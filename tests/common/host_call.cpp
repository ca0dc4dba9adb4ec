/*
 * Calls provider entry points from a test the way the host does and reports whether the stack came
 * back level. On 32-bit x86, calls go through HostCall, which loads one global frame, lets
 * assembly place values in EAX, EDX, ECX and on the stack, then compares the stack pointer before
 * and after. On other targets the same functions make ordinary C++ calls and report an imbalance
 * of 0. Callers pass arguments in the host's order in both builds.
 */
#include "host_call.h"

#include <cstring>
#include <type_traits>

namespace vs::testkit {

#if defined(__i386__)
namespace {

// Inputs and outputs of one call, in a global so the assembly addresses them absolutely
// while it pushes.
struct CallFrame {
    const void *fn;
    uint32_t eax, edx, ecx;
    // HostCall fills this without a bounds check, so a call may have at most eight stack
    // parameters; CallSlot passes at most four.
    uint32_t args[8]; // stack parameters in the host's order: pushed first to last
    uint32_t count;
    uint32_t result;
    uint32_t espBefore, espAfter;
};
// One frame serves every call, so calls must not overlap across threads or nest.
CallFrame g_frame;

// Takes its inputs from g_frame and leaves the result and both stack pointers there, so the frame
// must be filled first.
__attribute__((noinline)) void CallRegisterConvention() {
    // ECX counts the pushes, so the register arguments are loaded only after the loop. The target
    // is called through memory because no register is left to spare for it. Restoring the saved
    // ESP at the end lets this function return properly even if the callee popped the wrong number
    // of bytes.
    asm volatile("movl %%esp, %[before]\n\t"
                 "leal %[args], %%esi\n\t"
                 "xorl %%ecx, %%ecx\n\t"
                 "1:\n\t"
                 "cmpl %[count], %%ecx\n\t"
                 "jae 2f\n\t"
                 "pushl (%%esi,%%ecx,4)\n\t"
                 "incl %%ecx\n\t"
                 "jmp 1b\n\t"
                 "2:\n\t"
                 "movl %[a], %%eax\n\t"
                 "movl %[d], %%edx\n\t"
                 "movl %[c], %%ecx\n\t"
                 "call *%[fn]\n\t"
                 "movl %%eax, %[result]\n\t"
                 "movl %%esp, %[after]\n\t"
                 "movl %[before], %%esp\n\t"
                 : [before] "=m"(g_frame.espBefore), [after] "=m"(g_frame.espAfter), [result] "=m"(g_frame.result)
                 : [args] "m"(g_frame.args), [count] "m"(g_frame.count), [a] "m"(g_frame.eax),
                   [d] "m"(g_frame.edx), [c] "m"(g_frame.ecx), [fn] "m"(g_frame.fn)
                 : "eax", "ecx", "edx", "esi", "memory", "cc");
}

} // namespace

// The callee is expected to pop its own stack parameters, which gives an imbalance of 0. If it
// left three of them behind, ESP would end 12 bytes lower and the imbalance would be -12; popping
// too much gives a positive value.
uint32_t HostCall(const void *fn, uint32_t eax, uint32_t edx, uint32_t ecx, std::initializer_list<uint32_t> stack,
                  int32_t *imbalance) {
    // Also resets count, which the loop below uses as its write index.
    std::memset(&g_frame, 0, sizeof(g_frame));
    g_frame.fn = fn;
    g_frame.eax = eax;
    g_frame.edx = edx;
    g_frame.ecx = ecx;
    for (uint32_t v : stack) g_frame.args[g_frame.count++] = v;
    CallRegisterConvention();
    *imbalance = static_cast<int32_t>(g_frame.espAfter - g_frame.espBefore);
    return g_frame.result;
}

namespace {
// The slots' parameter counts after the object, in the host's order.
const int kParams[VS_PROVIDER_SLOTS] = {5, 3, 2, 4, 4, 2, 4, 2, 4, 2, 5, 2, 6, 2, 2, 3, 3, 1, 1, 1, 1, 6, 4, 3, 2};
} // namespace

// The slot indexes both kParams and the object's table, read here as a plain array of function
// pointers, so it must be a valid slot number.
uintptr_t CallSlot(VsProviderObject *object, int slot, std::vector<uintptr_t> args, int32_t *imbalance) {
    // Missing arguments become 0 and extra ones are dropped, so the number pushed matches what the
    // slot pops.
    args.resize(static_cast<size_t>(kParams[slot]), 0);
    const void *fn = reinterpret_cast<const void *const *>(object->table)[slot];
    auto a = [&](size_t i) { return i < args.size() ? static_cast<uint32_t>(args[i]) : 0u; };
    uint32_t r;
    // The object goes in EAX and the first two arguments in EDX and ECX; the rest are pushed. Slot
    // 0 has five parameters, so a(2), a(3) and a(4) are pushed and a(4) ends up next to the return
    // address.
    switch (args.size()) {
    case 1: r = HostCall(fn, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)), a(0), 0, {}, imbalance); break;
    case 2: r = HostCall(fn, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)), a(0), a(1), {}, imbalance); break;
    case 3: r = HostCall(fn, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)), a(0), a(1), {a(2)}, imbalance); break;
    case 4: r = HostCall(fn, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)), a(0), a(1), {a(2), a(3)}, imbalance); break;
    case 5: r = HostCall(fn, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)), a(0), a(1), {a(2), a(3), a(4)}, imbalance); break;
    default: r = HostCall(fn, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)), a(0), a(1), {a(2), a(3), a(4), a(5)}, imbalance); break;
    }
    // This slot's result is one byte, so the upper bits of EAX carry no meaning.
    if (slot == 22) r &= 0xFF;
    // These slots return nothing; whatever EAX held is replaced by 0, as in the direct-call build.
    if (slot >= 17 && slot <= 20) r = 0;
    return r;
}

VsProviderObject *CallGetInstance(VsGetInstanceFn fn, const char *svrIni, const char *xmlName, int32_t *imbalance) {
    return reinterpret_cast<VsProviderObject *>(HostCall(fn, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(svrIni)),
                                                         static_cast<uint32_t>(reinterpret_cast<uintptr_t>(xmlName)), 0,
                                                         {}, imbalance));
}

int32_t CallFinalize(VsFinalizeFn fn, int32_t *imbalance) {
    return static_cast<int32_t>(HostCall(fn, 0, 0, 0, {}, imbalance));
}

#else

namespace {
// Pointers need reinterpret_cast and integers static_cast; if constexpr compiles only the one that
// fits T.
template <typename T> T As(uintptr_t v) {
    if constexpr (std::is_pointer_v<T>) return reinterpret_cast<T>(v);
    else return static_cast<T>(v);
}
} // namespace

uintptr_t CallSlot(VsProviderObject *o, int slot, std::vector<uintptr_t> args, int32_t *imbalance) {
    *imbalance = 0;
    // Six is the longest parameter list (slots 12 and 21), so every index used below exists.
    args.resize(6, 0);
    const VsProviderTable *t = o->table;
    auto s = [&](size_t i) { return As<const char *>(args[i]); };
    auto l = [&](size_t i) { return As<VsList **>(args[i]); };
    auto i32 = [&](size_t i) { return static_cast<int32_t>(static_cast<uint32_t>(args[i])); };
    auto u32 = [&](size_t i) { return static_cast<uint32_t>(args[i]); };
    auto u8 = [&](size_t i) { return static_cast<uint8_t>(args[i]); };
    auto ch = [&](size_t i) { return static_cast<char>(args[i]); };
    auto p = [&](size_t i) { return As<void *>(args[i]); };
    // Going through uint32_t prevents sign extension: -1 becomes 0xFFFFFFFF, the same value the
    // 32-bit build returns.
    auto w = [](int32_t v) { return static_cast<uintptr_t>(static_cast<uint32_t>(v)); };
    // The C++ signatures list the host's stack parameters in reverse, because the last one pushed
    // lies at the lowest address. That is why slot 0 passes indexes 4, 3, 2 after the first two,
    // while args itself keeps the host's order.
    switch (slot) {
    case 0: return w(t->subscibe(o, s(0), i32(1), u8(4), u8(3), u32(2)));
    case 1: return w(t->GetPriceFromServer(o, l(0), s(1), s(2)));
    case 2: return w(t->PrefetchPrices(o, i32(0), s(1)));
    case 3: return w(t->GetPrice(o, ch(0), s(1), u8(3), p(2)));
    case 4: return w(t->GetHostPrice(o, ch(0), s(1), u8(3), p(2)));
    case 5: return w(t->GetPriceBatch(o, l(0), s(1)));
    case 6: return w(t->GetCachedPrice(o, ch(0), s(1), u8(3), p(2)));
    case 7: return w(t->GetCachedPriceList(o, s(0), l(1)));
    case 8: return w(t->GetCachedHostPrice(o, ch(0), s(1), u8(3), p(2)));
    case 9: return w(t->GetCachedHostPriceList(o, s(0), l(1)));
    case 10: return w(t->GetMinuteData(o, s(0), s(1), l(4), i32(3), i32(2)));
    case 11: return reinterpret_cast<uintptr_t>(t->GetMinuteList(o, ch(0), s(1)));
    case 12: return w(t->ReservedQuery(o, i32(0), i32(1), i32(5), i32(4), i32(3), s(2)));
    case 13: return reinterpret_cast<uintptr_t>(t->GetAuxList(o, ch(0), s(1)));
    case 14: return w(t->unSubBatch(o, s(0), u32(1)));
    case 15: return w(t->unSub(o, ch(0), s(1), i32(2)));
    case 16: return w(t->UnBookFunc(o, s(0), s(1), u32(2)));
    case 17: t->RegisterStatusWindow(o, u32(0)); return 0;
    case 18: t->UnregisterStatusWindow(o, u32(0)); return 0;
    case 19: t->SetLevel(o, i32(0)); return 0;
    case 20: t->SetMsgSink(o, p(0)); return 0;
    case 21: return w(t->subscribeex(o, s(0), s(1), u8(5), u8(4), u32(3), s(2)));
    case 22: return t->GetPriceFromServerBatchEX(o, s(0), s(1), l(3), s(2));
    case 23: return w(t->GetNeeqQuote(o, ch(0), s(1), p(2)));
    case 24: return w(t->SetL2Account(o, s(0), s(1)));
    }
    return 0;
}

VsProviderObject *CallGetInstance(VsGetInstanceFn fn, const char *svrIni, const char *xmlName, int32_t *imbalance) {
    *imbalance = 0;
    return fn(svrIni, xmlName);
}

int32_t CallFinalize(VsFinalizeFn fn, int32_t *imbalance) {
    *imbalance = 0;
    return fn();
}

#endif

} // namespace vs::testkit
