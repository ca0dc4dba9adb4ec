// Typed reads of ini keys by the host class library's rules: an integer is the key's text
// read as by StrToIntDef ("12abc" gives the default, "$1F" gives 31); a Boolean is an
// integer, 0 false and anything else true.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ini_file.h"

namespace vs {

int32_t ReadIniInteger(IniFile &ini, const std::string &section, const std::string &key, int32_t defaultValue);
bool ReadIniBool(IniFile &ini, const std::string &section, const std::string &key, bool defaultValue);

} // namespace vs
