/*
 * Builds the ten bytes of an extended value with integer operations: a nonzero finite input
 * becomes a significand with its leading one at bit 63 and a rebased exponent, which Store lays
 * out.
 */
#include "support/extended.h"

#include <cstring>

namespace vs {

namespace {

constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;
constexpr uint64_t kIntegerBit = 1ULL << 63;
constexpr uint64_t kQuietBit = 1ULL << 62;

void Store(uint64_t significand, uint16_t signExponent, uint8_t out[kExtendedSize]) {
    for (int i = 0; i < 8; i++) out[i] = static_cast<uint8_t>(significand >> (8 * i));
    out[8] = static_cast<uint8_t>(signExponent);
    out[9] = static_cast<uint8_t>(signExponent >> 8);
}

// v is not 0.
int HighestBit(uint64_t v) { return 63 - __builtin_clzll(v); }

} // namespace

void DoubleToExtended(double value, uint8_t out[kExtendedSize]) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint16_t sign = static_cast<uint16_t>((bits >> 63) << 15);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((1ULL << 52) - 1);

    if (exponent == 0x7FF) {
        // Infinity keeps only the integer bit; a NaN keeps its payload and is made quiet.
        uint64_t significand = kIntegerBit | (fraction << 11);
        // The double's quiet flag, bit 51, lands on bit 62 after the shift; a signalling NaN
        // arrives with it clear.
        if (fraction) significand |= kQuietBit;
        Store(significand, sign | 0x7FFF, out);
        return;
    }
    if (exponent == 0) {
        if (fraction == 0) {
            // The sign is kept, so -0.0 stays a negative zero.
            Store(0, sign, out);
            return;
        }
        // A subnormal double is a normal extended: value = fraction * 2^-1074.
        const int top = HighestBit(fraction);
        // The smallest subnormal has fraction 1 and top 0, giving exponent 15309 and significand 1
        // << 63.
        const int biased = top - 1074 + kExtendedBias;
        Store(fraction << (63 - top), sign | static_cast<uint16_t>(biased), out);
        return;
    }
    const int biased = exponent - kDoubleBias + kExtendedBias;
    // 1.5 has fraction 1 << 51, giving significand 0xC000000000000000 and exponent 16383.
    Store(kIntegerBit | (fraction << 11), sign | static_cast<uint16_t>(biased), out);
}

void UInt32ToExtended(uint32_t value, uint8_t out[kExtendedSize]) {
    if (value == 0) {
        Store(0, 0, out);
        return;
    }
    const int top = HighestBit(value);
    // For 10, top is 3: the significand is 10 << 60 and the exponent 16386.
    Store(static_cast<uint64_t>(value) << (63 - top), static_cast<uint16_t>(kExtendedBias + top), out);
}

} // namespace vs
