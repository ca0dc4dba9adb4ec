// Setting one key of an ini file in place, for the demo's options that switch the
// provider's extras on (the provider reads the file at construction).
#pragma once

#include <string>

namespace velohost {

// Sets key=value in [section]: an existing line of the key is replaced, a missing key is
// added at the end of its section, a missing section at the end of the file. The other
// lines stay byte for byte; lines end with CR LF. False when the file cannot be written.
bool SetIniValue(const std::string &path, const std::string &section, const std::string &key,
                 const std::string &value);
// The value of key in [section] as the file has it, or "" (names compared without case).
std::string IniValue(const std::string &path, const std::string &section, const std::string &key);
// True when the file has the key in [section] (names compared without case).
bool HasIniKey(const std::string &path, const std::string &section, const std::string &key);

} // namespace velohost
