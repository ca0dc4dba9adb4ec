// The Stock Connect push handlers of the Hong Kong codes (markets I and J): volatility
// control (VCM) and closing-auction (CAS) bands, and the board-lot and odd-lot statuses.
// They write the record's price information; records in output mode 1 are told through
// a THostQuote. A missing object or record ends a handler after its first log line.
//
// Lock order: gVcmExpiry's lock, then the record's lock (the tick takes them the same way).
#pragma once

#include <cstdint>

#include "push/push_context.h"
#include "api/quote_api.h"

namespace vs {

// HHMMSS to seconds of the day and back; divisions truncate, nothing wraps at midnight.
int32_t TimeToSeconds(int32_t time);
int32_t SecondsToTime(int32_t seconds);
// The local time at which a window of the feed's length (end - start), started now, ends.
int32_t ShiftWindowEnd(int32_t now, int32_t start, int32_t end);

// Data kind 17: the VCM band's prices and window; activates the window's gVcmExpiry entry.
void DealHKTVCM(PushContext &ctx, char market, veloapi::IPushMessage *message);
// Data kind 18: the CAS band's prices.
void DealHKTCAS(PushContext &ctx, char market, veloapi::IPushMessage *message);
// Data kind 19: the "SGTED" tag and, for the eight known flag values, the statuses.
void DealSGTQUOTA(PushContext &ctx, char market, veloapi::IPushMessage *message);

} // namespace vs
