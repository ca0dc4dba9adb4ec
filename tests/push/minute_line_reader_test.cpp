// The host reads a minute line in place while pushes append to it on another thread: the
// points below the last stay where they are and complete, also when the line outgrows
// the day it reserved and its item array is replaced.
#include <atomic>
#include <thread>

#include "market/session_clock.h"
#include "minute_values.h"
#include "push/realtime_handlers.h"
#include "push_fixture.h"
#include "veloshell/records.h"

namespace vs {
namespace {

class MinuteLineReaderTest : public testkit::PushTest {};

double PriceOfMinute(int32_t minute) { return 10 + minute / 100.0; }

TEST_F(MinuteLineReaderTest, PointsBelowTheLastReadInPlaceWhileMinutesArePushed) {
    constexpr int32_t kMinutes = 700; // beyond the reserved day: the item array grows twice
    TDataIndex *record = AddRecord('1', "600000", 0x101, 1);
    const VsList *line = record->MinuteList->AsVsList();
    std::atomic<bool> done{false};
    std::atomic<int64_t> checked{0};

    // The host: reads the count, then the items, as a host loop over the list does.
    std::thread host([&] {
        int32_t lastSeen = 0;
        while (!done.load(std::memory_order_acquire) || lastSeen < kMinutes) {
            const int32_t count = __atomic_load_n(&line->count, __ATOMIC_ACQUIRE);
            void *const *items = __atomic_load_n(&line->items, __ATOMIC_ACQUIRE);
            for (int32_t i = 0; i + 1 < count; i++) {
                ASSERT_NE(items[i], nullptr) << i;
                const testkit::MinuteValues point = testkit::MinuteAt(items[i]);
                ASSERT_EQ(point.Time, MinuteToTime("1", i, 60)) << i;
                ASSERT_DOUBLE_EQ(point.Price, PriceOfMinute(i)) << i;
            }
            checked.fetch_add(count, std::memory_order_relaxed);
            lastSeen = count;
            if (done.load(std::memory_order_acquire) && count == kMinutes) break;
        }
    });

    // The quote API: a few pushes per minute, the last with the minute's final price.
    for (int32_t minute = 0; minute < kMinutes; minute++) {
        for (int push = 0; push < 3; push++) {
            testkit::FakeInstrument &i = Instrument(0x101, "600000");
            i.quote.minuteIndex = minute;
            i.quote.last = push == 2 ? PriceOfMinute(minute) : 1.0;
            i.quote.volume = minute * 10 + push;
            Deliver(0x101, "600000", &UpdateMinuteLine, '1');
        }
    }
    done.store(true, std::memory_order_release);
    host.join();
    EXPECT_GT(checked.load(), 0);
    EXPECT_EQ(line->count, kMinutes);
}

} // namespace
} // namespace vs
