// Host records from the quote API: one code's THostQuote fetched straight from the quote
// API, and the THostQuotes of a batch result. The same rules as the snapshot fetches
// (snapshot.h): every object held by an ApiRef, no lock held while the quote API is called.
#pragma once

#include <string>

#include "store/snapshot.h"
#include "veloshell/host_abi.h"
#include "veloshell/records.h"

namespace vs {

// Straight into a THostQuote that the caller zero-filled and gave its code and market: the
// flag "0", the name (8 bytes, cut at a GBK boundary), prices as received (no fallback of
// the last price), the limit prices and levels 1 to 5.
void FetchHostQuote(const SnapshotContext &ctx, THostQuote *target, const std::string &apiCode,
                    int32_t apiMarketType);
// Appends one new THostQuote (shared allocator; the list's owner frees it) per batch item
// that has an order book and a simple quote, in item order; market code and host code
// (ApiToHostCode, at most 255 characters), levels 1 to 5 and prices. A failure inside one
// step of an item ends that step only.
void BatchToHostQuotes(const SnapshotContext &ctx, VsList *target, veloapi::IBatchRequest *batch, char hostMarket);

} // namespace vs
