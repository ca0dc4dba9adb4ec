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

uint64_t FakeClockEnv::TickMs() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Days from the civil date (proleptic Gregorian), counted from 2000-01-01.
    const int y = now_.month <= 2 ? now_.year - 1 : now_.year;
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (now_.month + (now_.month > 2 ? -3 : 9)) + 2) / 5 + now_.day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const int64_t days = static_cast<int64_t>(era) * 146097 + dayOfEra - 730425;
    const int64_t ms = (((days * 24 + now_.hour) * 60 + now_.minute) * 60 + now_.second) * 1000LL + now_.millisecond;
    return static_cast<uint64_t>(ms);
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
