/*
 * Reads one ini file through ReadIniInteger and ReadIniBool and checks which texts count as
 * numbers and when the default comes back instead.
 */
#include "config/ini_values.h"

#include <gtest/gtest.h>

#include "scratch_folder.h"

namespace vs {
namespace {

TEST(IniValuesTest, IntegersAndBooleansFollowStrToIntDef) {
    testkit::ScratchFolder folder;
    folder.Write("v.ini", "[S]\r\ndec= 42 \r\nneg=-7\r\nhex=$1F\r\nhex0x=0x10\r\nmixed=12abc\r\nempty=\r\n"
                          "quoted=\"8\"\r\nzero=0\r\ntwo=2\r\nword=yes\r\nbig=2147483648\r\n");
    struct Case {
        const char *key;
        int32_t value; // with the default -1
    };
    // $1F and 0x10 are both hexadecimal: 1*16+15 = 31 and 1*16+0 = 16. 2147483648 is one above the
    // largest int32_t, so it gives the default.
    const Case cases[] = {{"dec", 42},    {"neg", -7},    {"hex", 31},  {"hex0x", 16}, {"mixed", -1}, {"empty", -1},
                          {"quoted", 8},  {"zero", 0},    {"two", 2},   {"word", -1},  {"big", -1},   {"missing", -1}};
    std::unique_ptr<IniFile> ini = OpenIniFile(folder.File("v.ini"));
    for (const Case &c : cases) EXPECT_EQ(ReadIniInteger(*ini, "S", c.key, -1), c.value) << c.key;

    EXPECT_FALSE(ReadIniBool(*ini, "S", "zero", true));
    EXPECT_TRUE(ReadIniBool(*ini, "S", "two", false));
    // A negative number is true as well: what counts is that -7 is not zero.
    EXPECT_TRUE(ReadIniBool(*ini, "S", "neg", false));
    EXPECT_FALSE(ReadIniBool(*ini, "S", "word", false)); // not a number: the default
    EXPECT_TRUE(ReadIniBool(*ini, "S", "word", true));
    EXPECT_FALSE(ReadIniBool(*ini, "S", "missing", false));
}

} // namespace
} // namespace vs
