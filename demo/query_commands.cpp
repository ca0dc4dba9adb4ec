/*
 * Runs two one-shot queries against the provider's function table and prints the answers.
 * PrintMinuteLine subscribes a code, reads its stored minutes, lists them and passes the prices to
 * PrintChart. PrintBatch fills a list of its own with quote records and decodes each through
 * ReadHostQuote. Both return 0 or 1, which suits a process exit code.
 */
#include "query_commands.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "quote_view.h"
#include "terminal.h"
#include "veloshell/function_numbers.h"
#include "veloshell/records.h"
#include "veloshell/vs_list.h"

namespace velohost {

namespace {

constexpr int32_t kTimeSharing = VS_FUNC_TIME_SHARING;
// Has to stay above 1, since the chart's scale divides by kChartRows - 1.
constexpr int kChartRows = 8;
constexpr size_t kChartColumns = 60;

// The prices as a chart of kChartRows rows, one column per group of minutes (the last
// price of the group), the highest price on top.
void PrintChart(const std::vector<double> &prices) {
    if (prices.empty()) return;
    const size_t columns = std::min(prices.size(), kChartColumns);
    std::vector<double> column(columns);
    // With 240 prices and 60 columns, column 0 takes prices[3] and the last takes prices[239], so
    // the newest price is always drawn. There are never more columns than prices, so the index
    // cannot fall below 0.
    for (size_t c = 0; c < columns; c++) column[c] = prices[(c + 1) * prices.size() / columns - 1];
    const double high = *std::max_element(column.begin(), column.end());
    const double low = *std::min_element(column.begin(), column.end());
    // A flat line has no range; 1 avoids dividing by zero and puts every column on the bottom row.
    const double span = high > low ? high - low : 1;
    for (int row = kChartRows - 1; row >= 0; row--) {
        std::string line;
        for (double price : column) {
            // Rounds to the nearest row: with a low of 10 and a high of 17, a price of 13.4 gives
            // 3.9, cut to level 3. The column then has a star in row 3 and bars below it.
            const int level = static_cast<int>((price - low) / span * (kChartRows - 1) + 0.5);
            line += level == row ? '*' : (level > row ? '|' : ' ');
        }
        const double label = low + span * row / (kChartRows - 1);
        // For a flat line each row is labelled with the one price, not with the made-up range of
        // 1.
        Print("%10.3f %s\n", high > low ? label : high, line.c_str());
    }
    Print("%10s %s\n", "", std::string(columns, '-').c_str());
}

} // namespace

int PrintMinuteLine(VsProviderObject *provider, uint32_t window, const std::string &marketAndCode) {
    // The market is a single character, so the comma has to be the second one and at least one
    // character of code must follow.
    if (marketAndCode.size() < 3 || marketAndCode[1] != ',') {
        Print("--minutes wants MARKET,CODE, e.g. 1,600000\n");
        return 1;
    }
    const VsProviderTable *t = provider->table;
    const std::string list = marketAndCode + "|";
    // Stack parameters in reverse (host_abi.h): bAutoUnsub 0, iOutMode 1, the window.
    t->subscibe(provider, list.c_str(), kTimeSharing, 0, 1, window);
    const std::string code = marketAndCode.substr(2);
    const VsList *line = t->GetMinuteList(provider, marketAndCode[0], code.c_str());
    if (!line) {
        Print("GetMinuteList %s gave no list\n", marketAndCode.c_str());
        return 1;
    }
    Print("minute line of %s: %d points\n", marketAndCode.c_str(), static_cast<int>(line->count));
    // An empty list is a valid answer, for instance before trading starts, and counts as success.
    if (line->count == 0) {
        Print("(no minute of the trading day yet)\n");
        return 0;
    }
    Print("%8s %10s %12s\n", "time", "price", "volume");
    std::vector<double> prices;
    for (int32_t i = 0; i < line->count; ++i) {
        const auto *point = static_cast<const MinutePoint *>(line->items[i]);
        if (!point) continue;
        // Time holds the digits HHMMSS: 93105 gives 9, 31 and 5, printed as 09:31:05.
        Print("%02d:%02d:%02d %10.3f %12.0f\n", point->Time / 10000, point->Time / 100 % 100, point->Time % 100,
                    point->Price, point->Volume);
        prices.push_back(point->Price);
    }
    Print("\n");
    PrintChart(prices);
    return 0;
}

int PrintBatch(VsProviderObject *provider, const std::string &list) {
    // The provider drops the first and the last character of the text: a bar each.
    std::string items = list;
    // "1,600000" becomes "|1,600000|", and bars already there are not doubled. This step also
    // makes the text non-empty, which back() below relies on; an empty list ends up as a single
    // bar.
    if (items.empty() || items.front() != '|') items.insert(items.begin(), '|');
    if (items.back() != '|') items += '|';
    VsList *records = vs_list_new();
    const int32_t result = provider->table->GetPriceBatch(provider, &records, items.c_str());
    if (result != 0) {
        Print("GetPriceBatch answered %d\n", result);
        // The list was created here, so it is freed on the failure path as well as after printing.
        vs_list_free(records);
        return 1;
    }
    Print("%-3s %-10s %10s %10s %10s %10s %10s %10s %10s %12s\n", "mkt", "code", "last", "prev", "open", "high",
                "low", "bid1", "ask1", "volume");
    for (int32_t i = 0; i < records->count; ++i) {
        const QuoteView q = ReadHostQuote(records->items[i]);
        // A record without a market yields 0, which would put a null character into the output; a
        // question mark stands in for it.
        Print("%-3c %-10s %10.3f %10.3f %10.3f %10.3f %10.3f %10.3f %10.3f %12.0f\n", q.market ? q.market : '?',
                    q.code.c_str(), q.last, q.prevClose, q.open, q.high, q.low, q.bid1, q.ask1, q.volume);
    }
    Print("%d records\n", static_cast<int>(records->count));
    vs_list_free(records);
    return 0;
}

} // namespace velohost
