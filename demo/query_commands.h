// The demo host's one-shot queries --minutes and --batch: a code's minute line and the
// records of one batch query, printed to the terminal.
#pragma once

#include <cstdint>
#include <string>

#include "veloshell/host_abi.h"

namespace velohost {

// marketAndCode "MARKET,CODE": subscribes the code for time-sharing data on window (which loads the
// day's minutes), then prints the store's minute line: time, price, volume, and a compact
// chart of the prices. 0, or 1 when the provider gave no line.
int PrintMinuteLine(VsProviderObject *provider, uint32_t window, const std::string &marketAndCode);

// list "MARKET,CODE|MARKET,CODE|..." (bars around it optional): GetPriceBatch, one row per
// record. 0, or 1 when the query failed.
int PrintBatch(VsProviderObject *provider, const std::string &list);

} // namespace velohost
