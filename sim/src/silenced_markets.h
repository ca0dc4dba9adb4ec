// Markets the stand-in keeps silent: still connected (their state stays as reported), but
// the push rounds skip their codes, as a feed that has stopped sending without breaking the
// connection does. Part of the steering state: it outlives InitApi/UnInitApi and is
// cleared by VaSimResetControls.
#pragma once

#include <cstdint>

namespace vasim {

// type VA_SIM_ALL_MARKETS (0) silences or resumes every type, and resuming all also forgets
// the types silenced one by one.
void SilenceMarket(int32_t type, bool silent);
bool MarketSilenced(int32_t type); // called by the push rounds
void ClearSilencedMarkets();

} // namespace vasim
