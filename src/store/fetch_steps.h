// Steps that every fetch of the store layer shares: the quote API's stock information of a
// code, and running a fetch so that its failure is reported, never passed on. Only the
// store layer's fetch files include this.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "api/api_ref.h"
#include "store/snapshot.h"

namespace vs::fetch {

constexpr int32_t kAllData = -1; // the "-1" of the quote API's data operations

// The stock information of a code (the code in upper case), or none.
ApiRef<veloapi::IStockInfo> StockInfoOf(const SnapshotContext &ctx, const std::string &apiCode,
                                        int32_t apiMarketType);

// "更新行情结构体出错:" with the date and time keys run together, then the failure's text.
void ReportFetchFailure(const SnapshotContext &ctx, const char *what);

// Runs a fetch; its failure is reported, never passed on.
template <class Fetch>
void RunFetch(const SnapshotContext &ctx, Fetch fetch) {
    try {
        fetch();
    } catch (const std::exception &e) {
        try {
            ReportFetchFailure(ctx, e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            ReportFetchFailure(ctx, "");
        } catch (...) {
        }
    }
}

} // namespace vs::fetch
