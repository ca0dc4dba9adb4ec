#include "sim_clock.h"

#include <ctime>

#include "controls.h"

namespace vasim {

namespace {
constexpr int32_t kSecondsPerDay = 24 * 3600;
} // namespace

int32_t SecondsOfDay() {
    int32_t fixed = Ctl().timeOfDay.load();
    if (fixed >= 0) return (fixed / 10000) * 3600 + (fixed / 100 % 100) * 60 + fixed % 100;
    // Every snapshot asks; the broken-down local time is worked out once a second per thread.
    thread_local std::time_t cachedNow = static_cast<std::time_t>(-1);
    thread_local int32_t cachedSeconds = 0;
    std::time_t now = std::time(nullptr);
    if (now != cachedNow) {
        std::tm local{};
#if defined(_WIN32)
        localtime_s(&local, &now);
#else
        localtime_r(&now, &local);
#endif
        cachedSeconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
        cachedNow = now;
    }
    return (cachedSeconds + Ctl().clockOffsetSeconds.load()) % kSecondsPerDay;
}

void AdvanceClock(int32_t seconds) {
    Controls &c = Ctl();
    int32_t fixed = c.timeOfDay.load();
    if (fixed >= 0) {
        const int32_t moved = ((fixed / 10000) * 3600 + (fixed / 100 % 100) * 60 + fixed % 100 + seconds) % kSecondsPerDay;
        c.timeOfDay = SecondsToHhmmss(moved);
    } else {
        c.clockOffsetSeconds = (c.clockOffsetSeconds.load() + seconds) % kSecondsPerDay;
    }
}

int32_t SecondsToHhmmss(int32_t seconds) {
    return seconds / 3600 * 10000 + seconds % 3600 / 60 * 100 + seconds % 60;
}

int32_t NowHhmmss() { return SecondsToHhmmss(SecondsOfDay()); }

} // namespace vasim
