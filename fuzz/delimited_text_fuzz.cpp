// The delimited-text splitter (the host class library's DelimitedText rules) on any
// bytes, either delimiter, strict and not.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_check.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "support/pascal_text.h"

namespace {


} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    const char delimiter = in.ConsumeBool() ? '|' : in.ConsumeIntegral<char>();
    const bool strict = in.ConsumeBool();
    const std::string text = in.ConsumeRemainingBytesAsString();

    const std::vector<std::string> items = vs::SplitDelimited(text, delimiter, strict);
    if (text.empty()) REQUIRE(items.empty());
    size_t total = 0;
    for (const std::string &item : items) total += item.size();
    // Every item is made of the text's own bytes (a doubled quote becomes one): the
    // splitter never invents content.
    REQUIRE(total <= text.size());
    REQUIRE(items.size() <= text.size() + 1);
    if (strict && !text.empty() && text.find('"') == std::string::npos) {
        // Without quotes a strict split is a plain split at the delimiter.
        std::vector<std::string> plain;
        size_t from = 0;
        for (;;) {
            const size_t at = text.find(delimiter, from);
            plain.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
            if (at == std::string::npos) break;
            from = at + 1;
        }
        REQUIRE(plain == items);
    }
    return 0;
}
