/*
 * Builds folders beside the test executable, reads files back whole and cuts log lines down to
 * their text. File bytes flow through ReadFileBytes into LogTexts, so a log that cannot be read
 * gives an empty list, the same as an empty log.
 */
#include "provider_fixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <direct.h>
#else
#include <sys/stat.h>
#endif

namespace vs::testkit {

std::string BinSubfolder(const std::vector<std::string> &parts) {
    Env &e = SystemEnv();
    std::string path = e.ExecutableFolder();
    for (const std::string &part : parts) {
        path += part;
        path += e.PathSeparator();
    }
    return path;
}

bool MakeFolder(const std::string &path) {
    std::string partial;
    for (size_t i = 0; i < path.size(); ++i) {
        partial += path[i];
        // The test i > 0 skips a root slash: for "/a/b", mkdir runs on "/a/" here and on "/a/b"
        // after the loop. Its errors, such as a folder that exists already, are ignored because
        // the probe file decides the result.
        if ((path[i] == '/' || path[i] == '\\') && i > 0) {
#ifdef _WIN32
            _mkdir(partial.c_str());
#else
            mkdir(partial.c_str(), 0755);
#endif
        }
    }
#ifdef _WIN32
    _mkdir(path.c_str());
#else
    mkdir(path.c_str(), 0755);
#endif
    std::string probe = path;
    if (!probe.empty() && probe.back() != '/' && probe.back() != '\\') probe += SystemEnv().PathSeparator();
    probe += ".probe";
    std::ofstream out(probe);
    bool ok = static_cast<bool>(out);
    out.close();
    std::remove(probe.c_str());
    return ok;
}

void RemoveFile(const std::string &path) { std::remove(path.c_str()); }

std::string ReadFileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> LogTexts(const std::string &path) {
    std::vector<std::string> texts;
    std::string bytes = ReadFileBytes(path);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        size_t colon = line.find(':');
        texts.push_back(colon == std::string::npos ? line : line.substr(colon + 1));
        // Skips the CR LF. After a last line without one, end is the size, so start passes it and
        // the loop stops.
        start = end + 2;
    }
    return texts;
}

} // namespace vs::testkit
