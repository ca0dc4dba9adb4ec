// The module's two exports, undecorated, with the host's register convention.
#include "core/module.h"

#ifdef _WIN32
#define VS_EXPORT extern "C"
#else
#define VS_EXPORT extern "C" __attribute__((visibility("default")))
#endif

VS_EXPORT VsProviderObject *VS_REGCALL getvelohqInstance(const char *svrIni, const char *xmlName) {
    return vs::ExportedModule().GetInstance(svrIni, xmlName);
}

VS_EXPORT int32_t VS_REGCALL finalize() { return vs::ExportedModule().Finalize(); }
