/*
 * Keeps what the module knows about each API market type in one constant table and answers lookups
 * by scanning it. Requests search by host market and rule, while pushes, flags and connection
 * groups start from the type through FindMarketRow. The table is never written, so the lookups
 * need no lock. An unknown type gets the same neutral answer as a row without an entry: 0, -1 or
 * kNone.
 */
#include "market/market_table.h"

#include "veloshell/host_markets.h"

namespace vs {

namespace {

using R = RequestRule;
using G = ConnectionGroup;

// Zero is also what HostMarketOfPush returns for a dropped push. In the request column it goes
// together with kNever, so a request with market 0 matches no row.
constexpr char kNoMarket = 0;

// type, request market, request rule, push market, push needs HGTGetHqFromHK, ready flag,
// connection flag, connection group
constexpr MarketRow kMarketRows[] = {
    {kApiShanghaiL1, VS_MARKET_SHANGHAI, R::kLevel0, VS_MARKET_SHANGHAI, false, 0, 0, G::kA},
    {kApiShenzhenL1, VS_MARKET_SHENZHEN, R::kLevel0, VS_MARKET_SHENZHEN, false, 1, 1, G::kB},
    {kApiShanghaiL2, VS_MARKET_SHANGHAI, R::kLevel1, VS_MARKET_SHANGHAI, false, 0, 0, G::kA},
    {kApiShenzhenL2, VS_MARKET_SHENZHEN, R::kLevel1, VS_MARKET_SHENZHEN, false, 1, 1, G::kB},
    {kApiShanghaiOptions, VS_MARKET_SHANGHAI, R::kOptions, VS_MARKET_SHANGHAI, false, 8, 8, G::kA},
    {kApiShenzhenOptions, VS_MARKET_SHENZHEN, R::kOptions, VS_MARKET_SHENZHEN, false, 9, 9, G::kB},
    {kApiNeeq, VS_MARKET_NEEQ, R::kAnyFunction, VS_MARKET_NEEQ, false, 7, 7, G::kA},
    {kApiCffex, VS_MARKET_CFFEX, R::kOtherFunction, VS_MARKET_CFFEX, false, 2, -1, G::kC},
    {kApiCffexOptions, VS_MARKET_CFFEX, R::kOptions, VS_MARKET_CFFEX, false, 2, -1, G::kNone},
    {kApiZhengzhou, VS_MARKET_ZHENGZHOU, R::kOtherFunction, VS_MARKET_ZHENGZHOU, false, 3, -1, G::kNone},
    {kApiZhengzhouOptions, VS_MARKET_ZHENGZHOU, R::kOptions, VS_MARKET_ZHENGZHOU, false, 3, -1, G::kNone},
    {kApiDalian, VS_MARKET_DALIAN, R::kOtherFunction, VS_MARKET_DALIAN, false, 4, -1, G::kNone},
    {kApiDalianOptions, VS_MARKET_DALIAN, R::kOptions, VS_MARKET_DALIAN, false, 4, -1, G::kNone},
    {kApiShanghaiFutures, VS_MARKET_SHANGHAI_FUTURES, R::kOtherFunction, VS_MARKET_SHANGHAI_FUTURES, false, 5, -1,
     G::kNone},
    {kApiShanghaiFuturesOptions, VS_MARKET_SHANGHAI_FUTURES, R::kOptions, VS_MARKET_SHANGHAI_FUTURES, false, 5, -1,
     G::kNone},
    {kApiFlaggedFutures, kNoMarket, R::kNever, kNoMarket, false, 6, -1, G::kNone},
    {kApiShanghaiEnergy, VS_MARKET_SHANGHAI_ENERGY, R::kAnyFunction, VS_MARKET_SHANGHAI_ENERGY, false, 12, 12, G::kC},
    {kApiShanghaiConnect, VS_MARKET_SH_HK_CONNECT, R::kStockConnect, VS_MARKET_SH_HK_CONNECT, false, 10, 10, G::kA},
    {kApiShenzhenConnect, VS_MARKET_SZ_HK_CONNECT, R::kAnyFunction, VS_MARKET_SZ_HK_CONNECT, false, 11, 11, G::kA},
    {kApiHongKongMainBoard, VS_MARKET_SH_HK_CONNECT, R::kStockConnect, VS_MARKET_SH_HK_CONNECT, true, -1, -1, G::kNone},
    {kApiHongKongGrowthBoard, VS_MARKET_SH_HK_CONNECT, R::kStockConnect, VS_MARKET_SH_HK_CONNECT, true, -1, -1,
     G::kNone},
    {kApiHongKong501, kNoMarket, R::kNever, VS_MARKET_SH_HK_CONNECT, true, -1, -1, G::kNone},
    {kApiHongKong504, kNoMarket, R::kNever, VS_MARKET_SH_HK_CONNECT, true, -1, -1, G::kNone},
    {kApiHongKong505, kNoMarket, R::kNever, VS_MARKET_SH_HK_CONNECT, true, -1, -1, G::kNone},
};

// Decides whether a row answers a request once the host market has matched. kNever and
// kStockConnect fall to the default, so a market 'I' request gets nothing from the table and must
// be settled by MarketIndex.
bool RuleAnswers(RequestRule rule, bool options, int32_t level) {
    switch (rule) {
    case R::kAnyFunction: return true;
    case R::kOptions: return options;
    case R::kOtherFunction: return !options;
    // The option function is ruled out before the level counts, so an option request reaches the
    // options row at any level. A level other than 0 or 1 matches neither level rule.
    case R::kLevel0: return !options && level == 0;
    case R::kLevel1: return !options && level == 1;
    default: return false;
    }
}

} // namespace

const MarketRow *MarketRowsBegin() { return kMarketRows; }
// The end comes from the array's own size, so an added row is covered without a count to update.
const MarketRow *MarketRowsEnd() { return kMarketRows + sizeof kMarketRows / sizeof kMarketRows[0]; }

const MarketRow *FindMarketRow(int32_t apiMarketType) {
    // A scan: two dozen rows, and the push path's common types come first.
    for (const MarketRow &row : kMarketRows)
        if (row.type == apiMarketType) return &row;
    return nullptr;
}

// Shanghai with options true and level 1 passes over the L1 and L2 rows and returns
// kApiShanghaiOptions. Where a market has several rows their rules exclude one another, so at most
// one can answer.
int32_t RequestedMarketType(char market, bool options, int32_t level) {
    for (const MarketRow &row : kMarketRows)
        if (row.requestMarket == market && RuleAnswers(row.request, options, level)) return row.type;
    return kApiNoMarket;
}

// kApiHongKong501 gives 0 while hongKongTypes is false and the Stock Connect market when it is
// true. kApiFlaggedFutures has a row but no push market, so it gives 0 either way.
char HostMarketOfPush(int32_t apiMarketType, bool hongKongTypes) {
    const MarketRow *row = FindMarketRow(apiMarketType);
    if (!row || (row->pushNeedsHongKong && !hongKongTypes)) return 0;
    return row->pushMarket;
}

// Callers must test for a negative result before using it as an index into the flags.
int ReadyFlagOf(int32_t marketType) {
    const MarketRow *row = FindMarketRow(marketType);
    return row ? row->readyFlag : -1;
}

// kApiCffex has ready flag 2 but -1 here, so a break in its connection leaves flag 2 as it was.
int ConnectionFlagOf(int32_t marketType) {
    const MarketRow *row = FindMarketRow(marketType);
    return row ? row->connectionFlag : -1;
}

// Types of one host market can differ: kApiCffex is in group C, kApiCffexOptions in none.
ConnectionGroup ConnectionGroupOf(int32_t apiMarketType) {
    const MarketRow *row = FindMarketRow(apiMarketType);
    return row ? row->group : ConnectionGroup::kNone;
}

} // namespace vs
