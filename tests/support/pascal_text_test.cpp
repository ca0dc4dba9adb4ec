// The host's class-library text rules. Every expectation in these tables comes from the Free
// Pascal RTL in Delphi mode (the pascal-rtl tool in the shared tools folder, run once per case);
// the few rows where this module answers otherwise on purpose are marked. OracleReplay, on
// native builds, runs the same tables through the tool when it is there.
#include "support/pascal_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <cstdio>
#include <unistd.h>
#endif

namespace vs {
namespace {

// The tables give numbers as the text handed to the library, read here the same way.
double Number(const std::string &text) {
    // from_chars ignores the locale and also reads "nan" and "inf". It takes no leading plus or
    // blank, so a table number must not have one. The check on the end pointer catches a row with
    // stray characters after the number.
    double value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(res.ec == std::errc() && res.ptr == text.data() + text.size()) << text;
    return value;
}

struct TrimCase {
    std::string text, expected;
};
// Bytes 0 to 32 go at either end, and all others stay, including 127 (\177). In "\037 !" bytes 31
// and 32 are dropped and 33 is the first one kept. High bytes such as \240 or the GBK pair
// \304\343 must survive; compared as signed char they would be negative and would be trimmed.
const std::vector<TrimCase> kTrimCases = {
        {"", ""},
        {" ", ""},
        {"  a b  ", "a b"},
        {"\011\015\012 a\001", "a"},
        {"\001\002x\037 ", "x"},
        {"\177 a \177", "\177 a \177"},
        {"\240a\240", "\240a\240"},
        {"\200a ", "\200a"},
        {"\037 !", "!"},
        {"\304\343\272\303 ", "\304\343\272\303"},
        {"abc", "abc"},
};

struct IntCase {
    std::string text;
    // Both columns hold the default where the text is refused. They can differ for one text,
    // because each width has its own range.
    int64_t as_int64;
    int32_t as_int32;
    // The library's 64-bit build keeps the low 32 bits of a value the 32-bit integer cannot
    // hold; the 32-bit library the host runs on, and this module, give the default.
    bool beyond_32_bits = false;
};
// No row has -99 as its true value, so a default cannot pass for a parsed number.
const int kDef = -99;
// Blanks and tabs may lead but not trail, and one sign may stand before the prefix: $, x or 0x for
// hexadecimal, % for binary, & for octal. So &17 is 1 * 8 + 7 = 15, and &8 is refused. Decimal
// text must fit the signed range, but prefixed text may use all the bits, which are then read as
// signed: in 32 bits $FFFFFFFF is -1, and -$FFFFFFFF negates that to 1. Leading zeros do not count
// towards the width.
const std::vector<IntCase> kIntCases = {
        {"12", 12, 12},
        {"007", 7, 7},
        {"0000000000000000000000012", 12, 12},
        {"+5", 5, 5},
        {"-5", -5, -5},
        {"-0", 0, 0},
        {" 12", 12, 12},
        {"\01112", 12, 12},
        {"  +7", 7, 7},
        {" -12", -12, -12},
        {"$1F", 31, 31},
        {"$1f", 31, 31},
        {"0x1F", 31, 31},
        {"0X1F", 31, 31},
        {"x1F", 31, 31},
        {"-$1F", -31, -31},
        {"-0x1F", -31, -31},
        {"+0x10", 16, 16},
        {"%101", 5, 5},
        {"-%1", -1, -1},
        {"&17", 15, 15},
        {"12abc", -99, -99},
        {"12 ", -99, -99},
        {"12\011", -99, -99},
        {"\01212", -99, -99},
        {"", -99, -99},
        {"  ", -99, -99},
        {"+", -99, -99},
        {"-", -99, -99},
        {"--5", -99, -99},
        {"+-5", -99, -99},
        {"- 5", -99, -99},
        {"1 2", -99, -99},
        {"1.0", -99, -99},
        {"0b101", -99, -99},
        {"&8", -99, -99},
        {"0x", -99, -99},
        {"$", -99, -99},
        {"0x-1", -99, -99},
        {"00x1F", -99, -99},
        {"$1G", -99, -99},
        {"$-1", -99, -99},
        {"2147483647", 2147483647, 2147483647},
        {"-2147483648", -2147483648, -2147483648},
        {"$7FFFFFFF", 2147483647, 2147483647},
        {"$80000000", 2147483648, -2147483648},
        {"$FFFFFFFF", 4294967295LL, -1},
        {"-$FFFFFFFF", -4294967295LL, 1},
        {"-$80000001", -2147483649LL, 2147483647},
        {"2147483648", 2147483648, -99, true}, // the oracle: -2147483648
        {"-2147483649", -2147483649LL, -99, true}, // the oracle: 2147483647
        {"4294967296", 4294967296LL, -99, true}, // the oracle: 0
        {"$100000000", 4294967296LL, -99, true}, // the oracle: 0
        {"9223372036854775807", 9223372036854775807LL, -99, true}, // the oracle: -1
        {"-9223372036854775808", INT64_MIN, -99, true}, // the oracle: 0
        {"9223372036854775808", -99, -99},
        {"-9223372036854775809", -99, -99},
        {"$FFFFFFFFFFFFFFFF", -1, -99, true}, // the oracle: -1
        {"$8000000000000000", INT64_MIN, -99, true}, // the oracle: 0
        {"-$FFFFFFFFFFFFFFFF", 1, -99, true}, // the oracle: 1
        {"$10000000000000000", -99, -99},
        {"18446744073709551615", -99, -99},
        {"$00000000000000000001", 1, 1},
};

struct IntToStrCase {
    int64_t value;
    std::string expected;
};
// The magnitude of INT64_MIN does not fit in int64_t, so a conversion that negates first and
// prints afterwards would overflow on that row.
const std::vector<IntToStrCase> kIntToStrCases = {
    {0, "0"}, {-1, "-1"}, {1234567890123LL, "1234567890123"}, {INT64_MAX, "9223372036854775807"},
    {INT64_MIN, "-9223372036854775808"},
};

struct FloatToStrCase {
    std::string x, expected;
};
const std::vector<FloatToStrCase> kFloatToStrCases = {
        {"0", "0"},
        {"-0", "0"},
        {"1", "1"},
        {"-1", "-1"},
        {"10.5", "10.5"},
        {"0.0283", "0.0283"},
        {"0.1", "0.1"},
        {"0.30000000000000004", "0.3"},
        {"0.0001", "0.0001"},
        {"0.00001", "0.00001"},
        {"0.0000099999", "9.9999E-6"},
        {"0.000009999999999999999", "0.00001"},
        {"0.000001", "1E-6"},
        {"1.5e-7", "1.5E-7"},
        {"-1.5e-7", "-1.5E-7"},
        {"0.000012345", "0.000012345"},
        {"123456789012345", "123456789012345"},
        {"999999999999999", "999999999999999"},
        {"999999999999999.4", "999999999999999"},
        {"999999999999999.5", "1E15"},
        {"1e15", "1E15"},
        {"-1e15", "-1E15"},
        {"1234567890123456", "1.23456789012346E15"},
        {"123456789012345678", "1.23456789012346E17"},
        {"1e100", "1E100"},
        {"1e-100", "1E-100"},
        {"4.9e-324", "4.94065645841247E-324"},
        {"1.7976931348623157e308", "1.79769313486232E308"},
        {"0.9999999999999999", "1"},
        {"99999999999999.95", "100000000000000"},
        {"7.622800824579425", "7.62280082457943"},
        {"2.187810373376895", "2.1878103733769"},
        {"2.675", "2.675"},
        {"nan", "Nan"},
        {"inf", "+Inf"},
        {"-inf", "-Inf"},
};

struct FormatFloatCase {
    // x is kept as text, so a failure shows the number as written and OracleReplay can hand the
    // same characters to the tool.
    std::string format, x, expected;
};
// Ties are judged on seventeen digits, not on the exact binary value. Both 0.00015 and 0.00035 are
// stored slightly low, but the first reads 1.4999999999999999E-4 and gives 0.0001, while the
// second reads 3.5E-4 and gives 0.0004. A negative value that rounds to zero keeps its minus; a
// true -0 has none. From 1E17 on the picture is dropped for scientific text. The section is chosen
// before rounding: with "0.00;(0.00);zero", 0.001 gives 0.00 and only a real zero gives the word.
// A quoted semicolon does not separate sections.
const std::vector<FormatFloatCase> kFormatFloatCases = {
        {"0.0000", "0.00005", "0.0001"},
        {"0.0000", "0.00015", "0.0001"},
        {"0.0000", "0.00035", "0.0004"},
        {"0.0000", "0.12345", "0.1235"},
        {"0.0000", "0.12355", "0.1235"},
        {"0.0000", "0.99995", "1.0000"},
        {"0.0000", "9.99995", "10.0000"},
        {"0.0000", "-0.00004", "-0.0000"},
        {"0.0000", "-0.00005", "-0.0001"},
        {"0.0000", "-1e-10", "-0.0000"},
        {"0.0000", "0", "0.0000"},
        {"0.0000", "-0", "0.0000"},
        {"0.0000", "0.00001", "0.0000"},
        {"0.0000", "123456.78905", "123456.7891"},
        {"0.0000", "1e16", "10000000000000000.0000"},
        {"0.0000", "99999999999999984", "99999999999999984.0000"},
        {"0.0000", "1e17", "1E17"},
        {"0.0000", "123456789012345678", "1.23456789012346E17"},
        {"0.0000", "1.082844446989465e18", "1.08284444698946E18"},
        {"0.0000", "inf", "+Inf"},
        {"0.00", "1.005", "1.00"},
        {"0.00", "-0.004", "-0.00"},
        {"0.00", "-0.005", "-0.01"},
        {"0", "2.5", "3"},
        {"0", "-0.4", "-0"},
        {"0", "-0.5", "-1"},
        {"#,##0.00", "1234567.891", "1,234,567.89"},
        {"#,##0.00", "-999.999", "-1,000.00"},
        {"#,##0.00", "999999.995", "1,000,000.00"},
        {"#,##0.00", "0", "0.00"},
        {"#,##0.00", "-0.001", "-0.00"},
        {"#,##0.00", "1e16", "10,000,000,000,000,000.00"},
        {"0.##", "0.125", "0.13"},
        {"0.##", "1", "1"},
        {"0.##", "-0.001", "-0.00"},
        {"#.##", "0", ""},
        {"#", "0.125", ""},
        {"00.000", "0.125", "00.125"},
        {"0,000", "0", "0,000"},
        {".00", "0.125", ".13"},
        {"0.00;(0.00)", "-1234.5", "(1234.50)"},
        {"0.00;(0.00)", "-0.001", "(0.00)"},
        {"0.00;(0.00);zero", "0", "zero"},
        {"0.00;(0.00);zero", "-0", "zero"},
        {"0.00;(0.00);zero", "0.001", "0.00"},
        {"0.00;", "-1.5", "-1.5"},
        {"", "-0.0001234", "-0.0001234"},
        {"abc", "-1.5", "-abc"},
        {"0\"x\"0", "12", "1x2"},
        {"\"a\"#,##0.00\"b\"", "-1234.5", "-a1,234.50b"},
        {"'a;b'0", "5", "a;b5"},
        {"0.00 \"EUR\"", "3.14159", "3.14 EUR"},
};

struct SplitCase {
    std::string text;
    // In loose mode blanks and control characters separate items as well as the delimiter; in
    // strict mode only the delimiter does. Quotes work in both.
    std::vector<std::string> loose, strict;
};
// Empty text gives no items, but a lone delimiter gives two empty ones, and a trailing delimiter
// adds one. A quote counts only at the start of an item, so x"a" stays whole. Inside quotes a
// doubled quote stands for one, and a missing closing quote lets the item run to the end. The
// closing quote ends the item even without a delimiter: "a"x|b gives a, x and b. After it, strict
// mode keeps the blank that loose mode skips, so "a b" c|d yields " c" or "c".
const std::vector<SplitCase> kSplitCases = {
        {"", {}, {}},
        {"a", {"a"}, {"a"}},
        {"a|b", {"a", "b"}, {"a", "b"}},
        {"a|b|", {"a", "b", ""}, {"a", "b", ""}},
        {"|a", {"", "a"}, {"", "a"}},
        {"a||b", {"a", "", "b"}, {"a", "", "b"}},
        {"|", {"", ""}, {"", ""}},
        {"||", {"", "", ""}, {"", "", ""}},
        {"a b|c", {"a", "b", "c"}, {"a b", "c"}},
        {" a |b ", {"a", "b"}, {" a ", "b "}},
        {"\"a b\"|c", {"a b", "c"}, {"a b", "c"}},
        {"\"a|b\"|c", {"a|b", "c"}, {"a|b", "c"}},
        {"\"a\"\"b\"|c", {"a\"b", "c"}, {"a\"b", "c"}},
        {"x\"a\"|b", {"x\"a\"", "b"}, {"x\"a\"", "b"}},
        {"\"a\"x|b", {"a", "x", "b"}, {"a", "x", "b"}},
        {"\"a\"x y|b", {"a", "x", "y", "b"}, {"a", "x y", "b"}},
        {"\"a", {"a"}, {"a"}},
        {"a\"b|c", {"a\"b", "c"}, {"a\"b", "c"}},
        {"\"\"", {""}, {""}},
        {"\"\"|\"\"", {"", ""}, {"", ""}},
        {" ", {}, {" "}},
        {"  |  ", {"", ""}, {"  ", "  "}},
        {"a\011b|c", {"a", "b", "c"}, {"a\011b", "c"}},
        {"a\001b", {"a", "b"}, {"a\001b"}},
        {"\"a\" \"b\"", {"a", "b"}, {"a", " \"b\""}},
        {"\"a b\" c|d", {"a b", "c", "d"}, {"a b", " c", "d"}},
        {"a| |b", {"a", "", "b"}, {"a", " ", "b"}},
        {"\" a \"|b", {" a ", "b"}, {" a ", "b"}},
        {"\"\" |x", {"", "x"}, {"", " ", "x"}},
        {"a|\"b", {"a", "b"}, {"a", "b"}},
        {"\"a\"\"", {"a\""}, {"a\""}},
        {"\"\"\"\"", {"\""}, {"\""}},
        {"\304\343|\240b", {"\304\343", "\240b"}, {"\304\343", "\240b"}},
        {"600000|SH|\"x|y\"", {"600000", "SH", "x|y"}, {"600000", "SH", "x|y"}},
};

TEST(PascalTextTest, TrimDropsBytesUpToBlankAtBothEnds) {
    // PrintToString escapes control and high bytes, which would be unreadable in the failure
    // message.
    for (const TrimCase &c : kTrimCases) EXPECT_EQ(Trim(c.text), c.expected) << testing::PrintToString(c.text);
    // The explicit length is needed: built from the literal alone, the string would end at its
    // first NUL and be empty.
    EXPECT_EQ(Trim(std::string("\0a\0", 3)), "a"); // NUL is a byte below blank too
}

TEST(PascalTextTest, StrToIntDefReadsDecimalHexBinaryAndOctal) {
    for (const IntCase &c : kIntCases) {
        EXPECT_EQ(StrToInt64Def(c.text, kDef), c.as_int64) << testing::PrintToString(c.text);
        EXPECT_EQ(StrToIntDef(c.text, kDef), c.as_int32) << testing::PrintToString(c.text);
    }
    // Other defaults show that the caller's value comes back, and INT64_MAX that it is not
    // narrowed on the way.
    EXPECT_EQ(StrToIntDef("abc", 7), 7);
    EXPECT_EQ(StrToInt64Def("", INT64_MAX), INT64_MAX);
}

TEST(PascalTextTest, IntToStr) {
    for (const IntToStrCase &c : kIntToStrCases) EXPECT_EQ(IntToStr(c.value), c.expected);
}

TEST(PascalTextTest, FloatToStrUsesFifteenDigitsFromSeventeen) {
    for (const FloatToStrCase &c : kFloatToStrCases) EXPECT_EQ(FloatToStr(Number(c.x)), c.expected) << c.x;
}

TEST(PascalTextTest, FormatFloatRoundsHalfAwayFromZeroOnSeventeenDigits) {
    for (const FormatFloatCase &c : kFormatFloatCases)
        EXPECT_EQ(FormatFloat(c.format, Number(c.x)), c.expected) << "[" << c.format << "] " << c.x;
}

// The library raises an exception here, which would take the host down.
TEST(PascalTextTest, FormatFloatOfNanIsFloatToStrText) {
    EXPECT_EQ(FormatFloat("0.0000", std::nan("")), "Nan");
    // The sign bit of a NaN leaves no minus in the text.
    EXPECT_EQ(FormatFloat("#,##0.00", -std::nan("")), "Nan");
}

TEST(PascalTextTest, RoundTo4PlacesIsTheFormattedTextReadBack) {
    struct Case {
        double x, expected;
    } cases[] = {
        {0.00035, 0.0004},  {0.00015, 0.0001},        {-0.00005, -0.0001},
        {1.23455, 1.2346},  {12345.67891, 12345.6789}, {-2.99995, -3.0},
        {-0.00004, 0.0},    {-1e-10, 0.0},            {-0.0, 0.0},
        {0.000049999999999999996, 0.0},
    };
    for (const Case &c : cases) {
        // The double 0.000049999999999999996 is just under the tie, and seventeen digits still
        // show it, so it goes to zero, while -0.00005 goes to -0.0001.
        double got = RoundTo4Places(c.x);
        EXPECT_EQ(got, c.expected) << c.x;
        // EXPECT_EQ takes 0.0 and -0.0 as equal, so the sign needs its own check. The formatted
        // text of -0.00004 is "-0.0000", which read back plainly would give -0.0.
        EXPECT_EQ(std::signbit(got), std::signbit(c.expected)) << c.x << ": a speed rounding to zero is +0.0";
    }
    // Values too large for the fixed picture, NaN and infinity have to come through unchanged,
    // although their text is not in the four-place form. NaN is unequal to itself, hence isnan.
    EXPECT_EQ(RoundTo4Places(1e17), 1e17);
    EXPECT_TRUE(std::isnan(RoundTo4Places(std::nan(""))));
    EXPECT_EQ(RoundTo4Places(-INFINITY), -INFINITY);
}

TEST(PascalTextTest, SplitDelimitedLooseAndStrict) {
    for (const SplitCase &c : kSplitCases) {
        EXPECT_EQ(SplitDelimited(c.text, '|', false), c.loose) << testing::PrintToString(c.text);
        EXPECT_EQ(SplitDelimited(c.text, '|', true), c.strict) << testing::PrintToString(c.text) << " strict";
    }
}

TEST(PascalTextTest, SplitDelimitedHonoursTheGivenDelimiter) {
    // With a comma as delimiter, the bar is ordinary text.
    EXPECT_EQ(SplitDelimited("a,b|c,", ',', true), (std::vector<std::string>{"a", "b|c", ""}));
    EXPECT_EQ(SplitDelimited("a;\"b;c\" d", ';', false), (std::vector<std::string>{"a", "b;c", "d"}));
}

#ifndef _WIN32

// Runs the pascal-rtl tool with the given arguments and returns what it prints.
class Oracle {
public:
    Oracle() {
        for (std::string path : {std::string("/work/shared/tools/pascal-rtl"), std::string(VS_SOURCE_DIR) + "/../shared/tools/pascal-rtl"}) {
            // The first executable candidate wins. If there is none, path_ stays empty and Usable
            // answers false without starting a process.
            if (access(path.c_str(), X_OK) == 0) {
                path_ = path;
                break;
            }
        }
    }
    // Usable when present and able to answer (it builds itself with fpc on first use).
    bool Usable() { return !path_.empty() && Run({"inttostr", "1"}) == "1\n"; }

