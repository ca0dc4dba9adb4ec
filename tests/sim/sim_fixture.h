// A running stand-in for one test: the XML the provider would write (every stock and
// futures block), InitApi with recording callbacks, and the recorded events.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "sim_library.h"

namespace simtest {

struct ConnectEvent {
    int32_t type, connection, state;
};

// What a push callback read from its message.
struct PushRecord {
    int32_t regId = 0, kind = 0, results = 0, type = 0;
    std::string code;
    double last = 0;
    int32_t levels = 0;
    double bid1 = 0, ask1 = 0;
    uint32_t bidVolume1 = 0;
    int32_t minuteCount = -1;
    bool quota = false, vcm = false, cas = false, status = false;
    bool neeqLevels = false, neeqOrders = false, neeqCombined = false; // combined: with both parts
    int64_t sgtFlags = 0;
};

// Writes a configuration file in the bin folder; returns its file name.
std::string WriteConfig(const std::string &fileName, const std::string &text);
// The document the provider writes, with these account values in every connection.
std::string ProviderXml(const std::string &user = "u1", const std::string &password = "p1");

class Recorder {
public:
    static Recorder &Get();
    void Clear();
    std::vector<ConnectEvent> Connects();
    std::vector<PushRecord> Pushes();
    std::atomic<int> inCallback{0};
    std::atomic<int> callbacks{0};
    std::atomic<int> pushSleepMs{0};
    std::function<void()> duringPush; // run inside the next push callbacks (test thread sets it)

    static int32_t VA_CALL OnConnect(int32_t type, int32_t connection, int32_t state);
    static int32_t VA_CALL OnPush(int32_t regId, veloapi::IPushMessage *message, int32_t results, int32_t *kind,
                                  int32_t reserved);

private:
    std::mutex mutex_;
    std::vector<ConnectEvent> connects_;
    std::vector<PushRecord> pushes_;
};

// Polls until the condition holds or about five seconds have passed.
bool WaitFor(const std::function<bool()> &condition);

class SimTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // InitApi with the provider's document; waits for one connect event per served type.
    void StartDefault();
    const SimLibrary &sim = Sim();
    const VaSimControl &ctl = Sim().control;
    bool started_ = false;
};

} // namespace simtest
