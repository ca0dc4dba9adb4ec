/*
 * Converts between std::string and length-prefixed fields, bounding the length both ways.
 */
#include "support/short_string.h"

#include <cstring>

namespace vs {

void WriteShortString(uint8_t *field, size_t n, const std::string &text) {
    // The length must fit its single byte.
    if (n > 255) n = 255;
    const size_t length = text.size() < n ? text.size() : n;
    field[0] = static_cast<uint8_t>(length);
    std::memcpy(field + 1, text.data(), length);
    // Clears what a longer earlier text left behind.
    std::memset(field + 1 + length, 0, n - length);
}

std::string ReadShortString(const uint8_t *field, size_t n) {
    size_t length = field[0];
    if (length > n) length = n;
    return std::string(reinterpret_cast<const char *>(field + 1), length);
}

} // namespace vs
