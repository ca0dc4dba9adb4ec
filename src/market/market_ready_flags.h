// The thirteen market-ready flags (FMarketReady) and which API market types they cover.
#pragma once

#include <cstdint>

namespace vs {

constexpr int kMarketFlagCount = 13;

// The flag (0 to 12) that covers an API market type for the readiness check, or -1:
//  0: 0x101 0x201   1: 0x102 0x202   2: 0x303 0x1103  3: 0x306 0x1106  4: 0x305 0x1105
//  5: 0x304 0x1104  6: 0x307         7: 0x10B         8: 0xD01         9: 0xD02
// 10: 0x506        11: 0x507        12: 0x30D
int ReadyFlagOf(int32_t marketType);

// The flag that the connection-status callback sets on a connect and clears on a break:
// only 0x101, 0x201, 0x102, 0x202, 0x10B, 0xD01, 0xD02, 0x506, 0x507 and 0x30D have one
// there; -1 for every other type (the futures types are left to the readiness check).
int ConnectionFlagOf(int32_t marketType);

} // namespace vs
