#include "market/market_index.h"

#include <utility>
#include <vector>

#include "platform/platform.h"
#include "support/log_writer.h"
#include "veloshell/host_markets.h"

namespace vs {

namespace {

constexpr int32_t kMarketInfoSize = 200;
constexpr int32_t kMarketInitialised = 6;

// Not blank once the class library's Trim (every byte up to the blank) has run.
bool HasNonBlank(const char *text) {
    // Null counts as blank. Bytes are compared unsigned, so those above 0x7F count as text instead
    // of turning negative and passing for blanks.
    if (!text) return false;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++)
        if (*p > ' ') return true;
    return false;
}

} // namespace

MarketIndex::MarketIndex(const QuoteApiFunctions &api, const ProviderSettings &settings, const std::string &logFile,
                         std::atomic<bool> &firstCheck)
    : api_(api), settings_(settings), logFile_(logFile), firstCheck_(firstCheck) {
    ClearReadyFlags();
}

int32_t MarketIndex::ApiMarketType(char market, const std::string &code, int32_t function) {
    if (market == VS_MARKET_SH_HK_CONNECT) return HongKongMarketType(code);
    // Only Shanghai and Shenzhen have a level setting; the table's rows for the other markets do
    // not look at the 0 passed for them. Shenzhen with SZLevel 1 and a function other than options
    // gives kApiShenzhenL2.
    const int32_t level = market == VS_MARKET_SHANGHAI   ? settings_.SHLevel.load()
                          : market == VS_MARKET_SHENZHEN ? settings_.SZLevel.load()
                                                         : 0;
    return RequestedMarketType(market, function == VS_FUNC_OPTIONS, level);
}

// Once the list holds codes it is the only judge: a listed code gives its board, an unlisted one
// gives 0, meaning no market. With the setting off, or no list to be had, the answer is
// kApiShanghaiConnect.
int32_t MarketIndex::HongKongMarketType(const std::string &code) {
    if (!settings_.HGTGetHqFromHK.load()) return kApiShanghaiConnect;
    {
        // This scope must end before FillHongKongList, which takes hkMutex_ itself; a std::mutex
        // must not be locked twice by one thread.
        std::lock_guard<std::mutex> lock(hkMutex_);
        if (FHKCodeList.Count() > 0) {
            const int32_t *board = FHKCodeList.Lookup(code);
            return board ? *board : 0;
        }
    }
    if (!FillHongKongList()) return kApiShanghaiConnect;
    std::lock_guard<std::mutex> lock(hkMutex_);
    // The fill also succeeds when neither board was ready or no code came back, so the list can
    // still be empty. The next call then tries the fill again.
    if (FHKCodeList.Count() == 0) return kApiShanghaiConnect;
    const int32_t *board = FHKCodeList.Lookup(code);
    return board ? *board : 0;
}

bool MarketIndex::FillHongKongList() {
    // The codes are gathered without the lock (the quote API may call back) and put into
    // the list in one step; a list that another thread filled meanwhile is kept.
    std::vector<std::pair<std::string, int32_t>> gathered;
    auto install = [&]() {
        std::lock_guard<std::mutex> lock(hkMutex_);
        if (FHKCodeList.Count() > 0) return;
        for (auto &entry : gathered) FHKCodeList.Add(entry.first, entry.second);
    };
    static const struct {
        int32_t type;
        const char *failure;
    } boards[] = {
        {kApiHongKongMainBoard, "获取港股主板代码列表失败，请检查Velo服务器及连接！"},
        {kApiHongKongGrowthBoard, "获取港股创业板代码列表失败，请检查Velo服务器及连接！"},
    };
    for (const auto &board : boards) {
        // A board that is not ready is passed over without a log line and does not make the fill
        // fail.
        if (!IsMarketReady(board.type)) continue;
        int32_t result = 0;
        veloapi::IMarketInfo *info = api_.GetSupportMarketInfo ? api_.GetSupportMarketInfo(board.type, kMarketInfoSize, &result) : nullptr;
        if (!info) {
            WriteLog(logFile_, board.failure, kLogEvent);
            install();
            return false;
        }
        const int32_t count = info->CodeCount();
        for (int32_t i = 0; i < count; i++) {
            veloapi::ICodeEntry *entry = info->CodeEntry(i);
            if (!entry) continue;
            const char *text = entry->Code();
            // The code is copied into gathered before entry is released, as text belongs to the
            // entry.
            if (HasNonBlank(text)) gathered.emplace_back(text, board.type);
            entry->Release();
        }
        info->Release();
    }
    install();
    return true;
}

