/*
 * Keeps the one provider in gVelohq, created on demand and retried after a failed construction.
 */
#include "core/module_entry.h"

#include "core/module_state.h"
#include "core/provider.h"
#include "platform/status_window.h"

namespace vs {

VsProviderObject *GetInstance(const char *svrIni, const char *xmlName) {
    try {
        EnsureStatusWindow();
        if (!gVelohq) gVelohq = Provider::Construct(svrIni, xmlName);
        return gVelohq ? gVelohq->HostObject() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

int32_t Finalize() {
    try {
        Provider *provider = gVelohq;
        // Destroy clears gVelohq itself before it frees the object, provided it still points
        // there.
        if (provider) Provider::Destroy(provider);
        gVelohq = nullptr;
    } catch (...) {
    }
    return 0;
}

} // namespace vs
