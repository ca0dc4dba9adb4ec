/*
 * Turns a real-time record into the host's fixed layout: texts become length-prefixed strings,
 * numbers become extended values. The target is zeroed first and then filled field by field, so
 * whatever the record lacks reads as zero or empty. Nothing is locked here; the record is read
 * under the lock its caller holds.
 */
#include "store/host_quote.h"

#include <cstring>

#include "support/extended.h"
#include "support/gbk_text.h"

namespace vs {

namespace {
constexpr size_t kHostCodeChars = 32;
constexpr size_t kHostNameBytes = 8;

// A short string written into a zeroed field: length byte, then the bytes.
void PutShortString(uint8_t *field, const char *text, size_t length) {
    // The caller caps the length to the field, as it is not checked here; bytes after the text
    // keep the zeros of the memset.
    field[0] = static_cast<uint8_t>(length);
    std::memcpy(field + 1, text, length);
}

} // namespace

void FillHostQuote(const TDataIndex &record, THostQuote *target) {
    if (!target) return;
    std::memset(target, 0, sizeof *target);

    // Straight from the record's fields (no temporary texts: this runs on every push).
    const size_t codeLength = strnlen(record.Code, sizeof record.Code);
    // A code of 34 characters shows its first 32.
    const size_t shown = codeLength < kHostCodeChars ? codeLength : kHostCodeChars;
    PutShortString(target->Code, record.Code, shown);
    PutShortString(target->Code2, record.Code, shown);
    PutShortString(target->Market, &record.Market, 1);
    size_t nameLength = strnlen(record.Name, sizeof record.Name);
    if (nameLength > kHostCodeChars) nameLength = kHostCodeChars;
    // Seven single-byte characters followed by a two-byte one are cut to 7 bytes, since 8 would
    // split the last character.
    PutShortString(target->Name, record.Name, GbkCutLength(record.Name, nameLength, kHostNameBytes));

    if (const TQuoteRecord *quote = record.Quote.get()) {
        DoubleToExtended(quote->Last, target->Last);
        DoubleToExtended(quote->PrevClose, target->PrevClose);
        DoubleToExtended(quote->Open, target->Open);
        DoubleToExtended(quote->High, target->High);
        DoubleToExtended(quote->Low, target->Low);
        DoubleToExtended(quote->Volume, target->Volume);
        DoubleToExtended(quote->Amount, target->Amount);
        // Only the host's levels are carried; deeper ones stay in the quote block.
        for (int level = 0; level < VS_HOST_BOOK_LEVELS; level++) {
            DoubleToExtended(quote->BidPrice[level], target->BidPrice[level]);
            DoubleToExtended(quote->AskPrice[level], target->AskPrice[level]);
            UInt32ToExtended(quote->BidVolume[level], target->BidVolume[level]);
            UInt32ToExtended(quote->AskVolume[level], target->AskVolume[level]);
        }
    }
    if (const TPriceInfoExtra *info = record.PriceInfo.get()) {
        DoubleToExtended(info->UpLimitPrice, target->UpLimit);
        DoubleToExtended(info->DownLimitPrice, target->DownLimit);
        DoubleToExtended(info->ThirdPrice, target->ThirdPrice);
    }
    PutShortString(target->Flag, "0", 1);
}

} // namespace vs
