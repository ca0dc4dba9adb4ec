/*
 * Builds the provider on the first call and returns its host object on later calls, until Finalize
 * clears the pointer. A failed construction leaves the pointer null, so the next call tries again.
 */
#include "core/module.h"

#include "core/provider.h"
#include "platform/status_window.h"

namespace vs {

VsProviderObject *Module::GetInstance(const char *svrIni, const char *xmlName) {
    try {
        EnsureStatusWindow();
        if (!provider_) provider_ = Provider::Construct(state_, options_, svrIni, xmlName);
        return provider_ ? provider_->HostObject() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

int32_t Module::Finalize() {
    try {
        Provider *provider = provider_;
        if (provider) Provider::Destroy(provider);
        provider_ = nullptr;
    } catch (...) {
    }
    return 0;
}

Module &ExportedModule() {
    static Module *module = new Module;
    return *module;
}

} // namespace vs
