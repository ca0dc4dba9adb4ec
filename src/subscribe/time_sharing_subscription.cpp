// The per-code time-sharing and rise/fall-speed subscriptions come with the time-sharing
// work: until then they subscribe nothing and report success, so the per-kind entries keep
// their refusals, request lines and walks.
#include "core/provider.h"

namespace vs {

int32_t Provider::SubscribeMinuteCode(const std::string &, const std::string &, int32_t, uint32_t, std::string &,
                                      uint8_t) {
    return 0;
}

int32_t Provider::SubscribeSpeedCode(const std::string &, const std::string &, int32_t, int32_t, uint32_t,
                                     std::string &, uint8_t) {
    return 0;
}

} // namespace vs
