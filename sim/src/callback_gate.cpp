/*
 * Counts a gate's running callbacks under its mutex and each thread's nesting in a thread-local,
 * so Enter and Leave must run on the same thread.
 */
#include "callback_gate.h"

namespace vasim {

static thread_local int tDepth = 0;

bool CallbackGate::Enter() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    ++running_;
    ++tDepth;
    return true;
}

void CallbackGate::Leave() {
    std::lock_guard<std::mutex> lock(mutex_);
    --running_;
    --tDepth;
    idle_.notify_all();
}

void CallbackGate::CloseAndWait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Set before the wait, so running_ can only fall from here on.
    closed_ = true;
    const int own = tDepth;
    idle_.wait(lock, [&] { return running_ <= own; });
}

bool CallbackGate::InsideCallback() { return tDepth > 0; }

} // namespace vasim
