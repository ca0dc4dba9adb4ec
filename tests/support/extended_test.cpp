/*
 * Compares the conversions from double and uint32_t to the extended format, byte for byte, with
 * what the x87 unit stores. The function under test fills one buffer, an Oracle overload fills a
 * second, and memcmp decides, so the sign of zero and the payload of a NaN count too. The last
 * test uses literal bytes instead, which pins byte order and exponent bias without the hardware.
 */
#include "support/extended.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace vs {
namespace {

// Where long double is a plain double or a 128-bit type, Oracle would copy bytes of another layout
// and every comparison would mean nothing.
static_assert(LDBL_MANT_DIG == 64, "the oracle is the x87 80-bit long double");

// The hardware's conversion; volatile keeps the compiler from folding it.
void Oracle(double value, uint8_t out[kExtendedSize]) {
    volatile double in = value;
    volatile long double wide = in;
    long double copy = wide;
    // A long double occupies more memory than its value needs. The value bytes come first, and the
    // padding after them is indeterminate, so it must stay out of the comparison.
    std::memcpy(out, &copy, kExtendedSize);
}
void Oracle(uint32_t value, uint8_t out[kExtendedSize]) {
    volatile uint32_t in = value;
    volatile long double wide = in;
    long double copy = wide;
    std::memcpy(out, &copy, kExtendedSize);
}

double FromBits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

::testing::AssertionResult SameAsHardware(double value) {
    uint8_t mine[kExtendedSize], oracle[kExtendedSize];
    DoubleToExtended(value, mine);
    Oracle(value, oracle);
    if (std::memcmp(mine, oracle, kExtendedSize) == 0) return ::testing::AssertionSuccess();
    // The bit pattern is printed because decimal text would not tell one NaN from another.
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return ::testing::AssertionFailure() << "double bits 0x" << std::hex << bits;
}

TEST(ExtendedTest, DoublesOfEveryClassConvertExactly) {
    using L = std::numeric_limits<double>;
    // Some of the NaNs are signalling, such as 0xFFF0000000000001. Loading one into the x87 unit
    // sets its quiet bit and keeps the payload, so the conversion must do the same to match.
    const double values[] = {
        0.0, -0.0, 1.0, -1.0, 0.1, 12.34, 3.14159, 1e-300, 1e300, 123456789.125, 4294967295.0,
        L::max(), -L::max(), L::min(), -L::min(), L::denorm_min(), -L::denorm_min(),
        L::min() / 3, L::denorm_min() * 3, FromBits(0x000FFFFFFFFFFFFFull), FromBits(0x0008000000000000ull),
        L::infinity(), -L::infinity(), L::quiet_NaN(), -L::quiet_NaN(),
        FromBits(0x7FF8000000000123ull), FromBits(0xFFF0000000000001ull), FromBits(0x7FF4000000000000ull),
        FromBits(0x7FFFFFFFFFFFFFFFull),
    };
    for (double value : values) EXPECT_TRUE(SameAsHardware(value));
}

TEST(ExtendedTest, RandomBitPatternsConvertExactly) {
    std::mt19937_64 random(20261222);
    int failures = 0;
    for (int i = 0; i < 200000 && failures < 5; i++) {
        uint64_t bits = random();
        // A random pattern has a zero exponent only about once in 2048 draws, so a quarter of the
        // rounds clear the exponent field and another quarter fill it.
        if (i % 4 == 1) bits &= 0x800FFFFFFFFFFFFFull; // subnormals
        if (i % 4 == 2) bits |= 0x7FF0000000000000ull;  // infinities and NaNs
        if (!SameAsHardware(FromBits(bits))) {
            ADD_FAILURE() << "bits 0x" << std::hex << bits;
            failures++;
        }
    }
}

TEST(ExtendedTest, UnsignedIntegersConvertExactly) {
    std::mt19937 random(7);
    std::vector<uint32_t> values = {0u, 1u, 2u, 3u, 100u, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    // Each power of two puts the leading one at another position, so every normalising shift from
    // 0 to 31 is used.
    for (int bit = 0; bit < 32; bit++) values.push_back(1u << bit);
    for (int i = 0; i < 100000; i++) values.push_back(random());
    int failures = 0;
    for (uint32_t value : values) {
        uint8_t mine[kExtendedSize], oracle[kExtendedSize];
        UInt32ToExtended(value, mine);
        Oracle(value, oracle);
        // The counter moves only on a mismatch, and reports stop after five while the loop runs
        // on.
        if (std::memcmp(mine, oracle, kExtendedSize) != 0 && failures++ < 5) ADD_FAILURE() << value;
    }
}

TEST(ExtendedTest, KnownEncodings) {
    // 1.0: integer bit alone, exponent 16383; -2.0; a volume of 2^32-1.
    const struct {
        // Least significant byte first: the significand, then sign and exponent in two bytes. For
        // -2.0 the exponent is 16383 + 1 = 0x4000, the sign makes it 0xC000, and it is stored as
        // 00 C0.
        double value;
        uint8_t bytes[kExtendedSize];
    } cases[] = {
        {1.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
        {-2.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}},
        {0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        uint8_t out[kExtendedSize];
        DoubleToExtended(c.value, out);
        EXPECT_EQ(std::memcmp(out, c.bytes, kExtendedSize), 0) << c.value;
    }
    uint8_t out[kExtendedSize];
    UInt32ToExtended(0xFFFFFFFFu, out);
    // The 32 ones move to the top half of the significand, and the exponent is 16383 + 31 =
    // 0x401E, stored as 1E 40.
    const uint8_t max32[kExtendedSize] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x1E, 0x40};
    EXPECT_EQ(std::memcmp(out, max32, kExtendedSize), 0);
}

} // namespace
} // namespace vs
