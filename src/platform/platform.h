// Operating-system services behind one interface, with one implementation for Win32
// and one for POSIX. Everything above this layer reaches the OS only through env(),
// so tests can replace the clock and sleeping (see ScopedEnv) without sleeping for real.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vs {

struct LocalTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Called on the thread that pumps the window's messages (the host's thread).
using TimerCallback = void (*)(void *context, uint32_t timerId);

class Env {
public:
    virtual ~Env() = default;

    // Loads a library by full path; null on failure with the system error number in *error.
    virtual void *LoadLibraryPath(const std::string &path, uint32_t *error) = 0;
    // Null when the library has no such symbol.
    virtual void *FindSymbol(void *library, const char *name) = 0;

    // Posts (never sends) a window message. On POSIX the message goes to the in-process
    // queue that hosts and tests pump (veloshell/posix_messages.h).
    virtual bool PostWindowMessage(uint32_t window, uint32_t message, intptr_t wParam, intptr_t lParam) = 0;
    // True when the thread that owns the window has stopped reading its queue (Windows: for
    // five seconds, the system's rule for a window that does not respond; the answer may be
    // up to 200 ms old). Always false on POSIX, whose full queue refuses posts instead.
    virtual bool WindowStopsPumping(uint32_t window) = 0;

    // Removes from the calling thread's queue (POSIX: the one queue) the posted messages of
    // this number whose lParam `remove` accepts; every other message stays queued, in
    // order where the platform keeps it (Windows: others of the same number are posted
    // back). Returns how many were removed.
    virtual size_t RemoveQueuedMessages(uint32_t message, const std::function<bool(intptr_t)> &remove) = 0;
    // True when messages posted to the window may wait in a queue that RemoveQueuedMessages
    // on the calling thread cannot reach (a live window of another thread).
    virtual bool QueueOutOfReach(uint32_t window) = 0;

    // A hidden window owned by the calling thread, carrying timers whose callbacks run
    // on that thread while it pumps messages. 0 on failure.
    virtual uintptr_t CreateTimerWindow() = 0;
    virtual void DestroyTimerWindow(uintptr_t window) = 0;
    virtual bool StartTimer(uintptr_t window, uint32_t timerId, uint32_t periodMs, TimerCallback callback,
                          void *context) = 0;
    virtual void StopTimer(uintptr_t window, uint32_t timerId) = 0;

    virtual LocalTime Now() = 0;
    // Milliseconds of a steady clock that advances with Now and never goes back (the
    // start is arbitrary), so the local time is read only when a new second has begun
    // (NowTimeInt). TickMs is behind the clock of Now by less than TickLagMs (a system
    // clock's cut to whole milliseconds: 1). CoarseTickMs is the same clock read more
    // cheaply, behind TickMs by at most CoarseTickLagMs.
    virtual uint64_t TickMs() = 0;
    virtual uint32_t TickLagMs() { return 0; }
    virtual uint64_t CoarseTickMs() { return TickMs(); }
    virtual uint32_t CoarseTickLagMs() { return 0; }
    virtual void SleepMs(uint32_t ms) = 0;
    virtual uint32_t ProcessId() = 0;

    // Appends bytes to a file as the log writer does: an existing file is opened with full
    // sharing, a missing one is created. False when the bytes could not be written.
    virtual bool AppendFile(const std::string &path, const char *data, size_t size) = 0;
    virtual bool FileExists(const std::string &path) = 0;
    // Writes a whole file through a temporary file beside it that is then moved over the
    // old one, so a reader sees the old file or the new one, never a part. An existing
    // target that is read-only or locked is not replaced. On POSIX the file is readable by
    // its owner only. False on failure (read-only, locked, no folder, a short write); the
    // old file then stays as it was.
    virtual bool WriteWholeFile(const std::string &path, const std::string &bytes) = 0;
    // Reads a whole file; false when it cannot be opened or read.
    virtual bool ReadWholeFile(const std::string &path, std::string *bytes) = 0;

