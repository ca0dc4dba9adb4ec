// The message log: hands a text to the host's receiver object, optionally shows it in a
// modal dialog, and records it in the log at level 5.
#pragma once

#include <string>

namespace vs {

// sink: the host object set through SetMsgSink, or null; its table entry 14 receives
// (object, text) with the host's register convention.
void ShowMessageLog(void *sink, bool showDialog, const std::string &logFile, const std::string &text);

} // namespace vs
