// The in-process stand-in for window messages and window timers on POSIX.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/platform.h"

namespace vs::posixq {

bool Post(uint32_t window, uint32_t message, intptr_t wParam, intptr_t lParam);
size_t RemoveQueued(uint32_t message, const std::function<bool(intptr_t)> &remove);
uintptr_t CreateTimerWindow();
void DestroyTimerWindow(uintptr_t window);
bool SetTimer(uintptr_t window, uint32_t timerId, uint32_t periodMs, TimerCallback callback, void *context);
void KillTimer(uintptr_t window, uint32_t timerId);

} // namespace vs::posixq
