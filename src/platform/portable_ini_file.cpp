// The portable ini reader: the profile-function rules of ini_file.h over the raw bytes of
// the file, which are GBK text. Only single-byte characters are ever special (blanks, '[',
// ']', '=', quotes, ASCII letters); the second byte of a double-byte character can look
// like ']' or a letter, so the few scans that could meet one walk by characters.
#include "platform/ini_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vs {

namespace {

bool IsIniBlank(unsigned char c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == 0x20; }

// A GBK lead byte: the character takes this byte and the next one.
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

std::string TrimBlanks(const std::string &text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsIniBlank(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && IsIniBlank(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

unsigned char FoldAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

// Case-insensitive for ASCII letters only; double-byte characters compare exactly.
bool SameName(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (IsLeadByte(x) && i + 1 < a.size()) {
            if (x != y || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (FoldAscii(x) != FoldAscii(y)) {
            return false;
        }
    }
    return true;
}

// Removes one pair of matching quotes around a whole value.
std::string StripQuotes(const std::string &value) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

// One line of the file as it was, and what it means.
struct IniLine {
    enum Kind { kBlank, kSection, kKey } kind = kBlank;
    std::string raw;    // the line without its line break
    std::string ending; // its line break bytes (empty on a last line without one)
    std::string name;   // section or key name
    bool hasValue = false;
    std::string value;
};

IniLine ParseLine(const std::string &raw, const std::string &ending) {
    IniLine line;
    line.raw = raw;
    line.ending = ending;
    std::string text = TrimBlanks(raw);
    if (text.empty()) return line;
    if (text[0] == '[') {
        size_t close = std::string::npos;
        for (size_t i = 0; i < text.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (IsLeadByte(c) && i + 1 < text.size()) {
                ++i;
                continue;
            }
            if (c == ']') close = i;
        }
        if (close != std::string::npos) {
            line.kind = IniLine::kSection;
            line.name = TrimBlanks(text.substr(1, close - 1));
            return line;
        }
    }
    line.kind = IniLine::kKey;
    size_t eq = text.find('='); // '=' is never the second byte of a GBK character
    if (eq == std::string::npos) {
        line.name = text;
    } else {
        line.name = TrimBlanks(text.substr(0, eq));
        line.hasValue = true;
        line.value = TrimBlanks(text.substr(eq + 1));
    }
    return line;
}

class PortableIniFile final : public IniFile {
public:
    explicit PortableIniFile(std::string path) : path_(std::move(path)) {}

    std::string ReadString(const std::string &section, const std::string &key,
                           const std::string &defaultValue) override {
        std::vector<IniLine> lines = Load();
        size_t at = FindKey(lines, FindSection(lines, TrimBlanks(section)), TrimBlanks(key));
        if (at != kNone && lines[at].hasValue) return StripQuotes(lines[at].value);
        std::string def = defaultValue;
        while (!def.empty() && def.back() == ' ') def.pop_back();
        return StripQuotes(def);
    }

    std::vector<std::string> ReadKeyNames(const std::string &section) override {
        std::vector<IniLine> lines = Load();
        std::vector<std::string> names;
        size_t start = FindSection(lines, TrimBlanks(section));
        if (start == kNone) return names;
        for (size_t i = FirstLineOf(start); i < lines.size() && lines[i].kind != IniLine::kSection; ++i) {
            const IniLine &line = lines[i];
            if (line.kind == IniLine::kKey && line.hasValue && !line.name.empty() && line.name[0] != ';')
                names.push_back(line.name);
        }
        return names;
    }

    bool WriteString(const std::string &section, const std::string &key, const std::string &value) override {
        std::vector<IniLine> lines = Load();
        const std::string sectionName = TrimBlanks(section), keyName = TrimBlanks(key);
        const std::string cleanValue = TrimBlanks(value);
        size_t sectionAt = FindSection(lines, sectionName);
        size_t keyAt = FindKey(lines, sectionAt, keyName);
        IniLine added;
        added.kind = IniLine::kKey;
        added.name = keyName;
        added.hasValue = true;
        added.value = cleanValue;
        if (keyAt != kNone) {
            // The key keeps its name as the file spells it.
            lines[keyAt].hasValue = true;
            lines[keyAt].value = cleanValue;
        } else if (sectionAt != kNone) {
            // After the section's last key (blank lines are not kept, see below).
            size_t insertAt = FirstLineOf(sectionAt);
            for (size_t i = insertAt; i < lines.size() && lines[i].kind != IniLine::kSection; ++i)
                if (lines[i].kind != IniLine::kBlank) insertAt = i + 1;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), added);
        } else {
            IniLine header;
            header.kind = IniLine::kSection;
            header.name = sectionName;
            lines.push_back(header);
            lines.push_back(added);
        }
        // The whole file is written anew as the profile functions write it: every section
        // and key on a CR LF line of its own, names and values without their blanks, text
        // after a section's closing bracket dropped, no blank lines.
        std::string bytes;
        for (const IniLine &line : lines) {
            if (line.kind == IniLine::kBlank) continue;
            if (line.kind == IniLine::kSection)
                bytes += "[" + line.name + "]";
            else
                bytes += line.hasValue ? line.name + "=" + line.value : line.name;
            bytes += "\r\n";
        }
        // A file without any write bit is read-only, as the read-only attribute makes it on
        // Windows, also for a process that could write it anyway (root).
        std::error_code error;
        auto permissions = std::filesystem::status(path_, error).permissions();
        if (!error && (permissions & (std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                      std::filesystem::perms::others_write)) == std::filesystem::perms::none)
            return false;
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        return static_cast<bool>(out);
    }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    // FindSection's answer for the lines before the first header (the section "").
    static constexpr size_t kHead = static_cast<size_t>(-2);

    std::vector<IniLine> Load() const {
        std::vector<IniLine> lines;
        std::ifstream in(path_, std::ios::binary);
        if (!in) return lines;
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t pos = 0;
        while (pos < bytes.size()) {
            size_t end = bytes.find_first_of("\r\n", pos);
            if (end == std::string::npos) end = bytes.size();
            size_t next = end;
            while (next < bytes.size() && (bytes[next] == '\r' || bytes[next] == '\n')) ++next;
            lines.push_back(ParseLine(bytes.substr(pos, end - pos), bytes.substr(end, next - end)));
            pos = next;
        }
        return lines;
    }

    // The header line of the first section of that name, kHead for "" (the lines before
    // the first header), kNone when there is none.
    static size_t FindSection(const std::vector<IniLine> &lines, const std::string &name) {
        if (name.empty()) return kHead;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == IniLine::kSection && SameName(lines[i].name, name)) return i;
        return kNone;
    }

    static size_t FirstLineOf(size_t sectionAt) { return sectionAt == kHead ? 0 : sectionAt + 1; }

    static size_t FindKey(const std::vector<IniLine> &lines, size_t sectionAt, const std::string &name) {
        if (sectionAt == kNone) return kNone;
        for (size_t i = FirstLineOf(sectionAt); i < lines.size() && lines[i].kind != IniLine::kSection; ++i)
            if (lines[i].kind == IniLine::kKey && SameName(lines[i].name, name)) return i;
        return kNone;
    }

    std::string path_;
};

} // namespace

std::unique_ptr<IniFile> OpenPortableIniFile(const std::string &path) {
    return std::make_unique<PortableIniFile>(path);
}

} // namespace vs
