/*
 * Copies section CodeList into a vector of pairs, one per key name returned, without sorting or
 * merging, so order and duplicates survive.
 */
#include "config/code_map.h"

namespace vs {

std::vector<CodeMapEntry> LoadCodeMap(const std::string &folder, IniOpener openIni) {
    std::vector<CodeMapEntry> entries;
    std::unique_ptr<IniFile> ini = openIni(folder + kCodeMapIniName);
    for (const std::string &key : ini->ReadKeyNames("CodeList")) entries.emplace_back(key, ini->ReadString("CodeList", key, ""));
    return entries;
}

} // namespace vs
