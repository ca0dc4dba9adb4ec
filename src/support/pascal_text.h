// Text and number rules of the host's class library (its Trim, StrToIntDef, FloatToStr,
// FormatFloat, IntToStr and TStringList.DelimitedText), as plain functions. Configuration
// values, log lines and the rounded rise/fall speed must read and print exactly as the host
// does, so these follow the library's rules, quirks included. The decimal separator is always
// '.' and the thousands separator ','.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vs {

// Removes the characters <= ' ' (bytes 0..32) at both ends; bytes >= 0x80 are kept.
std::string Trim(const std::string &s);

// The integer a text holds, or def when it holds none. Accepted: leading blanks and tabs (no
// other white space, nothing trailing), one optional sign, then decimal digits, or hex digits
// after '$', 'x', 'X', '0x' or '0X', binary after '%', octal after '&'. A decimal value beyond
// the type's range gives def; a hex, binary or octal value may use all bits of the type (so
// "$FFFFFFFF" is -1) and beyond that gives def.
int32_t StrToIntDef(const std::string &s, int32_t def);
int64_t StrToInt64Def(const std::string &s, int64_t def);

// The decimal text of a 64-bit integer.
std::string IntToStr(int64_t v);

// The general format with 15 significant digits: "10.5", "0.00001", "1.5E-7", "1E15",
// "1.23456789012346E17"; zero (either sign) is "0"; "Nan", "+Inf", "-Inf".
std::string FloatToStr(double x);

// Formats x by a format pattern: '0' (a digit, shown always), '#' (a digit where one exists),
// '.' (the decimal point), ',' anywhere (group the integer digits by thousands), text in
// double or single quotes and any other character (shown as written), and up to three
// sections "positive;negative;zero". The value is rounded half away from zero at the last
// placeholder, working on its 17 significant decimal digits as the library does (so 0.00035
// gives "0.0004" though the double lies just below it). A negative value that rounds to zero
// keeps its minus sign ("-0.0000"); -0.0 does not. Values of 1E17 and more and an empty
// section give the general format as FloatToStr lays it out, though rounded from about 20
// digits ("1.08284444698946E18" where FloatToStr says "...47E18"); NaN gives "Nan" and
// infinities "+Inf" and "-Inf". Exponent patterns ("0.00E+00") are not supported: their
// letters are shown as written.
std::string FormatFloat(const std::string &format, double x);

// The value that formatting x with "0.0000" and reading the text back gives: the rounding
// used for the rise/fall speed. A result of negative zero is returned as +0.0, so a speed that
// rounds to zero is always +0.0. NaN and infinities come back unchanged.
double RoundTo4Places(double x);

// Splits text the way TStringList.DelimitedText does with quote character '"'. An item that
// starts with '"' runs to the next single '"' (a doubled "" inside stands for one '"'; an
// unclosed quote runs to the end). Non-strict: items also end at any character <= ' ', and
// such characters around items are skipped. Strict: only the delimiter ends an unquoted item,
// and blanks are kept. An empty text gives no items; a delimiter at the end gives a last empty
// item.
std::vector<std::string> SplitDelimited(const std::string &text, char delimiter, bool strict);

} // namespace vs