bool MarketIndex::IsMarketReady(int32_t marketType) {
    if (LogEnabled(kLogTrace)) WriteLog(logFile_, "检查市场[" + std::to_string(marketType) + "]状态", kLogTrace);
    if (firstCheck_.exchange(false)) env().SleepMs(100);
    const int flag = ReadyFlagOf(marketType);
    if (flag >= 0 && FMarketReady[flag].load()) return true;
    if (!api_.GetSupportMarketInfo) return false;
    int32_t result = 0;
    veloapi::IMarketInfo *info = api_.GetSupportMarketInfo(marketType, kMarketInfoSize, &result);
    if (!info) return false;
    const int32_t status = info->Status();
    info->Release();
    if (status != kMarketInitialised) return false;
    WriteLog(logFile_, "市场[" + std::to_string(marketType) + "]已经初始化!", kLogEvent);
    if (flag >= 0) FMarketReady[flag].store(true);
    return true;
}

void MarketIndex::ClearReadyFlags() {
    for (auto &flag : FMarketReady) flag.store(false);
}

void MarketIndex::SetConnectionReady(int32_t marketType, bool ready) {
    const int flag = ConnectionFlagOf(marketType);
    if (flag >= 0) FMarketReady[flag].store(ready);
}

void MarketIndex::AddCodeMapping(const std::string &key, const std::string &value) {
    std::lock_guard<std::mutex> lock(mapMutex_);
    if (!pendingMaps_) {
        const CodeMaps *published = maps_.load(std::memory_order_relaxed);
        pendingMaps_ = published ? std::make_unique<CodeMaps>(*published) : std::make_unique<CodeMaps>();
    }
    pendingMaps_->FCodeToInfoCode.Add(key, value);
    pendingMaps_->FInfoCodeToCode.Add(value, key);
    mapsPending_.store(true, std::memory_order_release);
}

const MarketIndex::CodeMaps *MarketIndex::Maps() const {
    if (mapsPending_.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(mapMutex_);
        if (pendingMaps_) {
            mapVersions_.push_back(std::move(pendingMaps_));
            maps_.store(mapVersions_.back().get(), std::memory_order_release);
        }
        mapsPending_.store(false, std::memory_order_relaxed);
    }
    return maps_.load(std::memory_order_acquire);
}

std::string MarketIndex::HostToApiCode(const std::string &key) const {
    if (!settings_.UseUHQ.load()) {
        const CodeMaps *maps = Maps();
        if (const std::string *mapped = maps ? maps->FCodeToInfoCode.Lookup(key) : nullptr) return *mapped;
    }
    return key.size() > 2 ? key.substr(2) : std::string();
}

std::string MarketIndex::ApiToHostCode(std::string_view code) const {
    if (!settings_.UseUHQ.load()) {
        const CodeMaps *maps = Maps();
        if (maps && maps->FInfoCodeToCode.Count() > 0) {
            std::string key(code);
            if (const std::string *mapped = maps->FInfoCodeToCode.Lookup(key))
                return mapped->size() > 2 ? mapped->substr(2) : std::string();
            return key;
        }
    }
    return std::string(code);
}

void MarketIndex::MapApiCode(CodeText &code) const {
    const CodeMaps *maps = Maps();
    if (!maps || maps->FInfoCodeToCode.Count() == 0) return;
    if (const std::string *mapped = maps->FInfoCodeToCode.Lookup(code.str()))
        code.Assign(mapped->size() > 2 ? std::string_view(*mapped).substr(2) : std::string_view());
}

int32_t MarketIndex::HongKongCodeCount() const {
    std::lock_guard<std::mutex> lock(hkMutex_);
    return FHKCodeList.Count();
}

// Looks only at what is already listed; unlike HongKongMarketType it never starts a fill, so 0 can
// also mean that the list is still empty.
int32_t MarketIndex::HongKongBoardOf(const std::string &code) const {
    std::lock_guard<std::mutex> lock(hkMutex_);
    const int32_t *board = FHKCodeList.Lookup(code);
    return board ? *board : 0;
}

} // namespace vs
