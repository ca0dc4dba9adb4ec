// The public list header stands on its own: it brings no <windows.h> into the files that
// include it (the provider's lower layers among them), and it agrees with <windows.h> in a
// file that includes both (vs_list_with_windows.cpp).
#include "veloshell/vs_list.h"

#if defined(_WIN32) && (defined(_WINDOWS_) || defined(_WINBASE_) || defined(WINAPI))
#error "veloshell/vs_list.h pulled in <windows.h>"
#endif

#include <gtest/gtest.h>

#include <cstdint>

int32_t VsListRoundTripWithWindowsHeader();  // vs_list_with_windows.cpp

namespace {

TEST(VsListHeader, SharedBlocksAreZeroedAndListsOwnTheirItems) {
    unsigned char *block = static_cast<unsigned char *>(vs_shared_alloc(64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; i++) EXPECT_EQ(block[i], 0) << i;
    vs_shared_free(block);

    VsList *list = vs_list_new();
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 20; i++) {
        int32_t *item = static_cast<int32_t *>(vs_shared_alloc(sizeof(int32_t)));
        *item = i;
        EXPECT_EQ(list->ops->Add(list, item), i);
    }
    list->ops->Delete(list, 0);
    ASSERT_EQ(list->count, 19);
    EXPECT_EQ(*static_cast<int32_t *>(list->items[0]), 1);
    vs_list_free(list);

    EXPECT_EQ(VsListRoundTripWithWindowsHeader(), 2);
}

}  // namespace
