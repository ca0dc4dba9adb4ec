// The x87 80-bit extended format of the host's records, written by hand: a 64-bit
// significand with an explicit integer bit, then a 16-bit word of sign and 15-bit
// exponent, little-endian, 10 bytes. Both conversions are exact.
#pragma once

#include <cstdint>

namespace vs {

constexpr int kExtendedSize = 10;

// NaNs keep their payload and come out quiet, as the x87 load of a double does.
void DoubleToExtended(double value, uint8_t out[kExtendedSize]);
void UInt32ToExtended(uint32_t value, uint8_t out[kExtendedSize]);

} // namespace vs
