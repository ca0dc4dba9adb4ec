/*
 * Both readers start from the key's text, with empty text standing for a missing key; StrToIntDef
 * turns that into the default.
 */
#include "config/ini_values.h"

#include "support/pascal_text.h"

namespace vs {

int32_t ReadIniInteger(IniFile &ini, const std::string &section, const std::string &key, int32_t defaultValue) {
    return StrToIntDef(ini.ReadString(section, key, ""), defaultValue);
}

bool ReadIniBool(IniFile &ini, const std::string &section, const std::string &key, bool defaultValue) {
    return ReadIniInteger(ini, section, key, defaultValue ? 1 : 0) != 0;
}

} // namespace vs
