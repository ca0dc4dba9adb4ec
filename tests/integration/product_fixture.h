// The built module loaded the way the trading client loads it, with the quote API
// stand-in beside it, a loopback configuration and the stand-in's control functions.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "host_module.h"
#include "veloapi_control.h"
#include "veloshell/host_abi.h"

namespace vs::integration {

// The server ini (and backup ini) every product test starts with.
extern const char kProductIni[];

class ProductTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Constructs the provider and waits for the all-connected notice.
    VsProviderObject *StartProvider();
    // Pumps until a message matches (true) or the time runs out (false); every message
    // seen is kept in seen_.
    bool PumpUntil(const std::function<bool(const velohost::HostMessage &)> &match, int timeoutMs);
    std::string LogPath() const;
    // Rewrites the server ini: the suite's settings followed by `extra` (read by the next
    // StartProvider; the backup ini is left alone, so the XML file stays as it is).
    static void WriteServerIni(const std::string &extra);

    static velohost::HostModule *module_;
    static VaSimControl sim_;
    VsProviderObject *provider_ = nullptr;
    uint32_t statusWindow_ = 0, quoteWindow_ = 0;
    std::vector<velohost::HostMessage> seen_;
};

} // namespace vs::integration
