// The module's entry points behind the two exports.
#pragma once

#include "veloshell/host_abi.h"

namespace vs {

// getvelohqInstance: the single provider, constructed on the first call.
VsProviderObject *GetInstance(const char *svrIni, const char *xmlName);
// finalize: destroys the provider if there is one; always 0.
int32_t Finalize();

} // namespace vs