    // Returns the raw standard output. A pipe that cannot be opened and a tool that prints nothing
    // both give an empty string, and the exit status is not looked at. Arguments travel on a
    // command line, so a text containing a NUL byte cannot be replayed and must stay out of the
    // shared tables.
    std::string Run(const std::vector<std::string> &args) {
        std::string command = Quote(path_);
        for (const std::string &a : args) command += " " + Quote(a);
        // Messages on the error stream are discarded so that they do not appear in the test
        // output.
        command += " 2>/dev/null";
        std::string out;
        FILE *pipe = popen(command.c_str(), "r");
        if (!pipe) return out;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
        pclose(pipe);
        return out;
    }
    // The first line, without its line end.
    std::string Line(const std::vector<std::string> &args) {
        std::string out = Run(args);
        // Without a line end, find returns npos and substr hands back the whole output.
        return out.substr(0, out.find('\n'));
    }
    // One "[item]" a line, as the split and trim verbs print them.
    std::vector<std::string> Items(const std::vector<std::string> &args) {
        // The brackets keep an empty item apart from no item: "[]" is one empty string, and no
        // output at all is an empty list.
        std::vector<std::string> items;
        std::string out = Run(args);
        for (size_t start = 0; start < out.size();) {
            size_t end = out.find('\n', start);
            if (end == std::string::npos) end = out.size();
            std::string line = out.substr(start, end - start);
            // The size check keeps a lone "[" or "]" from counting as both brackets. A line of
            // another form becomes a marked item, so the comparison fails and shows it instead of
            // dropping it.
            if (line.size() >= 2 && line.front() == '[' && line.back() == ']') items.push_back(line.substr(1, line.size() - 2));
            else items.push_back("<unexpected: " + line + ">");
            // For a last line without a line end this moves start past the size, which ends the
            // loop.
            start = end + 1;
        }
        return items;
    }

private:
    static std::string Quote(const std::string &s) {
        std::string q = "'";
        // Inside single quotes the shell takes every character literally except the quote itself.
        // That one is written as close, escaped quote, reopen: a'b becomes 'a'\''b'.
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
    std::string path_;
};

TEST(PascalTextTest, OracleReplay) {
    Oracle oracle;
    // A machine without the tool skips the replay, and the table tests above still check the same
    // rows.
    if (!oracle.Usable()) GTEST_SKIP() << "pascal-rtl is not available here";
    const std::string def = std::to_string(kDef);
    // From here on the tool is compared with this module's own answers, not with the table
    // columns; the tests above tie those answers to the tables.
    for (const TrimCase &c : kTrimCases)
        EXPECT_EQ(oracle.Items({"trim", c.text}), std::vector<std::string>{Trim(c.text)}) << testing::PrintToString(c.text);
    for (const IntCase &c : kIntCases) {
        EXPECT_EQ(oracle.Line({"strtoint64def", c.text, def}), std::to_string(StrToInt64Def(c.text, kDef))) << c.text;
        int32_t ours = StrToIntDef(c.text, kDef);
        // For a marked row the tool is expected to return the low 32 bits: -2147483649 keeps
        // 0x7FFFFFFF, which is 2147483647, while this module returns -99. In the other rows both
        // must agree.
        int32_t expected = c.beyond_32_bits ? static_cast<int32_t>(static_cast<uint32_t>(c.as_int64)) : ours;
        EXPECT_EQ(oracle.Line({"strtointdef", c.text, def}), std::to_string(expected)) << c.text;
    }
    for (const IntToStrCase &c : kIntToStrCases)
        EXPECT_EQ(oracle.Line({"inttostr", std::to_string(c.value)}), IntToStr(c.value));
    // The tool receives the number as text and this module receives the double read from it by
    // Number, so both sides must read the text as the same value for a row to match.
    for (const FloatToStrCase &c : kFloatToStrCases)
        EXPECT_EQ(oracle.Line({"floattostr", c.x}), FloatToStr(Number(c.x))) << c.x;
    for (const FormatFloatCase &c : kFormatFloatCases)
        EXPECT_EQ(oracle.Line({"formatfloat", c.format, c.x}), FormatFloat(c.format, Number(c.x))) << "[" << c.format << "] " << c.x;
    // Each row runs twice, since the tool has a separate verb for strict mode where this module
    // takes a flag.
    for (const SplitCase &c : kSplitCases) {
        EXPECT_EQ(oracle.Items({"split", "|", c.text}), SplitDelimited(c.text, '|', false)) << testing::PrintToString(c.text);
        EXPECT_EQ(oracle.Items({"splitstrict", "|", c.text}), SplitDelimited(c.text, '|', true)) << testing::PrintToString(c.text);
    }
}

#endif

} // namespace
} // namespace vs
