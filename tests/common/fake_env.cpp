/*
 * Keeps a settable clock and a list of dialog texts under one mutex, so code under test may use
 * them from several threads. Sleeping returns at once and moves the clock forward.
 */
#include "fake_env.h"

namespace vs::testkit {

void FakeClockEnv::SetNow(int year, int month, int day, int hour, int minute, int second, int ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ = LocalTime{year, month, day, hour, minute, second, ms};
}

LocalTime FakeClockEnv::Now() {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
}

void FakeClockEnv::SleepMs(uint32_t ms) {
    slept_ += ms;
    std::lock_guard<std::mutex> lock(mutex_);
    // 10:59:59.900 plus 200 ms carries through each unit to 11:00:00.100. The LL factor makes the
    // sum 64-bit.
    int64_t total = ((now_.hour * 60 + now_.minute) * 60 + now_.second) * 1000LL + now_.millisecond + ms;
    now_.millisecond = static_cast<int>(total % 1000);
    total /= 1000;
    now_.second = static_cast<int>(total % 60);
    total /= 60;
    now_.minute = static_cast<int>(total % 60);
    now_.hour = static_cast<int>(total / 60); // tests keep their clocks inside one day
}

void FakeClockEnv::ShowMessageDialog(const std::string &text) {
    std::lock_guard<std::mutex> lock(mutex_);
    dialogs_.push_back(text);
}

// Returns a copy, which later dialogs do not change.
std::vector<std::string> FakeClockEnv::Dialogs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return dialogs_;
}

} // namespace vs::testkit
