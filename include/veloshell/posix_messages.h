/*
 * POSIX builds only: the in-process message queue that stands in for window messages.
 * The provider posts quote notifications and status notices here, and its one-second
 * tick is a timer of this queue. A host (or a test) pumps it on its own thread, the
 * way a Windows host runs its message loop: due timers run inside the pump call.
 * Window handles are plain numbers of the host's choosing.
 */
#ifndef VELOSHELL_POSIX_MESSAGES_H
#define VELOSHELL_POSIX_MESSAGES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VsPosixMessage {
    uint32_t window;
    uint32_t message;
    intptr_t wParam;
    intptr_t lParam;
} VsPosixMessage;

/* Runs due timers of the calling thread, then takes the oldest posted message.
 * Waits up to timeoutMs (0: no wait) for one; returns 1 with *out filled, or 0. */
int vs_posix_get_message(VsPosixMessage *out, int32_t timeoutMs);
typedef int (*VsPosixGetMessageFn)(VsPosixMessage *out, int32_t timeoutMs);

/* Drops every queued message (test isolation). */
void vs_posix_clear_messages(void);
typedef void (*VsPosixClearMessagesFn)(void);

#ifdef __cplusplus
}
#endif

#endif /* VELOSHELL_POSIX_MESSAGES_H */
