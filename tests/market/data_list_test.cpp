#include "market/data_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace vs {
namespace {

void *Block(int32_t value) {
    void *block = vs_shared_alloc(sizeof value);
    std::memcpy(block, &value, sizeof value);
    return block;
}
int32_t ValueOf(void *block) {
    int32_t value;
    std::memcpy(&value, block, sizeof value);
    return value;
}

// Leaks and double frees of the blocks show under the address sanitizer.
TEST(TDataListTest, OwnsItsBlocksThroughDeleteClearAndDestruction) {
    RecordLock guard;
    {
        TDataList list(&guard);
        for (int32_t i = 0; i < 20; i++) EXPECT_EQ(list.Append(Block(i)), i);
        EXPECT_EQ(list.Append(nullptr), 20) << "an empty entry is kept and skipped when freeing";
        list.Delete(0);
        list.Delete(5);
        list.Delete(99); // out of range: nothing
        list.Delete(-1);
        ASSERT_EQ(list.Count(), 19);
        EXPECT_EQ(ValueOf(list.Item(0)), 1);
        EXPECT_EQ(ValueOf(list.Item(5)), 7);
        EXPECT_EQ(list.Item(18), nullptr);
        EXPECT_EQ(list.Item(19), nullptr);
        list.Clear();
        EXPECT_EQ(list.Count(), 0);
        list.Append(Block(42)); // destroyed with the list
    }
}

// The last item kept beside the count follows every change, also the host's own ops.
TEST(TDataListTest, LastFollowsAppendReplaceDeleteAndClear) {
    RecordLock guard;
    TDataList list(&guard);
    auto lastValue = [&] { return list.Last() ? ValueOf(list.Last()) : -1; };
    EXPECT_EQ(list.Last(), nullptr);
    for (int32_t i = 0; i < 12; i++) list.Append(Block(i)); // past the first array
    EXPECT_EQ(lastValue(), 11);
    ASSERT_TRUE(list.Replace(11, Block(111)));
    EXPECT_EQ(lastValue(), 111);
    ASSERT_TRUE(list.Replace(3, Block(33)));
    EXPECT_EQ(lastValue(), 111);
    list.Delete(2);
    EXPECT_EQ(lastValue(), 111);
    list.Delete(list.Count() - 1);
    EXPECT_EQ(lastValue(), 10);
    VsList *host = list.AsVsList(); // the host's ops take the guard themselves
    host->ops->Add(host, Block(12));
    EXPECT_EQ(lastValue(), 12);
    host->ops->Delete(host, list.Count() - 1);
    EXPECT_EQ(lastValue(), 10);
    while (list.Count() > 1) list.Delete(0);
    EXPECT_EQ(lastValue(), 10);
    list.Delete(0);
    EXPECT_EQ(list.Last(), nullptr);
    list.Append(Block(7));
    list.Clear();
    EXPECT_EQ(list.Last(), nullptr);
}

TEST(TDataListTest, TheHostSeesAVsListWithWorkingOps) {
    RecordLock guard;
    TDataList list(&guard);
    VsList *seen = list.AsVsList();
    EXPECT_EQ(TDataList::FromVsList(seen), &list);
    EXPECT_EQ(seen->ops->Add(seen, Block(1)), 0);
    EXPECT_EQ(seen->ops->Add(seen, Block(2)), 1);
    ASSERT_EQ(seen->count, 2);
    EXPECT_EQ(ValueOf(seen->items[1]), 2);
    seen->ops->Delete(seen, 0);
    ASSERT_EQ(seen->count, 1);
    EXPECT_EQ(ValueOf(seen->items[0]), 2);
    EXPECT_EQ(list.Count(), 1);
}

// A reader holding the item array keeps reading valid items while the list grows: the
// array is taken whole with the first item when the list has a first reserve, and a
// replaced array stays allocated until the list goes (the address sanitizer shows a read of
// a freed one).
TEST(TDataListTest, GrowingNeverFreesTheArrayAReaderHolds) {
    RecordLock guard;
    TDataList list(&guard, 4);
    EXPECT_EQ(list.Capacity(), 0) << "nothing is reserved before the first item";
    list.Append(Block(0));
    void **first = list.AsVsList()->items;
    EXPECT_EQ(list.Capacity(), 4);
    for (int32_t i = 1; i < 4; i++) list.Append(Block(i));
    EXPECT_EQ(list.AsVsList()->items, first) << "the reserve is used without a move";
    for (int32_t i = 4; i < 40; i++) list.Append(Block(i));
    EXPECT_NE(list.AsVsList()->items, first);
    for (int32_t i = 0; i < 4; i++) EXPECT_EQ(ValueOf(first[i]), i) << "the replaced array is still readable";
    EXPECT_EQ(ValueOf(list.Item(39)), 39);
}

// A replaced item's block stays readable (the address sanitizer shows a read of a freed
// one) and is freed with the list (a leak shows too), also when the host then deletes the
// new item.
TEST(TDataListTest, ReplacedBlockIsKeptUntilTheListGoes) {
    RecordLock guard;
    TDataList list(&guard);
    for (int32_t i = 0; i < 3; i++) list.Append(Block(i));
    void *old = list.Item(1);
    void *fresh = Block(11);
    EXPECT_TRUE(list.Replace(1, fresh));
    EXPECT_EQ(list.Item(1), fresh);
    EXPECT_EQ(ValueOf(old), 1) << "the replaced block is still readable";
    EXPECT_EQ(list.Count(), 3);
    list.AsVsList()->ops->Delete(list.AsVsList(), 1);
    EXPECT_EQ(ValueOf(old), 1);

    void *refused = Block(99);
    EXPECT_FALSE(list.Replace(2, refused)) << "beyond the count";
    EXPECT_FALSE(list.Replace(-1, refused));
    vs_shared_free(refused);
}

TEST(TDataListTest, HostDeleteWaitsForTheRecordLock) {
    RecordLock guard;
    TDataList list(&guard);
    list.Append(Block(1));
    std::atomic<bool> deleted{false};
    std::thread host;
    {
        std::lock_guard<RecordLock> writing(guard); // a push writing the item
        host = std::thread([&] {
            list.AsVsList()->ops->Delete(list.AsVsList(), 0);
            deleted = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(deleted.load()) << "the item was freed while the lock was held";
        EXPECT_EQ(list.Count(), 1);
    }
    host.join();
    EXPECT_TRUE(deleted.load());
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
} // namespace vs
