#include "ini_setting.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace velohost {

namespace {

std::string Lower(std::string text) {
    for (char &c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Trimmed(const std::string &text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// "[name]" gives name; other lines give "" and false.
bool SectionOf(const std::string &line, std::string *name) {
    const std::string t = Trimmed(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    *name = Lower(Trimmed(t.substr(1, t.size() - 2)));
    return true;
}

bool IsKeyLine(const std::string &line, const std::string &key) {
    const size_t eq = line.find('=');
    return eq != std::string::npos && Lower(Trimmed(line.substr(0, eq))) == Lower(key);
}

bool ReadLines(const std::string &path, std::vector<std::string> *lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) lines->push_back(line); // "\r" stays with its line
    return true;
}

// Index of the key's line in the section, or -1; *end gets the line after the section's last
// non-empty line (-1 when the section is missing).
int Locate(const std::vector<std::string> &lines, const std::string &section, const std::string &key, int *end) {
    bool inside = false;
    *end = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); i++) {
        std::string name;
        if (SectionOf(lines[i], &name)) {
            if (inside) break;
            inside = name == Lower(section);
            if (inside) *end = i + 1;
            continue;
        }
        if (!inside) continue;
        if (IsKeyLine(lines[i], key)) return i;
        if (!Trimmed(lines[i]).empty()) *end = i + 1;
    }
    return -1;
}

} // namespace

bool HasIniKey(const std::string &path, const std::string &section, const std::string &key) {
    std::vector<std::string> lines;
    int end = -1;
    return ReadLines(path, &lines) && Locate(lines, section, key, &end) >= 0;
}

bool SetIniValue(const std::string &path, const std::string &section, const std::string &key,
                 const std::string &value) {
    std::vector<std::string> lines;
    if (!ReadLines(path, &lines)) return false;
    const std::string entry = key + "=" + value + "\r";
    int end = -1;
    const int at = Locate(lines, section, key, &end);
    if (at >= 0)
        lines[at] = entry;
    else if (end >= 0)
        lines.insert(lines.begin() + end, entry);
    else {
        lines.push_back("[" + section + "]\r");
        lines.push_back(entry);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const std::string &line : lines) out << line << "\n";
    return static_cast<bool>(out);
}

} // namespace velohost
