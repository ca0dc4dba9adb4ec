#include "host_module.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>

#include "veloshell/posix_messages.h"
#endif

#include <deque>

namespace velohost {

#ifdef _WIN32
namespace {
const char kHostWindowClass[] = "VelohostWindow";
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

HostModule::~HostModule() = default;

std::string HostModule::ExecutableFolder() {
#ifdef _WIN32
    char buffer[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof(buffer));
    std::string path(buffer, n);
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".\\") : path.substr(0, slash + 1);
#else
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) return "./";
    std::string path(buffer, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
#endif
}

char HostModule::Separator() {
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

bool HostModule::Load(std::string *error) {
#ifdef _WIN32
    std::string path = ExecutableFolder() + "veloshell.dll";
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) {
        *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    library_ = module;
    // Through void (*)(): GetProcAddress's FARPROC has no parameters, the exports do.
    using AnyFn = void (*)();
    getInstance_ = reinterpret_cast<VsGetInstanceFn>(reinterpret_cast<AnyFn>(GetProcAddress(module, "getvelohqInstance")));
    finalize_ = reinterpret_cast<VsFinalizeFn>(reinterpret_cast<AnyFn>(GetProcAddress(module, "finalize")));
    WNDCLASSA wc = {};
    wc.lpfnWndProc = HostWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kHostWindowClass;
    RegisterClassA(&wc);
#else
    std::string path = ExecutableFolder() + "libveloshell.so";
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        *error = std::string("cannot load ") + path + ": " + dlerror();
        return false;
    }
    getInstance_ = reinterpret_cast<VsGetInstanceFn>(dlsym(library_, "getvelohqInstance"));
    finalize_ = reinterpret_cast<VsFinalizeFn>(dlsym(library_, "finalize"));
    getMessage_ = dlsym(library_, "vs_posix_get_message");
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
        while (g_received.empty() && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (!g_received.empty()) {
            *out = g_received.front();
            g_received.pop_front();
            return true;
        }
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= static_cast<DWORD>(timeoutMs)) return false;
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
