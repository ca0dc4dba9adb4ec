/*
 * Sends UTF-8 text to standard output through one process-wide Terminal held in g_out. Its
 * constructor settles once whether the output is a Windows console and whether drawing in place
 * works, and Write follows the first of these. Print formats its arguments into a string and hands
 * it to Write.
 */
#include "terminal.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace velohost {

namespace {
std::unique_ptr<Terminal> g_out;
}

Terminal::Terminal(bool wantRedraw) {
#ifdef _WIN32
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails for a pipe or a file, which tells them from a console. This is settled
    // before the return below because Write needs it in plain mode too.
    console_ = GetConsoleMode(out, &mode) != 0;
    if (!wantRedraw) return;
    if (!console_) {
        plainReason_ = "the output is not a console";
        return;
    }
    const DWORD kVirtualTerminal = 0x0004; // ENABLE_VIRTUAL_TERMINAL_PROCESSING
    if (!SetConsoleMode(out, mode | kVirtualTerminal)) {
        plainReason_ = "the console does not process escape sequences";
        return;
    }
    // The board is wider than the classic 80 columns; a wrapped line would break it.
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(out, &info) && info.dwSize.X < 180) {
        COORD size = {180, info.dwSize.Y < 300 ? static_cast<SHORT>(300) : info.dwSize.Y};
        SetConsoleScreenBufferSize(out, size);
    }
    redraw_ = true;
#else
    if (wantRedraw && isatty(fileno(stdout))) redraw_ = true;
    else if (wantRedraw) plainReason_ = "the output is not a terminal";
#endif
}

void Terminal::Write(const std::string &utf8) {
#ifdef _WIN32
    if (console_) {
        // WriteConsoleW bypasses the C buffer, so text waiting there must go out first to keep its
        // place.
        std::fflush(stdout);
        int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
        std::vector<wchar_t> wide(n > 0 ? n : 1);
        n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
        DWORD written = 0;
        if (n > 0) WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), wide.data(), static_cast<DWORD>(n), &written, nullptr);
        return;
    }
#endif
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

Terminal &Out() {
    if (!g_out) g_out.reset(new Terminal(false));
    return *g_out;
}

// Destroys the previous Terminal, so a reference kept from an earlier Out() is left dangling.
void InitOut(bool wantRedraw) { g_out.reset(new Terminal(wantRedraw)); }

void Print(const char *format, ...) {
    char small[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(small, sizeof(small), format, args);
    va_end(args);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof(small)) {
        Out().Write(std::string(small, static_cast<size_t>(n)));
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    // The first vsnprintf used up args, so they are started again. A text of exactly 1024 bytes
    // comes here too, as its terminator does not fit in small.
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    Out().Write(std::string(big.data(), static_cast<size_t>(n)));
}

} // namespace velohost
