#include "session.h"
#include "silenced_markets.h"

#include <algorithm>

#include "controls.h"
#include "quote_objects.h"
#include "sim_log.h"
#include "universe.h"

namespace vasim {

using Clock = std::chrono::steady_clock;

// Connections are numbered from 1 in configuration order, and one whose types are all ignored
// still uses up its number. A null account means that no login is checked.
Session::Session(const ApiConfig &config, veloapi::ConnectCallback onStatus, const Account *account, uint32_t seed)
    : market_(seed), onStatus_(onStatus) {
    int32_t number = 0;
    for (const ConnectionConfig &connection : config.connections) {
        ++number;
        for (int32_t type : connection.marketTypes) {
            if (!FindMarketDef(type)) {
                SimLog("market type " + std::to_string(type) + " is not simulated; ignored");
                continue;
            }
            if (types_.count(type)) continue; // the first connection that lists a type serves it
            TypeState state;
            state.connection = number;
            state.user = connection.user;
            state.password = connection.password;
            types_[type] = state;
            typeOrder_.push_back(type);
        }
    }
    if (account) {
        hasAccount_ = true;
        account_ = *account;
    }
}

Session::~Session() { Stop(); }

// Needs no lock, since typeOrder_ is filled only in the constructor.
bool Session::Serves(int32_t type) const {
    return std::find(typeOrder_.begin(), typeOrder_.end(), type) != typeOrder_.end();
}

// Call with the mutex held. A refusal, -2, needs a Level 2 type, a known account and a user or
// password that differs; in all other cases the type connects.
int32_t Session::InitialState(int32_t type) const {
    auto found = types_.find(type);
    if (IsLevel2Type(type) && hasAccount_ && found != types_.end() &&
        (account_.user != found->second.user || account_.password != found->second.password))
        return -2;
    return veloapi::kStateConnected;
}

// Call with the mutex held. The target changes at once, the visible state only on delivery. Events
// leave strictly in queue order, so one that is not yet due holds back those behind it.
uint64_t Session::QueueLocked(int32_t type, int32_t state, Clock::time_point due) {
    events_.push_back(Event{type, state, ++queued_, due});
    types_[type].target = state;
    eventsCv_.notify_all();
    return queued_;
}

void Session::Start(int32_t connectDelayMs) {
    if (replay_) {
        // The recorded reports connect the types; the market never moves by itself.
        connectionThread_ = std::thread([this] { ConnectionLoop(); });
        replayThread_ = std::thread([this, connectDelayMs] { RunReplay(*this, *replay_, connectDelayMs); });
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (connectDelayMs >= 0) {
            Clock::time_point due = Clock::now() + std::chrono::milliseconds(connectDelayMs);
            for (int32_t type : typeOrder_) QueueLocked(type, InitialState(type), due);
        }
    }
    connectionThread_ = std::thread([this] { ConnectionLoop(); });
    pushThreadCount_ = Ctl().pushThreads.load();
    for (int i = 0; i < pushThreadCount_; ++i) pushThreads_.emplace_back([this, i] { PushLoop(i); });
}

void Session::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    eventsCv_.notify_all();
    deliveredCv_.notify_all();
    pushCv_.notify_all();
    gate_.CloseAndWait();
    if (replayThread_.joinable()) replayThread_.join();
    if (connectionThread_.joinable()) connectionThread_.join();
    for (std::thread &thread : pushThreads_)
        if (thread.joinable()) thread.join();
    pushThreads_.clear();
}

int32_t Session::State(int32_t type) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = types_.find(type);
    // Gives the last delivered state, not the queued target; -1000 marks a type that is not
    // served.
    return found == types_.end() ? -1000 : found->second.state;
}

std::vector<std::string> Session::CodeList(int32_t type) const {
    std::vector<std::string> codes;
    if (const MarketDef *market = FindMarketDef(type))
        for (int32_t i = 0; i < market->instrumentCount; ++i) codes.push_back(market->instruments[i].code);
    return codes;
}

int32_t Session::Subscribe(int32_t operation, int32_t type, const char *code, int32_t kindCount, const int32_t *kinds,
                           veloapi::PushCallback onPush) {
    // The order of the tests decides which error a call with several mistakes gets: operation,
    // type, code, then kinds.
    if (operation < 0 || operation > 2) return -5;
    if (!Serves(type)) return -2;
    std::string canonical;
    if (!market_.Canonical(type, code, &canonical)) return -3;
    if (kindCount < 0 || (kindCount > 0 && !kinds)) return -4;
    std::set<int32_t> given(kinds, kinds + kindCount);
    std::lock_guard<std::mutex> lock(mutex_);
    Key key(type, canonical);
    if (operation == veloapi::kSubUnsubscribe) {
        auto found = subscriptions_.find(key);
        if (found == subscriptions_.end()) return 0;
        // An empty list means all kinds, which removes the whole subscription.
        if (kindCount == 0) given = found->second.kinds;
        for (int32_t kind : given) found->second.kinds.erase(kind);
        if (found->second.kinds.empty()) subscriptions_.erase(found);
        return 0;
    }
    Subscription &sub = subscriptions_[key];
    if (sub.regId == 0) sub.regId = nextRegId_++;
    // With kinds 3 and 5 stored and 5 and 6 given, overlay leaves 5 and 6, while adding leaves 3,
    // 5 and 6.
    if (operation == veloapi::kSubOverlay) sub.kinds = given;
    else sub.kinds.insert(given.begin(), given.end());
    // Each instrument has one callback for all its kinds; a null one keeps the callback already
    // set.
    if (onPush) sub.onPush = onPush;
    if (sub.kinds.empty()) subscriptions_.erase(key);
    return 0;
}

