// Trim, IntToStr and the integer reading of the host's class library.
#include "support/pascal_text.h"

namespace vs {

std::string Trim(const std::string &s) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    size_t first = 0, last = s.size();
    while (first < last && blank(s[first])) ++first;
    while (last > first && blank(s[last - 1])) --last;
    return s.substr(first, last - first);
}

std::string IntToStr(int64_t v) { return std::to_string(v); }

namespace {

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// Reads s as an integer of the given width (32 or 64 bits) into *out, by the library's rules.
// The library's 64-bit build reads a 32-bit integer as a 64-bit one and keeps the low 32 bits
// ("4294967296" reads as 0); the 32-bit library the host runs on refuses such values, and so
// does this.
bool ParseInteger(const std::string &s, int bits, uint64_t *out) {
    size_t i = 0, n = s.size();
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int base = 10;
    if (i < n && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i < n && s[i] == '%') {
        base = 2;
        ++i;
    } else if (i < n && s[i] == '&') {
        base = 8;
        ++i;
    }
    if (i == n) return false;
    const uint64_t all_bits = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    // Decimal text must fit the signed range; other bases may fill every bit.
    const uint64_t limit = base != 10 ? all_bits : (all_bits >> 1) + (negative ? 1 : 0);
    uint64_t value = 0;
    for (; i < n; ++i) {
        int d = DigitValue(s[i]);
        if (d >= base) return false;
        if (value > (limit - d) / base) return false;
        value = value * base + d;
    }
    if (negative) value = ~value + 1;
    *out = value & all_bits;
    return true;
}

} // namespace

int32_t StrToIntDef(const std::string &s, int32_t def) {
    uint64_t v;
    return ParseInteger(s, 32, &v) ? static_cast<int32_t>(static_cast<uint32_t>(v)) : def;
}

int64_t StrToInt64Def(const std::string &s, int64_t def) {
    uint64_t v;
    return ParseInteger(s, 64, &v) ? static_cast<int64_t>(v) : def;
}

} // namespace vs
