// The host's batch quote queries: GetPriceBatch (one list of "<market>,<code>" items) and
// GetPriceFromServerBatchEX (parallel lists of markets, codes and function numbers). Both
// split their texts by the class library's delimited-text rule, make one batch request per
// group of codes (more for a group of over 4,000 codes) and append one THostQuote per code
// to the host's list; the store is not touched.
#include <algorithm>
#include <string>
#include <vector>

#include "core/provider.h"
#include "query/batch_request.h"
#include "subscribe/failure_text.h"
#include "support/log_writer.h"
#include "support/pascal_text.h"
#include "platform/text_compare.h"
#include "support/sorted_string_list.h"
#include "support/time_keys.h"
#include "veloshell/function_numbers.h"

namespace vs {

namespace {

constexpr int32_t kQueryFunction = VS_FUNC_REAL_TIME_L1;
constexpr char kBar = '|';
constexpr size_t kExceptionCodeChars = 10;

std::string TextOf(const char *text) { return text ? std::string(text) : std::string(); }

// The text without its first and last character: the host's texts begin and end with "|".
std::string Inner(const std::string &text) { return text.size() > 2 ? text.substr(1, text.size() - 2) : std::string(); }

// Split into a sorted list: the class library's case-insensitive order, duplicates dropped
// (the first of equal items stays, as a sorted string list keeps it). Sorted in one go
// rather than item by item: a batch may hold thousands of codes.
std::vector<std::string> SortedItems(const std::string &text) {
    std::vector<std::string> items = SplitDelimited(text, kBar, false);
    auto less = [](const std::string &a, const std::string &b) { return CompareTextUserLocale(a, b) < 0; };
    std::stable_sort(items.begin(), items.end(), less);
    auto same = [](const std::string &a, const std::string &b) { return CompareTextUserLocale(a, b) == 0; };
    items.erase(std::unique(items.begin(), items.end(), same), items.end());
    return items;
}

// A group's codes joined "c|c|" back into its sorted, duplicate-free list.
std::vector<std::string> GroupCodes(const std::string &joined) {
    return SortedItems(joined.empty() ? joined : joined.substr(0, joined.size() - 1));
}

// Codes grouped by a key, groups in the order of their first code.
struct CodeGroups {
    struct Group {
        std::string key;
        char market;
        int32_t apiMarketType;
        std::string joined; // "code|code|"
    };
    std::vector<Group> groups;
    SortedKeyList<size_t> index{[](const std::string &a, const std::string &b) { return a.compare(b); }};

