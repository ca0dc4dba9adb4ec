// The deterministic market: one state per instrument and market family, created from the
// seed on first use, moved one step at a time as a bounded random walk, and copied into
// immutable snapshots that the objects hand out.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "universe.h"
#include "api/quote_api.h"

namespace vasim {

constexpr int kMaxLevels = 10;

// The number of objects that read a snapshot; a copy of a snapshot starts with none.
class HolderCount {
public:
    HolderCount() = default;
    HolderCount(const HolderCount &) {}
    HolderCount &operator=(const HolderCount &) { return *this; }
    void Add() const { n_.fetch_add(1, std::memory_order_relaxed); }
    // Release: the holder's reads come before a refill that sees the count drop to none.
    void Drop() const { n_.fetch_sub(1, std::memory_order_release); }
    bool None() const { return n_.load(std::memory_order_acquire) == 0; }

private:
    mutable std::atomic<int32_t> n_{0};
};

// One instrument at one moment, as seen through one market type.
struct Snapshot {
    int32_t type = 0;
    Board board = Board::Stock;
    std::string code;
    std::string name;
    char status = 'T';
    double open = 0, high = 0, low = 0, last = 0, prevClose = 0, upper = 0, lower = 0, amount = 0;
    int32_t volume = 0;
    int32_t minuteIndex = 0, secondPart = 0, minuteCount = 0, timeStamp = 0;
    double futuresValue = 0, optionValue = 0;
    int32_t optionInt = 0;
    std::string optionText;
    double value25 = 0, value32 = 0, value33 = 0;
    int32_t levels = 0;
    veloapi::BookLevel bid[kMaxLevels] = {}, ask[kMaxLevels] = {};
    int32_t neeqLevels = 0;
    veloapi::BookLevel neeqBid[kMaxLevels] = {}, neeqAsk[kMaxLevels] = {};
    int32_t makerBidCount = 0, makerAskCount = 0;
    veloapi::BookLevel makerBid[kMaxLevels] = {}, makerAsk[kMaxLevels] = {};
    double vcmUpper = 0, vcmLower = 0, casUpper = 0, casLower = 0;
    int32_t vcmStart = 0, vcmEnd = 0;
    int64_t sgtFlags = 0, quotaInitial = 0, quotaBalance = 0;
    int32_t quotaStatus = 0;
    uint32_t steps = 0;
    // Inputs of the minute line.
    uint64_t lineSeed = 0;
    double tick = 0.01;
    int64_t openTicks = 0, lastTicks = 0, lowerTicks = 0, upperTicks = 0;
    HolderCount holders; // the objects made from it that are alive

    bool HasNeeq() const { return board == Board::Neeq; }
    bool HasHongKong() const { return board == Board::HongKong; }
    bool HasQuota() const { return type == 0x506 || type == 0x507; }
};
using SnapshotPtr = std::shared_ptr<const Snapshot>;

// The day's minute line up to the snapshot's minute; the last minute carries the last price.
std::vector<veloapi::MinuteItem> BuildMinuteLine(const Snapshot &snapshot);

// Minute index and minute count of a session at a second of the day.
void SessionMinute(const SessionRule &rule, int32_t secondOfDay, int32_t *index, int32_t *count);

// Codes a market serves: 1 to 31 bytes, no blanks or control bytes.
bool IsServableCode(const char *code);
std::string UpperAscii(const std::string &text);

class Market {
public:
    explicit Market(uint32_t seed) : seed_(seed) {}

    void Reseed(uint32_t seed);
    // The code as the market spells it (the universe's spelling, else upper-cased); false
    // when the type is unknown or the code is not servable.
    bool Canonical(int32_t type, const char *code, std::string *out) const;
    // The current state.
    bool Take(int32_t type, const char *code, SnapshotPtr *out);

private:
    struct State;

public:
    // What a push thread keeps for one subscribed code between its rounds: the
    // instrument found once and the last snapshot, refilled in place when no object
    // made from it is alive any more (otherwise a new one replaces it).
    class Cursor {
    public:
        const SnapshotPtr &snapshot() const { return snapshot_; }

    private:
        friend class Market;
        const MarketDef *market_ = nullptr;
        std::string code_;
        State *state_ = nullptr;
        uint64_t generation_ = 0; // of the states, so a reseed is seen
        SnapshotPtr snapshot_; // made here, not const: refilled when only the cursor holds it
    };
    // One step of the code, then its state into the cursor's snapshot; false when the type
    // is unknown or the code not servable.
    bool Advance(int32_t type, const std::string &code, Cursor *cursor);

private:
    State *Find(const MarketDef &market, const std::string &code);
    bool Get(int32_t type, const char *code, bool step, SnapshotPtr *out);
    void Fill(const MarketDef *market, int32_t type, State &s, bool step, Snapshot &r);

    std::mutex mutex_;
    uint32_t seed_;
    uint64_t generation_ = 1; // grows at every reseed, which drops the states
    std::map<std::pair<int32_t, std::string>, std::shared_ptr<State>> states_;
};

} // namespace vasim
