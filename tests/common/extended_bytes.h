// An 80-bit extended field as a byte string: tests compare the exact ten bytes a host reads,
// and a failing comparison prints them.
#pragma once

#include <cstdint>
#include <string>

#include "support/extended.h"

namespace vs::testkit {

// The ten bytes at a record's extended field.
inline std::string ExtendedAt(const uint8_t *field) {
    return std::string(reinterpret_cast<const char *>(field), kExtendedSize);
}

// The ten bytes the module writes for a value.
inline std::string ExtendedOf(double value) {
    uint8_t bytes[kExtendedSize];
    DoubleToExtended(value, bytes);
    return ExtendedAt(bytes);
}
inline std::string ExtendedOf(uint32_t value) {
    uint8_t bytes[kExtendedSize];
    UInt32ToExtended(value, bytes);
    return ExtendedAt(bytes);
}

} // namespace vs::testkit
