// Server host names to the dotted IPv4 text that the quote API's XML configuration wants.
#pragma once

#include <string>

#include "platform/host_lookup.h"

namespace vs {

using HostLookup = bool (*)(const std::string &name, IPv4Address *address);

// True for exactly four '.'-separated parts, each one or more decimal digits of value 0 to 255.
bool IsDottedIPv4(const std::string &name);

// ToIP: an empty name and a dotted IPv4 text come back unchanged without a lookup; any other
// name becomes the first address the lookup finds, as four decimal bytes joined by '.'; a name
// that does not resolve comes back as written.
std::string ToIP(const std::string &name, HostLookup lookup = LookupHostIPv4);

} // namespace vs
