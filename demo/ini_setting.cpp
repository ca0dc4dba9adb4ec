/*
 * Reads and rewrites an ini file as a list of lines, so what it does not understand passes
 * through. The two lookups and the setter share the same line tests: OpensSection tracks the
 * current section and IsKey finds the entry, both without regard to case. Nothing is cached
 * between calls; each one reads the file again, so a lookup after a set sees the new value.
 */
#include "ini_setting.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

namespace velohost {

namespace {

std::string Lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // above 127, as in GBK text, would otherwise be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Trimmed(const std::string &text) {
    size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
}

std::vector<std::string> Lines(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // The file is read as binary, so a CR stays at the end of the line; SetIniValue puts it
        // back when writing.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The section a line opens ("" when it opens none), lower case.
bool OpensSection(const std::string &line, std::string *name) {
    std::string t = Trimmed(line);
    // The size test also keeps front and back off an empty string. "[ Watchdog ]" gives
    // "watchdog".
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    *name = Lower(Trimmed(t.substr(1, t.size() - 2)));
    return true;
}

bool IsKey(const std::string &line, const std::string &key) {
    size_t eq = line.find('=');
    // The key is what stands before the first equals sign, so ";File=x" has the key ";file" and
    // does not match "File".
    return eq != std::string::npos && Lower(Trimmed(line.substr(0, eq))) == Lower(key);
}

} // namespace

bool SetIniValue(const std::string &path, const std::string &section, const std::string &key,
                 const std::string &value) {
    std::vector<std::string> lines = Lines(path);
    const std::string wanted = Lower(section), entry = key + "=" + value;
    bool inSection = false, done = false;
    size_t sectionEnd = std::string::npos; // where a missing key of the section goes
    for (size_t i = 0; i < lines.size() && !done; i++) {
        std::string name;
        if (OpensSection(lines[i], &name)) {
            // The next header ends the search, so only the first section of that name is changed.
            if (inSection) break;
            inSection = name == wanted;
            if (inSection) sectionEnd = i + 1;
            continue;
        }
        if (!inSection) continue;
        if (IsKey(lines[i], key)) {
            lines[i] = entry;
            done = true;
        } else if (!Trimmed(lines[i]).empty()) {
            // Blank lines do not move the insertion point, so a new key lands above the gap before
            // the next header.
            sectionEnd = i + 1;
        }
    }
    if (!done) {
        // Still npos means no header matched, as with a file that does not exist.
        if (sectionEnd == std::string::npos) {
            lines.push_back("[" + section + "]");
            lines.push_back(entry);
        } else {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), entry);
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string &line : lines) out << line << "\r\n";
    return static_cast<bool>(out);
}

std::string IniValue(const std::string &path, const std::string &section, const std::string &key) {
    bool inSection = false;
    for (const std::string &line : Lines(path)) {
        std::string name;
        if (OpensSection(line, &name)) {
            inSection = name == Lower(section);
            continue;
        }
        if (inSection && IsKey(line, key)) return Trimmed(line.substr(line.find('=') + 1));
    }
    // A missing key and an empty value both give ""; HasIniKey tells them apart.
    return "";
}

bool HasIniKey(const std::string &path, const std::string &section, const std::string &key) {
    bool inSection = false;
    for (const std::string &line : Lines(path)) {
        std::string name;
        if (OpensSection(line, &name)) {
            inSection = name == Lower(section);
            continue;
        }
        if (inSection && IsKey(line, key)) return true;
    }
    return false;
}

} // namespace velohost