    // A modal message dialog; blocks the calling thread until it is closed.
    virtual void ShowMessageDialog(const std::string &text) = 0;

    // The folder of the running executable, with its trailing separator.
    virtual std::string ExecutableFolder() = 0;
    // The separator between a folder and a file name: '\' on Windows, '/' on POSIX.
    virtual char PathSeparator() = 0;
};

// The operating system's own environment.
Env &SystemEnv();
namespace env_detail {
extern std::atomic<Env *> replacement; // SetEnv's, or null
}
// The environment in use: the operating system's, unless a test installed another. Inline:
// the push path asks for it on every push.
inline Env &env() {
    Env *replacement = env_detail::replacement.load(std::memory_order_acquire);
    return replacement ? *replacement : SystemEnv();
}
// Installs an environment (null restores the system's); returns the previous one.
Env *SetEnv(Env *replacement);

// An environment that forwards everything to another one; tests derive from it and
// override what they fake (typically Now and SleepMs).
class ForwardingEnv : public Env {
public:
    explicit ForwardingEnv(Env &target) : target_(target) {}
    void *LoadLibraryPath(const std::string &path, uint32_t *error) override {
        return target_.LoadLibraryPath(path, error);
    }
    void *FindSymbol(void *library, const char *name) override { return target_.FindSymbol(library, name); }
    bool PostWindowMessage(uint32_t window, uint32_t message, intptr_t wParam, intptr_t lParam) override {
        return target_.PostWindowMessage(window, message, wParam, lParam);
    }
    bool WindowStopsPumping(uint32_t window) override { return target_.WindowStopsPumping(window); }
    size_t RemoveQueuedMessages(uint32_t message, const std::function<bool(intptr_t)> &remove) override {
        return target_.RemoveQueuedMessages(message, remove);
    }
    bool QueueOutOfReach(uint32_t window) override { return target_.QueueOutOfReach(window); }
    uintptr_t CreateTimerWindow() override { return target_.CreateTimerWindow(); }
    void DestroyTimerWindow(uintptr_t window) override { target_.DestroyTimerWindow(window); }
    bool StartTimer(uintptr_t window, uint32_t timerId, uint32_t periodMs, TimerCallback callback,
                  void *context) override {
        return target_.StartTimer(window, timerId, periodMs, callback, context);
    }
    void StopTimer(uintptr_t window, uint32_t timerId) override { target_.StopTimer(window, timerId); }
    LocalTime Now() override { return target_.Now(); }
    uint64_t TickMs() override { return target_.TickMs(); }
    uint32_t TickLagMs() override { return target_.TickLagMs(); }
    uint64_t CoarseTickMs() override { return target_.CoarseTickMs(); }
    uint32_t CoarseTickLagMs() override { return target_.CoarseTickLagMs(); }
    void SleepMs(uint32_t ms) override { target_.SleepMs(ms); }
    uint32_t ProcessId() override { return target_.ProcessId(); }
    bool AppendFile(const std::string &path, const char *data, size_t size) override {
        return target_.AppendFile(path, data, size);
    }
    bool FileExists(const std::string &path) override { return target_.FileExists(path); }
    bool WriteWholeFile(const std::string &path, const std::string &bytes) override {
        return target_.WriteWholeFile(path, bytes);
    }
    bool ReadWholeFile(const std::string &path, std::string *bytes) override {
        return target_.ReadWholeFile(path, bytes);
    }
    void ShowMessageDialog(const std::string &text) override { target_.ShowMessageDialog(text); }
    std::string ExecutableFolder() override { return target_.ExecutableFolder(); }
    char PathSeparator() override { return target_.PathSeparator(); }

protected:
    Env &target_;
};

// Installs an environment for the lifetime of a scope.
class ScopedEnv {
public:
    explicit ScopedEnv(Env *replacement) : previous_(SetEnv(replacement)) {}
    ~ScopedEnv() { SetEnv(previous_); }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    Env *previous_;
};

} // namespace vs
