// Windows sockets 1.1 are started and cleaned up around every lookup, so the provider
// holds no sockets state between lookups.
#include "platform/host_lookup.h"

#include <winsock2.h>
#include <windows.h>

#include <cstring>

namespace vs {

bool LookupHostIPv4(const std::string &name, IPv4Address *address) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0) return false;
    bool ok = false;
    hostent *host = gethostbyname(name.c_str());
    if (host && host->h_addrtype == AF_INET && host->h_length == 4 && host->h_addr_list && host->h_addr_list[0]) {
        std::memcpy(address->bytes, host->h_addr_list[0], 4);
        ok = true;
    }
    WSACleanup();
    return ok;
}

} // namespace vs
