/*
 * Maps API market types to flag numbers with two switches; the connection switch only selects
 * types and takes the number from ReadyFlagOf, so both agree on a type's flag.
 */
#include "market/market_ready_flags.h"

namespace vs {

int ReadyFlagOf(int32_t marketType) {
    switch (marketType) {
    case 0x101: case 0x201: return 0;
    case 0x102: case 0x202: return 1;
    case 0x303: case 0x1103: return 2;
    case 0x306: case 0x1106: return 3;
    case 0x305: case 0x1105: return 4;
    case 0x304: case 0x1104: return 5;
    case 0x307: return 6;
    case 0x10B: return 7;
    case 0xD01: return 8;
    case 0xD02: return 9;
    case 0x506: return 10;
    case 0x507: return 11;
    case 0x30D: return 12;
    default: return -1;
    }
}

int ConnectionFlagOf(int32_t marketType) {
    switch (marketType) {
    case 0x101: case 0x201: case 0x102: case 0x202: case 0x10B:
    case 0xD01: case 0xD02: case 0x506: case 0x507: case 0x30D:
        return ReadyFlagOf(marketType);
    default:
        // 0x303 ends here although ReadyFlagOf gives it 2.
        return -1;
    }
}

} // namespace vs
