// A configuration folder for ReadConfig: the two ini files, the XML file and a log file in a
// scratch folder, with the module switches reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "api/quote_api_binding.h"
#include "config/read_config.h"
#include "config/settings.h"
#include "scratch_folder.h"
#include "support/log_writer.h"

namespace vs::testkit {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSwitches(); }
    void TearDown() override { ResetSwitches(); }

    static void ResetSwitches() {
        gLogLevel = 0;
        gCheckL2Info = false;
        gUseNewNEEQZS = false;
    }

    ConfigOutcome Run(const std::string &svrIniArg = "", const std::string &xmlArg = "",
                      IniOpener openIni = OpenIniFile) {
        return ReadConfig(folder.Path(), LogPath(), svrIniArg, xmlArg, names, settings, openIni);
    }

    std::string LogPath() const { return folder.File("config.log"); }
    std::string Log() const { return folder.Read("config.log"); }
    std::string Xml() const { return folder.Read("NEWHQSERVER.xml"); }

    ScratchFolder folder;
    ConfigNames names;
    ProviderSettings settings;
};

// The text of a log line as WriteLog writes it, without its time and process prefix.
inline std::string LogText(const std::string &text) { return ":" + text + "\r\n"; }

inline size_t CountOf(const std::string &haystack, const std::string &needle) {
    size_t n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

} // namespace vs::testkit
