// A test environment: the system's services with a clock that tests set and a sleep that
// only advances that clock, so fixed waits cost nothing.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vs::testkit {

class FakeClockEnv : public ForwardingEnv {
public:
    FakeClockEnv() : ForwardingEnv(SystemEnv()) {}

    void SetNow(int year, int month, int day, int hour, int minute, int second, int ms = 0);
    LocalTime Now() override;
    uint64_t TickMs() override; // moves with the fake clock: milliseconds since 2000-01-01
    uint32_t TickLagMs() override { return 0; } // exact, like the fake clock
    uint64_t CoarseTickMs() override { return TickMs(); }
    uint32_t CoarseTickLagMs() override { return 0; }
    void SleepMs(uint32_t ms) override; // advances the fake clock by ms
    uint32_t TotalSleptMs() const { return slept_.load(); }
    void ShowMessageDialog(const std::string &text) override; // recorded, never shown
    std::vector<std::string> Dialogs();

private:
    std::mutex mutex_;
    LocalTime now_{2026, 12, 22, 10, 0, 0, 0};
    std::atomic<uint32_t> slept_{0};
    std::vector<std::string> dialogs_;
};

} // namespace vs::testkit
