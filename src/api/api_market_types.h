// The quote API's numbers for its markets (API market types), as GetSupportMarketInfo,
// SubStock, the code-information objects and the connection callback speak them. What
// each one means to the module (the host market, the ready flag, the connection group)
// is the market table's (market/market_table.h); the XML configuration's rows for them
// are config's (config/api_config_xml.h).
//
// Header-only and in the api layer, so that config and every layer above may name them.
#pragma once

#include <cstdint>

namespace vs {

// MarketIndex::ApiMarketType answers one of these for a host request.
enum ApiMarket : int32_t {
    kApiNoMarket = 0, // what a request for an unknown market asks for

    kApiShanghaiL1 = 0x101,
    kApiShenzhenL1 = 0x102,
    kApiNeeq = 0x10B,
    kApiShanghaiL2 = 0x201,
    kApiShenzhenL2 = 0x202,
    kApiCffex = 0x303,            // China Financial Futures Exchange
    kApiShanghaiFutures = 0x304,
    kApiDalian = 0x305,
    kApiZhengzhou = 0x306,
    kApiFlaggedFutures = 0x307,   // has a ready flag, but no request or push names it
    kApiShanghaiEnergy = 0x30D,
    kApiHongKong501 = 0x501,      // pushed as Stock Connect with HGTGetHqFromHK only
    kApiHongKongMainBoard = 0x502,
    kApiHongKongGrowthBoard = 0x503,
    kApiHongKong504 = 0x504,      // as 0x501
    kApiHongKong505 = 0x505,      // as 0x501
    kApiShanghaiConnect = 0x506,  // Shanghai-Hong Kong Stock Connect
    kApiShenzhenConnect = 0x507,  // Shenzhen-Hong Kong Stock Connect
    kApiShanghaiOptions = 0xD01,  // Shanghai stock options
    kApiShenzhenOptions = 0xD02,  // Shenzhen stock options
    kApiCffexOptions = 0x1103,
    kApiShanghaiFuturesOptions = 0x1104,
    kApiDalianOptions = 0x1105,
    kApiZhengzhouOptions = 0x1106,
};

} // namespace vs
