// ToIP on any name: an empty name and a dotted IPv4 text come back unchanged without a
// lookup; any other name becomes its address or stays as written. The lookup is a
// deterministic stand-in, so the fuzzer never reaches the network.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_check.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/host_address.h"

namespace {


int g_lookups = 0;
uint8_t g_answer[4];
bool g_resolves = false;

bool FakeLookup(const std::string &, vs::IPv4Address *address) {
    ++g_lookups;
    if (!g_resolves) return false;
    for (int i = 0; i < 4; ++i) address->bytes[i] = g_answer[i];
    return true;
}

// Four parts of 1 to any number of digits, each of value 0 to 255.
bool Dotted(const std::string &s) {
    int parts = 0;
    size_t from = 0;
    for (;;) {
        size_t dot = s.find('.', from);
        std::string part = s.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return false;
        size_t nonZero = part.find_first_not_of('0');
        if (nonZero != std::string::npos && (part.size() - nonZero > 3 || std::stoi(part.substr(nonZero)) > 255))
            return false;
        ++parts;
        if (dot == std::string::npos) break;
        from = dot + 1;
    }
    return parts == 4;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    g_resolves = in.ConsumeBool();
    for (uint8_t &b : g_answer) b = in.ConsumeIntegral<uint8_t>();
    const std::string name = in.ConsumeRemainingBytesAsString();

    REQUIRE(vs::IsDottedIPv4(name) == Dotted(name));
    g_lookups = 0;
    const std::string ip = vs::ToIP(name, FakeLookup);
    if (name.empty() || Dotted(name)) {
        REQUIRE(ip == name && g_lookups == 0);
        return 0;
    }
    REQUIRE(g_lookups == 1);
    if (!g_resolves) {
        REQUIRE(ip == name);
    } else {
        char expected[16];
        std::snprintf(expected, sizeof expected, "%u.%u.%u.%u", g_answer[0], g_answer[1], g_answer[2], g_answer[3]);
        REQUIRE(ip == expected);
    }
    REQUIRE(vs::ToIP(name, nullptr) == name);
    return 0;
}
