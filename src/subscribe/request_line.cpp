/*
 * Builds the line piece by piece, loading each level separately: 0 gives L1, any other value L2.
 */
#include "subscribe/request_line.h"

namespace vs {

std::string SubscriptionRequestLine(const ProviderSettings &settings, const char *title, const std::string &codes) {
    std::string line = title;
    line += settings.SHLevel.load() == 0 ? "上海L1" : "上海L2";
    line += " ";
    line += settings.SZLevel.load() == 0 ? "深圳L1" : "深圳L2";
    line += "订阅串:";
    line += codes;
    return line;
}

} // namespace vs
