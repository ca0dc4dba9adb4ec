// The stand-in's time of day: the local clock (moved on by breaks of a set length), or a
// fixed time set through the controls.
#pragma once

#include <cstdint>

namespace vasim {

int32_t SecondsOfDay();
int32_t NowHhmmss();
int32_t SecondsToHhmmss(int32_t seconds); // hours are not wrapped at 24
// Moves the clock on (seconds >= 0): a fixed time of day moves, the local clock gets an
// offset; both wrap at midnight.
void AdvanceClock(int32_t seconds);

} // namespace vasim
