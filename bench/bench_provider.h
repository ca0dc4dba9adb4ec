// The provider of the subscription figures, shared by bench_subscribe and the memory
// program that also builds for win32: an in-process quote API whose objects are static
// (every market ready, every call answered at once), an environment without files, sleeps
// or real posts, and the host's shuffled watch list.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "api/quote_api_loader.h"
#include "bench_quote_objects.h"
#include "core/module.h"
#include "core/provider.h"
#include "platform/platform.h"
#include "support/log_writer.h"

namespace bench {

using namespace veloapi;

// A trading day of minutes, as the quote API answers a minute request.
class BenchMinutes : public Static<IMinuteData> {
public:
    static constexpr int kDayPoints = 241;
    BenchMinutes() {
        for (int i = 0; i < kDayPoints; i++) items[i] = {10 + i / 100.0, 10.0, 100};
    }
    int32_t VA_CALL Count(int32_t *count) override {
        if (count) *count = kDayPoints;
        return kDayPoints;
    }
    const MinuteItem *VA_CALL Item(int32_t i) override { return i >= 0 && i < kDayPoints ? &items[i] : nullptr; }
    MinuteItem items[kDayPoints];
};

// The stock information of every code; its minutes only when a benchmark hands some.
class BenchStockInfo : public Static<IStockInfo> {
public:
    IMinuteData *VA_CALL MinuteData(PushCallback, int32_t) override { return minutes; }
    VA_UNUSED_SLOT(4)
    ISimpleQuote *VA_CALL SimpleQuote(PushCallback, int32_t) override { return &quote; }
    IOrderBook *VA_CALL OrderBook(PushCallback, int32_t) override { return &book; }
    ICodeInfo *VA_CALL CodeInfo(void *) override { return nullptr; }
    VA_UNUSED_SLOT(8) VA_UNUSED_SLOT(9) VA_UNUSED_SLOT(10) VA_UNUSED_SLOT(11) VA_UNUSED_SLOT(12) VA_UNUSED_SLOT(13)
    INeeqLevels *VA_CALL NeeqLevels(PushCallback, int32_t) override { return nullptr; }
    VA_UNUSED_SLOT(15)
    INeeqOrders *VA_CALL NeeqOrders(PushCallback, int32_t) override { return nullptr; }
    IMinuteData *minutes = nullptr;
    BenchQuote quote;
    BenchBook book;
};

class BenchItem : public Static<IBatchItem> {
public:
    VA_UNUSED_SLOT(3)
    const char *VA_CALL ApiCode() override { return code.c_str(); }
    ISimpleQuote *VA_CALL SimpleQuote() override { return quote; }
    IOrderBook *VA_CALL OrderBook() override { return book; }
    std::string code;
    BenchQuote *quote = nullptr;
    BenchBook *book = nullptr;
};

// Answers a batch request at once: one item per code asked, in order.
class BenchBatch : public Static<IBatchRequest> {
public:
    int32_t VA_CALL ItemCount() override { return count; }
    IBatchItem *VA_CALL Item(int32_t i) override { return i >= 0 && i < count ? &items[i] : nullptr; }
    std::vector<BenchItem> items;
    int32_t count = 0;
};

class BenchMarketInfo : public Static<IMarketInfo> {
public:
    int32_t VA_CALL Status() override { return 6; }
    VA_UNUSED_SLOT(4) VA_UNUSED_SLOT(5) VA_UNUSED_SLOT(6) VA_UNUSED_SLOT(7) VA_UNUSED_SLOT(8) VA_UNUSED_SLOT(9)
    int32_t VA_CALL CodeCount() override { return 0; }
    ICodeEntry *VA_CALL CodeEntry(int32_t) override { return nullptr; }
};


inline BenchStockInfo gStockInfo;
inline BenchMarketInfo gMarketInfo;
// The batch requests' answer; none (the request fails) unless a benchmark sets one.
inline BenchBatch *gBatch = nullptr;

inline int32_t VA_CALL InitApi(const char *, ConnectCallback, int32_t) { return 0; }
inline IMarketInfo *VA_CALL GetSupportMarketInfo(int32_t, int32_t, int32_t *result) {
    if (result) *result = 0;
    return &gMarketInfo;
}
inline IStockInfo *VA_CALL GetStockInfo(int32_t, const char *) { return &gStockInfo; }
inline int32_t VA_CALL SubStock(int32_t, int32_t, int32_t, const char *, int32_t, const int32_t *, PushCallback, int32_t) {
    return 0;
}
inline int32_t VA_CALL UnInitApi() { return 0; }
inline int32_t VA_CALL SubStockEx(int32_t, int32_t, int32_t, const char **, int32_t, const int32_t *, PushCallback,
                           int32_t) {
    return 0;
}
inline IBatchRequest *VA_CALL CreatRealTimeEX() { return gBatch; }
inline int32_t VA_CALL GetRealTimeEx(IBatchRequest *request, int32_t, int32_t count, const char **codes, int32_t) {
    if (!request) return 0;
    auto *batch = static_cast<BenchBatch *>(request);
    if (static_cast<int32_t>(batch->items.size()) < count) batch->items.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; i++) {
        BenchItem &item = batch->items[static_cast<size_t>(i)];
        if (item.code != codes[i]) item.code = codes[i];
        item.quote = &gStockInfo.quote;
        item.book = &gStockInfo.book;
    }
    batch->count = count;
    return 0;
}
inline int32_t VA_CALL SetApiParam(int32_t, const void *) { return 0; }
inline int64_t VA_CALL Zero64() { return 0; }
inline void VA_CALL Nothing() {}

