// FloatToStr, FormatFloat and the four-place rounding of the host's class library.
//
// The library does not round from the exact binary value: it first takes the value's 17
// significant decimal digits (correctly rounded) and then rounds those half away from zero to
// the digits it shows. The double nearest 0.00035 lies just below it, but its 17 digits are
// 3.5000000000000000E-4, so "0.0000" shows "0.0004". Everything below works on those digits as
// text, so no floating-point arithmetic (and no x87 excess precision) takes part.
#include "support/pascal_text.h"

#include <charconv>
#include <cmath>

namespace vs {
namespace {

// |x| = 0.digits * 10^(exponent + 1), i.e. digits[0] is the 10^exponent digit.
struct DecimalDigits {
    std::string digits; // 17 (or more) digits, the first nonzero
    int exponent = 0;
};

DecimalDigits ToDecimal(double magnitude, int significant = 17) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, significant - 1);
    std::string text(buf, res.ptr); // d.dddddddddddddddde[+-]XX
    DecimalDigits d;
    size_t e = text.find('e');
    d.digits = text.substr(0, 1) + text.substr(2, e - 2);
    d.exponent = std::stoi(text.substr(e + 1));
    return d;
}

// Adds one to a decimal digit string; "999" becomes "1000".
void Increment(std::string &digits) {
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

std::string NonFinite(double x) {
    if (std::isnan(x)) return "Nan";
    return x > 0 ? "+Inf" : "-Inf";
}

// The decimal digits of round(|x| * 10^places), half away from zero on the 17 digits; an
// empty string for zero.
std::string ScaledDigits(const DecimalDigits &d, int places) {
    long kept = static_cast<long>(d.exponent) + 1 + places; // digits left of the rounding point
    if (kept < 0) return "";
    if (kept >= static_cast<long>(d.digits.size())) return d.digits + std::string(kept - d.digits.size(), '0');
    std::string out = d.digits.substr(0, kept);
    if (d.digits[kept] >= '5') Increment(out);
    return out;
}

// The general format with 15 digits, rounded from the given count of significant digits.
std::string GeneralText(double x, int significant) {
    if (!std::isfinite(x)) return NonFinite(x);
    if (x == 0) return "0";
    DecimalDigits d = ToDecimal(std::fabs(x), significant);
    const size_t precision = 15;
    std::string digits = d.digits.substr(0, precision);
    int exponent = d.exponent;
    if (d.digits[precision] >= '5') {
        Increment(digits);
        if (digits.size() > precision) { // 999... carried into a new digit
            digits.pop_back();
            ++exponent;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = x < 0 ? "-" : "";
    if (exponent >= -5 && exponent < static_cast<int>(precision)) {
        if (exponent < 0) return out + "0." + std::string(-exponent - 1, '0') + digits;
        size_t int_len = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= int_len) return out + digits + std::string(int_len - digits.size(), '0');
        return out + digits.substr(0, int_len) + "." + digits.substr(int_len);
    }
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    return out + "E" + std::to_string(exponent);
}

} // namespace

std::string FloatToStr(double x) { return GeneralText(x, 17); }

namespace {

// One section of a format pattern, as the parts that shape the number.
struct Section {
    std::string text;
    int int_places = 0;      // placeholders before the point
    int int_zeros = 0;       // '0' placeholders before the point: the least integer digits
    int frac_places = 0;     // placeholders after the point: the places rounded to
    int frac_required = 0;   // places up to the last '0' after the point: always shown
    bool grouping = false;   // a ',' anywhere
};

// Splits a pattern into its sections at the ';' outside quotes.
std::vector<std::string> SplitSections(const std::string &format) {
    std::vector<std::string> sections(1);
    char quote = 0;
    for (char c : format) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

Section Analyse(const std::string &text) {
    Section s;
    s.text = text;
    char quote = 0;
    bool after_point = false;
    for (char c : text) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '.') {
            after_point = true;
        } else if (c == ',') {
            s.grouping = true;
        } else if (c == '0' || c == '#') {
            if (!after_point) {
                ++s.int_places;
                if (c == '0') ++s.int_zeros;
            } else {
                ++s.frac_places;
                if (c == '0') s.frac_required = s.frac_places;
            }
        }
    }
    return s;
}

// Lays |x| out by a section whose placeholders are known; the sign is the caller's.
std::string Layout(const Section &s, double x) {
    std::string scaled = x == 0 ? "" : ScaledDigits(ToDecimal(std::fabs(x)), s.frac_places);
    bool rounds_to_zero = scaled.find_first_not_of('0') == std::string::npos;
    if (scaled.size() < static_cast<size_t>(s.frac_places) + 1)
        scaled.insert(0, s.frac_places + 1 - scaled.size(), '0');
    std::string int_part = scaled.substr(0, scaled.size() - s.frac_places);
    std::string frac_part = scaled.substr(scaled.size() - s.frac_places);

    int_part.erase(0, int_part.find_first_not_of('0'));
    if (int_part.size() < static_cast<size_t>(s.int_zeros)) int_part.insert(0, s.int_zeros - int_part.size(), '0');
    // Optional places are dropped when zero, except that the library keeps them all for a
    // nonzero value that rounds to zero ("0.##" shows 0.001 as "0.00").
    if (!(rounds_to_zero && x != 0)) {
        while (frac_part.size() > static_cast<size_t>(s.frac_required) && frac_part.back() == '0') frac_part.pop_back();
    }

    // Integer placeholders take the integer digits from the right, the first one also every
    // digit beyond them; places take the fraction digits from the left. Other characters stay
    // where they are, so "0\"x\"0" shows 12 as "1x2".
    std::string out;
    const long int_len = static_cast<long>(int_part.size());
    long next_digit = 0; // index into int_part of the next integer digit to show
    auto show_int_digits_to = [&](long end) {
        for (; next_digit < end; ++next_digit) {
            long from_right = int_len - next_digit;
            if (s.grouping && next_digit > 0 && from_right % 3 == 0) out += ',';
            out += int_part[next_digit];
        }
    };
    char quote = 0;
    int int_seen = 0, frac_seen = 0;
    bool after_point = false;
    for (char c : s.text) {
        if (quote) {
            if (c == quote) quote = 0;
            else out += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '0' || c == '#') {
            if (!after_point) {
                ++int_seen;
                show_int_digits_to(int_len - (s.int_places - int_seen));
            } else {
                if (frac_seen < static_cast<int>(frac_part.size())) out += frac_part[frac_seen];
                ++frac_seen;
            }
        } else if (c == '.') {
            if (!after_point) {
                show_int_digits_to(int_len); // a pattern like ".00" has no integer placeholder
                if (!frac_part.empty()) out += '.';
                after_point = true;
            }
        } else if (c != ',') {
            out += c;
        }
    }
    return out;
}

// Where FormatFloat falls back to the general format, the library formats its 80-bit extended
// copy of the value, which carries about 20 significant digits instead of 17 (so its 15th
// digit can differ from FloatToStr's). Its own conversion of those digits is not always
// correctly rounded; a value whose digits 16 to 20 are 49999 or 50000 may come out one unit
// apart in the 15th digit. The system formats no such values.
std::string FallbackText(double x) { return GeneralText(x, 20); }

} // namespace

// The library raises an exception for NaN here; the host would see a crash, so NaN gives
// FloatToStr's "Nan" instead.
std::string FormatFloat(const std::string &format, double x) {
    if (std::isnan(x)) return FloatToStr(x);
    if (std::isinf(x)) return NonFinite(x);
    if (std::fabs(x) >= 1e17) return FallbackText(x);
    std::vector<std::string> sections = SplitSections(format);
    size_t chosen = 0;
    if (x == 0 && sections.size() >= 3) chosen = 2;
    else if (x < 0 && sections.size() >= 2) chosen = 1;
    if (sections[chosen].empty()) return FallbackText(x);
    std::string body = Layout(Analyse(sections[chosen]), x);
    return x < 0 && chosen == 0 ? "-" + body : body;
}

double RoundTo4Places(double x) {
    if (!std::isfinite(x)) return x;
    std::string text = FormatFloat("0.0000", x);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value); // also reads "1E17"-style text
    return value == 0 ? 0.0 : value;
}

} // namespace vs
