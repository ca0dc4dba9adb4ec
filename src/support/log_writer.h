// The daily log writer: one line per call, "HHMMSS_pid:text" and CR LF, appended to a
// file that is opened and closed for every line. Safe to call from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace vs {

// The threshold: a line is written when its level is at most this. Read without a lock.
extern std::atomic<int32_t> gLogLevel;

constexpr int kLogEvent = 0; // events and errors, written with the default threshold
constexpr int kLogTrace = 3; // checks, subscriptions, connection events
constexpr int kLogData = 5;  // message contents and pushed data

// True when a line of this level would be written: callers test it before building a
// costly text, so a filtered line costs next to nothing.
inline bool LogEnabled(int level) { return level <= gLogLevel.load(std::memory_order_relaxed); }

// Appends one line. An empty file name, a missing folder or a failed write loses the
// line silently.
void WriteLog(const std::string &file, const std::string &text, int level);

// <exe folder>log<sep>log<YYYYMMDD>.log for a date key.
std::string LogPathForDate(int32_t dateKey);
// The path of the current day's file (used by the callbacks and the resubscription).
std::string TodayLogPath();

} // namespace vs