void Session::RegisterPush(int32_t type, const std::string &code, int32_t kind, veloapi::PushCallback onPush) {
    if (!onPush) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    // Adds to the same entry that Subscribe uses, so the new callback also receives the kinds
    // registered earlier.
    Subscription &sub = subscriptions_[Key(type, code)];
    if (sub.regId == 0) sub.regId = nextRegId_++;
    sub.kinds.insert(kind);
    sub.onPush = onPush;
}

bool Session::SubscribedKinds(int32_t type, const char *code, std::vector<int32_t> *kinds) {
    std::string canonical;
    if (!market_.Canonical(type, code, &canonical)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = subscriptions_.find(Key(type, canonical));
    if (found == subscriptions_.end()) return false;
    kinds->assign(found->second.kinds.begin(), found->second.kinds.end());
    return true;
}

int32_t Session::ReportState(int32_t type, int32_t state) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopping_) return -1;
    std::vector<int32_t> targets;
    if (type == 0) targets = typeOrder_;
    else if (Serves(type)) targets.push_back(type);
    else return -1;
    uint64_t last = 0;
    for (int32_t t : targets) last = QueueLocked(t, state, Clock::now());
    // On the connection thread, waiting would block the very thread that must deliver. Elsewhere
    // the last sequence number is enough, since delivery is in order: for events 5, 6 and 7 it
    // waits for 7 and returns 3.
    if (std::this_thread::get_id() != connectionThread_.get_id())
        deliveredCv_.wait(lock, [&] { return delivered_ >= last || stopping_; });
    return static_cast<int32_t>(targets.size());
}

void Session::SetAccount(const Account &account) {
    std::lock_guard<std::mutex> lock(mutex_);
    hasAccount_ = true;
    account_ = account;
    if (stopping_) return;
    for (int32_t type : typeOrder_) {
        if (!IsLevel2Type(type)) continue;
        const TypeState &state = types_[type];
        bool accepted = InitialState(type) == veloapi::kStateConnected;
        // Compares with the target, not the state, so a change still in the queue is not queued
        // again. A type that is down for another reason is left alone.
        if (!accepted && state.target != -2) QueueLocked(type, -2, Clock::now());
        if (accepted && state.target == -2) QueueLocked(type, veloapi::kStateConnected, Clock::now());
    }
}

void Session::ConnectionLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (events_.empty()) {
            eventsCv_.wait(lock);
            continue;
        }
        Event event = events_.front();
        if (Clock::now() < event.due) {
            eventsCv_.wait_until(lock, event.due);
            continue;
        }
        events_.pop_front();
        TypeState &state = types_[event.type];
        // Set before the callback, so a callback that asks for the state sees the new one.
        state.state = event.state;
        int32_t connection = state.connection;
        lock.unlock();
        if (onStatus_) {
            GatePass pass(gate_);
            if (pass) {
                Ctl().connectEvents.fetch_add(1);
                try {
                    onStatus_(event.type, connection, event.state);
                } catch (...) {
                    SimLog("connect callback raised an exception");
                }
            }
        }
        lock.lock();
        // Advanced only after the callback has returned, and also when there was none, so
        // ReportState can rely on it.
        delivered_ = event.sequence;
        deliveredCv_.notify_all();
    }
}

void Session::WakePushThreads() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A counter, not a flag: every push thread compares it with its own copy, so none can
        // clear the signal for the others.
        ++pushWake_;
    }
    pushCv_.notify_all();
}

void Session::PushLoop(int partition) {
    PushScratch scratch;
    Clock::time_point next = Clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        const int32_t rate = Ctl().pushRate.load();
        const uint64_t wake = pushWake_;
        auto woken = [&] { return stopping_ || pushWake_ != wake; };
        if (rate <= 0) {
            pushCv_.wait(lock, woken);
            next = Clock::now();
            continue;
        }
        const auto interval = std::chrono::microseconds(1000000 / rate);
        const Clock::time_point now = Clock::now();
        next += interval;
        if (next + interval < now) next = now; // after a stall, no burst of rounds
        // A round already due starts at once: a timed wait for a moment that has passed still
        // sleeps for the timer slack (some 50 us), which would pace a fast feed by the kernel.
        if (next <= now ? woken() : pushCv_.wait_until(lock, next, woken)) {
            next = Clock::now();
            continue;
        }
        lock.unlock();
        PushRound(partition, false, scratch);
        lock.lock();
    }
}

