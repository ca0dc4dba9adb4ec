// Reading the provider's host records in place: a THostQuote (or a raw TQuoteRecord) as
// the values a board shows, and GBK texts in the terminal's encoding.
#pragma once

#include <cstdint>
#include <string>

namespace velohost {

struct QuoteView {
    char market = 0;
    std::string code;
    std::string name; // GBK
    double last = 0, prevClose = 0, open = 0, high = 0, low = 0, volume = 0, amount = 0;
    double bid1 = 0, ask1 = 0, bidVolume1 = 0, askVolume1 = 0;
    double upperLimit = 0, lowerLimit = 0;
    // The order book: 10 levels in a raw record, 5 in a host quote record; levels counts
    // those with a bid or an ask price.
    int levels = 0;
    double bidPrice[10] = {}, askPrice[10] = {}, bidVolume[10] = {}, askVolume[10] = {};
};

// A THostQuote of 1392 bytes.
QuoteView ReadHostQuote(const void *record);
// A TQuoteRecord of 552 bytes (the name is not part of it).
QuoteView ReadQuoteRecord(const void *record);
// The rise/fall speed of a TQuoteRecord.
double ReadQuoteSpeed(const void *record);

// GBK to UTF-8, the encoding the demo writes (terminal.h turns it into what the console takes).
std::string ToTerminal(const std::string &gbk);
// Display width of a GBK text: two columns for a double-byte character.
int DisplayWidth(const std::string &gbk);

} // namespace velohost
