/*
 * Asks the quote API for a code's stock information and turns the failure of a fetch into one
 * message.
 */
#include "store/fetch_steps.h"

#include "support/time_keys.h"

namespace vs::fetch {

using namespace veloapi;

namespace {

std::string UpperAscii(const std::string &text) {
    std::string upper = text;
    for (char &c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

} // namespace

ApiRef<IStockInfo> StockInfoOf(const SnapshotContext &ctx, const std::string &apiCode, int32_t apiMarketType) {
    // An absent API or entry point gives an empty reference, so callers have a single thing to
    // test.
    if (!ctx.api || !ctx.api->GetStockInfo) return ApiRef<IStockInfo>();
    const std::string code = UpperAscii(apiCode);
    return ApiRef<IStockInfo>(ctx.api->GetStockInfo(apiMarketType, code.c_str()));
}

void ReportFetchFailure(const SnapshotContext &ctx, const char *what) {
    if (!ctx.showMsg) return;
    std::string text = "更新行情结构体出错:";
    text += std::to_string(TodayInt());
    text += std::to_string(NowTimeInt());
    // A null text adds nothing; the message still goes out with its date and time.
    text += what ? what : "";
    ctx.showMsg(text);
}

} // namespace vs::fetch
