// FillHostQuote: a real-time store record as the host quote record THostQuote.
#pragma once

#include "store/data_index.h"
#include "veloshell/records.h"

namespace vs {

// Overwrites all 1392 bytes of target from the record's code, market code, name, quote
// block and price information; changes nothing else. The caller holds record.Lock.
// The name is cut to 8 bytes at a GBK character boundary, so the host never sees half a
// character; volumes of the order book are read unsigned; numbers become exact extended.
void FillHostQuote(const TDataIndex &record, THostQuote *target);

} // namespace vs
