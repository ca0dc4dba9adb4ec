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

// write may take only part of the data, so the loop goes on with the rest: 100 bytes of which 60
// were taken leave 40 for the next call. A call interrupted by a signal is repeated.
bool WriteAll(int fd, const char *data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A missing target may be created; an existing one must be a regular file that is not
// read-only (no write bit, as a read-only attribute on Windows) and that we may write.
bool Replaceable(const std::string &path) {
    struct stat st;
    // Only a missing file counts as replaceable here; another stat error, such as a folder that
    // may not be searched, refuses the write.
    if (stat(path.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0 && access(path.c_str(), W_OK) == 0;
}

uint64_t Milliseconds(clockid_t clock) {
    struct timespec ts;
    clock_gettime(clock, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

class PosixEnv final : public Env {
public:
    void *LoadLibraryPath(const std::string &path, uint32_t *error) override {
        errno = 0;
        // RTLD_NOW makes a library with unresolved symbols fail here, not at a later call;
        // RTLD_LOCAL keeps its symbols from resolving those of libraries loaded afterwards.
        void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // 193 is reported when the path exists but did not load, 126 when it cannot be found.
        // *error is left alone on success.
        if (!handle && error) *error = access(path.c_str(), F_OK) == 0 ? 193u : 126u;
        return handle;
    }
    void *FindSymbol(void *library, const char *name) override {
        // A null handle can mean RTLD_DEFAULT to dlsym, which would search the whole process, so
        // null is answered here.
        return library ? dlsym(library, name) : nullptr;
    }
    bool PostWindowMessage(uint32_t window, uint32_t message, intptr_t wParam, intptr_t lParam) override {
        return posixq::Post(window, message, wParam, lParam);
    }
    bool WindowStopsPumping(uint32_t) override { return false; }
    size_t RemoveQueuedMessages(uint32_t message, const std::function<bool(intptr_t)> &remove) override {
        return posixq::RemoveQueued(message, remove);
    }
    // One queue for every window: all of it is in reach.
    bool QueueOutOfReach(uint32_t) override { return false; }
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
    // The monotonic clock; its coarse reading (the last timer tick's, a few times cheaper)
    // lags by up to its resolution, one more millisecond for the cut to milliseconds.
    uint64_t TickMs() override { return Milliseconds(CLOCK_MONOTONIC); }
    uint32_t TickLagMs() override { return 1; }
    uint64_t CoarseTickMs() override { return Milliseconds(CLOCK_MONOTONIC_COARSE); }
    uint32_t CoarseTickLagMs() override {
        static const uint32_t lag = [] {
            struct timespec res;
            if (clock_getres(CLOCK_MONOTONIC_COARSE, &res) != 0) return 1000u; // never trusted alone
            return static_cast<uint32_t>(res.tv_sec * 1000 + (res.tv_nsec + 999999) / 1000000) + 1u;
        }();
        return lag;
    }
    void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    uint32_t ProcessId() override { return static_cast<uint32_t>(getpid()); }

    bool AppendFile(const std::string &path, const char *data, size_t size) override {
        // O_APPEND puts each write at the file's current end, also when others are appending.
        int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        bool ok = true;
        while (size > 0) {
            ssize_t n = write(fd, data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                // Bytes written before the failure stay in the file, so false does not mean that
                // nothing was added.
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
        // stat follows symbolic links, so a link to a regular file counts; a folder does not.
        return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    bool WriteWholeFile(const std::string &path, const std::string &bytes) override {
        if (!Replaceable(path)) return false;
        // The temporary file lies in the target's folder because rename cannot cross file systems.
        // The process id keeps processes apart: process 42 writes a.xml through a.xml.42.tmp.
        const std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
        // 0600: the XML file holds the quote API password in clear.
        int fd = open(temp.c_str(), O_WRONLY | O_TRUNC | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        // The data is flushed to disk before the move, so the new name does not come to stand for
        // contents still waiting to be written.
        bool ok = WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
        // close stands first so that the descriptor is released even when writing failed; its own
        // error also fails the save.
        ok = close(fd) == 0 && ok;
        // Checked again just before the move: the target may have changed meanwhile.
        ok = ok && Replaceable(path) && rename(temp.c_str(), path.c_str()) == 0;
        // Any failure up to and including the move removes the temporary file; after a successful
        // move that name no longer exists.
        if (!ok) unlink(temp.c_str());
        return ok;
    }
    bool ReadWholeFile(const std::string &path, std::string *bytes) override {
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        std::string out;
        char buffer[8192];
        bool ok = true;
        for (;;) {
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            // A read error ends the loop as the end of the file does, but marks the result as
            // failed.
            if (n < 0) ok = false;
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
        }
        close(fd);
        // The caller's string changes only after a complete read. A null pointer just tests
        // whether the file can be read.
        if (ok && bytes) *bytes = std::move(out);
        return ok;
    }

    // No desktop here: the dialog's text goes to standard error, in UTF-8, and nothing blocks.
    void ShowMessageDialog(const std::string &text) override {
        std::string shown = text;
        iconv_t cd = iconv_open("UTF-8", "GBK");
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            // Five two-byte GBK characters, 10 bytes, become 15 bytes in UTF-8, well within the 36
            // reserved here.
            std::string out(text.size() * 2 + 16, '\0');
            char *in = const_cast<char *>(text.data());
            size_t inLeft = text.size(), outLeft = out.size();
            char *dst = &out[0];
            // When the conversion fails, shown keeps the text's original bytes, so the message is
            // still printed.
            if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1)) {
                // outLeft counts the unused bytes; cutting them off leaves just the converted
                // text.
                out.resize(out.size() - outLeft);
                shown = out;
            }
            iconv_close(cd);
        }
        std::fprintf(stderr, "[veloshell dialog] %s\n", shown.c_str());
    }

    std::string ExecutableFolder() override {
        char buffer[4096];
        // readlink adds no terminating zero, so the path is built from the returned length.
        ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
        if (n <= 0) return "./";
        std::string path(buffer, static_cast<size_t>(n));
        size_t slash = path.rfind('/');
        // The slash is kept: /opt/app/host gives /opt/app/. Without a usable link the answer is
        // the current folder, also with its separator.
        return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    }
    char PathSeparator() override { return '/'; }
};

} // namespace

Env &SystemEnv() {
    // Built on the first call, which C++ makes thread-safe, so it is ready even for callers during
    // static initialization.
    static PosixEnv instance;
    return instance;
}

} // namespace vs
