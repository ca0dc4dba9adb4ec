// The Win32 environment: kernel32 and user32 as the host process has them.
#include "platform/platform.h"
#include "platform/win32/hung_window_table.h"

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

namespace vs {

namespace {

const char kTimerWindowClass[] = "TVeloshellTimerWindow";

// One timer of a window. The context goes back to the callback as it was given, so it must stay
// valid for as long as the timer can fire.
struct TimerSlot {
    uint32_t id;
    TimerCallback callback;
    void *context;
};

// Per timer window: its timers' callbacks, reached from the window procedure.
struct TimerWindowState {
    // Guards timers. It is held only while the list is searched or changed, not during a callback.
    std::mutex mutex;
    std::vector<TimerSlot> timers;
};

// Runs on the thread that created the window, and only while that thread pumps messages. WM_TIMER
// carries the timer id in wParam, which selects the slot.
LRESULT CALLBACK TimerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        auto *state = reinterpret_cast<TimerWindowState *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (state) {
            // The slot is copied out and the lock left before the call, so a callback may start or
            // stop timers on this window without deadlocking. State is not touched after the call
            // either, so the callback may even destroy the window. An id without a slot leaves the
            // callback null and the tick is dropped.
            TimerSlot slot{0, nullptr, nullptr};
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                for (const TimerSlot &t : state->timers)
                    if (t.id == static_cast<uint32_t>(wParam)) slot = t;
            }
            if (slot.callback) slot.callback(slot.context, slot.id);
        }
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

bool RegisterTimerWindowClass() {
    // The static initialiser runs once, even with several threads arriving together, and its
    // result is kept: after a failed registration later calls fail too.
    static bool registered = [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = TimerWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kTimerWindowClass;
        return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

// Writes the whole range or returns false; part of it may then already be in the file. A size of 0
// succeeds without a write.
bool WriteAll(HANDLE file, const char *data, size_t size) {
    while (size > 0) {
        // WriteFile takes a 32-bit count, so large data goes out in pieces of at most 1 GiB; 2.5
        // GiB takes three rounds if each piece is written in full.
        DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        // A successful write of zero bytes also counts as failure, otherwise the loop would never
        // end.
        if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

// A missing target may be created; an existing one must not be read-only, and no other
// handle may hold it without sharing writes (a locked file).
bool Replaceable(const std::string &path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    // Only a missing file passes. A missing folder reports a different error and is refused, as is
    // a path that cannot be queried.
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND;
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return false;
    // Opening for writing is the actual test for a lock. OPEN_EXISTING leaves the content as it
    // is, and the handle is closed at once so that it does not stand in the way of the later move.
    HANDLE probe = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return false;
    CloseHandle(probe);
    return true;
}

class Win32Env final : public Env {
public:
    void *LoadLibraryPath(const std::string &path, uint32_t *error) override {
        HMODULE module = LoadLibraryA(path.c_str());
        if (!module && error) *error = GetLastError();
        return reinterpret_cast<void *>(module);
    }
    void *FindSymbol(void *library, const char *name) override {
        if (!library) return nullptr;
        return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
    }
    bool PostWindowMessage(uint32_t window, uint32_t message, intptr_t wParam, intptr_t lParam) override {
        return PostMessageA(reinterpret_cast<HWND>(static_cast<uintptr_t>(window)), message,
                            static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam)) != 0;
    }
    bool WindowStopsPumping(uint32_t window) override {
        return hung_.StopsPumping(window, GetTickCount(), [](uint32_t w) {
            return IsHungAppWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(w))) != FALSE;
        });
    }
    size_t RemoveQueuedMessages(uint32_t message, const std::function<bool(intptr_t)> &remove) override {
        // Only this thread's queue can be searched; what is not to be removed goes back.
        std::vector<MSG> others;
        size_t removed = 0;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, message, message, PM_REMOVE | PM_NOYIELD)) {
            if (remove(static_cast<intptr_t>(msg.lParam))) removed++;
            else others.push_back(msg);
        }
        for (const MSG &m : others) {
            if (m.hwnd) PostMessageA(m.hwnd, m.message, m.wParam, m.lParam);
            else PostThreadMessageA(GetCurrentThreadId(), m.message, m.wParam, m.lParam);
        }
        return removed;
    }
    bool QueueOutOfReach(uint32_t window) override {
        HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
        // A handle that is no window took no post; a window of this thread is searched.
        return IsWindow(hwnd) && GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId();
    }
    uintptr_t CreateTimerWindow() override {
        if (!RegisterTimerWindowClass()) return 0;
        HWND hwnd = CreateWindowExA(0, kTimerWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
        if (!hwnd) return 0;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new TimerWindowState));
        return reinterpret_cast<uintptr_t>(hwnd);
    }
    void DestroyTimerWindow(uintptr_t window) override {
        HWND hwnd = reinterpret_cast<HWND>(window);
        if (!hwnd) return;
        auto *state = reinterpret_cast<TimerWindowState *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(hwnd);
        delete state;
    }
    bool StartTimer(uintptr_t window, uint32_t timerId, uint32_t periodMs, TimerCallback callback,
                  void *context) override {
        HWND hwnd = reinterpret_cast<HWND>(window);
        auto *state = reinterpret_cast<TimerWindowState *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (!state || !callback) return false;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            bool replaced = false;
            for (TimerSlot &t : state->timers)
                if (t.id == timerId) {
                    t = TimerSlot{timerId, callback, context};
                    replaced = true;
                }
            if (!replaced) state->timers.push_back(TimerSlot{timerId, callback, context});
        }
        return ::SetTimer(hwnd, timerId, periodMs, nullptr) != 0;
    }
    void StopTimer(uintptr_t window, uint32_t timerId) override {
        HWND hwnd = reinterpret_cast<HWND>(window);
        ::KillTimer(hwnd, timerId);
        auto *state = reinterpret_cast<TimerWindowState *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (!state) return;
        std::lock_guard<std::mutex> lock(state->mutex);
        for (size_t i = 0; i < state->timers.size(); ++i)
            if (state->timers[i].id == timerId) {
                state->timers.erase(state->timers.begin() + static_cast<long>(i));
                break;
            }
    }

    LocalTime Now() override {
        SYSTEMTIME st;
        GetLocalTime(&st);
        LocalTime t;
        t.year = st.wYear;
        t.month = st.wMonth;
        t.day = st.wDay;
        t.hour = st.wHour;
        t.minute = st.wMinute;
        t.second = st.wSecond;
        t.millisecond = st.wMilliseconds;
        return t;
    }
    // Counted by the same clock interrupt that moves the local time, so a new second shows
    // in both at once.
    uint64_t TickMs() override { return GetTickCount64(); }
    uint32_t TickLagMs() override { return 1; }
    void SleepMs(uint32_t ms) override { Sleep(ms); }
    uint32_t ProcessId() override { return GetCurrentProcessId(); }

    bool AppendFile(const std::string &path, const char *data, size_t size) override {
        // An existing file is opened with full sharing; a missing one is created unshared.
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a missing file leads to creation; a locked or forbidden one fails without a further
        // try.
        if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
            file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
            if (file == INVALID_HANDLE_VALUE) // created by another writer meanwhile
                file = CreateFileA(path.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        }
        if (file == INVALID_HANDLE_VALUE) return false;
        // A newly opened handle stands at offset 0, so without this seek the data would overwrite
        // the start of the file.
        bool ok = SetFilePointer(file, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
                  WriteAll(file, data, size);
        CloseHandle(file);
        return ok;
    }
    bool FileExists(const std::string &path) override {
        DWORD attributes = GetFileAttributesA(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    // Writes a temporary file beside the target and moves it over, so the target is not left half
    // written and a failure before the move leaves its old content in place.
    bool WriteWholeFile(const std::string &path, const std::string &bytes) override {
        if (!Replaceable(path)) return false;
        // The same folder means the same volume, which this move needs because it does not allow
        // copying. The process id keeps processes apart: "a.ini" in process 1234 gives
        // "a.ini.1234.tmp".
        const std::string temp = path + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
        HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        // Flushed before the move, so the new name does not appear before the content has reached
        // the disk.
        bool ok = WriteAll(file, bytes.data(), bytes.size()) && FlushFileBuffers(file);
        // CloseHandle stands first so that it runs after a failed write too; an open handle would
        // block both the move and the deletion.
        ok = CloseHandle(file) && ok;
        // Checked again just before the move: the target may have been locked meanwhile.
        ok = ok && Replaceable(path) &&
             MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!ok) DeleteFileA(temp.c_str());
        return ok;
    }
    // The caller's string is replaced only after a complete read and is untouched on failure. An
    // empty file succeeds with an empty string.
    bool ReadWholeFile(const std::string &path, std::string *bytes) override {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        std::string out;
        char buffer[8192];
        DWORD n = 0;
        bool ok = true;
        for (;;) {
            if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
                ok = false;
                break;
            }
            // A successful read of zero bytes marks the end of the file.
            if (n == 0) break;
            out.append(buffer, n);
        }
        CloseHandle(file);
        if (ok && bytes) *bytes = std::move(out);
        return ok;
    }

    // Blocks the calling thread until the user closes the box.
    void ShowMessageDialog(const std::string &text) override {
        MessageBoxA(nullptr, text.c_str(), "veloshell", MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    }

    // The folder of the host's executable, not of this module, with its trailing separator:
    // "C:\App\host.exe" gives "C:\App\". If the name cannot be read the path is empty and ".\" is
    // returned.
    std::string ExecutableFolder() override {
        char buffer[MAX_PATH * 4];
        DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof(buffer));
        std::string path(buffer, n);
        size_t slash = path.find_last_of("\\/");
        return slash == std::string::npos ? std::string(".\\") : path.substr(0, slash + 1);
    }
    char PathSeparator() override { return '\\'; }

private:
    HungWindowTable hung_;
};

} // namespace

// One instance serves the whole process, so all callers share the hung-window cache.
Env &SystemEnv() {
    static Win32Env instance;
    return instance;
}

} // namespace vs
