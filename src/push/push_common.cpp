/*
 * Looks up push records in the store's two lists, giving null when the context has no store, and
 * writes out log lines collected under a lock.
 */
#include "push/push_common.h"

#include <cstring>

#include "store/snapshot.h"
#include "support/gbk_text.h"
#include "support/log_writer.h"
#include "veloshell/host_markets.h"

namespace vs {

TDataIndex *FindRealRecord(const PushContext &ctx, char market, std::string_view hostCode) {
    return ctx.store ? ctx.store->FRealList.Find(market, hostCode) : nullptr;
}

TDataIndex *FindNeeqRecord(const PushContext &ctx, char market, std::string_view hostCode) {
    return ctx.store ? ctx.store->FNeeqList.Find(market, hostCode) : nullptr;
}

void DeferredLog::WriteTo(const std::string &file) {
    for (const std::string &line : lines_) WriteLog(file, line, level_);
    // Emptied so that a second call does not repeat them.
    lines_.clear();
}

const std::string kNoLogFile;

} // namespace vs
