// The --backfill run's report: a code's minute line from the last minute it held before a
// scripted break to the end, each minute marked as held before the break, of the break
// (filled from the quote API once the connection is back), or live.
#pragma once

#include <cstdint>
#include <string>

#include "veloshell/host_abi.h"

namespace velohost {

// heldLast: the index of the line's last point before the break.
void PrintBackfilledMinutes(VsProviderObject *provider, char market, const std::string &code, int32_t heldLast);

} // namespace velohost
