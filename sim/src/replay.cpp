#include "replay.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "session.h"
#include "sim_log.h"

namespace vasim {

using namespace veloapi;

namespace {

// How long a push waits for the host to subscribe its code, the first time the code comes.
constexpr int kSubscribeWaitMs = 5000;

std::mutex gReplayMutex; // guards gPending
std::shared_ptr<const ReplayScript> gPending;
std::atomic<int32_t> gRemaining{-1};

} // namespace

bool LoadReplay(const std::string &path, bool fast, std::string *error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto script = std::make_shared<ReplayScript>();
    script->fast = fast;
    if (!ReadRecordFile(bytes.str(), &script->entries)) {
        *error = path + " is not a record file of version " + std::to_string(kRecordVersion);
        return false;
    }
    std::lock_guard<std::mutex> lock(gReplayMutex);
    gPending = script;
    return true;
}

void ClearReplay() {
    std::lock_guard<std::mutex> lock(gReplayMutex);
    gPending.reset();
}

std::shared_ptr<const ReplayScript> PendingReplay() {
    std::lock_guard<std::mutex> lock(gReplayMutex);
    return gPending;
}

int32_t ReplayRemaining() { return gRemaining.load(); }

SnapshotPtr SnapshotOfRecord(const RecordedPush &p) {
    auto s = std::make_shared<Snapshot>();
    s->replayed = true;
    s->replayParts = p.parts;
    s->type = p.info.marketType;
    s->code = p.info.apiCode;
    s->name = p.info.name;
    s->status = p.info.status;
    if (p.parts & kPartSimpleQuote) {
        const RecordedQuote &q = p.quote;
        s->infoStatus = static_cast<unsigned char>(p.info.status);
        s->status = q.status;
        s->open = q.open;
        s->high = q.high;
        s->low = q.low;
        s->last = q.last;
        s->prevClose = q.prevClose;
        s->upper = q.upper;
        s->lower = q.lower;
        s->amount = q.amount;
        s->volume = q.volume;
        s->minuteIndex = q.minuteIndex;
        s->secondPart = q.secondPart;
        s->futuresValue = q.futuresValue;
        s->optionValue = q.optionValue;
        s->optionInt = q.optionInt;
        s->optionText = q.optionText;
        s->value25 = q.value25;
        s->value32 = q.value32;
        s->value33 = q.value33;
    }
    s->levels = std::min(p.book.stored, kMaxLevels);
    std::copy(p.book.bid, p.book.bid + s->levels, s->bid);
    std::copy(p.book.ask, p.book.ask + s->levels, s->ask);
    if (p.parts & kPartMinuteData)
        s->recordedLine = std::make_shared<const std::vector<MinuteItem>>(p.minutes.items);
    s->neeqLevels = std::min(p.neeqLevels.stored, kMaxLevels);
    std::copy(p.neeqLevels.bid, p.neeqLevels.bid + s->neeqLevels, s->neeqBid);
    std::copy(p.neeqLevels.ask, p.neeqLevels.ask + s->neeqLevels, s->neeqAsk);
    s->makerBidCount = std::min(p.neeqOrders.bidStored, kMaxLevels);
    s->makerAskCount = std::min(p.neeqOrders.askStored, kMaxLevels);
    std::copy(p.neeqOrders.bid, p.neeqOrders.bid + s->makerBidCount, s->makerBid);
    std::copy(p.neeqOrders.ask, p.neeqOrders.ask + s->makerAskCount, s->makerAsk);
    // One time stamp serves both NEEQ objects; the orders' wins when both came.
    s->timeStamp = (p.parts & kPartNeeqOrders) ? p.neeqOrders.timeStamp : p.neeqLevels.timeStamp;
    s->vcmUpper = p.vcmUpper;
    s->vcmLower = p.vcmLower;
    s->vcmStart = p.vcmStart;
    s->vcmEnd = p.vcmEnd;
    s->casUpper = p.casUpper;
    s->casLower = p.casLower;
    s->sgtFlags = p.sgtFlags;
    s->quotaInitial = p.quotaInitial;
    s->quotaBalance = p.quotaBalance;
    s->quotaStatus = p.quotaStatus;
    return s;
}

void RunReplay(Session &session, const ReplayScript &script, int32_t startDelayMs) {
    using Clock = std::chrono::steady_clock;
    gRemaining = static_cast<int32_t>(script.entries.size());
    if (session.WaitForStop(std::chrono::milliseconds(std::max(0, startDelayMs)))) return;
    const Clock::time_point start = Clock::now();
    const int64_t firstUs = script.entries.empty() ? 0 : script.entries.front().receivedUs;
    std::set<std::pair<int32_t, std::string>> neverSubscribed;
    size_t played = 0, skipped = 0;
    for (const RecordEntry &entry : script.entries) {
        if (!script.fast) {
            // A clock set back while recording gives no pause.
            const auto due = start + std::chrono::microseconds(std::max<int64_t>(0, entry.receivedUs - firstUs));
            const auto now = Clock::now();
            if (due > now && session.WaitForStop(std::chrono::duration_cast<std::chrono::milliseconds>(due - now)))
                return;
        }
        if (session.Stopping()) return;
        if (entry.type == kRecordConnection) {
            if (session.ReportState(entry.connection.marketType, entry.connection.state) < 0) ++skipped;
            else ++played;
        } else if (entry.type == kRecordPush && (entry.push.parts & kPartCodeInfo)) {
            const std::pair<int32_t, std::string> key(entry.push.info.marketType, entry.push.info.apiCode);
            const int waitMs = neverSubscribed.count(key) ? 0 : kSubscribeWaitMs;
            const bool hasKind = (entry.push.parts & kPartKind) != 0;
            if (session.DeliverReplayed(key.first, key.second, SnapshotOfRecord(entry.push), entry.push.results,
                                        hasKind, entry.push.kind, waitMs)) {
                ++played;
            } else {
                neverSubscribed.insert(key);
                ++skipped;
            }
        } else {
            ++skipped;
        }
        gRemaining.fetch_sub(1);
    }
    SimLog("replay: " + std::to_string(played) + " records played, " + std::to_string(skipped) + " skipped");
}

} // namespace vasim
