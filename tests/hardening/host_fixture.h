// The built module loaded the way the trading client loads it, with the quote API
// stand-in beside it: a configuration of the test's choosing, a message receiver that
// records every text, and helpers for the host's side (pumping, memory, files).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "host_module.h"
#include "veloapi_control.h"
#include "veloshell/host_abi.h"

namespace vs::hardening {

// The receiver the host hands over through SetMsgSink: entry 14 of its table takes each
// text of the message log.
class MessageSink {
public:
    MessageSink();
    std::vector<std::string> Texts();
    size_t Count();
    void Clear();

private:
    static void VS_REGCALL Receive(void *self, const char *text);
    void *const *table_; // first field: what the provider reads as the object's table
    std::mutex mutex_;
    std::vector<std::string> texts_;
};

struct HostConfig {
    int logLevel = 0;
    std::string apiUser = "hx";
    std::string apiPassword = "hx";
    std::string extra; // further ini lines (sections included), CR LF ended
    std::string backupIni; // the backup ini's bytes when they differ from the server ini's; "-": left as it is
    bool keepXml = false;  // leave the XML file as it is instead of removing it
    std::function<void()> beforeConstruction; // e.g. failures the stand-in is to answer
    bool waitForConnection = true;
};

class HostTest : public ::testing::Test {
public:
    static std::string Folder();
    static void WriteFile(const std::string &path, const std::string &bytes);

protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Writes the server and backup ini, removes the XML file (so it is written anew for
    // this configuration) and today's log, constructs the provider, hands it the sink and
    // waits until every market is connected. Pushes then come only on demand. The
    // stand-in is loaded (and its controls resolved) before the first construction.
    VsProviderObject *Start(const HostConfig &config = HostConfig());
    void Stop();
    // Pumps until a message matches (true) or the time runs out (false); without a match
    // function, pumps everything for the whole time.
    bool PumpUntil(const std::function<bool(const velohost::HostMessage &)> &match, int timeoutMs);
    void PumpAll(int timeoutMs) { PumpUntil(nullptr, timeoutMs); }
    // Handles every message already queued.
    void Drain();

    static std::string LogFolder();
    static std::string LogPath();
    static std::string ReadFile(const std::string &path);
    // The module's two exports, by name, as the host resolves them.
    static VsGetInstanceFn ExportGetInstance();
    static VsFinalizeFn ExportFinalize();
    // Resident memory of the process in bytes.
    static uint64_t ResidentBytes();

    static velohost::HostModule *module_;
    static VaSimControl sim_;
    VsProviderObject *provider_ = nullptr;
    const VsProviderTable *table_ = nullptr;
    MessageSink sink_;
    uint32_t quoteWindow_ = 0, statusWindow_ = 0;
    std::vector<velohost::HostMessage> seen_;
};

// A host buffer with guard bytes on both sides: Intact() is false when anything wrote
// outside the record.
class GuardedRecord {
public:
    explicit GuardedRecord(size_t size);
    void *Record() { return bytes_.data() + kGuard; }
    bool Intact() const;

private:
    static constexpr size_t kGuard = 64;
    static constexpr unsigned char kMark = 0xA5;
    std::vector<unsigned char> bytes_;
    size_t size_;
};

} // namespace vs::hardening
