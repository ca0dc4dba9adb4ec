// The code-list rules every subscription and query walks: normalising, walking entry
// lists and reading parallel item lists, with what each walk must guarantee.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_check.h"

#include <cstdlib>
#include <string>

#include "subscribe/code_list.h"

namespace {


} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string raw = in.ConsumeRandomLengthString(4096);
    const size_t start = in.ConsumeIntegralInRange<size_t>(0, raw.size() + 2);

    std::string list = vs::NormalisedCodeList(raw);
    // One leading bar is dropped, a final one guaranteed, nothing else changes.
    REQUIRE(!list.empty() && list.back() == '|');
    std::string body = raw.empty() || raw[0] != '|' ? raw : raw.substr(1);
    REQUIRE(list == body || list == body + "|");
    REQUIRE(vs::NormalisedCodeList(list) == list || list[0] == '|');

    // The walk hands out consecutive entries "<market><any><code>|" and stops only where
    // the rule says: an empty code or fewer than two characters left.
    vs::CodeListWalker walker(list, start);
    size_t pos = start;
    char market = 0;
    std::string code;
    while (walker.Next(market, code)) {
        REQUIRE(pos + 2 + code.size() < list.size() + 1);
        REQUIRE(!code.empty() && code.find('|') == std::string::npos);
        REQUIRE(market == list[pos] && list.compare(pos + 2, code.size(), code) == 0);
        REQUIRE(list[pos + 2 + code.size()] == '|');
        pos += 3 + code.size();
    }
    if (pos < list.size() && list.size() - pos >= 2) {
        const size_t bar = list.find('|', pos + 2);
        REQUIRE(bar == std::string::npos || bar == pos + 2);
    }

    // Parallel items: every item is bar-free, Advance never runs past the end, and the
    // items joined with bars give back the normalised list.
    vs::ItemCursor items(raw);
    std::string joined = items.Current() + "|";
    size_t count = 1;
    while (items.AdvanceOrEnd()) {
        REQUIRE(items.Current().find('|') == std::string::npos);
        joined += items.Current() + "|";
        REQUIRE(++count <= list.size());
    }
    REQUIRE(joined == list);
    const std::string last = items.Current();
    items.Advance();
    REQUIRE(items.Current() == last);

    const std::string upper = vs::UpperAscii(raw);
    REQUIRE(upper.size() == raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(raw[i]);
        REQUIRE(static_cast<unsigned char>(upper[i]) == (c >= 'a' && c <= 'z' ? c - 32 : c));
    }
    return 0;
}
