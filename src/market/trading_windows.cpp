#include "market/trading_windows.h"

#include "api/api_market_types.h"

namespace vs {

namespace {

constexpr TradingWindow kStockDay[] = {{93000, 113000}, {130000, 150000}};
constexpr TradingWindow kCommodityDay[] = {{90000, 101500}, {103000, 113000}, {133000, 150000}};
constexpr TradingWindow kHongKongDay[] = {{93000, 120000}, {130000, 160000}};

struct WindowRow {
    ApiMarket type;
    const TradingWindow *windows;
    size_t count;
};

template <size_t N> constexpr WindowRow Row(ApiMarket type, const TradingWindow (&windows)[N]) {
    return {type, windows, N};
}

constexpr WindowRow kRows[] = {
    Row(kApiShanghaiL1, kStockDay),
    Row(kApiShenzhenL1, kStockDay),
    Row(kApiShanghaiL2, kStockDay),
    Row(kApiShenzhenL2, kStockDay),
    Row(kApiShanghaiOptions, kStockDay),
    Row(kApiShenzhenOptions, kStockDay),
    Row(kApiNeeq, kStockDay),
    Row(kApiCffex, kStockDay),
    Row(kApiCffexOptions, kStockDay),
    Row(kApiZhengzhou, kCommodityDay),
    Row(kApiZhengzhouOptions, kCommodityDay),
    Row(kApiDalian, kCommodityDay),
    Row(kApiDalianOptions, kCommodityDay),
    Row(kApiShanghaiFutures, kCommodityDay),
    Row(kApiShanghaiFuturesOptions, kCommodityDay),
    {kApiFlaggedFutures, nullptr, 0},
    Row(kApiShanghaiEnergy, kCommodityDay),
    Row(kApiShanghaiConnect, kHongKongDay),
    Row(kApiShenzhenConnect, kHongKongDay),
    Row(kApiHongKongMainBoard, kHongKongDay),
    Row(kApiHongKongGrowthBoard, kHongKongDay),
    Row(kApiHongKong501, kHongKongDay),
    Row(kApiHongKong504, kHongKongDay),
    Row(kApiHongKong505, kHongKongDay),
};

} // namespace

TradingWindows TradingWindowsOf(int32_t apiMarketType) {
    for (const WindowRow &row : kRows)
        if (row.type == apiMarketType) return {row.windows, row.count};
    return {};
}

int DayOfWeek(int32_t date) {
    // Sakamoto's rule.
    static constexpr int kMonthOffset[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    int year = date / 10000, month = date / 100 % 100, day = date % 100;
    if (month < 1 || month > 12) return -1;
    if (month < 3) year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + kMonthOffset[month - 1] + day) % 7;
}

bool InTradingWindow(int32_t apiMarketType, int32_t date, int32_t time) {
    const int weekday = DayOfWeek(date);
    if (weekday == 0 || weekday == 6) return false;
    const TradingWindows found = TradingWindowsOf(apiMarketType);
    for (size_t i = 0; i < found.count; ++i)
        if (time >= found.windows[i].begin && time < found.windows[i].end) return true;
    return false;
}

} // namespace vs
