/*
 * Writes a small ini file into a scratch folder and checks the key and value pairs that
 * LoadCodeMap lists from it, with its default opener and with the portable one.
 */
#include "config/code_map.h"

#include <gtest/gtest.h>

#include "scratch_folder.h"

namespace vs {
namespace {

TEST(CodeMapTest, EntriesOfCodeListInFileOrder) {
    testkit::ScratchFolder folder;
    // The [Other] section, the comment line and the line without '=' give no entry. The second
    // [codelist] header adds nothing either, so IF2601 is absent from the expected list.
    folder.Write("CodeToInfoCode.ini", "[Other]\r\n1,000001=X\r\n[CodeList]\r\n2,300001 = SZ300001\r\n"
                                       "1,600000=SH600000\r\n; 1,600001=comment\r\nnovalue\r\n9,430001=\r\n"
                                       "1,600000=second\r\nI,00700=\"HK00700\"\r\n[codelist]\r\n5,IF2601=late\r\n");
    std::vector<CodeMapEntry> expected = {
        {"2,300001", "SZ300001"}, {"1,600000", "SH600000"}, {"9,430001", ""},
        {"1,600000", "SH600000"}, // a repeated key reads its first line's value
        {"I,00700", "HK00700"},
    };
    EXPECT_EQ(LoadCodeMap(folder.Path()), expected);
    EXPECT_EQ(LoadCodeMap(folder.Path(), OpenPortableIniFile), expected);
}

TEST(CodeMapTest, MissingFileGivesNoEntries) {
    testkit::ScratchFolder folder;
    EXPECT_TRUE(LoadCodeMap(folder.Path()).empty());
}

} // namespace
} // namespace vs
