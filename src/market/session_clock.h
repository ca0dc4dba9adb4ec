// The trading-session clock: a minute index of a market's trading day to a time key.
#pragma once

#include <cstdint>
#include <string>

namespace vs {

// market: a host market character ("1", "5", "a", ...) or a numeric market text;
// index: minute index from 0; period: seconds per step (0 behaves as 60).
int32_t MinuteToTime(const std::string &market, int32_t index, int32_t period);
// The same for one host market character and one-minute steps, as a push writes a point:
// no text is built and no division is done at run time.
int32_t MinuteToTime(char market, int32_t index);

} // namespace vs
