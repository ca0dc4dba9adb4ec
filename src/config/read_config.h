// Reading the host's server ini at construction, and writing the quote API's XML file from it.
//
// Files, all in one folder (the core passes the executable's folder):
//   server ini  the first argument of getvelohqInstance, "data_svr.ini" when blank; read only
//   backup ini  "bakdata.ini": the server addresses of the last written XML file
//   XML file    the second argument, "NEWHQSERVER.xml" when blank; read by the quote API
// A name that is not blank is used exactly as given (not trimmed).
//
// The XML file is rewritten only when it is missing or a server address or port differs
// between the server ini and the backup ini (both non-empty, or both not -1 for the main
// port). The backup ini takes the changed values only after the XML file was saved, so a
// failed save leaves the change visible to the next start. A failed write into the backup
// ini is ignored: construction goes on, and the next start simply writes the XML again.
#pragma once

#include <cstdint>
#include <string>

#include "config/settings.h"
#include "platform/ini_file.h"

namespace vs {

constexpr char kDefaultServerIniName[] = "data_svr.ini";
constexpr char kDefaultXmlName[] = "NEWHQSERVER.xml";
constexpr char kBackupIniName[] = "bakdata.ini";

// FSvrIniName, FXmlName and FBakIniName as the configuration read settles them.
struct ConfigNames {
    std::string svrIniName;
    std::string xmlName;
    std::string bakIniName;
};

enum class ConfigOutcome {
    kRemoteClient,   // an ini file is missing: nothing read, nothing written
    kXmlUnchanged,   // read; the XML file was left as it was
    kXmlWritten,     // read; the XML file was written (and the backup ini updated)
    kXmlWriteFailed, // read; saving the XML file failed (logged), the backup ini untouched
};

// ReadConfig: sets the names, then (unless in remote client mode) settings.HGTGetHqFromHK,
// UseUHQ, SHLevel, SilentSeconds and WatchAllHours, RecordFile ([Record] File, made a path
// in the folder), switches.CheckL2Info, gLogLevel and switches.UseNewNEEQZS, and writes
// the XML file when the rewrite rules ask for it. folder ends with its separator; log lines
// go to logFile.
ConfigOutcome ReadConfig(const std::string &folder, const std::string &logFile, const std::string &svrIniArg,
                         const std::string &xmlArg, ConfigNames &names, ProviderSettings &settings,
                         ModuleSwitches &switches, IniOpener openIni = OpenIniFile);

} // namespace vs