// Kinds that the push threads send only now and then: VCM, CAS and Stock Connect status.
static bool DueThisStep(int32_t kind, uint32_t step) {
    // Step 30 sends kinds 17 and 18 but not 19; step 60 sends all three.
    switch (kind) {
    case 17: return step % 10 == 0;
    case 18: return step % 15 == 0;
    case 19: return step % 20 == 0;
    default: return true;
    }
}

int Session::PushRound(int partition, bool everyKind, PushScratch &scratch) {
    std::vector<PushJob> &jobs = scratch.jobs;
    size_t count = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return 0;
        for (const auto &entry : subscriptions_) {
            const Subscription &sub = entry.second;
            if (partition >= 0 && sub.regId % pushThreadCount_ != partition) continue;
            if (!sub.onPush || sub.kinds.empty()) continue;
            auto type = types_.find(entry.first.first);
            if (type == types_.end() || type->second.state != veloapi::kStateConnected) continue;
            if (MarketSilenced(entry.first.first)) continue;
            if (count == jobs.size()) jobs.emplace_back();
            PushJob &job = jobs[count++];
            job.regId = sub.regId;
            job.type = entry.first.first;
            job.code.assign(entry.first.second);
            job.kinds.assign(sub.kinds.begin(), sub.kinds.end());
            job.onPush = sub.onPush;
        }
    }
    const uint64_t round = ++scratch.round;
    int made = 0;
    for (size_t i = 0; i < count; ++i) {
        const PushJob &job = jobs[i];
        PushScratch::Entry &entry = scratch.cursors[job.regId];
        entry.round = round;
        if (!market_.Advance(job.type, job.code, &entry.cursor)) continue;
        const SnapshotPtr &snapshot = entry.cursor.snapshot();
        for (int32_t kind : job.kinds) {
            if (!everyKind && !DueThisStep(kind, snapshot->steps)) continue;
            if (!Deliver(job.onPush, job.regId, snapshot, 1, &kind)) return made;
            ++made;
        }
    }
    // Cursors of subscriptions that ended go once they outnumber the live ones.
    if (scratch.cursors.size() > 2 * count + 16) {
        for (auto it = scratch.cursors.begin(); it != scratch.cursors.end();)
            if (it->second.round != round) it = scratch.cursors.erase(it);
            else ++it;
    }
    return made;
}

int32_t Session::PushRoundNow() {
    // A round called while another runs (from its callback, or from another thread) starts
    // from nothing.
    if (roundNowBusy_.exchange(true, std::memory_order_acquire)) {
        PushScratch scratch;
        return PushRound(-1, true, scratch);
    }
    const int made = PushRound(-1, true, roundNowScratch_);
    roundNowBusy_.store(false, std::memory_order_release);
    return made;
}

bool Session::Deliver(veloapi::PushCallback onPush, int32_t regId, const SnapshotPtr &snapshot, int32_t results,
                      const int32_t *kind) {
    GatePass pass(gate_);
    if (!pass) return false;
    veloapi::IPushMessage *message = MakePushMessage(snapshot);
    Ctl().pushes.fetch_add(1);
    CountReceived(16);
    int32_t resultId = kind ? *kind : 0;
    try {
        onPush(regId, message, results, kind ? &resultId : nullptr, 0);
    } catch (...) {
        SimLog("push callback raised an exception");
    }
    message->Release();
    return true;
}

bool Session::WaitForStop(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    pushCv_.wait_for(lock, wait, [this] { return stopping_; });
    return stopping_;
}

bool Session::Stopping() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopping_;
}

bool Session::DeliverReplayed(int32_t type, const std::string &code, const SnapshotPtr &snapshot, int32_t results,
                              bool hasKind, int32_t kind, int waitMs) {
    std::string canonical;
    if (!market_.Canonical(type, code.c_str(), &canonical)) return false;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(waitMs);
    int32_t regId = 0;
    veloapi::PushCallback onPush = nullptr;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (stopping_) return false;
            auto found = subscriptions_.find(Key(type, canonical));
            if (found != subscriptions_.end() && found->second.onPush) {
                regId = found->second.regId;
                onPush = found->second.onPush;
                break;
            }
            if (Clock::now() >= end) return false;
            pushCv_.wait_for(lock, std::chrono::milliseconds(5)); // subscriptions do not signal
        }
    }
    return Deliver(onPush, regId, snapshot, results, hasKind ? &kind : nullptr);
}

} // namespace vasim
