// The table of markets: one row per API market type the module knows, with a column per
// use. Every mapping between API market types, host market characters and the ready
// flags is answered here; the columns differ on purpose and each is checked against the
// module's contract by tests/market/market_table_test.cpp:
//
//   request     which host market asks for the type (ApiMarketType), and when: for every
//               function, only for the option function (VS_FUNC_OPTIONS), only for the
//               others, or by the data level. Market 'I' is decided by HGTGetHqFromHK and
//               the Hong Kong code list (MarketIndex), the rows only name its types.
//   push        the host market of a push of the type (OnQuotePush); the Hong Kong types
//               kApiHongKong501 to kApiHongKong505 count as 'I' only with HGTGetHqFromHK.
//   ready flag  the FMarketReady flag (0 to 12) the readiness check sets, or -1.
//   connection  the flag the connection callback sets and clears: a subset of the ready
//               flags (the futures types are left to the readiness check), or -1.
//   group       the connection group (A, B, C) whose bits gConnState keeps.
//
// The XML configuration's market rows (their exact text, block and market filter) stay in
// config/api_config_xml.h keyed by the same named types: config lies below market and may
// not include it. The table test checks those rows against this table.
#pragma once

#include <cstdint>

#include "api/api_market_types.h"

namespace vs {

constexpr int kMarketFlagCount = 13;

// When a request of the row's host market asks for its type.
enum class RequestRule : uint8_t {
    kNever,         // no request asks for the type
    kAnyFunction,   // every function number
    kOptions,       // the option function only
    kOtherFunction, // every function but the option function
    kLevel0,        // every function but the option function, data level 0
    kLevel1,        // every function but the option function, data level 1
    kStockConnect,  // market 'I': by HGTGetHqFromHK and the Hong Kong code list
};

enum class ConnectionGroup : uint8_t { kNone, kA, kB, kC };

struct MarketRow {
    ApiMarket type;
    char requestMarket;        // 0: no request asks for the type
    RequestRule request;
    char pushMarket;           // 0: a push of the type is dropped
    bool pushNeedsHongKong;    // pushMarket only with HGTGetHqFromHK
    int8_t readyFlag;
    int8_t connectionFlag;
    ConnectionGroup group;
};

// The rows, in table order (the types pushed most often first).
const MarketRow *MarketRowsBegin();
const MarketRow *MarketRowsEnd();

// The row of a type, or null for a type the module does not know.
const MarketRow *FindMarketRow(int32_t apiMarketType);

// The type a request of a host market other than 'I' asks for: options is true for the
// option function, level is the market's data level (FSHLevel, FSZLevel; read only for
// the rows that go by level). kApiNoMarket when no row answers.
int32_t RequestedMarketType(char market, bool options, int32_t level);

// The host market of a push, or 0 when it is dropped.
char HostMarketOfPush(int32_t apiMarketType, bool hongKongTypes);

// The ready flag the readiness check uses, and the flag the connection callback sets and
// clears; -1 for a type without one.
int ReadyFlagOf(int32_t marketType);
int ConnectionFlagOf(int32_t marketType);

ConnectionGroup ConnectionGroupOf(int32_t apiMarketType);

} // namespace vs
