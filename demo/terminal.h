// The demo's output: UTF-8 text to the terminal, a console or a pipe. On Windows a console
// gets UTF-16 through WriteConsoleW (the C runtime would read UTF-8 in the ANSI code page,
// which is how Wine used to show GBK names as Latin-1 bytes) and escape processing is
// switched on for the redrawn board; when the console refuses it, the board falls back to
// plain snapshots by itself.
#pragma once

#include <string>

namespace velohost {

class Terminal {
public:
    // wantRedraw: the board would like to draw in place (not --plain).
    explicit Terminal(bool wantRedraw);

    // True when the board can clear the screen and draw in place.
    bool CanRedraw() const { return redraw_; }
    // Why the board draws plain snapshots although it was not asked to ("" otherwise).
    const std::string &PlainReason() const { return plainReason_; }

    // Writes UTF-8 text as it is.
    void Write(const std::string &utf8);

private:
    bool redraw_ = false;
    bool console_ = false; // Windows: stdout is a console
    std::string plainReason_;
};

// The one terminal of the process, set up by main.
Terminal &Out();
void InitOut(bool wantRedraw);
// printf-style output through Out().
void Print(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

} // namespace velohost
