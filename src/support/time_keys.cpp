/*
 * Packs local clock readings into decimal integer keys, which compare in time order, and does
 * arithmetic on time keys by way of plain seconds.
 */
#include "support/time_keys.h"

#include "platform/platform.h"

namespace vs {

char FirstChar(const std::string &text) { return text.empty() ? '\0' : text[0]; }

int32_t TodayInt() {
    LocalTime t = env().Now();
    return t.year * 10000 + t.month * 100 + t.day;
}

int32_t NowTimeInt() {
    LocalTime t = env().Now();
    return t.hour * 10000 + t.minute * 100 + t.second;
}

int32_t AddSeconds(int32_t time, int32_t seconds) {
    // 95930 plus 45 is 30 + 3540 + 32400 + 45 = 36015 seconds, which unpacks to 100015.
    int32_t total = time % 100 + (time / 100) % 100 * 60 + time / 10000 * 3600 + seconds;
    int32_t hours = total / 3600;
    int32_t minutes = (total - hours * 3600) / 60;
    int32_t secs = total % 60;
    return hours * 10000 + minutes * 100 + secs;
}

} // namespace vs
