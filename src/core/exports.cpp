// The module's two exports. Construction lands with the provider object.
#include "veloshell/host_abi.h"

#ifdef _WIN32
#define VS_EXPORT extern "C"
#else
#define VS_EXPORT extern "C" __attribute__((visibility("default")))
#endif

VS_EXPORT VsProviderObject *VS_REGCALL getvelohqInstance(const char *svrIni, const char *xmlName) {
    return nullptr;
}

VS_EXPORT int32_t VS_REGCALL finalize() { return 0; }
