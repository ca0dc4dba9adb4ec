/*
 * Orders two strings by their first differing byte after ASCII case folding, and by length when
 * the shorter one runs out first.
 */
#include "platform/text_compare.h"

namespace vs {

namespace {
unsigned char FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }
} // namespace

int CompareTextUserLocale(const std::string &a, const std::string &b) {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; i++) {
        // Unsigned bytes keep 0x80 and above after ASCII; where plain char is signed they would
        // sort first.
        const unsigned char x = FoldAscii(static_cast<unsigned char>(a[i]));
        const unsigned char y = FoldAscii(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace vs
