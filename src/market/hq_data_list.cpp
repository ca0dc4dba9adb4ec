/*
 * Orders list keys through one comparison template, instantiated once with folding and once
 * without, so both orders share the same rule for keys of unequal length.
 */
#include "market/hq_data_list.h"

namespace vs {

namespace {

unsigned char UpperAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

template <bool kFold>
int CompareBytes(const std::string &a, const std::string &b) {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; i++) {
        // A plain char may be signed, which would sort byte 0xB0 before 'A'; as an unsigned value
        // it is 176 and sorts after.
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (kFold) {
            x = UpperAscii(x);
            y = UpperAscii(y);
        }
        if (x != y) return x < y ? -1 : 1;
    }
    // Reached when the common part is equal: "600" against "6000" gives -1.
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace

int CompareHQKeysCaseSensitive(const std::string &a, const std::string &b) { return CompareBytes<false>(a, b); }
int CompareHQKeysCaseInsensitive(const std::string &a, const std::string &b) { return CompareBytes<true>(a, b); }

} // namespace vs
