/*
 * Tells from the text alone whether a server name is already an address, and asks the lookup only
 * when it is not.
 */
#include "config/host_address.h"

namespace vs {

bool IsDottedIPv4(const std::string &name) {
    int parts = 0;
    size_t pos = 0;
    for (;;) {
        size_t dot = name.find('.', pos);
        size_t end = dot == std::string::npos ? name.size() : dot;
        // Also rejects a trailing dot, as in "1.2.3.4.".
        if (end == pos) return false; // an empty part
        int value = 0;
        for (size_t i = pos; i < end; ++i) {
            if (name[i] < '0' || name[i] > '9') return false;
            value = value * 10 + (name[i] - '0');
            // Tested after each digit, so a long run of digits returns before value can overflow;
            // "001" passes.
            if (value > 255) return false;
        }
        ++parts;
        if (dot == std::string::npos) break;
        pos = dot + 1;
    }
    return parts == 4;
}

std::string ToIP(const std::string &name, HostLookup lookup) {
    if (name.empty() || IsDottedIPv4(name)) return name;
    IPv4Address address;
    // A null lookup counts as a failed one.
    if (!lookup || !lookup(name, &address)) return name;
    std::string text;
    for (int i = 0; i < 4; ++i) {
        if (i) text += '.';
        text += std::to_string(address.bytes[i]);
    }
    return text;
}

} // namespace vs
