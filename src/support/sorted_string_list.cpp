/*
 * Halves the range between low and high until the key is met or the range is empty.
 */
#include "support/sorted_string_list.h"

namespace vs {

bool FindSortedKey(const std::vector<std::string> &keys, const std::string &key, KeyCompare compare,
                   int32_t &index) {
    int32_t low = 0;
    int32_t high = static_cast<int32_t>(keys.size()) - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        const int order = compare(keys[middle], key);
        if (order < 0) {
            low = middle + 1;
        } else if (order > 0) {
            high = middle - 1;
        } else {
            index = middle;
            return true;
        }
    }
    // Keys below low sort before the key: for "b" in {"a", "c"} this gives 1.
    index = low;
    return false;
}

} // namespace vs
