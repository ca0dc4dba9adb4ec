// The host's real-time quote queries: fresh from the quote API (GetPriceFromServer,
// PrefetchPrices, GetPrice, GetHostPrice) or copied from the store (GetCachedPrice and its
// list, GetCachedHostPrice and its list, GetNeeqQuote), in full or short record forms.
//
// A failure while filling the host's record never reaches the host as an exception: its
// text "转换结构体出错, 结构体大小0" goes to the message log and the result is -1. The list
// queries stop at the first such failure (not at a cache miss), keep the blocks appended
// so far and answer -1.
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "query/query_service.h"
#include "query/short_forms.h"
#include "store/host_quote.h"
#include "store/host_quote_fetch.h"
#include "store/snapshot.h"
#include "subscribe/code_list.h"
#include "support/extended.h"
#include "support/gbk_text.h"
#include "support/log_writer.h"
#include "support/short_string.h"
#include "veloshell/function_numbers.h"
#include "veloshell/host_markets.h"
#include "veloshell/records.h"
#include "veloshell/vs_list.h"

namespace vs {

namespace {

const char kFillFailure[] = "转换结构体出错, 结构体大小0";
constexpr int32_t kQueryFunction = VS_FUNC_REAL_TIME_L1;
constexpr size_t kHostCodeChars = 32; // as the store's host records carry it

std::string TextOf(const char *text) { return text ? std::string(text) : std::string(); }

std::string NotReadyText(int32_t type) { return "市场" + std::to_string(type) + "还未初始化!请稍等再查询"; }

// A zeroed block of the shared allocator, freed unless released to a list.
template <class T> struct SharedBlockHolder {
    T *block = static_cast<T *>(vs_shared_alloc(sizeof(T)));
    ~SharedBlockHolder() { vs_shared_free(block); }
    T *release() {
        T *b = block;
        block = nullptr;
        return b;
    }
};

// Appends a block to the host's list; the list's owner frees it from then on.
void AppendToHostList(VsList *list, void *block) {
    if (list->ops->Add(list, block) < 0) vs_shared_free(block);
}

// The block a query fills: the host's record itself in the full form (zeroed), or a zeroed
// working block whose short form is copied into the host's zeroed record afterwards.
template <class Block>
Block *RecordOrWorkingBlock(void *record, bool fullForm, size_t shortSize, std::unique_ptr<Block> &working) {
    if (fullForm) {
        std::memset(record, 0, sizeof(Block));
        return static_cast<Block *>(record);
    }
    std::memset(record, 0, shortSize);
    working = std::make_unique<Block>();
    std::memset(working.get(), 0, sizeof(Block));
    return working.get();
}

// The cached list queries: one new block per entry of the list, filled by fill (a miss
// leaves it zero) and appended; the first failure ends the walk with -1.
template <class Block, class Fill>
int32_t CachedListQuery(const char *codes, VsList **list, Fill fill, const std::function<void()> &reportFailure) {
    if (!list || !*list) return -1;
    std::string text = NormalisedCodeList(TextOf(codes));
    CodeListWalker walker(text);
    char market;
    std::string code;
    while (walker.Next(market, code)) {
        SharedBlockHolder<Block> block;
        try {
            if (!block.block) throw std::bad_alloc();
            fill(market, code, block.block);
        } catch (...) {
            reportFailure();
            return -1;
        }
        AppendToHostList(*list, block.release());
    }
    return 0;
}

} // namespace

// The market type of one code: the record's own, else the table's for VS_FUNC_REAL_TIME_L1.
int32_t QueryService::QueryMarketType(char market, const std::string &code) {
    if (TDataIndex *record = store_.FRealList.Find(CodeKey(market, code))) return record->ApiMarketType;
    return market_.ApiMarketType(market, code, kQueryFunction);
}

std::string QueryService::QueryApiCode(char market, const std::string &code) const {
    return market_.HostToApiCode(std::string(1, market) + "," + code);
}

int32_t QueryService::GetPrice(char market, const char *code, void *record, uint8_t kind) {
    bool failed = false;
    return PriceInto(market, code, record, kind, &failed);
}

// GetPrice; *failed tells a failure to fill (reported) from a market that is not ready.
int32_t QueryService::PriceInto(char market, const char *code, void *record, uint8_t kind, bool *failed) {
    *failed = false;
    try {
        if (!record) throw std::invalid_argument("no record");
        std::string text = TextOf(code);
        std::unique_ptr<TQuoteRecord> working;
        TQuoteRecord *block = RecordOrWorkingBlock(record, kind == 1, VS_QUOTE_RECORD_SHORT_SIZE, working);
        int32_t type = QueryMarketType(market, text);
        if (!market_.IsMarketReady(type)) {
            ShowMsg(NotReadyText(type));
            return -1;
        }
        block->Market = market;
        CopyCodeToField(block->Code, text);
        RefreshQuote(QueryContext(), block, QueryApiCode(market, text), type);
        if (kind != 1) CopyToShortForm(0, block, record);
        return 0;
    } catch (...) {
        *failed = true;
        ShowMsg(kFillFailure);
        return -1;
    }
}

int32_t QueryService::GetHostPrice(char market, const char *code, void *record, uint8_t kind) {
    if (!record) return -1;
    try {
        std::string text = TextOf(code);
        std::unique_ptr<THostQuote> working;
        THostQuote *target = RecordOrWorkingBlock(record, kind == 1, VS_HOST_QUOTE_SHORT_SIZE, working);
        int32_t type = QueryMarketType(market, text);
        if (!market_.IsMarketReady(type)) {
            ShowMsg(NotReadyText(type));
            return -1;
        }
        WriteShortString(target->Code, text);
        WriteShortString(target->Code2, text);
        WriteShortString(target->Market, std::string(1, market));
        FetchHostQuote(QueryContext(), target, QueryApiCode(market, text), type);
        if (kind != 1) CopyToShortForm(1, target, record);
        return 0;
    } catch (...) {
        ShowMsg(kFillFailure);
        return -1;
    }
}

int32_t QueryService::GetPriceFromServer(VsList **list, const char *markets, const char *codes) {
    std::string marketText = TextOf(markets), codeText = TextOf(codes);
    if (marketText.empty() || !codes) {
        ShowMsg("取行情失败，代码或者市场为空\r市场：" + (marketText.empty() ? std::string("#0") : marketText) +
                ",代码：" + codeText);
        return 0;
    }
    if (!list || !*list) return 0;
    try {
        ItemCursor marketItems(marketText);
        ItemCursor codeItems(codeText);
        while (!codeItems.Current().empty()) {
            const std::string &marketItem = marketItems.Current();
            if (marketItem.empty()) throw std::runtime_error("empty market item");
            char market = marketItem[0];
            const std::string &code = codeItems.Current();
            int32_t type = market_.ApiMarketType(market, code, kQueryFunction);
            if (!market_.IsMarketReady(type)) {
                ShowMsg(NotReadyText(type));
                return -1;
            }
            SharedBlockHolder<TQuoteRecord> block;
            if (!block.block) throw std::bad_alloc();
            block.block->Market = market;
            CopyCodeToField(block.block->Code, code);
            RefreshQuote(QueryContext(), block.block, QueryApiCode(market, code), type);
            AppendToHostList(*list, block.release());
            marketItems.Advance();
            if (!codeItems.AdvanceOrEnd()) break;
        }
        return 0;
    } catch (...) {
        // Any failure inside the walk (an empty market item, for example) answers -1.
        ShowMsg("取行情异常.市场:" + marketText.substr(0, 1) + " 代码:" + codeText.substr(0, 10));
        return -1;
    }
}

int32_t QueryService::PrefetchPrices(int32_t, const char *codes) {
    std::string list = NormalisedCodeList(TextOf(codes));
    CodeListWalker walker(list);
    char market;
    std::string code;
    while (walker.Next(market, code)) {
        int32_t type = market_.ApiMarketType(market, code, kQueryFunction);
        if (!market_.IsMarketReady(type)) {
            ShowMsg(NotReadyText(type));
            return -1;
        }
        TQuoteRecord working;
        std::memset(&working, 0, sizeof(working));
        // Only a failure ends the walk; GetPrice's own answer is not examined.
        bool failed = false;
        PriceInto(market, code.c_str(), &working, 1, &failed);
        if (failed) return -1;
    }
    return 0;
}

int32_t QueryService::CachedPriceInto(char market, const std::string &code, void *record, uint8_t kind) {
    std::unique_ptr<TQuoteRecord> working;
    TQuoteRecord *block = RecordOrWorkingBlock(record, kind == 1, VS_QUOTE_RECORD_SHORT_SIZE, working);
    int32_t result = -1;
    if (TDataIndex *found = store_.FRealList.Find(CodeKey(market, code))) {
        std::lock_guard<RecordLock> lock(found->Lock);
        std::memcpy(block, found->Quote.get(), sizeof(TQuoteRecord)); // the lock slot included
        result = 0;
    }
    if (kind != 1) CopyToShortForm(0, block, record);
    return result;
}

int32_t QueryService::GetCachedPrice(char market, const char *code, void *record, uint8_t kind) {
    try {
        if (!record) throw std::invalid_argument("no record");
        return CachedPriceInto(market, TextOf(code), record, kind);
    } catch (...) {
        ShowMsg(kFillFailure);
        return -1;
    }
}

int32_t QueryService::GetCachedPriceList(const char *codes, VsList **list) {
    return CachedListQuery<TQuoteRecord>(
        codes, list, [this](char market, const std::string &code, TQuoteRecord *block) { CachedPriceInto(market, code, block, 1); },
        [this] { ShowMsg(kFillFailure); });
}

int32_t QueryService::CachedHostPriceInto(char market, const std::string &code, void *record, uint8_t kind) {
    std::unique_ptr<THostQuote> working;
    // Every non-zero kind is the full form here.
    THostQuote *target = RecordOrWorkingBlock(record, kind != 0, VS_HOST_QUOTE_SHORT_SIZE, working);
    std::string key = CodeKey(market, code);
    TDataIndex *found = store_.FRealList.Find(key);
    if (LogEnabled(kLogTrace))
        WriteLog(TodayLogPath(), "查询400" + key + "Index:" + std::to_string(found ? store_.FRealList.IndexOf(key) : -1),
                 kLogTrace);
    if (!found) {
        WriteLog(FLogFile, "索引不存在.....", kLogEvent);
        return -1;
    }
    try {
        std::lock_guard<RecordLock> lock(found->Lock);
        FillHostQuote(*found, target);
        // The code and market come from the request; the two values beyond the short form
        // from the quote block.
        std::string shown = code.substr(0, kHostCodeChars);
        WriteShortString(target->Code, shown);
        WriteShortString(target->Code2, shown);
        WriteShortString(target->Market, std::string(1, market));
        DoubleToExtended(found->Quote->Value32, target->Value32);
        DoubleToExtended(found->Quote->Value33, target->Value33);
    } catch (...) {
        return -1; // a failure while filling
    }
    if (kind == 0) CopyToShortForm(1, target, record);
    return 0;
}

int32_t QueryService::GetCachedHostPrice(char market, const char *code, void *record, uint8_t kind) {
    if (!record) return -1;
    try {
        return CachedHostPriceInto(market, TextOf(code), record, kind);
    } catch (...) {
        ShowMsg(kFillFailure);
        return -1;
    }
}

int32_t QueryService::GetCachedHostPriceList(const char *codes, VsList **list) {
    return CachedListQuery<THostQuote>(
        codes, list, [this](char market, const std::string &code, THostQuote *block) { CachedHostPriceInto(market, code, block, 1); },
        [this] { ShowMsg(kFillFailure); });
}

int32_t QueryService::GetNeeqQuote(char market, const char *code, void *record) {
    if (!record) return -1;
    try {
        std::memset(record, 0, 4);
        if (market != VS_MARKET_NEEQ) return -1;
        TDataIndex *found = store_.FNeeqList.Find(CodeKey(market, TextOf(code)));
        if (!found) return -1;
        std::lock_guard<RecordLock> lock(found->Lock);
        std::memcpy(record, found->Neeq.get(), VS_NEEQ_RECORD_SIZE); // the lock slot included
        return 0;
    } catch (...) {
        return -1;
    }
}

} // namespace vs
