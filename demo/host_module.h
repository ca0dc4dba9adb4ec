// The demo host's side of the boundary: loading the provider module from the host's own
// folder, calling its exports, host windows that receive its posted messages, and the
// message loop that also runs the provider's one-second tick.
#pragma once

#include <cstdint>
#include <string>

#include "veloshell/host_abi.h"

namespace velohost {

struct HostMessage {
    uint32_t window;
    uint32_t message;
    intptr_t wParam;
    intptr_t lParam;
};

class HostModule {
public:
    HostModule() = default;
    ~HostModule();
    HostModule(const HostModule &) = delete;
    HostModule &operator=(const HostModule &) = delete;

    // Loads veloshell from the executable's folder; false with a reason on failure.
    bool Load(std::string *error);
    VsProviderObject *GetInstance(const char *svrIni, const char *xmlName);
    int32_t Finalize();

    // A window of this host that receives the provider's posted messages.
    uint32_t NewWindow();
    // Runs the message loop for up to timeoutMs: dispatches everything else (the
    // provider's tick among it) and returns the first message posted to a host window.
    bool Pump(HostMessage *out, int32_t timeoutMs);

private:
    VsGetInstanceFn getInstance_ = nullptr;
    VsFinalizeFn finalize_ = nullptr;
    void *getMessage_ = nullptr; // POSIX: the module's message queue
    uint32_t nextWindow_ = 1001;
};

} // namespace velohost
