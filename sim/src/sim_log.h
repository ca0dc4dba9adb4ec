// The stand-in's own log, "veloapi_sim.log" beside the executable: why an InitApi failed,
// what was configured, lifecycle events. One line per event.
#pragma once

#include <string>

namespace vasim {

void SimLog(const std::string &text);

} // namespace vasim
