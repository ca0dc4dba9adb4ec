// A host window that receives the provider's posted messages the way a host does: on
// Windows a message-only window pumped with PeekMessage, on POSIX the in-process queue
// pumped with vs_posix_get_message.
#pragma once

#include <cstdint>

#include "subscription_fixture.h"

namespace vs::testkit {

class HostWindow {
public:
    HostWindow();
    ~HostWindow();
    HostWindow(const HostWindow &) = delete;
    HostWindow &operator=(const HostWindow &) = delete;

    uint32_t Handle() const { return handle_; }
    // The next message posted to this window, waiting up to timeoutMs (real time).
    bool Receive(PostedMessage &out, int timeoutMs = 2000);
    // Drops what is queued for this window.
    void Drain();

private:
    uint32_t handle_ = 0;
};

} // namespace vs::testkit
