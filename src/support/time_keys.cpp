#include "support/time_keys.h"

#include "platform/platform.h"
#include "platform/thread_state.h"

namespace vs {

char FirstChar(const std::string &text) { return text.empty() ? '\0' : text[0]; }

int32_t TodayInt() {
    LocalTime t = env().Now();
    return t.year * 10000 + t.month * 100 + t.day;
}

namespace {

// Each thread keeps the key of the current second and the tick at which the next one
// begins (from the milliseconds of the read), so the local time is read once a second and
// the key is never late by more than the clocks' cut to milliseconds. The tick is read
// after the local time and the kept second ends the tick's lag later, so the end never
// comes before the next second has begun (that would read the old second once more).
struct Second {
    const Env *from = nullptr;
    uint64_t begin = 0, end = 0; // fine ticks: [begin, end)
    uint32_t coarseLag = 0;
    int32_t key = 0;
};

// Near the kept second's end the fine tick decides; a tick outside it (a clock set back,
// another environment) reads the local time again. Apart, so the common answer stays short.
[[gnu::noinline]] int32_t NextSecond(Env &e, Second &kept) {
    if (&e == kept.from) {
        const uint64_t tick = e.TickMs();
        if (tick >= kept.begin && tick < kept.end) return kept.key;
    }
    const LocalTime t = e.Now();
    const uint64_t tick = e.TickMs();
    const int ms = t.millisecond < 0 ? 0 : t.millisecond > 999 ? 999 : t.millisecond;
    kept.from = &e;
    kept.begin = tick;
    kept.end = tick + static_cast<uint64_t>(1000 - ms) + e.TickLagMs();
    kept.coarseLag = e.CoarseTickLagMs();
    kept.key = t.hour * 10000 + t.minute * 100 + t.second;
    return kept.key;
}

} // namespace

int32_t NowTimeInt() {
    // The cheap coarse tick answers while it is surely inside the kept second.
    Second &kept = ThisThreadState<Second>();
    Env &e = env();
    if (&e == kept.from) {
        const uint64_t coarse = e.CoarseTickMs();
        if (coarse >= kept.begin && coarse + kept.coarseLag < kept.end) return kept.key;
    }
    return NextSecond(e, kept);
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
