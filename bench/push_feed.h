// The push benchmarks' fixture, shared by bench_push and the win32 timing program: a push
// message of static objects (its code information names one of 10,000 codes), an
// environment that counts posts instead of queueing them, and a push context with 10,000
// subscribed codes of market 1 in output mode 1, each with one window.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bench_quote_objects.h"
#include "platform/platform.h"
#include "push/push_context.h"
#include "store/data_index.h"
#include "store/quote_store.h"
#include "support/log_writer.h"

namespace bench {

constexpr int kFeedCodes = 10000;

inline std::string CodeOf(int i) { return std::to_string(600000 + i); }

class BenchCodeInfo : public Static<ICodeInfo> {
public:
    std::string code;
    const char *VA_CALL ApiCode() override { return code.c_str(); }
    const char *VA_CALL Name() override { return "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0"; }
    VA_UNUSED_SLOT(5)
    char VA_CALL Status() override { return 'N'; }
    VA_UNUSED_SLOT(7)
    int32_t VA_CALL MarketType() override { return 0x101; }
};

class BenchMessage : public Static<IPushMessage> {
public:
    BenchCodeInfo *info = nullptr;
    BenchQuote quote;
    BenchBook book;
    VA_UNUSED_SLOT(3) VA_UNUSED_SLOT(4)
    ISimpleQuote *VA_CALL SimpleQuote(void *, int32_t) override { return &quote; }
    IOrderBook *VA_CALL OrderBook(void *, int32_t) override { return &book; }
    ICodeInfo *VA_CALL CodeInfo(void *) override { return info; }
    VA_UNUSED_SLOT(8) VA_UNUSED_SLOT(9)
    IMinuteData *VA_CALL MinuteData(void *) override { return nullptr; }
    VA_UNUSED_SLOT(11) VA_UNUSED_SLOT(12) VA_UNUSED_SLOT(13)
    INeeqLevels *VA_CALL NeeqLevels(void *, int32_t) override { return nullptr; }
    VA_UNUSED_SLOT(15)
    INeeqOrders *VA_CALL NeeqOrders(void *, int32_t) override { return nullptr; }
    VA_UNUSED_SLOT(17) VA_UNUSED_SLOT(18) VA_UNUSED_SLOT(19) VA_UNUSED_SLOT(20)
    VA_UNUSED_SLOT(21) VA_UNUSED_SLOT(22) VA_UNUSED_SLOT(23) VA_UNUSED_SLOT(24)
    INeeqCombined *VA_CALL NeeqCombined(void *, int32_t) override { return nullptr; }
    VA_UNUSED_SLOT(26) VA_UNUSED_SLOT(27) VA_UNUSED_SLOT(28)
    IVcm *VA_CALL Vcm(void *) override { return nullptr; }
    ICas *VA_CALL Cas(void *) override { return nullptr; }
    VA_UNUSED_SLOT(31) VA_UNUSED_SLOT(32) VA_UNUSED_SLOT(33) VA_UNUSED_SLOT(34) VA_UNUSED_SLOT(35)
    ISgtStatus *VA_CALL SgtStatus(void *) override { return nullptr; }
    VA_UNUSED_SLOT(37)
    ISgtQuota *VA_CALL SgtQuota(void *) override { return nullptr; }
};

// Counts posts instead of queueing them. The windows are numbers, not windows, so the
// check before a post (on Windows a hung-window query) says every window pumps.
class CountingEnv : public vs::ForwardingEnv {
public:
    CountingEnv() : ForwardingEnv(vs::SystemEnv()) {}
    bool PostWindowMessage(uint32_t, uint32_t, intptr_t, intptr_t) override {
        posts++;
        return true;
    }
    bool WindowStopsPumping(uint32_t) override { return false; }
    // Every benchmark that counts with it pushes from one thread: a plain count (an atomic
    // 8-byte add would be a locked exchange loop on a 32-bit build, a cost of the stub).
    int64_t posts = 0;
};

// Subscribed codes of market 1 in output mode 1 (10,000 unless told), each with one window;
// prepare, when given, is called on each record as soon as it is made (what it allocates
// lies among the records, as a subscription's would).
struct Feed {
    explicit Feed(int codes = kFeedCodes, const std::function<void(vs::TDataIndex &)> &prepare = nullptr)
        : market(api, settings, logFile, firstMarketCheck) {
        vs::gLogLevel = 0;
        ctx.api = &api;
        ctx.settings = &settings;
        ctx.market = &market;
        ctx.store = &store;
        ctx.vcm = &vcm;
        ctx.head = &head;
        ctx.minuteIndex = &minuteIndex;
        ctx.logFile = &logFile;
        infos.resize(static_cast<size_t>(codes));
        for (int i = 0; i < codes; i++) {
            infos[i].code = CodeOf(i);
            vs::TDataIndex *record =
                store.FRealList.Add(vs::CodeKey('1', infos[i].code),
                                    vs::NewDataIndex(vs::StoreKind::RealTime, '1', infos[i].code, 0x101, 1));
            vs::AddWindowHandle(record, 1, 1000u + static_cast<uint32_t>(i));
            if (prepare) prepare(*record);
        }
    }
    vs::QuoteApiFunctions api;
    vs::ProviderSettings settings;
    std::string logFile;
    std::atomic<bool> firstMarketCheck{false};
    vs::MarketIndex market;
    vs::QuoteStore store;
    vs::VcmExpiryList vcm;
    VsProviderObject head{};
    std::atomic<int32_t> minuteIndex{0};
    vs::PushContext ctx;
    std::vector<BenchCodeInfo> infos;
    BenchMessage message;
};

} // namespace bench
