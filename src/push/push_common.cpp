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

std::string HostCodeOf(const PushContext &ctx, veloapi::ICodeInfo *info) {
    const char *apiCode = info->ApiCode();
    const std::string_view code = apiCode ? std::string_view(apiCode) : std::string_view();
    return ctx.market ? ctx.market->ApiToHostCode(code) : std::string(code);
}

TDataIndex *FindRealRecord(const PushContext &ctx, char market, std::string_view hostCode) {
    return ctx.store ? ctx.store->FRealList.Find(market, hostCode) : nullptr;
}

TDataIndex *FindNeeqRecord(const PushContext &ctx, char market, std::string_view hostCode) {
    return ctx.store ? ctx.store->FNeeqList.Find(market, hostCode) : nullptr;
}

void WritePushHeader(TQuoteRecord *block, char market, int32_t now, const std::string &hostCode, char status) {
    block->Market = market;
    block->Time = now;
    // Cut by bytes to the field and zero-filled, built aside and written at once: the
    // length is known, so no call copies a text of unknown length.
    char code[sizeof block->Code] = {};
    const size_t length = hostCode.size() < sizeof code - 1 ? hostCode.size() : sizeof code - 1;
    const char *text = hostCode.data();
    if (length >= 4) { // codes are 4 to 6 characters: two overlapping 4-byte copies
        std::memcpy(code, text, 4);
        std::memcpy(code + length - 4, text + length - 4, 4);
    } else {
        for (size_t i = 0; i < length; i++) code[i] = text[i];
    }
    std::memcpy(block->Code, code, sizeof code);
    block->Status = status;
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
