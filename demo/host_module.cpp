/*
 * Loads the provider module, forwards calls to its exports and hands its posted messages to the
 * host one at a time. Load has to succeed first, because GetInstance and Finalize call the stored
 * pointers unchecked. On Windows, messages travel through a window procedure into g_received, from
 * which Pump takes them; elsewhere Pump asks the module's own queue.
 */
#include "host_module.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "veloshell/posix_messages.h"
#endif

#include <deque>

#include "harness/executable_folder.h"
#include "harness/loaded_library.h"

namespace velohost {

#ifdef _WIN32
namespace {
const char kHostWindowClass[] = "VelohostWindow";
// Shared by all host windows: HostWindowProc appends and Pump removes from the front, which keeps
// the order of arrival.
std::deque<HostMessage> g_received;

LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == VS_WM_QUOTE || message == VS_WM_STATUS) {
        g_received.push_back(HostMessage{static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)), message,
                                         static_cast<intptr_t>(wParam), static_cast<intptr_t>(lParam)});
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
} // namespace
#endif

// Destroying the object does not run the module's finalize; that takes a call of Finalize.
HostModule::~HostModule() = default;

bool HostModule::Load(std::string *error) {
    harness::LoadedLibrary library =
        harness::LoadedLibrary::Open(harness::ExecutableFolder() + harness::LibraryFileName("veloshell"));
    if (!library) {
        *error = library.Error();
        return false;
    }
    getInstance_ = library.Function<VsGetInstanceFn>("getvelohqInstance");
    finalize_ = library.Function<VsFinalizeFn>("finalize");
#ifdef _WIN32
    WNDCLASSA wc = {};
    wc.lpfnWndProc = HostWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kHostWindowClass;
    // NewWindow creates its windows from this class, so it works only after Load.
    RegisterClassA(&wc);
#else
    // Not required for Load to succeed: without this symbol Pump returns false at once.
    getMessage_ = library.Symbol("vs_posix_get_message");
#endif
    if (!getInstance_ || !finalize_) {
        *error = "the module lacks getvelohqInstance or finalize";
        return false;
    }
    return true;
}

VsProviderObject *HostModule::GetInstance(const char *svrIni, const char *xmlName) {
    return getInstance_(svrIni, xmlName);
}

int32_t HostModule::Finalize() { return finalize_(); }

// On Windows this is a message-only window, never visible, and 0 means that creation failed.
// Elsewhere a window is just the next number, 1001 first.
uint32_t HostModule::NewWindow() {
#ifdef _WIN32
    HWND hwnd = CreateWindowExA(0, kHostWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd));
#else
    return nextWindow_++;
#endif
}

bool HostModule::Pump(HostMessage *out, int32_t timeoutMs) {
#ifdef _WIN32
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        // Dispatching stops as soon as one host message is queued. PeekMessage sees only the
        // calling thread's messages, so Pump has to run on the thread that called NewWindow.
        while (g_received.empty() && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (!g_received.empty()) {
            *out = g_received.front();
            g_received.pop_front();
            return true;
        }
        // The unsigned difference stays right when the tick counter wraps.
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= static_cast<DWORD>(timeoutMs)) return false;
        // Sleeps only for the time left: with a timeout of 100 ms and 30 ms gone, at most 70 ms.
        // The check above keeps the subtraction from going below zero.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(timeoutMs) - elapsed, QS_ALLINPUT);
    }
#else
    VsPosixMessage m;
    if (!getMessage_ || !reinterpret_cast<VsPosixGetMessageFn>(getMessage_)(&m, timeoutMs)) return false;
    *out = HostMessage{m.window, m.message, m.wParam, m.lParam};
    return true;
#endif
}

} // namespace velohost
