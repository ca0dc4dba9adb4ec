#include "push/push_common.h"

#include <cstring>

#include "store/snapshot.h"
#include "support/gbk_text.h"
#include "support/log_writer.h"
#include "veloshell/host_markets.h"

namespace vs {

namespace {
void StoreTime(int32_t *field, int32_t value) { __atomic_store_n(field, value, __ATOMIC_RELAXED); }
} // namespace

void RecordReceiveTime(const PushContext &ctx, char market, int32_t now, bool withOverall) {
    VsProviderObject *head = ctx.head;
    if (!head) return;
    if (market == VS_MARKET_SHANGHAI)
        StoreTime(&head->FLastRecvTimeSH, now);
    else if (market == VS_MARKET_SHENZHEN)
        StoreTime(&head->FLastRecvTimeSZ, now);
    else if (IsFuturesMarket(market))
        StoreTime(&head->FLastRecvTimeFuture, now);
    if (withOverall) StoreTime(&head->FLastRecvTime, now);
}

TDataIndex *FindRealRecord(const PushContext &ctx, char market, std::string_view hostCode) {
    return ctx.store ? ctx.store->FRealList.Find(market, hostCode) : nullptr;
}

TDataIndex *FindNeeqRecord(const PushContext &ctx, char market, std::string_view hostCode) {
    return ctx.store ? ctx.store->FNeeqList.Find(market, hostCode) : nullptr;
}

DeferredLog::DeferredLog(int level) : level_(level), enabled_(LogEnabled(level)) {}

void DeferredLog::WriteTo(const std::string &file) {
    for (const std::string &line : lines_) WriteLog(file, line, level_);
    lines_.clear();
}

const std::string &LogFileOf(const PushContext &ctx) {
    static const std::string none;
    return ctx.logFile ? *ctx.logFile : none;
}

} // namespace vs
