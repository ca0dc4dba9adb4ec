// The x87 80-bit extended format of the host's records, written by hand: a 64-bit
// significand with an explicit integer bit, then a 16-bit word of sign and 15-bit
// exponent, little-endian, 10 bytes. Both conversions are exact. They are inline: a host
// quote record takes 27 of them on every push.
#pragma once

#include <cstdint>
#include <cstring>

namespace vs {

constexpr int kExtendedSize = 10;

namespace extended_detail {

constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;
constexpr uint64_t kIntegerBit = 1ULL << 63;
constexpr uint64_t kQuietBit = 1ULL << 62;

// Both builds are little-endian (x86), as the format is.
inline void Store(uint64_t significand, uint16_t signExponent, uint8_t out[kExtendedSize]) {
    std::memcpy(out, &significand, 8);
    std::memcpy(out + 8, &signExponent, 2);
}

// v is not 0.
inline int HighestBit(uint64_t v) { return 63 - __builtin_clzll(v); }

} // namespace extended_detail

// NaNs keep their payload and come out quiet, as the x87 load of a double does.
inline void DoubleToExtended(double value, uint8_t out[kExtendedSize]) {
    using namespace extended_detail;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t top = static_cast<uint32_t>(bits >> 52); // sign and exponent
    const uint32_t exponent = top & 0x7FF;
    const uint16_t sign = static_cast<uint16_t>((top & 0x800) << 4);
    if (__builtin_expect(exponent - 1 < 0x7FE, 1)) { // neither 0 nor 0x7FF
        // The shift keeps the fraction and the exponent's lowest bit, where the integer bit goes.
        Store((bits << 11) | kIntegerBit, sign | static_cast<uint16_t>(exponent - kDoubleBias + kExtendedBias), out);
        return;
    }
    const uint64_t fraction = bits & ((1ULL << 52) - 1);
    if (exponent == 0x7FF) {
        // Infinity keeps only the integer bit; a NaN keeps its payload and is made quiet.
        uint64_t significand = kIntegerBit | (fraction << 11);
        if (fraction) significand |= kQuietBit;
        Store(significand, sign | 0x7FFF, out);
        return;
    }
    if (fraction == 0) {
        Store(0, sign, out);
        return;
    }
    // A subnormal double is a normal extended: value = fraction * 2^-1074.
    const int highest = HighestBit(fraction);
    const int biased = highest - 1074 + kExtendedBias;
    Store(fraction << (63 - highest), sign | static_cast<uint16_t>(biased), out);
}

inline void UInt32ToExtended(uint32_t value, uint8_t out[kExtendedSize]) {
    using namespace extended_detail;
    if (value == 0) {
        Store(0, 0, out);
        return;
    }
    const int top = HighestBit(value);
    Store(static_cast<uint64_t>(value) << (63 - top), static_cast<uint16_t>(kExtendedBias + top), out);
}

} // namespace vs
