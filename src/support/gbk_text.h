// Cutting texts to fixed byte sizes. Names are GBK (code page 936) texts and are cut at a
// character boundary: a byte 0x81..0xFE leads a two-byte character. Codes are cut by bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vs {

// The length of the longest start of text that has at most maxBytes bytes and does not
// end inside a double-byte character. A lead byte at the very end of the text, without
// its trail byte, counts as one character.
size_t GbkCutLength(const char *text, size_t length, size_t maxBytes);
std::string GbkCut(const std::string &text, size_t maxBytes);

// The text of a char[size] field: up to its first zero byte, at most size bytes.
std::string FieldText(const char *field, size_t size);

// Copy into a char[size] field: at most size - 1 bytes, zero-terminated, the rest of the
// field zero-filled; never writes beyond the field.
void CopyCodeToField(char *field, size_t size, std::string_view text); // cut by bytes
void CopyNameToField(char *field, size_t size, const std::string &text); // cut at a GBK boundary

template <size_t N>
void CopyCodeToField(char (&field)[N], std::string_view text) {
    CopyCodeToField(field, N, text);
}
template <size_t N>
void CopyNameToField(char (&field)[N], const std::string &text) {
    CopyNameToField(field, N, text);
}
template <size_t N>
std::string FieldText(const char (&field)[N]) {
    return FieldText(field, N);
}

} // namespace vs
