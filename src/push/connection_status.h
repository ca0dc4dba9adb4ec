// OnConnectStatus's work: the market-ready flags, the connection bookkeeping of the three
// market groups, the status notices to the registered status windows (window message
// 2028) and the resubscription after a reconnect.
//
// The groups A, B and C of the market types are the market table's (ConnectionGroupOf).
// gConnState holds a "reported broken" bit (1, 2, 4) and a "reported connected" bit (8,
// 16, 32) per group, and both are turned over with exclusive-or:
//   broken report:    state := (state OR broken bit) XOR connected bit; when (state AND 7)
//                     = 7 all count as broken: notice 1, FConnected 0, state XOR 7;
//   connected report: state := (state OR connected bit) XOR broken bit; when (state AND
//                     56) = 56 all count as connected: notice 2, FConnected 1, state XOR 7,
//                     and after a break the full resubscription; a break still pending
//                     after that renews the reporting market only.
// One report's read-modify-write of the bookkeeping is serialised against the others;
// notices are posted and resubscriptions run after that lock is left.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "push/push_context.h"

namespace vs {

// The module-level state the callback keeps (gConnState, gHadBreak, gStatusWindows), with
// its lock; the module state owns them all.
struct ConnectionBook {
    std::atomic<uint32_t> *connState = nullptr;
    std::atomic<bool> *hadBreak = nullptr;
    // Serialises one report's read-modify-write of the two above and FConnected.
    std::mutex *lock = nullptr;
    // Where refused status notices are counted (null: not counted).
    RefusedPosts *refusedPosts = nullptr;
    // The registered status windows, in list order.
    std::function<std::vector<uint32_t>()> statusWindows;
};

// The group bits of an API market type: broken bit in the low byte's 1/2/4, connected bit
// 8/16/32; 0 for a type of no group.
uint32_t BrokenBitOf(int32_t apiMarketType);
uint32_t ConnectedBitOf(int32_t apiMarketType);

// The text of a Level-2 login failure state (-2, -3, -4), or null.
const char *Level2FailureText(int32_t state);

// One status report: logs it at level 3 into the current day's file and acts on states
// -2/-3/-4 (Level-2 failure notices and a level-0 line), -1 and 4 (break) and 6
// (connected); every other state is only logged.
void HandleConnectStatus(PushContext &ctx, ConnectionBook &book, int32_t marketType, int32_t connection,
                         int32_t state);

} // namespace vs
