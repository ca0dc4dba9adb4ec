#include "support/gbk_text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vs {
namespace {

TEST(GbkTextTest, CutsAtACharacterBoundary) {
    // "浦发银行" is four double-byte characters in GBK; "A股" is one byte, then two.
    const std::string name = "浦发银行";
    ASSERT_EQ(name.size(), 8u) << "sources are compiled to GBK";
    const struct {
        std::string text;
        size_t max;
        size_t kept;
    } cases[] = {
        {name, 8, 8}, {name, 7, 6}, {name, 1, 0}, {name, 0, 0}, {name, 100, 8},
        {"A股", 2, 1}, {"A股", 3, 3}, {"AB", 1, 1},
        {"\x81\x40x", 1, 0},          // lowest lead byte
        {"\xFE\xFEx", 2, 2},          // highest lead byte
        {"\x80\xFF\x41", 2, 2},       // 0x80 and 0xFF lead nothing
        {"ab\xB0", 3, 3},             // a lead byte at the end, without trail, is one character
        {"\xB0\xA1\xB0\xA1", 3, 2},
        {"\xB0" "A\xB0", 2, 2},        // a trail byte in ASCII range still belongs to its lead
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GbkCutLength(c.text.data(), c.text.size(), c.max), c.kept) << c.text << " / " << c.max;
        EXPECT_EQ(GbkCut(c.text, c.max), c.text.substr(0, c.kept));
    }
}

struct Fields {
    char before = 'B';
    char field[8];
    char after = 'A';
};

TEST(GbkTextTest, FieldCopiesStayInsideAndAreTerminated) {
    const struct {
        bool name;
        std::string text;
        const char *stored;
    } cases[] = {
        {false, "600000", "600000"},
        {false, "1234567", "1234567"},
        {false, "12345678901", "1234567"},   // codes: cut by bytes
        {false, "浦发银行", "浦发银\xD0"},    // bytes, even inside a character
        {true, "浦发银行", "浦发银"},          // names: at the boundary
        {true, "A浦发银行", "A浦发银"},
        {true, "", ""},
    };
    for (const auto &c : cases) {
        Fields f;
        std::memset(f.field, 0x5A, sizeof f.field);
        if (c.name) CopyNameToField(f.field, c.text);
        else CopyCodeToField(f.field, c.text);
        EXPECT_STREQ(f.field, c.stored) << c.text;
        for (size_t i = std::strlen(c.stored); i < sizeof f.field; i++) EXPECT_EQ(f.field[i], 0) << c.text;
        EXPECT_EQ(f.before, 'B');
        EXPECT_EQ(f.after, 'A');
        EXPECT_EQ(FieldText(f.field), c.stored);
    }
    char full[4] = {'a', 'b', 'c', 'd'}; // no terminator: read to the field's end
    EXPECT_EQ(FieldText(full), "abcd");
}

} // namespace
} // namespace vs
