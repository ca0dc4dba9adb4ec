/*
 * Holds the constant data of the simulated markets: arrays of instruments, three trading sessions
 * and the kMarkets table, whose rows tie a market type to its session, price rules and
 * instruments. FindMarketDef is the only way in from outside and hands out pointers into static
 * storage, so callers free nothing and need no lock. A code is unique only within its list
 * ("00700" stands in three), so an instrument is identified by market and code together.
 */
#include "universe.h"

namespace vasim {
namespace {

// Each entry is code, name and previous close. A listed close need not fit the generated range of
// its market: 1688.00 stands here although that range is 3 to 99.
const InstrumentDef kShanghai[] = {
    {"600000", "浦发银行", 7.52},   {"600036", "招商银行", 33.18}, {"600519", "贵州茅台", 1688.00},
    {"601318", "中国平安", 42.67},  {"600900", "长江电力", 28.35}, {"688981", "中芯国际", 86.40},
    {"510300", "沪深300ETF", 3.912}, {"601988", "中国银行", 4.36},
};
const InstrumentDef kShenzhen[] = {
    {"000001", "平安银行", 10.85}, {"000002", "万科A", 7.21},     {"000858", "五粮液", 142.30},
    {"002594", "比亚迪", 268.50},  {"300750", "宁德时代", 195.60}, {"000333", "美的集团", 66.12},
    {"159915", "创业板ETF", 2.015},
};
const InstrumentDef kShanghaiOptions[] = {
    {"10004001", "50ETF购3月2500", 0.3120}, {"10004002", "50ETF沽3月2500", 0.0450},
    {"10004003", "50ETF购3月2600", 0.2210}, {"10004004", "50ETF沽3月2600", 0.0830},
};
const InstrumentDef kShenzhenOptions[] = {
    {"90000001", "300ETF购3月3800", 0.2510}, {"90000002", "300ETF沽3月3800", 0.0620},
    {"90000003", "300ETF购3月4000", 0.1280},
};
const InstrumentDef kNeeq[] = {
    {"430047", "诺思兰德", 12.30}, {"830799", "艾融软件", 28.60}, {"831010", "凯添燃气", 5.42},
    {"833819", "颖泰生物", 4.88},  {"870204", "沪江材料", 9.15},
};
// Codes are text, and their leading zeros count: "00005" is not "5".
const InstrumentDef kShanghaiConnect[] = {
    {"00700", "腾讯控股", 385.20}, {"00941", "中国移动", 78.35}, {"00005", "汇丰控股", 68.90},
    {"01299", "友邦保险", 62.15},  {"00388", "香港交易所", 298.40},
};
const InstrumentDef kShenzhenConnect[] = {
    {"00700", "腾讯控股", 385.20}, {"09988", "阿里巴巴-SW", 82.45}, {"03690", "美团-W", 128.70},
    {"01810", "小米集团-W", 18.62},
};
// Instruments that also appear in the two Connect lists carry the same previous close there;
// change them together to keep the markets consistent.
const InstrumentDef kHongKongMain[] = {
    {"00700", "腾讯控股", 385.20}, {"00941", "中国移动", 78.35},   {"00005", "汇丰控股", 68.90},
    {"01299", "友邦保险", 62.15},  {"09988", "阿里巴巴-SW", 82.45}, {"03690", "美团-W", 128.70},
    {"01810", "小米集团-W", 18.62},
};
const InstrumentDef kHongKongGrowth[] = {
    {"08083", "中国有赞", 0.152}, {"08017", "创业样本一", 0.560}, {"08137", "创业样本二", 1.280},
};
const InstrumentDef kFinancialFutures[] = {
    {"IF2603", "沪深300指数期货2603", 3912.4}, {"IH2603", "上证50指数期货2603", 2688.2},
    {"IC2603", "中证500指数期货2603", 5780.6}, {"T2603", "十年期国债期货2603", 108.355},
};
const InstrumentDef kShanghaiFutures[] = {
    {"cu2603", "沪铜2603", 78250}, {"al2603", "沪铝2603", 20410}, {"au2606", "沪金2606", 618},
    {"rb2605", "螺纹钢2605", 3356},
};
const InstrumentDef kDalianFutures[] = {
    {"m2605", "豆粕2605", 2986}, {"i2605", "铁矿石2605", 812}, {"y2605", "豆油2605", 7658},
};
// These codes have upper-case letters and three digits, unlike the lower-case, four-digit form of
// "cu2603".
const InstrumentDef kZhengzhouFutures[] = {
    {"SR605", "白糖605", 5912}, {"CF605", "棉花605", 14235}, {"TA605", "PTA605", 4872},
};
const InstrumentDef kEnergyFutures[] = {
    {"sc2604", "原油2604", 552.3}, {"lu2605", "低硫燃油2605", 3621},
};
const InstrumentDef kFinancialOptions[] = {
    {"IO2603-C-3900", "沪深300购3月3900", 86.4}, {"IO2603-P-3900", "沪深300沽3月3900", 62.2},
};
const InstrumentDef kShanghaiFuturesOptions[] = {
    {"cu2603C78000", "沪铜购2603-78000", 1250}, {"cu2603P78000", "沪铜沽2603-78000", 980},
};
// Dashes are part of these codes, whereas "cu2603C78000" has none; the spelling differs by market
// and must be kept exactly.
const InstrumentDef kDalianFuturesOptions[] = {
    {"m2605-C-3000", "豆粕购2605-3000", 62.5}, {"m2605-P-3000", "豆粕沽2605-3000", 71.0},
};
const InstrumentDef kZhengzhouFuturesOptions[] = {
    {"SR605C6000", "白糖购605-6000", 88.5}, {"SR605P6000", "白糖沽605-6000", 162.0},
};

// Opens at second 34200 (9:30); 120 minutes end the morning at 11:30, and the afternoon brings the
// day to 240 minutes.
constexpr SessionRule kStockSession{9 * 3600 + 30 * 60, 120};
// Opens at 9:15, and 135 minutes end at 11:30 too, for a day of 255 minutes. Moving an opening
// means changing the length with it.
constexpr SessionRule kFinancialSession{9 * 3600 + 15 * 60, 135};
// Opens at 9:00, and 150 minutes again reach 11:30, for a day of 270 minutes.
constexpr SessionRule kCommoditySession{9 * 3600, 150};

// Expands to the last two fields of a row, the array and its length, so an added instrument is
// counted by itself. The argument must be a real array: for a pointer, sizeof would give a wrong
// count.
#define VA_LIST(a) a, static_cast<int32_t>(sizeof(a) / sizeof(a[0]))

// Values are matched to MarketDef by position: type, family, board, session, depth, tick, limit
// ratio, generated low and high, then the list. Rows 0x201 and 0x202 name the family and list of
// 0x101 and 0x102 but have 10 levels instead of 5; in the others, family equals type. A ratio of
// 0.10 on a close of 142.30 puts the limits at 128.07 and 156.53.
const MarketDef kMarkets[] = {
    {0x101, 0x101, Board::Stock, kStockSession, 5, 0.01, 0.10, 3, 99, VA_LIST(kShanghai)},
    {0x201, 0x101, Board::Stock, kStockSession, 10, 0.01, 0.10, 3, 99, VA_LIST(kShanghai)},
    {0x102, 0x102, Board::Stock, kStockSession, 5, 0.01, 0.10, 3, 99, VA_LIST(kShenzhen)},
    {0x202, 0x102, Board::Stock, kStockSession, 10, 0.01, 0.10, 3, 99, VA_LIST(kShenzhen)},
    {0xD01, 0xD01, Board::StockOption, kStockSession, 5, 0.0001, 0.50, 0.05, 0.5, VA_LIST(kShanghaiOptions)},
    {0xD02, 0xD02, Board::StockOption, kStockSession, 5, 0.0001, 0.50, 0.05, 0.5, VA_LIST(kShenzhenOptions)},
    {0x10B, 0x10B, Board::Neeq, kStockSession, 5, 0.01, 0.30, 2, 40, VA_LIST(kNeeq)},
    {0x506, 0x506, Board::HongKong, kStockSession, 5, 0.01, 0.10, 1, 400, VA_LIST(kShanghaiConnect)},
    {0x507, 0x507, Board::HongKong, kStockSession, 5, 0.01, 0.10, 1, 400, VA_LIST(kShenzhenConnect)},
    {0x502, 0x502, Board::HongKong, kStockSession, 5, 0.01, 0.10, 1, 400, VA_LIST(kHongKongMain)},
    {0x503, 0x503, Board::HongKong, kStockSession, 5, 0.001, 0.10, 0.1, 5, VA_LIST(kHongKongGrowth)},
    {0x303, 0x303, Board::Futures, kFinancialSession, 5, 0.2, 0.10, 2000, 6000, VA_LIST(kFinancialFutures)},
    {0x304, 0x304, Board::Futures, kCommoditySession, 5, 1, 0.07, 2000, 80000, VA_LIST(kShanghaiFutures)},
    {0x305, 0x305, Board::Futures, kCommoditySession, 5, 1, 0.07, 500, 9000, VA_LIST(kDalianFutures)},
    {0x306, 0x306, Board::Futures, kCommoditySession, 5, 1, 0.07, 2000, 15000, VA_LIST(kZhengzhouFutures)},
    {0x30D, 0x30D, Board::Futures, kStockSession, 5, 0.1, 0.07, 300, 4000, VA_LIST(kEnergyFutures)},
    {0x1103, 0x1103, Board::FuturesOption, kFinancialSession, 5, 0.2, 0.50, 20, 200, VA_LIST(kFinancialOptions)},
    {0x1104, 0x1104, Board::FuturesOption, kCommoditySession, 5, 1, 0.50, 200, 2000, VA_LIST(kShanghaiFuturesOptions)},
    {0x1105, 0x1105, Board::FuturesOption, kCommoditySession, 5, 0.5, 0.50, 20, 200, VA_LIST(kDalianFuturesOptions)},
    {0x1106, 0x1106, Board::FuturesOption, kCommoditySession, 5, 0.5, 0.50, 20, 300, VA_LIST(kZhengzhouFuturesOptions)},
};

#undef VA_LIST

} // namespace

// Scans the rows in order, so a type entered twice would only ever yield its first row.
const MarketDef *FindMarketDef(int32_t type) {
    for (const MarketDef &market : kMarkets)
        if (market.type == type) return &market;
    // Reachable with a valid configuration: the parser accepts any positive number, and 0x501 or
    // 0x307, for example, have no row. Callers must test for null.
    return nullptr;
}

} // namespace vasim
