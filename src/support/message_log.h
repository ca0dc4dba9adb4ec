// The message log: hands a text to the host's receiver object, optionally shows it in a
// modal dialog, and records it in the log at level 5.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace vs {

// sink: the host object set through SetMsgSink, or null; its table entry 14 receives
// (object, text) with the host's register convention.
void ShowMessageLog(void *sink, bool showDialog, const std::string &logFile, const std::string &text);

// The provider's message log: the receiver the host set, the host-visible switch that
// asks for the dialog, and the log file. Show may be called from any thread; the host's
// thread sets the receiver while the quote API's threads show texts.
class MessageLog {
public:
    // logFile is the provider's FLogFile and showDialog its host-visible FShowMessage
    // byte; both outlive the message log.
    MessageLog(const std::string &logFile, const uint8_t *showDialog) : logFile_(logFile), showDialog_(showDialog) {}
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    void SetSink(void *sink) { sink_ = sink; }
    bool ShowDialog() const { return __atomic_load_n(showDialog_, __ATOMIC_RELAXED) != 0; }
    void Show(const std::string &text) const { ShowMessageLog(sink_.load(), ShowDialog(), logFile_, text); }

private:
    const std::string &logFile_;
    const uint8_t *showDialog_;
    std::atomic<void *> sink_{nullptr};
};

} // namespace vs
