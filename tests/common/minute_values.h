// A minute point as the tests read it: MinutePoint is packed (its doubles lie at offsets 4,
// 12 and 20), so its fields are copied into an aligned struct before they are compared.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "veloshell/records.h"
#include "veloshell/vs_list.h"

namespace vs::testkit {

struct MinuteValues {
    int32_t Time;
    double Price, Amount, Volume;
};

inline MinuteValues MinuteAt(const void *item) {
    MinutePoint point;
    std::memcpy(&point, item, sizeof point);
    return {point.Time, point.Price, point.Amount, point.Volume};
}

// Every point of a list, in order.
inline std::vector<MinuteValues> MinutesOf(const VsList *list) {
    std::vector<MinuteValues> points;
    for (int32_t i = 0; list && i < list->count; i++) points.push_back(MinuteAt(list->items[i]));
    return points;
}

} // namespace vs::testkit
