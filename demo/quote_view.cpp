/*
 * Decodes two binary record layouts into the same QuoteView, reading each field at a fixed byte
 * offset, so the offsets have to follow the provider's layout exactly. ReadHostQuote handles
 * length-prefixed strings and 80-bit numbers with five levels; ReadQuoteRecord handles doubles and
 * 32-bit volumes with ten. Names stay in GBK until ToTerminal converts them for output, and
 * DisplayWidth measures them in that form.
 */
#include "quote_view.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace velohost {

namespace {

// 80-bit extended to double, by hand: the host side of the boundary reads the 10 bytes.
double Extended(const unsigned char *p) {
    // The low 8 bytes are the mantissa with its leading 1 stored explicitly; the top 2 hold the
    // sign and a 15-bit exponent. This reading assumes a little-endian machine.
    uint64_t mantissa;
    std::memcpy(&mantissa, p, 8);
    uint16_t top;
    std::memcpy(&top, p + 8, 2);
    int exponent = top & 0x7FFF;
    bool negative = (top & 0x8000) != 0;
    // Zero has no leading 1 to scale; returning here keeps its sign and skips thousands of
    // halvings.
    if (exponent == 0 && mantissa == 0) return negative ? -0.0 : 0.0;
    double value = static_cast<double>(mantissa) / 9223372036854775808.0; // 2^63
    // The exponent is stored with 16383 added. For 10.0 it is 16386 and the mantissa gives 1.25,
    // so three doublings yield 10.
    int shift = exponent - 16383;
    while (shift > 0) {
        value *= 2;
        --shift;
    }
    while (shift < 0) {
        value /= 2;
        ++shift;
    }
    return negative ? -value : value;
}

// Copying the bytes avoids reading through a pointer that may not be aligned for a double.
double Double(const unsigned char *p) {
    double v;
    std::memcpy(&v, p, 8);
    return v;
}

uint32_t U32(const unsigned char *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The first byte is the length and the text follows without needing a terminator, so one string
// spans at most 256 bytes.
std::string ShortString(const unsigned char *p) { return std::string(reinterpret_cast<const char *>(p + 1), p[0]); }

} // namespace

QuoteView ReadHostQuote(const void *record) {
    const auto *p = static_cast<const unsigned char *>(record);
    QuoteView v;
    v.code = ShortString(p);
    std::string market = ShortString(p + 256);
    v.market = market.empty() ? 0 : market[0];
    v.name = ShortString(p + 514);
    v.last = Extended(p + 560);
    v.prevClose = Extended(p + 592);
    v.open = Extended(p + 608);
    v.high = Extended(p + 624);
    v.low = Extended(p + 640);
    v.volume = Extended(p + 656);
    v.amount = Extended(p + 672);
    v.bid1 = Extended(p + 688);
    v.ask1 = Extended(p + 768);
    v.bidVolume1 = Extended(p + 848);
    v.askVolume1 = Extended(p + 928);
    v.upperLimit = Extended(p + 1008);
    v.lowerLimit = Extended(p + 1024);
    for (int i = 0; i < 5; ++i) {
        // Each number takes a 16-byte slot of which 10 bytes are read; the third bid price is at
        // 688 + 32 = 720.
        v.bidPrice[i] = Extended(p + 688 + 16 * i);
        v.askPrice[i] = Extended(p + 768 + 16 * i);
        v.bidVolume[i] = Extended(p + 848 + 16 * i);
        v.askVolume[i] = Extended(p + 928 + 16 * i);
        // A price on either side is enough, so a book with bids only still counts. The last priced
        // level decides: prices at levels 1, 2 and 4 give 4.
        if (v.bidPrice[i] > 0 || v.askPrice[i] > 0) v.levels = i + 1;
    }
    return v;
}

QuoteView ReadQuoteRecord(const void *record) {
    const auto *p = static_cast<const unsigned char *>(record);
    QuoteView v;
    v.market = static_cast<char>(p[4]);
    // The code field is read up to its first zero byte and never beyond 7 bytes, even if it has no
    // terminator.
    v.code = std::string(reinterpret_cast<const char *>(p + 5), strnlen(reinterpret_cast<const char *>(p + 5), 7));
    v.last = Double(p + 16);
    v.open = Double(p + 24);
    v.high = Double(p + 32);
    v.low = Double(p + 40);
    v.prevClose = Double(p + 48);
    v.volume = Double(p + 56);
    v.amount = Double(p + 64);
    v.bid1 = Double(p + 72);
    v.bidVolume1 = U32(p + 152);
    v.ask1 = Double(p + 192);
    v.askVolume1 = U32(p + 272);
    for (int i = 0; i < 10; ++i) {
        // Prices lie 8 bytes apart and volumes 4, in separate blocks for each side: the third bid
        // is at 88 and its volume at 160.
        v.bidPrice[i] = Double(p + 72 + 8 * i);
        v.bidVolume[i] = U32(p + 152 + 4 * i);
        v.askPrice[i] = Double(p + 192 + 8 * i);
        v.askVolume[i] = U32(p + 272 + 4 * i);
        if (v.bidPrice[i] > 0 || v.askPrice[i] > 0) v.levels = i + 1;
    }
    return v;
}

// Reads 8 bytes at offset 520, so the record has to be at least 528 bytes long.
double ReadQuoteSpeed(const void *record) { return Double(static_cast<const unsigned char *>(record) + 520); }

// If conversion fails, the GBK bytes come back unchanged, so the caller always has something to
// print.
std::string ToTerminal(const std::string &gbk) {
#ifdef _WIN32
    // GBK (code page 936) to UTF-16 to UTF-8; the terminal writer takes UTF-8 everywhere.
    int n = MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
    if (n <= 0) return gbk;
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), &wide[0], n);
    int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    if (m <= 0) return gbk;
    std::string out(static_cast<size_t>(m), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, &out[0], m, nullptr, nullptr);
    return out;
#else
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return gbk;
    // A two-byte GBK character becomes three bytes in UTF-8, so twice the input is enough: four
    // characters need 12 bytes and get 24.
    std::string out(gbk.size() * 2 + 8, '\0');
    char *in = const_cast<char *>(gbk.data());
    size_t inLeft = gbk.size(), outLeft = out.size();
    char *dst = &out[0];
    size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return gbk;
    // outLeft is the unused rest of the buffer; without this cut the text would end in zero bytes.
    out.resize(out.size() - outLeft);
    return out;
#endif
}

int DisplayWidth(const std::string &gbk) {
    int width = 0;
    for (size_t i = 0; i < gbk.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(gbk[i]);
        // A lead byte with another byte after it is one character two columns wide. A lead byte
        // cut off at the end counts as one column, and nothing is read past the text.
        if (c >= 0x81 && c <= 0xFE && i + 1 < gbk.size()) {
            width += 2;
            ++i;
        } else {
            width += 1;
        }
    }
    return width;
}

} // namespace velohost
