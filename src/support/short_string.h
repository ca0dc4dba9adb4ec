// The host class library's short string[n]: a length byte (0 to n) followed by n
// character bytes; bytes beyond the length are zero in every field the provider fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vs {

// Writes text into a field of n + 1 bytes, cut to its first n bytes.
void WriteShortString(uint8_t *field, size_t n, const std::string &text);
// Reads a field of n + 1 bytes; a length byte above n reads as n.
std::string ReadShortString(const uint8_t *field, size_t n);

// For a field declared as uint8_t[n + 1].
template <size_t N>
void WriteShortString(uint8_t (&field)[N], const std::string &text) {
    static_assert(N >= 1 && N <= 256, "a short string holds at most 255 bytes");
    WriteShortString(field, N - 1, text);
}
template <size_t N>
std::string ReadShortString(const uint8_t (&field)[N]) {
    return ReadShortString(field, N - 1);
}

} // namespace vs
