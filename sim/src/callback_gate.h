// Every callback into the caller passes this gate. Closing it refuses new callbacks and
// waits until the running ones have returned, so that UnInitApi can promise that no
// callback runs after it has returned.
#pragma once

#include <condition_variable>
#include <mutex>

namespace vasim {

class CallbackGate {
public:
    bool Enter(); // false once closed
    void Leave();
    // Closes the gate and waits for the running callbacks, except those of the calling
    // thread (a thread inside a callback cannot wait for itself).
    void CloseAndWait();
    static bool InsideCallback(); // the calling thread is inside a callback of any gate

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    bool closed_ = false;
    int running_ = 0;
};

// Enter/Leave for one scope.
class GatePass {
public:
    explicit GatePass(CallbackGate &gate) : gate_(gate), open_(gate.Enter()) {}
    ~GatePass() {
        if (open_) gate_.Leave();
    }
    explicit operator bool() const { return open_; }
    GatePass(const GatePass &) = delete;
    GatePass &operator=(const GatePass &) = delete;

private:
    CallbackGate &gate_;
    bool open_;
};

} // namespace vasim
