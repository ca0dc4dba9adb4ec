// The stand-in's time of day: the local clock, or a fixed time set through the controls.
#pragma once

#include <cstdint>

namespace vasim {

int32_t SecondsOfDay();
int32_t NowHhmmss();
int32_t SecondsToHhmmss(int32_t seconds); // hours are not wrapped at 24

} // namespace vasim
