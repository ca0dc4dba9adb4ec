/*
 * Splits a code list into requests to the quote API and turns each answer into records on the
 * host's list. RequestBatches cuts the slices; RequestOne builds one slice's code array, makes the
 * call and appends either the fetched quotes or placeholder records.
 */
#include "query/batch_request.h"

#include <algorithm>

#include "subscribe/code_list.h"
#include "support/short_string.h"

namespace vs {

namespace {

constexpr int32_t kNoBatchObject = -1;

int32_t RequestOne(const QuoteApiFunctions &api, const SnapshotContext &ctx, const MarketIndex &market,
                   const std::string *codes, size_t count, int32_t apiMarketType, char hostMarket, VsList *list) {
    std::vector<std::string> upper;
    // array keeps pointers into these strings, so upper must not reallocate while it grows: moving
    // a short string would leave its pointer dangling.
    upper.reserve(count);
    std::vector<const char *> array;
    array.reserve(count);
    for (size_t i = 0; i < count; i++) {
        upper.push_back(UpperAscii(codes[i]));
        array.push_back(upper.back().c_str());
    }
    ApiRef<veloapi::IBatchRequest> request(api.CreatRealTimeEX ? api.CreatRealTimeEX() : nullptr);
    int32_t result = kNoBatchObject;
    if (request && api.GetRealTimeEx)
        result = api.GetRealTimeEx(request.get(), apiMarketType, static_cast<int32_t>(count), array.data(), 0);
    if (result == 0) {
        BatchToHostQuotes(ctx, list, request.get(), hostMarket);
        return result;
    }
    const std::string marketText(1, hostMarket);
    for (size_t i = 0; i < count; i++) {
        SharedBlock<THostQuote> record = NewSharedBlock<THostQuote>();
        WriteShortString(record->Code, market.ApiToHostCode(codes[i]));
        WriteShortString(record->Market, marketText);
        // The block is given up only once Add has accepted it with a non-negative answer.
        if (list->ops->Add(list, record.get()) >= 0) record.release();
    }
    return result;
}

} // namespace

void RequestBatches(const QuoteApiFunctions &api, const SnapshotContext &ctx, const MarketIndex &market,
                    const std::vector<std::string> &codes, int32_t apiMarketType, char hostMarket, VsList *list,
                    const std::function<void(int32_t result)> &afterEach) {
    size_t start = 0;
    // For 9000 codes the slices start at 0, 4000 and 8000, the last holding 1000; with no codes
    // the body still runs once, with count 0.
    do {
        const size_t count = std::min(kBatchCodes, codes.size() - start);
        const int32_t result =
            RequestOne(api, ctx, market, codes.data() + start, count, apiMarketType, hostMarket, list);
        if (afterEach) afterEach(result);
        start += count;
    } while (start < codes.size());
}

} // namespace vs
