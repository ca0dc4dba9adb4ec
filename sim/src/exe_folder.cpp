/*
 * Asks the system for the path of the running executable, cuts it after the last separator and
 * puts the resulting folder before relative names.
 */
#include "exe_folder.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#include <climits>
#endif

namespace vasim {

std::string ExeFolder() {
#if defined(_WIN32)
    char buffer[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    std::string path(buffer, n);
    size_t cut = path.find_last_of("\\/");
#else
    char buffer[PATH_MAX + 1] = {};
    ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
    // readlink writes no terminator and returns -1 on failure, so the length comes from n and a
    // failure gives an empty path.
    std::string path(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    size_t cut = path.find_last_of('/');
#endif
    if (cut == std::string::npos) return std::string();
    return path.substr(0, cut + 1);
}

bool IsAbsolutePath(const std::string &path) {
    if (path.empty()) return false;
#if defined(_WIN32)
    if (path[0] == '\\' || path[0] == '/') return true;
    // C:\x counts as absolute, C:x does not.
    return path.size() > 2 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
#else
    return path[0] == '/';
#endif
}

std::string ResolveBesideExe(const std::string &name) {
    return IsAbsolutePath(name) ? name : ExeFolder() + name;
}

} // namespace vasim
