// Calling the provider's table and exports the way the host does. On i686 that is the
// host class library's register convention, done by hand: the object and the next two
// parameters in EAX, EDX and ECX, the rest pushed left to right, the callee cleaning the
// stack (the imbalance it leaves is reported). Other builds call the declared types.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "veloshell/host_abi.h"

namespace vs::testkit {

#if defined(__i386__)
// Calls fn with eax, edx, ecx in registers and the stack parameters in the host's order
// (pushed first to last); *imbalance is how far the stack pointer moved across the call.
uint32_t HostCall(const void *fn, uint32_t eax, uint32_t edx, uint32_t ecx, std::initializer_list<uint32_t> stack,
                  int32_t *imbalance);
template <typename Fn>
uint32_t HostCall(Fn fn, uint32_t eax, uint32_t edx, uint32_t ecx, std::initializer_list<uint32_t> stack,
                  int32_t *imbalance) {
    return HostCall(reinterpret_cast<const void *>(fn), eax, edx, ecx, stack, imbalance);
}
#endif

// One operation of the table by slot, its parameters in the host's order (the object
// first; texts, records and list variables as addresses, chars, bytes and ints as
// values). The result as the host reads it: the whole register for ints and list
// objects, the low byte for the truth value of slot 22, 0 for operations without one.
// *imbalance gets the stack imbalance on i686 and 0 elsewhere.
uintptr_t CallSlot(VsProviderObject *object, int slot, std::vector<uintptr_t> args, int32_t *imbalance);

// The two exports by address, the same way.
VsProviderObject *CallGetInstance(VsGetInstanceFn fn, const char *svrIni, const char *xmlName, int32_t *imbalance);
int32_t CallFinalize(VsFinalizeFn fn, int32_t *imbalance);

} // namespace vs::testkit
