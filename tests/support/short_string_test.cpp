/*
 * Pins down a text field made of one length byte followed by n data bytes. Text is written into a
 * raw byte array, inspected there byte by byte, then read back. Text longer than n is cut, and
 * unused data bytes become zero.
 */
#include "support/short_string.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vs {
namespace {

TEST(ShortStringTest, WritesLengthBytesAndZeroesTheRest) {
    const struct {
        const char *text;
        size_t n;
        const char *stored;
    } cases[] = {
        {"", 8, ""}, {"abc", 8, "abc"}, {"12345678", 8, "12345678"}, {"123456789", 8, "12345678"}, {"0", 1, "0"},
        {"xy", 1, "x"},
    };
    for (const auto &c : cases) {
        uint8_t field[12];
        // The 0xAB fill makes untouched bytes visible: with n = 1, "xy" must give the bytes 1 and
        // 'x', and field[2] must still be 0xAB.
        std::memset(field, 0xAB, sizeof field);
        WriteShortString(field, c.n, c.text);
        const size_t length = std::strlen(c.stored);
        EXPECT_EQ(field[0], length) << c.text;
        EXPECT_EQ(std::memcmp(field + 1, c.stored, length), 0) << c.text;
        for (size_t i = 1 + length; i <= c.n; i++) EXPECT_EQ(field[i], 0) << c.text << " byte " << i;
        EXPECT_EQ(field[c.n + 1], 0xAB) << "written beyond the field: " << c.text;
        EXPECT_EQ(ReadShortString(field, c.n), c.stored);
    }
}

TEST(ShortStringTest, LongFieldsAndBadLengthBytes) {
    uint8_t field[256];
    const std::string text(300, 'x');
    // With no n passed, the array size sets it: 256 bytes leave 255 for data, so 300 characters
    // are cut to 255.
    WriteShortString(field, text);
    EXPECT_EQ(field[0], 255);
    EXPECT_EQ(ReadShortString(field), std::string(255, 'x'));

    uint8_t small[3] = {9, 'a', 'b'}; // a length byte above n reads as n
    EXPECT_EQ(ReadShortString(small), "ab");
    const std::string withZero("a\0b", 3); // bytes are bytes
    WriteShortString(field, withZero);
    EXPECT_EQ(ReadShortString(field), withZero);
}

} // namespace
} // namespace vs
