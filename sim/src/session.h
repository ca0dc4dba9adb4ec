// One initialised library, from a successful InitApi to UnInitApi: the served market
// types and their connection states, the subscriptions, the market, the connection
// thread and the push threads.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "callback_gate.h"
#include "market.h"
#include "replay.h"
#include "sim_config.h"
#include "api/quote_api.h"

namespace vasim {

struct Account {
    std::string user;
    std::string password;
};

class Session {
public:
    Session(const ApiConfig &config, veloapi::ConnectCallback onStatus, const Account *account, uint32_t seed);
    ~Session();

    void Start(int32_t connectDelayMs);
    void Stop(); // joins; afterwards no callback runs

    Market &market() { return market_; }
    bool Serves(int32_t type) const; // fixed after construction
    int32_t State(int32_t type);
    std::vector<std::string> CodeList(int32_t type) const;

    // SubStock operations 0, 1 and 2; non-zero when refused.
    int32_t Subscribe(int32_t operation, int32_t type, const char *code, int32_t kindCount, const int32_t *kinds,
                      veloapi::PushCallback onPush);
    void RegisterPush(int32_t type, const std::string &code, int32_t kind, veloapi::PushCallback onPush);
    bool SubscribedKinds(int32_t type, const char *code, std::vector<int32_t> *kinds);

    // Queues the state for one type or all (0) and waits until delivered; -1 when refused.
    int32_t ReportState(int32_t type, int32_t state);
    // Checks the Level-2 types against a new account (reports -2 or 6 where it changes).
    void SetAccount(const Account &account);
    int32_t PushRoundNow();
    void WakePushThreads();

    // Replay (replay.h): set before Start, the session plays the script instead of
    // connecting by itself and moving its market.
    void SetReplay(std::shared_ptr<const ReplayScript> script) { replay_ = std::move(script); }
    bool Replaying() const { return replay_ != nullptr; }
    // Hands a replayed push to the subscription of the code, waiting up to waitMs for the
    // host to subscribe it; false when it is not subscribed by then or the session stops.
    bool DeliverReplayed(int32_t type, const std::string &code, const SnapshotPtr &snapshot, int32_t results,
                         bool hasKind, int32_t kind, int waitMs);
    // Waits while the session runs; true when it is stopping.
    bool WaitForStop(std::chrono::milliseconds wait);
    bool Stopping();

private:
    struct TypeState {
        int32_t connection = 0; // 1-based number of the connection element
        int32_t state = 0;  // last state delivered
        int32_t target = 0; // state of the last event queued
        std::string user, password;
    };
    struct Subscription {
        int32_t regId = 0;
        std::set<int32_t> kinds;
        veloapi::PushCallback onPush = nullptr;
    };
    struct Event {
        int32_t type;
        int32_t state;
        uint64_t sequence;
        std::chrono::steady_clock::time_point due;
    };
    using Key = std::pair<int32_t, std::string>;
    struct PushJob {
        int32_t regId = 0, type = 0;
        std::string code;
        std::vector<int32_t> kinds;
        veloapi::PushCallback onPush = nullptr;
    };
    // What a push thread keeps from one round to the next, so that a round allocates
    // nothing once the subscriptions stay: the jobs' storage and a cursor per
    // subscription (by its number, fixed while it lives).
    struct PushScratch {
        std::vector<PushJob> jobs;
        size_t jobCount = 0;
        struct Entry {
            Market::Cursor cursor;
            uint64_t round = 0; // the last round that pushed it
        };
        std::unordered_map<int32_t, Entry> cursors;
        uint64_t round = 0;
    };

    int32_t InitialState(int32_t type) const;
    uint64_t QueueLocked(int32_t type, int32_t state, std::chrono::steady_clock::time_point due);
    void ConnectionLoop();
    void PushLoop(int partition);
    int PushRound(int partition, bool everyKind, PushScratch &scratch); // partition -1: all codes
    // One push message to onPush with results and the data kind (null: none); false once the
    // session's gate is closed.
    bool Deliver(veloapi::PushCallback onPush, int32_t regId, const SnapshotPtr &snapshot, int32_t results,
                 const int32_t *kind);

    Market market_;
    veloapi::ConnectCallback onStatus_;
    std::vector<int32_t> typeOrder_; // served types, in document order
    CallbackGate gate_;

    std::mutex mutex_; // guards everything below
    std::map<int32_t, TypeState> types_;
    std::map<Key, Subscription> subscriptions_;
    int32_t nextRegId_ = 1;
    bool hasAccount_ = false;
    Account account_;
    std::deque<Event> events_;
    uint64_t queued_ = 0, delivered_ = 0;
    bool stopping_ = false;
    uint64_t pushWake_ = 0;
    std::condition_variable eventsCv_, deliveredCv_, pushCv_;

    int pushThreadCount_ = 1; // fixed at Start
    std::atomic<bool> roundNowBusy_{false}; // a PushRoundNow is using the scratch below
    PushScratch roundNowScratch_;
    std::shared_ptr<const ReplayScript> replay_;
    std::thread replayThread_;
    std::thread connectionThread_;
    std::vector<std::thread> pushThreads_;
};

} // namespace vasim
