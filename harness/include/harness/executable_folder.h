// Where the running executable lies: the demo host, the stand-in and the tests keep their
// files (the module, the quote API library, ini, XML and log files) beside it.
#pragma once

#include <string>

namespace harness {

// The executable's folder with a trailing separator; "./" (".\" on Windows) when the
// system does not tell.
std::string ExecutableFolder();
char PathSeparator();
// A relative name taken beside the executable; an absolute path as it is.
std::string BesideExecutable(const std::string &name);
bool IsAbsolutePath(const std::string &path);

} // namespace harness
