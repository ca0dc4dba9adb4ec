/*
 * Wraps the system loader: both factories return an object holding either a handle or an error
 * text, and symbol lookups go through that handle.
 */
#include "harness/loaded_library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace harness {

LoadedLibrary LoadedLibrary::Open(const std::string &path) {
    LoadedLibrary library;
#ifdef _WIN32
    library.handle_ = LoadLibraryA(path.c_str());
    if (!library.handle_) library.error_ = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
#else
    // RTLD_NOW makes unresolved functions fail here rather than at their first call; RTLD_LOCAL
    // keeps the library's symbols from resolving those of libraries loaded later.
    library.handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library.handle_) library.error_ = "cannot load " + path + ": " + dlerror();
#endif
    return library;
}

LoadedLibrary LoadedLibrary::AlreadyLoaded(const std::string &path) {
    LoadedLibrary library;
#ifdef _WIN32
    size_t slash = path.find_last_of("\\/");
    // Only the part after the last separator is passed, so a loaded module of that name matches
    // whatever its folder.
    library.handle_ = GetModuleHandleA(path.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
    if (!library.handle_) library.error_ = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
#else
    library.handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!library.handle_) library.error_ = "cannot load " + path + ": " + dlerror();
#endif
    return library;
}

void *LoadedLibrary::Symbol(const char *name) const {
    // Needed because dlsym with a null handle can search the whole process and return another
    // library's symbol.
    if (!handle_) return nullptr;
#ifdef _WIN32
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
    return dlsym(handle_, name);
#endif
}

std::string LibraryFileName(const std::string &name) {
#ifdef _WIN32
    return name + ".dll";
#else
    return "lib" + name + ".so";
#endif
}

} // namespace harness
