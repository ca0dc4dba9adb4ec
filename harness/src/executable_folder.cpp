/*
 * Asks the system for the running executable's path on each call, keeping no state, and cuts it
 * after the last separator; relative names are then appended to that folder.
 */
#include "harness/executable_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <climits>
#include <unistd.h>
#endif

namespace harness {

std::string ExecutableFolder() {
#ifdef _WIN32
    char buffer[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof(buffer));
    // A length equal to the buffer size means a truncated path, so it is dropped like a failure
    // and the "." fallback below applies.
    std::string path(buffer, n < sizeof(buffer) ? n : 0);
#else
    char buffer[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
    // readlink writes no terminator, so the length must come from n; -1 gives an empty path.
    std::string path(buffer, n > 0 ? static_cast<size_t>(n) : 0);
#endif
    size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) return std::string(".") + PathSeparator();
    return path.substr(0, slash + 1);
}

char PathSeparator() {
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

bool IsAbsolutePath(const std::string &path) {
    if (path.empty()) return false;
#ifdef _WIN32
    if (path[0] == '\\' || path[0] == '/') return true;
    return path.size() > 2 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
#else
    return path[0] == '/';
#endif
}

std::string BesideExecutable(const std::string &name) {
    return IsAbsolutePath(name) ? name : ExecutableFolder() + name;
}

} // namespace harness
