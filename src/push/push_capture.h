// What a push carries, read from the message before the handlers run, for the record
// file: the code information and the data objects the handlers of its kind read. The
// dispatch hands a simple quote's capture on to its handlers instead of the message.
#pragma once

#include <cstdint>

#include "api/quote_api.h"
#include "api/quote_record.h"

namespace vs {

// Kind 2: minute data and simple quote; 3: simple quote, and the Stock Connect quota for
// the Shenzhen-Hong Kong market (hongKongTypes as the dispatch reads it); 5: order book;
// 6: NEEQ levels; 7: NEEQ orders; 12: the combined NEEQ object's orders and levels; 17
// VCM; 18 CAS; 19 Stock Connect status. Every kind: the code information. Each object is
// released before the next is asked for. out may be default-initialised: what its parts
// say is written, nothing else. Never throws but for memory for a minute line. Returns the
// push's host market (HostMarketOfPush), 0 without code information: the capture needs it
// for a simple quote, and the dispatch takes it from here.
char CapturePush(veloapi::IPushMessage *message, int32_t regId, int32_t results, const int32_t *resultId,
                 bool hongKongTypes, veloapi::RecordedPush *out);

} // namespace vs
