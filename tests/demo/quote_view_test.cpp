// The demo host writes UTF-8 everywhere and turns GBK names into it itself: on Windows
// through code page 936 (Wine showed the raw GBK bytes as Latin-1 before), on Linux
// through iconv. A name's width counts two columns per double-byte character.
#include <gtest/gtest.h>

#include <string>

#include "quote_view.h"

namespace {

TEST(DemoText, GbkNamesBecomeUtf8AndKeepTheirWidth) {
    const struct {
        std::string gbk, utf8;
        int width;
    } cases[] = {
        {"\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0", "\xE6\xB5\xA6\xE5\x8F\x91\xE9\x93\xB6\xE8\xA1\x8C", 8}, // 浦发银行
        {"\xBB\xA6\xC9\xEE" "300", "\xE6\xB2\xAA\xE6\xB7\xB1" "300", 7},                            // 沪深300
        {"IF2603", "IF2603", 6},
        {"", "", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(velohost::ToTerminal(c.gbk), c.utf8);
        EXPECT_EQ(velohost::DisplayWidth(c.gbk), c.width);
    }
}

} // namespace