inline vs::QuoteApiFunctions BenchApi() {
    vs::QuoteApiFunctions f;
    f.InitApi = &InitApi;
    f.GetSupportMarketInfo = &GetSupportMarketInfo;
    f.GetStockInfo = &GetStockInfo;
    f.SubStock = &SubStock;
    f.UnInitApi = &UnInitApi;
    f.SubStockEx = &SubStockEx;
    f.CreatRealTimeEX = &CreatRealTimeEX;
    f.GetRealTimeEx = &GetRealTimeEx;
    f.SetApiParam = &SetApiParam;
    f.GetTotalSendbytes = &Zero64;
    f.ClearTotalSendbytes = &Nothing;
    f.GetTotalRecebytes = &Zero64;
    f.ClearTotalRecebytes = &Nothing;
    return f;
}

// The system's services with the executable's folder moved to one that does not exist (no
// configuration, no log file), no sleeping, and posts only counted.
class BenchEnv : public vs::ForwardingEnv {
public:
    BenchEnv() : ForwardingEnv(vs::SystemEnv()) {}
    std::string ExecutableFolder() override {
        return target_.ExecutableFolder() + "no-such-folder" + target_.PathSeparator();
    }
    void SleepMs(uint32_t) override {}
    bool PostWindowMessage(uint32_t, uint32_t, intptr_t, intptr_t) override {
        posts++;
        return true;
    }
    uint64_t posts = 0;
};

// One provider per measurement, against the bench's quote API.
class BenchProvider {
public:
    BenchProvider() : scope_(&env_) {
        api_ = BenchApi();
        vs::ProviderOptions options;
        options.quoteApi = &api_;
        module_ = std::make_unique<vs::Module>(options);
        module_->State().switches.FirstMarketCheck = false;
        object_ = module_->GetInstance("", "");
        vs::gLogLevel = 0;
    }
    ~BenchProvider() {
        module_.reset();
    }
    vs::Provider &Provider() { return *vs::Provider::FromHost(object_); }

private:
    BenchEnv env_;
    vs::ScopedEnv scope_;
    vs::QuoteApiFunctions api_;
    VsProviderObject *object_ = nullptr;
    std::unique_ptr<vs::Module> module_;
};

// "1,<code>|" for n Shanghai codes in shuffled order.
inline std::string ShuffledList(int64_t n) {
    std::vector<int64_t> order(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; i++) order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::string list;
    for (int64_t i : order) list += "1," + std::to_string(600000 + i) + "|";
    return list;
}

} // namespace bench
