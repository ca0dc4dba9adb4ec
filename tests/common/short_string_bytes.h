// A length-prefixed short-string field of a host record as the bytes a host reads.
#pragma once

#include <cstddef>
#include <string>

namespace vs::testkit {

// The text of the short string at offset in a TQuoteRecord, THostQuote or other record.
inline std::string ShortStringAt(const void *record, size_t offset) {
    const auto *p = static_cast<const unsigned char *>(record) + offset;
    return std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

} // namespace vs::testkit
