/*
 * Resolves a name with getaddrinfo, limited to IPv4, and copies out the first address of the
 * result list, which is freed once after the loop.
 */
#include "platform/host_lookup.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace vs {

bool LookupHostIPv4(const std::string &name, IPv4Address *address) {
    addrinfo hints;
    // getaddrinfo requires the hint fields that are not set to be zero or null.
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    bool ok = false;
    for (addrinfo *a = found; a && !ok; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr) continue;
        const auto *in = reinterpret_cast<const sockaddr_in *>(a->ai_addr);
        std::memcpy(address->bytes, &in->sin_addr.s_addr, 4); // network order: first byte first
        ok = true;
    }
    freeaddrinfo(found);
    return ok;
}

} // namespace vs
