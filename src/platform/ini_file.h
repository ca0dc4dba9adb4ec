// Ini files as the Windows profile functions (GetPrivateProfileStringA and friends) read
// and write them. Two readers share these rules: the Win32 one calls the profile functions
// themselves; the portable one is plain C++ and is what POSIX builds use.
//
// The rules, as kernel32 applies them to a file in the process code page (GBK):
// - A line ends at any run of CR and LF bytes (CR LF, LF, or a CR alone). Each line is
//   trimmed of blanks: tab, LF, VT, FF, CR, ^Z (0x1A) and space. Blank lines are ignored.
// - A line that starts with '[' and contains a ']' names a section: the text between the
//   '[' and the last ']', trimmed; anything after that ']' is ignored. A '[' line without
//   ']' is an ordinary line. Lines before the first section belong to the section "".
// - Any other line is a key: the name is the text before the first '=', trimmed, and the
//   value the text after it, trimmed. A line without '=' is a key without a value; it is
//   found by name, but reading it gives the default. There are no comments inside a line:
//   "a=b ; c" has the value "b ; c", and '#' starts an ordinary key name. A line that
//   starts with ';' is a key like any other when read by name, but is never listed.
// - Section and key names given by the caller are trimmed the same way and compared
//   without regard to the case of ASCII letters; a double-byte GBK character matches only
//   itself (full-width letters are not folded).
// - Only the first section of a name is searched, and in it the first key of a name:
//   a later duplicate section or key is never seen.
// - A value (or the default) that starts with a single or a double quote and ends with
//   the same quote, at least two bytes long, loses that one pair of quotes. The default
//   first loses its trailing spaces (0x20 only).
// - A missing file reads as empty: every key gives its default.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vs {

class IniFile {
public:
    virtual ~IniFile() = default;

    // The value of a key, or the default (see the rules above).
    virtual std::string ReadString(const std::string &section, const std::string &key,
                                   const std::string &defaultValue) = 0;

    // The key names of the first section of that name, in file order, duplicates
    // included. Keys without '=', keys starting with ';' and empty names are left out.
    virtual std::vector<std::string> ReadKeyNames(const std::string &section) = 0;

    // Sets a key, creating the key (at the end of its section), the section (at the end of
    // the file) or the file as needed. The value loses its leading and trailing blanks.
    // False when the file could not be written.
    virtual bool WriteString(const std::string &section, const std::string &key, const std::string &value) = 0;
};

// The platform's reader for a full path: the Win32 profile functions on Windows, the
// portable reader elsewhere.
std::unique_ptr<IniFile> OpenIniFile(const std::string &path);

// The portable reader, on every platform. It reads the file anew on every call, so it
// sees changes made by others (as the profile functions do).
std::unique_ptr<IniFile> OpenPortableIniFile(const std::string &path);

// Opens an ini file by full path; lets callers choose the reader (tests use both).
using IniOpener = std::unique_ptr<IniFile> (*)(const std::string &path);

} // namespace vs
