/*
 * Gives a test a window handle and hands back the messages posted to it, one per Receive call. On
 * Windows it pumps a real message-only window; elsewhere the handle is a number from a counter,
 * compared with the window field of messages taken from one process-wide queue. Because that queue
 * is shared, messages for other handles are parked in gPending, and Receive searches there before
 * it pumps. Drain serves both builds by repeating Receive with a zero timeout until it fails.
 */
#include "host_window.h"

#include <chrono>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <deque>
#include <mutex>

#include "veloshell/posix_messages.h"
#endif

namespace vs::testkit {

#ifdef _WIN32

HostWindow::HostWindow() {
    HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr),
                                  nullptr);
    handle_ = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
}

HostWindow::~HostWindow() {
    if (handle_) DestroyWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(handle_)));
}

bool HostWindow::Receive(PostedMessage &out, int timeoutMs) {
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(handle_));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    MSG msg;
    // The test comes last, so a zero timeout still looks at the queue once; Drain depends on that.
    do {
        while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
            // Messages below WM_USER go on to the window procedure and don't end the wait.
            if (msg.message >= WM_USER) {
                out = {handle_, msg.message, static_cast<intptr_t>(msg.wParam), static_cast<intptr_t>(msg.lParam)};
                return true;
            }
            DispatchMessageA(&msg);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

#else

namespace {
uint32_t NextHandle() {
    static uint32_t next = 0x5000;
    return ++next;
}
// Messages taken from the queue for another of the test's windows wait here.
std::mutex gPendingMutex;
std::deque<VsPosixMessage> gPending;

bool TakePending(uint32_t window, PostedMessage &out) {
    std::lock_guard<std::mutex> lock(gPendingMutex);
    // Searching from the front keeps each window's messages in the order they were taken from the
    // queue.
    for (auto it = gPending.begin(); it != gPending.end(); ++it) {
        if (it->window != window) continue;
        out = {it->window, it->message, it->wParam, it->lParam};
        gPending.erase(it);
        return true;
    }
    return false;
}
} // namespace

HostWindow::HostWindow() : handle_(NextHandle()) {}
HostWindow::~HostWindow() = default;

bool HostWindow::Receive(PostedMessage &out, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    VsPosixMessage msg;
    do {
        if (TakePending(handle_, out)) return true;
        // With a zero timeout the queue is polled without waiting.
        while (vs_posix_get_message(&msg, timeoutMs > 0 ? 10 : 0)) {
            if (msg.window == handle_) {
                out = {msg.window, msg.message, msg.wParam, msg.lParam};
                return true;
            }
            std::lock_guard<std::mutex> lock(gPendingMutex);
            gPending.push_back(msg);
        }
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

#endif

void HostWindow::Drain() {
    PostedMessage ignored;
    while (Receive(ignored, 0)) {
    }
}

} // namespace vs::testkit
