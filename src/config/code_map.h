// The code map of "CodeToInfoCode.ini", section CodeList: a host market character, a comma
// and a host code as the key, the quote API's code of that instrument as the value.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ini_file.h"

namespace vs {

constexpr char kCodeMapIniName[] = "CodeToInfoCode.ini";

// (host key, API code)
using CodeMapEntry = std::pair<std::string, std::string>;

// LoadCodeMap: every key of section CodeList in file order with its value (empty when it has
// none); a key listed twice comes twice, with the value of its first line. A missing file gives
// no entries. The caller's sorted maps keep the first of equal keys. folder ends with its
// separator.
std::vector<CodeMapEntry> LoadCodeMap(const std::string &folder, IniOpener openIni = OpenIniFile);

} // namespace vs
