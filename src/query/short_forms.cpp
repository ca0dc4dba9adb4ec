/*
 * Copies the leading part of a host record while leaving chosen byte ranges of the target
 * untouched. The mode selects a size and a table of ranges, and CopySkipping copies the stretches
 * between them.
 */
#include "query/short_forms.h"

#include <cstddef>
#include <cstring>

#include "veloshell/records.h"

namespace vs {

namespace {

struct Range {
    size_t begin, end;
};

// Copies [0, size) but the skipped ranges, which keep the target's zeros.
void CopySkipping(const void *source, void *target, size_t size, const Range *skip, size_t skips) {
    const auto *from = static_cast<const unsigned char *>(source);
    auto *to = static_cast<unsigned char *>(target);
    size_t at = 0;
    // Ranges must be ascending, disjoint and inside size, otherwise the unsigned subtractions wrap
    // to huge lengths. With size 10 and skips {2,4} and {6,8}, bytes 0-1, 4-5 and 8-9 are copied.
    for (size_t i = 0; i < skips; ++i) {
        std::memcpy(to + at, from + at, skip[i].begin - at);
        at = skip[i].end;
    }
    std::memcpy(to + at, from + at, size - at);
}

} // namespace

void CopyToShortForm(int mode, const void *source, void *target) {
    if (mode == 0) {
        // Padding after the status, the lock slot and the four bytes after it.
        const Range skip[] = {{offsetof(TQuoteRecord, Pad13), offsetof(TQuoteRecord, Last)},
                              {offsetof(TQuoteRecord, Lock), offsetof(TQuoteRecord, Reserved460) + 4}};
        CopySkipping(source, target, VS_QUOTE_RECORD_SHORT_SIZE, skip, 2);
    } else if (mode == 1) {
        // Each range ends at the offset of the next copied field, so a change to the THostQuote
        // layout must be matched here.
        const Range skip[] = {{offsetof(THostQuote, Pad523), offsetof(THostQuote, Reserved528)},
                              {offsetof(THostQuote, Pad1034), offsetof(THostQuote, Reserved1036)},
                              {offsetof(THostQuote, Pad1044), offsetof(THostQuote, Reserved1048)},
                              {offsetof(THostQuote, Pad1060), offsetof(THostQuote, Reserved1064)}};
        CopySkipping(source, target, VS_HOST_QUOTE_SHORT_SIZE, skip, 4);
    }
}

} // namespace vs
