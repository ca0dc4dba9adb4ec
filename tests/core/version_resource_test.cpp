// The module carries its version: in the DLL's version resource (what Explorer and an
// installer read) the same numbers as veloshell/version.h.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veloshell/version.h"

#ifdef _WIN32
#include <windows.h>

namespace {

TEST(VersionResource, TheDllCarriesTheProjectVersion) {
    const std::string dll = std::string(VS_BIN_DIR) + "/veloshell.dll";
    DWORD ignored = 0;
    // A size of zero also results when the DLL cannot be found, so a wrong VS_BIN_DIR fails here
    // too.
    const DWORD size = GetFileVersionInfoSizeA(dll.c_str(), &ignored);
    ASSERT_GT(size, 0u) << dll << " has no version resource";
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoA(dll.c_str(), 0, size, data.data()));

    // VerQueryValueA hands back pointers into data rather than copies, so the buffer must stay
    // alive and unchanged while they are read.
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void **>(&fixed), &length));
    // Each 32-bit half packs two 16-bit numbers. Version 1.2.3 would give 0x00010002 in the MS
    // half and 3 in the high word of the LS half.
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), VELOSHELL_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), VELOSHELL_VERSION_MINOR);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), VELOSHELL_VERSION_PATCH);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);

    for (const char *key : {"FileVersion", "ProductVersion"}) {
        char *text = nullptr;
        // The block name joins a language id and a code page in hex; strings stored under another
        // pair would not be found.
        const std::string path = std::string("\\StringFileInfo\\040904B0\\") + key;
        ASSERT_TRUE(VerQueryValueA(data.data(), path.c_str(), reinterpret_cast<void **>(&text), &length)) << key;
        EXPECT_STREQ(text, VELOSHELL_VERSION) << key;
    }
    char *description = nullptr;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\StringFileInfo\\040904B0\\FileDescription",
                               reinterpret_cast<void **>(&description), &length));
    EXPECT_STRNE(description, "");
}

} // namespace
#endif
