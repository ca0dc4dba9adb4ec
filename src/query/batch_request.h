// The batch request of one market for many codes: the quote API's batch object filled for
// a market type and an array of codes, turned into host quote records.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "api/quote_api_binding.h"
#include "market/market_index.h"
#include "store/host_quote_fetch.h"
#include "store/snapshot.h"
#include "veloshell/vs_list.h"

namespace vs {

// The code array of one request holds at most this many codes.
constexpr size_t kBatchCodes = 4000;

// Asks the quote API for the codes (API codes, in order) of one market type and appends
// one THostQuote per result to list: BatchToHostQuotes after a request that answers 0;
// otherwise, per code in its own letter case, a zero record with only the code
// (ApiToHostCode) and the market character. More than kBatchCodes codes are asked in
// several requests of at most kBatchCodes codes each, in order, their records appended in
// the order of the requests; a group always makes at least one request. afterEach gets
// the result of each request (after its records were appended). A batch object that the
// quote API does not give counts as a request that answered -1.
void RequestBatches(const QuoteApiFunctions &api, const SnapshotContext &ctx, const MarketIndex &market,
                    const std::vector<std::string> &codes, int32_t apiMarketType, char hostMarket, VsList *list,
                    const std::function<void(int32_t result)> &afterEach);

} // namespace vs
