// The number rules of the host's class library: StrToIntDef and StrToInt64Def on any
// text, IntToStr read back, FloatToStr read back to 15 digits, FormatFloat with any
// pattern, the speed rounding, and the 80-bit extended conversion against the
// compiler's own long double.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_check.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/extended.h"
#include "support/pascal_text.h"

namespace {


bool AllDecimal(const std::string &s) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int64_t wide = in.ConsumeIntegral<int64_t>();
    const double x = in.ConsumeFloatingPoint<double>();
    double raw = 0;
    if (in.remaining_bytes() >= sizeof raw) {
        const std::string bytes = in.ConsumeBytesAsString(sizeof raw);
        std::memcpy(&raw, bytes.data(), sizeof raw);
    }
    const std::string pattern = in.ConsumeRandomLengthString(64);
    const std::string text = in.ConsumeRemainingBytesAsString();

    // Any text: a value or the default, never more.
    const int32_t def32 = static_cast<int32_t>(wide);
    const int32_t v32 = vs::StrToIntDef(text, def32);
    const int64_t v64 = vs::StrToInt64Def(text, wide);
    if (AllDecimal(text)) {
        REQUIRE(v32 == std::atoi(text.c_str()));
        REQUIRE(v64 == std::atoll(text.c_str()));
    }
    // The decimal text of a number reads back as that number.
    REQUIRE(vs::StrToInt64Def(vs::IntToStr(wide), wide ^ 1) == wide);
    REQUIRE(vs::StrToIntDef(vs::IntToStr(def32), def32 ^ 1) == def32);

    for (double value : {x, raw}) {
        const std::string general = vs::FloatToStr(value);
        REQUIRE(!general.empty() && general.size() <= 32);
        if (std::isfinite(value)) {
            const double back = std::strtod(general.c_str(), nullptr);
            // The largest doubles round up beyond the range at 15 digits, as the library's do.
            if (std::isfinite(back)) REQUIRE(std::fabs(back - value) <= std::fabs(value) * 1e-14 + 1e-320);
            else REQUIRE(std::fabs(value) > 1.79769313486231e308);
        }
        const std::string formatted = vs::FormatFloat(pattern, value);
        REQUIRE(formatted.size() <= 400 + pattern.size() * 2);
        const double rounded = vs::RoundTo4Places(value);
        if (std::isfinite(value) && std::fabs(value) < 1e9) REQUIRE(std::fabs(rounded - value) <= 0.00005 + 1e-9);

        // The extended conversion gives the bytes the x87 format holds.
        uint8_t mine[vs::kExtendedSize];
        vs::DoubleToExtended(value, mine);
        long double reference = value;
        uint8_t theirs[sizeof(long double)] = {};
        std::memcpy(theirs, &reference, sizeof reference);
        if (!std::isnan(value)) REQUIRE(std::memcmp(mine, theirs, vs::kExtendedSize) == 0);
    }
    uint8_t mine[vs::kExtendedSize];
    const uint32_t u = static_cast<uint32_t>(wide);
    vs::UInt32ToExtended(u, mine);
    long double reference = u;
    uint8_t theirs[sizeof(long double)] = {};
    std::memcpy(theirs, &reference, sizeof reference);
    REQUIRE(std::memcmp(mine, theirs, vs::kExtendedSize) == 0);
    return 0;
}
