#include "record_options.h"

#include <fstream>
#include <sstream>

#include "harness/loaded_library.h"

namespace velohost {

bool WriteRecordSetting(const std::string &iniPath, const std::string &file) {
    std::string text;
    {
        // The inner block closes the input before the same file is opened for writing.
        std::ifstream in(iniPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    // Every line of the old [Record] section goes; the new one is appended.
    std::string kept;
    bool inRecord = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::string bare = line;
        if (!bare.empty() && bare.back() == '\r') bare.pop_back();
        // Each header line switches the state, so the old header is dropped along with its
        // entries.
        if (!bare.empty() && bare[0] == '[') inRecord = bare == "[Record]";
        if (!inRecord) kept += line + "\n";
    }
    kept += "[Record]\r\nFile=" + file + "\r\n";
    std::ofstream out(iniPath, std::ios::binary | std::ios::trunc);
    out << kept;
    return static_cast<bool>(out);
}

bool StartReplay(const std::string &folder, const std::string &file, bool fast, VaSimControl *sim,
                 std::string *error) {
    // Loaded before the provider loads it: the replay must be set before its InitApi.
    const bool rooted = !file.empty() && (file[0] == '/' || file[0] == '\\' || (file.size() > 1 && file[1] == ':'));
    // "day.rec" becomes folder plus "day.rec", while "C:\day.rec" and "/tmp/day.rec" stay as
    // given.
    const std::string path = rooted ? file : folder + file; // as the provider takes [Record] File
    harness::LoadedLibrary api = harness::LoadedLibrary::Open(folder + harness::LibraryFileName("veloapi"));
    if (!api || !sim->Load([&](const char *name) { return api.Symbol(name); })) {
        *error = "the quote API stand-in's controls are not there (" + api.Error() +
                 "); --replay needs the stand-in, not the vendor's library";
        return false;
    }
    // ReplayFile answers 0 on success.
    if (sim->ReplayFile(path.c_str(), fast ? 1 : 0) != 0) {
        *error = path + " cannot be read or is not a record file (the reason is in veloapi_sim.log)";
        return false;
    }
    return true;
}

} // namespace velohost
