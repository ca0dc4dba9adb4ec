#include "backfill_view.h"

#include <set>

#include "terminal.h"
#include "veloshell/records.h"
#include "veloshell/vs_list.h"

namespace velohost {

void PrintBackfilledMinutes(VsProviderObject *provider, char market, const std::string &code, int32_t heldLast) {
    const VsList *line = provider->table->GetMinuteList(provider, market, code.c_str());
    if (!line || heldLast < 0 || line->count <= heldLast) {
        Print("\nminute line of %c,%s: nothing after the break yet\n", market, code.c_str());
        return;
    }
    Print("\nminute line of %c,%s around the break:\n", market, code.c_str());
    Print("%8s %10s %12s\n", "time", "price", "volume");
    std::set<double> breakPrices;
    const int32_t count = line->count;
    for (int32_t i = heldLast; i < count; ++i) {
        const auto *point = static_cast<const MinutePoint *>(line->items[i]);
        if (!point) continue;
        const char *what = i == heldLast ? "last minute held before the break"
                           : i + 1 == count ? "live"
                                            : "of the break, filled from the quote API";
        if (i > heldLast && i + 1 < count) breakPrices.insert(point->Price);
        Print("%02d:%02d:%02d %10.3f %12.0f  %s\n", point->Time / 10000, point->Time / 100 % 100, point->Time % 100,
              point->Price, point->Volume, what);
    }
    Print("the break's minutes carry %d distinct prices (copies of the last point would carry one)\n",
          static_cast<int>(breakPrices.size()));
}

} // namespace velohost
