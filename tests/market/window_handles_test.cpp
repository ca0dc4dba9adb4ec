/*
 * Table test of AddWindowHandle: each case feeds its handles one by one into a WindowArray and
 * compares the whole array, zero slots included.
 */
#include "market/window_handles.h"

#include <gtest/gtest.h>

namespace vs {
namespace {

TEST(WindowHandlesTest, ArrayGrowsByTwoAndReusesSlots) {
    struct Case {
        const char *name;
        WindowArray start;
        std::vector<uint32_t> handles;
        WindowArray expected;
    } cases[] = {
        {"same handle twice", {}, {7, 7}, {7, 0}},
        {"three into empty", {}, {1, 2, 3}, {1, 2, 3, 0}},
        {"free slot first", {0, 5}, {9}, {9, 5}},
        {"held handle stops the search", {5, 0, 9}, {9}, {5, 9, 9}},
        {"full array grows", {5, 6}, {7}, {5, 6, 7, 0}},
        {"handle 0 ignored", {}, {0, 0}, {}},
        {"large handles", {}, {0xFFFFFFFFu, 0x80000000u}, {0xFFFFFFFFu, 0x80000000u}},
    };
    // Slots are tried in order: from {5, 0, 9} the free slot 1 is met before the 9 in slot 2, so 9
    // ends up stored twice.
    for (Case &c : cases) {
        WindowArray windows = c.start;
        for (uint32_t handle : c.handles) AddWindowHandle(windows, handle);
        EXPECT_EQ(windows, c.expected) << c.name;
    }
}

} // namespace
} // namespace vs
