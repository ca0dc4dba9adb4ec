// The minute history of one code read from the quote API: the minute-data object's items
// turned into MinutePoints, as the time-sharing subscription and queries load them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "market/data_list.h"
#include "api/quote_api.h"
#include "api/quote_api_binding.h"
#include "veloshell/records.h"
#include "veloshell/vs_list.h"

namespace vs {

struct MinuteHistory {
    // Minute indexes from the first asked for on, in order.
    std::vector<MinutePoint> points;
    // Set when reading stopped at a failure; the points read before it are kept.
    bool failed = false;
    std::string failure;
};

// Reads the minutes from index `from` to the count the minute-data object reports, minus
// one. The minute-data object is asked of info with callback (null asks for the data only)
// and -1; none gives no points. A point's price is the item's price, or below 0.0000001
// the previous close of info's simple-quote object (asked once, with null and -1, at the
// first minute that needs it; without one the price stays); amount is the item's volume
// times its average price, volume the item's volume, time MinuteToTime(market, index, 60).
// Every object is released before returning. Never throws: a failure (a missing item
// below the count among them) ends the reading and is described in the result.
MinuteHistory ReadMinuteHistory(veloapi::IStockInfo *info, veloapi::PushCallback callback, const std::string &market,
                                int32_t from);

// The minute request of a code: the stock information of (type, code) asked of the quote
// API (the code as given: the caller upper-cases it) and its minutes read from index
// `from` on by the rule above, with no push callback. No stock information gives no
// points and no failure. Never throws. The caller holds no lock: the library may call back
// on the calling thread.
MinuteHistory RequestMinuteHistory(const QuoteApiFunctions &api, int32_t type, const std::string &code,
                                   const std::string &market, int32_t from);

// Turns the minute items from index `from` to count - 1 into points, in order, by the rule
// above; the previous close comes from the simple-quote object that simpleQuote hands over
// (a new reference, released here, or null), asked once at the first minute without a
// price. Returns the index of the first item the object did not give, or count.
int32_t ReadMinutePoints(veloapi::IMinuteData *data, int32_t from, int32_t count, const std::string &market,
                         const std::function<veloapi::ISimpleQuote *()> &simpleQuote,
                         std::vector<MinutePoint> &points);

// Appends a copy of the point to a list through its Add, as a block of the shared allocator
// that the list's owner frees from then on (a block the list refuses is freed here).
// Throws std::bad_alloc when no block is left.
void AppendMinutePoint(VsList *list, const MinutePoint &point);
// The same for a store list whose lock the caller holds (its Add would take that lock).
void AppendMinutePoint(TDataList &list, const MinutePoint &point);

} // namespace vs
