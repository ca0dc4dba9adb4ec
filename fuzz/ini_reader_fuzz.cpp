// The portable ini reader (the POSIX build's profile functions) on any file: reading
// keys and key names, then writing a key and reading it back.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_check.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/ini_file.h"

namespace {


const std::string &Path() {
    static const std::string path = "/tmp/vs_ini_fuzz_" + std::to_string(getpid()) + ".ini";
    return path;
}


} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string section = in.ConsumeRandomLengthString(16);
    const std::string key = in.ConsumeRandomLengthString(16);
    const std::string value = in.ConsumeRandomLengthString(32);
    const std::string file = in.ConsumeRemainingBytesAsString();
    {
        std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
        out << file;
    }
    auto ini = vs::OpenPortableIniFile(Path());
    const std::string read = ini->ReadString(section, key, "\x01");
    REQUIRE(read.size() <= file.size() || read == "\x01");
    for (const std::string &name : ini->ReadKeyNames(section)) {
        REQUIRE(!name.empty() && name.size() <= file.size());
        REQUIRE(name.find('\n') == std::string::npos && name.find('\r') == std::string::npos);
    }
    ini->ReadKeyNames("");

    // A key written with a plain name and value reads back as written, whatever the file
    // held before. The provider writes only ASCII names of its own (section and key) and
    // values taken from the other ini: printable ASCII names without brackets, '=' or a
    // leading ';'; values of any bytes but blanks, control bytes and quotes.
    auto plainName = [](const std::string &n) {
        if (n.empty() || n[0] == ';') return false;
        for (char c : n)
            if (c < 0x21 || c > 0x7E || c == '[' || c == ']' || c == '=') return false;
        return true;
    };
    bool plainValue = true;
    for (char c : value) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x21 || u == 0x7F || c == '"' || c == '\'') plainValue = false;
    }
    if (plainName(section) && plainName(key) && plainValue) {
        if (ini->WriteString(section, key, value)) {
            REQUIRE(ini->ReadString(section, key, "\x01") == value);
            REQUIRE(vs::OpenPortableIniFile(Path())->ReadString(section, key, "\x01") == value);
        }
    }
    return 0;
}
