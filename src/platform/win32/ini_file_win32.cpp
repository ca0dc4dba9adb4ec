// The Win32 reader: the profile functions of kernel32 themselves, so the host's own ini
// rules apply exactly. Values and key lists are read into a buffer that grows until the
// answer fits.
#include "platform/ini_file.h"

#include <windows.h>

namespace vs {

namespace {

class Win32IniFile final : public IniFile {
public:
    explicit Win32IniFile(std::string path) : path_(std::move(path)) {}

    std::string ReadString(const std::string &section, const std::string &key,
                           const std::string &defaultValue) override {
        std::string buffer(4096, '\0');
        for (;;) {
            DWORD size = static_cast<DWORD>(buffer.size());
            DWORD got = GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(), &buffer[0],
                                                 size, path_.c_str());
            // A value that fills the buffer may have been cut: try again with more room.
            if (got + 1 < size || buffer.size() >= kMaxBuffer) return buffer.substr(0, got);
            buffer.assign(buffer.size() * 2, '\0');
        }
    }

    std::vector<std::string> ReadKeyNames(const std::string &section) override {
        std::string buffer(16384, '\0');
        DWORD got = 0;
        for (;;) {
            DWORD size = static_cast<DWORD>(buffer.size());
            got = GetPrivateProfileStringA(section.c_str(), nullptr, "", &buffer[0], size, path_.c_str());
            // The list is cut when the answer is the size minus two.
            if (got + 2 < size || buffer.size() >= kMaxBuffer) break;
            buffer.assign(buffer.size() * 2, '\0');
        }
        // Names separated by zero bytes. An empty name (a line "=value") is skipped rather
        // than taken for the end of the list, so the keys after it are not lost.
        std::vector<std::string> names;
        size_t pos = 0;
        while (pos < got) {
            size_t end = buffer.find('\0', pos);
            if (end == std::string::npos || end > got) end = got;
            if (end > pos) names.push_back(buffer.substr(pos, end - pos));
            pos = end + 1;
        }
        return names;
    }

    bool WriteString(const std::string &section, const std::string &key, const std::string &value) override {
        // Windows refuses to write a read-only file; Wine run by root would write it anyway.
        DWORD attributes = GetFileAttributesA(path_.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
        return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path_.c_str()) != 0;
    }

private:
    static constexpr size_t kMaxBuffer = 16 * 1024 * 1024;
    std::string path_;
};

} // namespace

std::unique_ptr<IniFile> OpenIniFile(const std::string &path) { return std::make_unique<Win32IniFile>(path); }

} // namespace vs
