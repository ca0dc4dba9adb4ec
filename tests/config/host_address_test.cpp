/*
 * Calls ToIP with a lookup that records the names it is asked for, so each case can check both the
 * returned text and whether a lookup took place. A second test leaves the lookup to ToIP's default
 * and tries localhost and a name that cannot resolve.
 */
#include "config/host_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vs {
namespace {

// A free function has no object to keep its calls in, so they land here; the test clears the list
// before each case.
std::vector<std::string> gLookedUp;

bool RecordingLookup(const std::string &name, IPv4Address *address) {
    gLookedUp.push_back(name);
    // Failure leaves address unwritten, and ToIP then hands the name back as given, as
    // unknown.example shows.
    if (name != "quote.example") return false;
    *address = IPv4Address{{10, 0, 200, 7}};
    return true;
}

TEST(ToIPTest, OnlyNamesThatAreNotDottedAddressesAreLookedUp) {
    struct Case {
        const char *name;
        bool lookedUp;
        const char *result;
    };
    const Case cases[] = {
        {"", false, ""},
        {"1.2.3.4", false, "1.2.3.4"},
        {"0.0.0.0", false, "0.0.0.0"},
        {"255.255.255.255", false, "255.255.255.255"},
        {"010.001.0.9", false, "010.001.0.9"},
        {"256.1.1.1", true, "256.1.1.1"},
        {"1.2.3", true, "1.2.3"},
        {"1.2.3.4.5", true, "1.2.3.4.5"},
        {"1.2.3.4.", true, "1.2.3.4."},
        {"1..3.4", true, "1..3.4"},
        {"+1.2.3.4", true, "+1.2.3.4"},
        {" 1.2.3.4", true, " 1.2.3.4"},
        {"1.2.3.x", true, "1.2.3.x"},
        {"quote.example", true, "10.0.200.7"},
        {"unknown.example", true, "unknown.example"},
    };
    for (const Case &c : cases) {
        gLookedUp.clear();
        EXPECT_EQ(ToIP(c.name, RecordingLookup), c.result) << c.name;
        // The exact count would also catch a name that is looked up twice.
        EXPECT_EQ(gLookedUp.size(), c.lookedUp ? 1u : 0u) << c.name;
    }
}

// The system's resolver, without the network: localhost is in every hosts file, and the
// reserved .invalid domain never resolves.
TEST(ToIPTest, SystemLookup) {
    EXPECT_EQ(ToIP("localhost"), "127.0.0.1");
    EXPECT_EQ(ToIP("LocalHost"), "127.0.0.1");
    EXPECT_EQ(ToIP("no-such-quote-server.invalid"), "no-such-quote-server.invalid");
}

} // namespace
} // namespace vs
