// Time keys (HHMMSS) and date keys (YYYYMMDD) as signed 32-bit integers, from the local
// clock of the environment.
#pragma once

#include <cstdint>
#include <string>

namespace vs {

// The first character of a text, or '\0' for an empty text.
char FirstChar(const std::string &text);
// Today's date key, e.g. 20261222.
int32_t TodayInt();
// The current time key, e.g. 91500 for 9:15:00 (no leading zero). Reads the local time at
// most once a second per thread: a steady tick tells when the next second begins.
int32_t NowTimeInt();
// A time key plus seconds, as a time key; hours are not wrapped at 24.
int32_t AddSeconds(int32_t time, int32_t seconds);

} // namespace vs
