// POSIX has no profile functions: the portable reader is the platform's reader.
#include "platform/ini_file.h"

namespace vs {

std::unique_ptr<IniFile> OpenIniFile(const std::string &path) { return OpenPortableIniFile(path); }

} // namespace vs
