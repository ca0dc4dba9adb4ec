// Where the executable lies: the configuration name and the stand-in's log are taken
// relative to it.
#pragma once

#include <string>

namespace vasim {

std::string ExeFolder(); // with a trailing separator; empty when unknown
bool IsAbsolutePath(const std::string &path);
std::string ResolveBesideExe(const std::string &name);

} // namespace vasim
