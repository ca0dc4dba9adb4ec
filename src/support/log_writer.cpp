#include "support/log_writer.h"

#include <mutex>

#include "platform/platform.h"
#include "support/time_keys.h"

namespace vs {

std::atomic<int32_t> gLogLevel{0};

namespace {
// The process-wide log lock. It lives as long as the module, so a line written while a
// provider is being torn down never meets a freed lock.
std::mutex &LogLock() {
    static std::mutex *lock = new std::mutex;
    return *lock;
}
} // namespace

void WriteLog(const std::string &file, const std::string &text, int level) {
    if (!LogEnabled(level)) return;
    std::string line = std::to_string(NowTimeInt());
    line += '_';
    line += std::to_string(env().ProcessId());
    line += ':';
    line += text;
    line += "\r\n";
    std::lock_guard<std::mutex> lock(LogLock());
    if (file.empty()) return;
    env().AppendFile(file, line.data(), line.size());
}

std::string LogPathForDate(int32_t dateKey) {
    Env &e = env();
    std::string path = e.ExecutableFolder();
    path += "log";
    path += e.PathSeparator();
    path += "log";
    path += std::to_string(dateKey);
    path += ".log";
    return path;
}

std::string TodayLogPath() { return LogPathForDate(TodayInt()); }

} // namespace vs
