// The opening of a subscription's (and a batch query's) request line: the title, the data
// levels of both exchanges and "订阅串:" followed by the codes.
#pragma once

#include <string>

#include "config/settings.h"

namespace vs {

std::string SubscriptionRequestLine(const ProviderSettings &settings, const char *title, const std::string &codes);

} // namespace vs