    void Add(const std::string &key, char market, int32_t apiMarketType, const std::string &apiCode) {
        size_t *at = index.Lookup(key);
        if (!at) {
            index.Add(key, groups.size());
            groups.push_back({key, market, apiMarketType, std::string()});
            at = index.Lookup(key);
        }
        std::string &joined = groups[*at].joined;
        joined += apiCode;
        joined += kBar;
    }
};

} // namespace

int32_t Provider::GetPriceBatch(VsList **list, const char *items) {
    if (!list || !*list) return -1;
    // Grouped by market and by each code's own market type, as GetPriceFromServerBatchEX
    // groups: the type of one code cannot stand for a whole market (Hong Kong boards).
    CodeGroups groups;
    for (const std::string &item : SortedItems(Inner(TextOf(items)))) {
        if (item.empty()) continue; // names no code
        const char market = item[0];
        const std::string code = item.size() > 2 ? item.substr(2) : std::string();
        const std::string apiCode = market_.HostToApiCode(std::string(1, market) + "," + code);
        const int32_t type = market_.ApiMarketType(market, code, kQueryFunction);
        groups.Add(std::to_string(type) + kBar + market, market, type, apiCode);
    }
    const SnapshotContext ctx = SnapshotContextOf(push_, nullptr);
    for (const CodeGroups::Group &group : groups.groups) {
        const std::string marketText(1, group.market);
        if (LogEnabled(kLogTrace))
            WriteLog(FLogFile, "取实时行情: 市场：" + marketText + " 代码串: " + group.joined, kLogTrace);
        RequestBatches(api_, ctx, market_, GroupCodes(group.joined), group.apiMarketType, group.market, *list,
                       [&](int32_t result) {
                           const std::string count = std::to_string((*list)->count);
                           if (result != 0)
                               WriteLog(FLogFile,
                                        "取实时行情失败: 市场：" + marketText + " 数量: " + count + "返回值: " +
                                            std::to_string(result),
                                        kLogEvent);
                           else if (LogEnabled(kLogTrace))
                               WriteLog(FLogFile, "取实时行情成功: 市场：" + marketText + " 数量: " + count, kLogTrace);
                       });
    }
    return 0;
}

bool Provider::GetPriceFromServerBatchEX(const char *markets, const char *codes, const char *functions,
                                         VsList **list) {
    const std::string marketText = TextOf(markets), codeText = TextOf(codes), functionText = TextOf(functions);
    auto requestLine = [&](const char *tag) {
        return SubscriptionRequestLine(tag, "") + "市场:[" + marketText + "]" + "代码[" + codeText + "]类型[" +
               functionText + "]";
    };
    if (marketText.empty() || !codes) {
        const std::string what = "市场：" + (marketText.empty() ? std::string("#0") : marketText) + ",代码：" + codeText;
        ShowMsg("取行情失败，代码或者市场为空\r" + what);
        WriteLog(FLogFile,
                 requestLine("[GetPriceFromServerBatchEX1]订阅实时,市场:") + "取行情失败，代码或者市场为空\r" + what,
                 kLogEvent);
        return false;
    }
    if (!list || !*list) {
        WriteLog(FLogFile, requestLine("[GetPriceFromServerBatchEX2]订阅实时,市场:") + "HQList传递为空!", kLogEvent);
        ShowMsg("HQList传递为空!");
        return false;
    }
    if (LogEnabled(kLogTrace)) WriteLog(FLogFile, requestLine("[GetPriceFromServerBatchEX3]订阅实时,市场:"), kLogTrace);

    const std::vector<std::string> marketItems = SplitDelimited(Inner(marketText), kBar, false);
    const std::vector<std::string> codeItems = SplitDelimited(Inner(codeText), kBar, false);
    const std::vector<std::string> functionItems = SplitDelimited(Inner(functionText), kBar, false);
    if (marketItems.size() != codeItems.size() || codeItems.size() != functionItems.size()) {
        ShowMsg("GetPriceFromServerBatchEX出错，错误信息：传入参数数量不符。 市场数量：" +
                std::to_string(marketItems.size()) + " 代码数量：" + std::to_string(codeItems.size()) +
                " 功能号数量：" + std::to_string(functionItems.size()));
        return false;
    }
    try {
        CodeGroups groups;
        for (size_t i = 0; i < codeItems.size(); i++) {
            const std::string &marketItem = marketItems[i];
            const std::string &code = codeItems[i];
            const std::string apiCode = market_.HostToApiCode(marketItem + "," + code);
            const int32_t function = StrToIntDef(functionItems[i], 0);
            const int32_t type = market_.ApiMarketType(FirstChar(marketItem), code, function);
            groups.Add(std::to_string(type) + kBar + marketItem, FirstChar(marketItem), type, apiCode);
        }
        const SnapshotContext ctx = SnapshotContextOf(push_, nullptr);
        for (const CodeGroups::Group &group : groups.groups) {
            const std::string typeText = std::to_string(group.apiMarketType);
            RequestBatches(api_, ctx, market_, GroupCodes(group.joined), group.apiMarketType, group.market, *list,
                           [&](int32_t result) {
                               const std::string count = std::to_string((*list)->count);
                               if (result != 0)
                                   WriteLog(FLogFile,
                                            "[GetPriceFromServerBatchEX4]批量取实时行情失败: 市场：" + typeText +
                                                " 数量: " + count + "返回值: " + std::to_string(result),
                                            kLogEvent);
                               else
                                   WriteLog(FLogFile, "批量取实时行情成功: 市场：" + typeText + " 数量: " + count,
                                            kLogEvent);
                           });
        }
        return true;
    } catch (...) {
        const std::string failure = CurrentFailureText();
        try {
            ShowMsg("[GetPriceFromServerBatchEX5]取行情异常.市场:" + marketText.substr(0, 1) + " 代码:" +
                    codeText.substr(0, kExceptionCodeChars));
            WriteLog(FLogFile, requestLine("[GetPriceFromServerBatchEX6]订阅实时,市场:") + failure, kLogEvent);
        } catch (...) {
        }
        return false;
    }
}

} // namespace vs
