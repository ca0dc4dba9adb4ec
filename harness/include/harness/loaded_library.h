// A shared library as the demo host, the stand-in's tests and the benchmarks reach it: opened
// by path or found among those the process already loaded, and its exported functions looked
// up by name. A library stays loaded for the rest of the process (nothing here unloads it:
// the module and the stand-in hand out pointers into themselves).
#pragma once

#include <string>

namespace harness {

class LoadedLibrary {
public:
    // Loads the library at path (Windows: LoadLibraryA; POSIX: dlopen, RTLD_NOW | RTLD_LOCAL).
    static LoadedLibrary Open(const std::string &path);
    // The library at path if the process has loaded it already (Windows: by its file name;
    // POSIX: dlopen with RTLD_NOLOAD); never loads it.
    static LoadedLibrary AlreadyLoaded(const std::string &path);

    explicit operator bool() const { return handle_ != nullptr; }
    // An exported symbol, or null (also when the library is missing).
    void *Symbol(const char *name) const;
    template <class Fn> Fn Function(const char *name) const { return reinterpret_cast<Fn>(Symbol(name)); }
    // Why the library is missing: "cannot load <path> (error <n>)" on Windows, "cannot load
    // <path>: <dlerror>" on POSIX; empty when it is there.
    const std::string &Error() const { return error_; }

private:
    void *handle_ = nullptr;
    std::string error_;
};

// A library's file name in this build: "veloapi" is veloapi.dll on Windows, libveloapi.so on
// POSIX.
std::string LibraryFileName(const std::string &name);

} // namespace harness
