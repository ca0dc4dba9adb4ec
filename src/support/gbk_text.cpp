#include "support/gbk_text.h"

#include <cstring>

namespace vs {

namespace {

bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Needs length below size, so that the fill writes at least the terminator.
void CopyPrefix(char *field, size_t size, const char *text, size_t length) {
    if (size == 0) return;
    std::memcpy(field, text, length);
    std::memset(field + length, 0, size - length);
}

} // namespace

size_t GbkCutLength(const char *text, size_t length, size_t maxBytes) {
    size_t at = 0;
    while (at < length) {
        // With maxBytes 2, "A" plus a two-byte character stops at 1, because 1 + 2 exceeds 2.
        const size_t width = (IsGbkLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < length) ? 2 : 1;
        if (at + width > maxBytes) break;
        at += width;
    }
    return at;
}

std::string GbkCut(const std::string &text, size_t maxBytes) {
    return text.substr(0, GbkCutLength(text.data(), text.size(), maxBytes));
}

std::string FieldText(const char *field, size_t size) {
    const void *end = std::memchr(field, 0, size);
    return std::string(field, end ? static_cast<const char *>(end) - field : size);
}

void CopyCodeToField(char *field, size_t size, std::string_view text) {
    if (size == 0) return;
    const size_t length = text.size() < size - 1 ? text.size() : size - 1;
    CopyPrefix(field, size, text.data(), length);
}

void CopyNameToField(char *field, size_t size, const std::string &text) {
    if (size == 0) return;
    CopyPrefix(field, size, text.data(), GbkCutLength(text.data(), text.size(), size - 1));
}

} // namespace vs
