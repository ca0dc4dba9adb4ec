#include "store/host_quote.h"

#include <cstring>

#include "support/extended.h"
#include "support/gbk_text.h"
#include "support/short_string.h"

namespace vs {

namespace {
constexpr size_t kHostCodeChars = 32;
constexpr size_t kHostNameBytes = 8;
} // namespace

void FillHostQuote(const TDataIndex &record, THostQuote *target) {
    if (!target) return;
    std::memset(target, 0, sizeof *target);

    const std::string code = FieldText(record.Code).substr(0, kHostCodeChars);
    WriteShortString(target->Code, code);
    WriteShortString(target->Code2, code);
    WriteShortString(target->Market, std::string(1, record.Market));
    WriteShortString(target->Name, GbkCut(FieldText(record.Name).substr(0, kHostCodeChars), kHostNameBytes));

    if (const TQuoteRecord *quote = record.Quote.get()) {
        DoubleToExtended(quote->Last, target->Last);
        DoubleToExtended(quote->PrevClose, target->PrevClose);
        DoubleToExtended(quote->Open, target->Open);
        DoubleToExtended(quote->High, target->High);
        DoubleToExtended(quote->Low, target->Low);
        DoubleToExtended(quote->Volume, target->Volume);
        DoubleToExtended(quote->Amount, target->Amount);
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
    WriteShortString(target->Flag, "0");
}

} // namespace vs
