// One setting of an ini file written in place: the demo's options that switch the
// provider's extras ([Watchdog]) set their keys before the provider reads the file.
#pragma once

#include <string>

namespace velohost {

// Sets section/key to value (section and key compared without regard to ASCII case): the
// key's line is replaced, or added at the end of the section, or the section is appended.
// Other lines stay byte for byte. False when the file cannot be read or written.
bool SetIniValue(const std::string &path, const std::string &section, const std::string &key,
                 const std::string &value);
// True when the file has the key in the section.
bool HasIniKey(const std::string &path, const std::string &section, const std::string &key);

} // namespace velohost
