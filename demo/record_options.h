// --record and --replay: the demo's switches for recording a run with [Record] File and for
// replaying a record file through the quote API stand-in.
#pragma once

#include <string>

#include "veloapi_control.h"

namespace velohost {

// Writes the [Record] section of the demo's server ini: File=<file> to record the run, or
// an empty File when file is empty (the demo owns that section of its sample ini). The
// other lines of the ini stay as they are. False when the ini cannot be written.
bool WriteRecordSetting(const std::string &iniPath, const std::string &file);

// Loads the stand-in from the folder and has it replay the file from its next InitApi on
// (as fast as it can when fast); a relative name is taken in the folder, as the provider
// takes [Record] File. False with the reason when the library or the file cannot
// be used.
bool StartReplay(const std::string &folder, const std::string &file, bool fast, VaSimControl *sim,
                 std::string *error);

} // namespace velohost
