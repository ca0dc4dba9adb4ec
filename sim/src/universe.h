// The simulated markets: for each API market type its board, trading session, order-book
// depth, price rules and universe of instruments (codes, GBK names, previous closes).
#pragma once

#include <cstdint>

namespace vasim {

enum class Board { Stock, StockOption, Neeq, HongKong, Futures, FuturesOption };

// Session rule: opening second of the day and morning length in minutes; the afternoon
// starts at 13:00 and lasts kAfternoonMinutes.
struct SessionRule {
    int32_t openSecond;
    int32_t morningMinutes;
};
constexpr int32_t kAfternoonStartSecond = 13 * 3600;
constexpr int32_t kAfternoonMinutes = 120;

struct InstrumentDef {
    const char *code;
    const char *name; // GBK in every build
    double prevClose;
};

struct MarketDef {
    int32_t type;
    int32_t family;   // types of one family share their instruments (Level-1 and Level-2)
    Board board;
    SessionRule session;
    int32_t depth;    // order-book levels
    double tick;
    double limitRatio; // limit prices at previous close times (1 +/- ratio)
    double generatedLow, generatedHigh; // previous-close range of codes outside the universe
    const InstrumentDef *instruments;
    int32_t instrumentCount;
};

const MarketDef *FindMarketDef(int32_t type); // null for a type the stand-in does not know

inline bool IsLevel2Type(int32_t type) { return type == 0x201 || type == 0x202; }

} // namespace vasim
