/*
 * Passes one text to up to three receivers in turn: the host's sink, a dialog and the log.
 */
#include "support/message_log.h"

#include <cstdio>

#include "platform/platform.h"
#include "support/log_writer.h"
#include "veloshell/host_abi.h"

namespace vs {

namespace {
std::string ClockText() {
    LocalTime t = env().Now();
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%02d:%02d:%02d:%03d", t.hour, t.minute, t.second, t.millisecond);
    return buffer;
}
} // namespace

void ShowMessageLog(void *sink, bool showDialog, const std::string &logFile, const std::string &text) {
    if (sink) {
        // The sink's first word points to its function table, as in a C++ object.
        VsMsgSinkFn receive = (*static_cast<VsMsgSinkFn *const *>(sink))[VS_MSG_SINK_SLOT];
        receive(sink, text.c_str());
    }
    if (showDialog) env().ShowMessageDialog(text);
    // The level is tested first so a filtered text costs no clock reading.
    if (LogEnabled(kLogData)) WriteLog(logFile, "消息记录:" + ClockText() + "消息信息:" + text, kLogData);
}

} // namespace vs
