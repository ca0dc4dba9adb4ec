// Steps that the push handlers share: the last-receive times in the host-visible head, the
// header of a pushed quote block, the record lookup, and log lines that are built while a
// record's lock is held but written after it is left.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "api/api_ref.h"
#include "market/market_index.h"
#include "push/push_context.h"
#include "store/data_index.h"
#include "store/quote_store.h"
#include "store/snapshot.h"
#include "support/log_writer.h"
#include "veloshell/host_markets.h"
#include "api/quote_api.h"
#include "support/code_text.h"

namespace vs {

constexpr int32_t kAllData = -1; // the "-1" of the push message's data operations

// FLastRecvTimeSH for host market 1, FLastRecvTimeSZ for 2, FLastRecvTimeFuture for the
// futures markets, then (withOverall) FLastRecvTime for every market. The host reads them
// at any time: atomic stores.
inline void RecordReceiveTime(const PushContext &ctx, char market, int32_t now, bool withOverall) {
    VsProviderObject *head = ctx.head;
    if (!head) return;
    int32_t *field = market == VS_MARKET_SHANGHAI  ? &head->FLastRecvTimeSH
                     : market == VS_MARKET_SHENZHEN ? &head->FLastRecvTimeSZ
                     : IsFuturesMarket(market)      ? &head->FLastRecvTimeFuture
                                                    : nullptr;
    if (field) __atomic_store_n(field, now, __ATOMIC_RELAXED);
    if (withOverall) __atomic_store_n(&head->FLastRecvTime, now, __ATOMIC_RELAXED);
}

// A push's API code and the host code it maps to, both of at most CodeText::kPadded
// bytes, kept by the first step of a push for a later step of the same push that asks the
// quote API for the code again: that step maps the code only when its text differs.
class KeptCode {
public:
    void KeepApi(const CodeText &api) { apiSize_ = Words(api, api_); }
    void KeepHost(const CodeText &host) { hostSize_ = Words(host, host_); }
    bool HasHost() const { return hostSize_ != kNone; }
    // True when host is the kept host code: the same size and padded words.
    bool IsHost(const CodeText &host) const {
        uint64_t padded[2];
        std::memcpy(padded, host.Padded(), sizeof padded);
        return host.size() == hostSize_ && padded[0] == host_[0] && padded[1] == host_[1];
    }
    // True when text is the kept API code (and a host code is kept): compared byte by byte
    // up to the kept code's end, so a shorter text is never read past its NUL.
    bool Maps(const char *text) const {
        if (apiSize_ == kNone || hostSize_ == kNone || !text) return false;
        const char *kept = reinterpret_cast<const char *>(api_);
        for (size_t i = 0; i < apiSize_; i++)
            if (text[i] != kept[i]) return false;
        return text[apiSize_] == 0;
    }
    CodeText Host() const {
        CodeText code;
        code.AssignPadded(reinterpret_cast<const char *>(host_), hostSize_);
        return code;
    }

    static constexpr size_t kNone = ~size_t(0);

private:
    static size_t Words(const CodeText &code, uint64_t (&words)[2]) {
        if (code.size() > CodeText::kPadded) return kNone;
        std::memcpy(words, code.Padded(), sizeof words);
        return code.size();
    }
    size_t apiSize_ = kNone, hostSize_ = kNone; // the words are written with their size
    uint64_t api_[2], host_[2];
};

// The host code of a push: ApiToHostCode of the code information's API code, measured and
// copied once into a fixed buffer (a code that the map leaves alone is not copied again).
// With keep, the API code is kept too; with reuse, a text that reuse kept takes its host
// code without being measured or mapped again.
[[gnu::always_inline]] inline CodeText HostCodeOf(const PushContext &ctx, veloapi::ICodeInfo *info,
                                                  KeptCode *keep = nullptr, const KeptCode *reuse = nullptr) {
    const char *text = info->ApiCode();
    if (reuse && reuse->Maps(text)) return reuse->Host();
    CodeText code;
    code.AssignTerminated(text);
    if (keep) keep->KeepApi(code);
    if (ctx.market) ctx.market->ApiToHostCode(code);
    return code;
}

// What a push handler opens with: the message's code information, then its one data
// object (take returns it, a new reference or null), each held and released once, and
// the push's host code when both are there. The members are built in this order, so the
// quote API sees CodeInfo first. keep and reuse as HostCodeOf's.
template <class T>
struct PushSubject {
    template <class Take>
    [[gnu::always_inline]] PushSubject(const PushContext &ctx, veloapi::IPushMessage *message, Take take,
                                       KeptCode *keep = nullptr, const KeptCode *reuse = nullptr)
        : info(message->CodeInfo(nullptr)), data(take()),
          hostCode(info && data ? HostCodeOf(ctx, info.get(), keep, reuse) : CodeText()) {}
    explicit operator bool() const { return info && data; }

    ApiRef<veloapi::ICodeInfo> info;
    ApiRef<T> data;
    CodeText hostCode;
};

// The FRealList or FNeeqList record of a market and host code, or null; no key is built and
// no lock taken.
TDataIndex *FindRealRecord(const PushContext &ctx, char market, std::string_view hostCode);
TDataIndex *FindNeeqRecord(const PushContext &ctx, char market, std::string_view hostCode);
inline TDataIndex *FindRealRecord(const PushContext &ctx, char market, const CodeText &hostCode) {
    return ctx.store ? ctx.store->FRealList.Find(market, hostCode) : nullptr;
}
inline TDataIndex *FindNeeqRecord(const PushContext &ctx, char market, const CodeText &hostCode) {
    return ctx.store ? ctx.store->FNeeqList.Find(market, hostCode) : nullptr;
}

// The header of a push: market code, time, code (at most 6 characters, cut by bytes) and
// status character. The caller holds the record's lock.
inline void WritePushHeader(TQuoteRecord *block, char market, int32_t now, const CodeText &hostCode, char status) {
    block->Market = market;
    block->Time = now;
    // Cut by bytes to the field's 6 characters and zero-filled: the padded code is zero
    // past its end, so its first six bytes and a zero are the field. Written as a word, a
    // half word and a byte from registers: a copy built in memory and read back in pieces
    // that straddle what was stored would stall the reads.
    static_assert(sizeof block->Code == 7, "a code field of 6 characters and its end");
    uint32_t head;
    uint16_t tail;
    std::memcpy(&head, hostCode.Padded(), sizeof head);
    std::memcpy(&tail, hostCode.Padded() + 4, sizeof tail);
    std::memcpy(block->Code, &head, sizeof head);
    std::memcpy(block->Code + 4, &tail, sizeof tail);
    block->Code[6] = 0;
    block->Status = status;
}

// Log lines of one level collected while a lock is held and written after it is left, in
// the order they were added. Collects nothing when the level is filtered.
class DeferredLog {
public:
    explicit DeferredLog(int level) : level_(level), enabled_(LogEnabled(level)) {}
    bool Enabled() const { return enabled_; }
    void Add(std::string text) {
        if (enabled_) lines_.push_back(std::move(text));
    }
    void WriteTo(const std::string &file);

private:
    int level_;
    bool enabled_;
    std::vector<std::string> lines_;
};

// The provider's FLogFile (empty when the context has none).
extern const std::string kNoLogFile; // a namespace-scope object: no guard on every push
inline const std::string &LogFileOf(const PushContext &ctx) { return ctx.logFile ? *ctx.logFile : kNoLogFile; }

} // namespace vs
