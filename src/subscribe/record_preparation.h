// Finding or preparing the store record of a subscription, and the output-mode rules.
#pragma once

#include <cstdint>
#include <string>

#include "store/quote_store.h"

namespace vs {

// The output mode of a record that a subscription creates: 0 for iOutMode 0, 1 for any
// other value. The mode is a flag to the host: only 0 asks for raw copies. (1 is also the
// only mode from which every later subscriber ends up with what it asked for: a record
// moves from 1 to 0 when someone asks for 0, never back.)
uint8_t NewRecordOutputMode(uint8_t iOutMode);

// A subscriber of an existing record: iOutMode 0 switches the record to raw copies for
// good; any other value leaves it. Takes the record's lock.
void ApplySubscriberOutputMode(TDataIndex &record, uint8_t iOutMode);

struct PreparedRecord {
    TDataIndex *record = nullptr;
    bool existed = false; // the store held it before this call
};

// The record under "<market>|<code>" in the store of the function number, or a new one
// prepared with the API market type and output mode and filed at once, so that pushes
// the quote API sends from the moment it is asked find it. When another thread filed the
// key meanwhile, that record is used and counts as existing. Throws on failure (memory).
PreparedRecord FindOrPrepareRecord(QuoteStore &stores, int32_t function, char market, const std::string &code,
                                   int32_t apiMarketType, uint8_t newOutputMode);

// The services take the preparation as a part (FindOrPrepareRecord in the product).
using RecordPreparer = PreparedRecord (*)(QuoteStore &stores, int32_t function, char market, const std::string &code,
                                          int32_t apiMarketType, uint8_t newOutputMode);

} // namespace vs
