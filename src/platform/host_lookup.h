// Host-name lookup: the first IPv4 address of a name, through the system's resolver
// (Windows sockets on Win32, getaddrinfo on POSIX).
#pragma once

#include <cstdint>
#include <string>

namespace vs {

// The four bytes of the first IPv4 address of the name, most significant first.
struct IPv4Address {
    uint8_t bytes[4] = {0, 0, 0, 0};
};

// False when the name does not resolve to an IPv4 address or the lookup fails.
bool LookupHostIPv4(const std::string &name, IPv4Address *address);

} // namespace vs
