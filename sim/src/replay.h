// Replay of a record file (src/api/quote_record.h): instead of its market, a session plays
// the recorded connection reports and pushes in order, at the recorded pace or as fast as
// it can, serving the recorded values through its quote objects.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "market.h"
#include "api/quote_record.h"

namespace vasim {

class Session;

struct ReplayScript {
    std::vector<veloapi::RecordEntry> entries;
    bool fast = false; // as fast as it can; otherwise at the recorded pace
};

// VaSimReplayFile: the script the next InitApi plays (null: none). Load: false when the
// file cannot be read or is not a record file of this version.
bool LoadReplay(const std::string &path, bool fast, std::string *error);
void ClearReplay();
std::shared_ptr<const ReplayScript> PendingReplay();
// Records of the running replay not played yet; -1 when no replay has run.
int32_t ReplayRemaining();

// The snapshot whose objects answer with a recorded push's values.
SnapshotPtr SnapshotOfRecord(const veloapi::RecordedPush &push);

// The replay thread's work, until the script ends or the session stops.
void RunReplay(Session &session, const ReplayScript &script, int32_t startDelayMs);

} // namespace vasim
