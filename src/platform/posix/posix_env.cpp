// The POSIX environment: dlopen, an in-process message queue with timers, the local
// clock, and plain files.
#include "platform/platform.h"

#include <dlfcn.h>
#include <iconv.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/posix/message_queue.h"

namespace vs {

namespace {

class PosixEnv final : public Env {
public:
    void *LoadLibraryPath(const std::string &path, uint32_t *error) override {
        errno = 0;
        void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle && error) *error = access(path.c_str(), F_OK) == 0 ? 193u : 126u;
        return handle;
    }
    void *FindSymbol(void *library, const char *name) override {
        return library ? dlsym(library, name) : nullptr;
    }
    bool PostWindowMessage(uint32_t window, uint32_t message, intptr_t wParam, intptr_t lParam) override {
        return posixq::Post(window, message, wParam, lParam);
    }
    uintptr_t CreateTimerWindow() override { return posixq::CreateTimerWindow(); }
    void DestroyTimerWindow(uintptr_t window) override { posixq::DestroyTimerWindow(window); }
    bool StartTimer(uintptr_t window, uint32_t timerId, uint32_t periodMs, TimerCallback callback,
                  void *context) override {
        return posixq::SetTimer(window, timerId, periodMs, callback, context);
    }
    void StopTimer(uintptr_t window, uint32_t timerId) override { posixq::KillTimer(window, timerId); }

    LocalTime Now() override {
        struct timeval tv;
        gettimeofday(&tv, nullptr);
        // The broken-down local time changes once a second; the push path asks for it on
        // every push, so each thread keeps the last second's.
        thread_local time_t cachedSecond = static_cast<time_t>(-1);
        thread_local struct tm parts;
        if (tv.tv_sec != cachedSecond) {
            time_t seconds = tv.tv_sec;
            localtime_r(&seconds, &parts);
            cachedSecond = tv.tv_sec;
        }
        LocalTime t;
        t.year = parts.tm_year + 1900;
        t.month = parts.tm_mon + 1;
        t.day = parts.tm_mday;
        t.hour = parts.tm_hour;
        t.minute = parts.tm_min;
        t.second = parts.tm_sec;
        t.millisecond = static_cast<int>(tv.tv_usec / 1000);
        return t;
    }
    void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    uint32_t ProcessId() override { return static_cast<uint32_t>(getpid()); }

    bool AppendFile(const std::string &path, const char *data, size_t size) override {
        int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        bool ok = true;
        while (size > 0) {
            ssize_t n = write(fd, data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            data += n;
            size -= static_cast<size_t>(n);
        }
        close(fd);
        return ok;
    }
    bool FileExists(const std::string &path) override {
        struct stat st;
        return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    bool WriteWholeFile(const std::string &path, const std::string &bytes) override {
        int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const char *data = bytes.data();
        size_t size = bytes.size();
        bool ok = true;
        while (size > 0) {
            ssize_t n = write(fd, data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            data += n;
            size -= static_cast<size_t>(n);
        }
        return close(fd) == 0 && ok;
    }

    // No desktop here: the dialog's text goes to standard error, in UTF-8, and nothing blocks.
    void ShowMessageDialog(const std::string &text) override {
        std::string shown = text;
        iconv_t cd = iconv_open("UTF-8", "GBK");
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            std::string out(text.size() * 2 + 16, '\0');
            char *in = const_cast<char *>(text.data());
            size_t inLeft = text.size(), outLeft = out.size();
            char *dst = &out[0];
            if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1)) {
                out.resize(out.size() - outLeft);
                shown = out;
            }
            iconv_close(cd);
        }
        std::fprintf(stderr, "[veloshell dialog] %s\n", shown.c_str());
    }

    std::string ExecutableFolder() override {
        char buffer[4096];
        ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
        if (n <= 0) return "./";
        std::string path(buffer, static_cast<size_t>(n));
        size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    }
    char PathSeparator() override { return '/'; }
};

} // namespace

Env &SystemEnv() {
    static PosixEnv instance;
    return instance;
}

} // namespace vs
