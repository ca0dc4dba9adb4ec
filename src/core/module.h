// The loaded module: the single provider handed to the host (gVelohq), the module-wide
// state that outlives it, and the options providers are built with. The two exports own
// one Module for the life of the process (ExportedModule); tests build their own with
// their options. Called on the host's thread only.
#pragma once

#include "core/module_state.h"
#include "veloshell/host_abi.h"

namespace vs {

class Provider;

class Module {
public:
    explicit Module(ProviderOptions options = {}) : options_(options) {}
    // Destroys the provider if there is one.
    ~Module() { Finalize(); }
    Module(const Module &) = delete;
    Module &operator=(const Module &) = delete;

    // getvelohqInstance: the single provider, constructed on the first call; null when
    // construction failed.
    VsProviderObject *GetInstance(const char *svrIni, const char *xmlName);
    // finalize: destroys the provider if there is one; always 0.
    int32_t Finalize();

    Provider *Current() const { return provider_; }
    ModuleState &State() { return state_; }

private:
    const ProviderOptions options_;
    ModuleState state_;
    Provider *provider_ = nullptr;
};

// The module the exports use. It is never destroyed: a host may call finalize after the
// runtime has begun to tear the module's statics down.
Module &ExportedModule();

} // namespace vs
