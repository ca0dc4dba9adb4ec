// TDataList: a provider-owned list object (VsList) of raw blocks from the shared
// allocator, which it owns: deleting an entry, clearing the list or destroying it frees
// the blocks (an empty entry is skipped).
//
// The host reads the list in place and may call its ops. Each list carries the lock
// that guards it (the lock of the record it belongs to): the ops, which only the host
// calls, take that lock; the C++ methods expect the caller to hold it already.
//
// Appending never moves or frees memory a reader may be using, while another thread
// appends: a new item is stored before the count that makes it visible (a release store),
// and an item array that has to grow is copied into a larger one while the replaced
// array stays allocated until the list goes. A list made with a first reserve (the
// minute line: a trading day of points) takes that many slots with its first item, so in
// the ordinary case its item array never changes at all. An item replaced by another block
// (Replace) is swapped in one store, and the replaced block also stays allocated until the
// list goes.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "support/record_lock.h"
#include "veloshell/vs_list.h"

namespace vs {

class TDataList {
public:
    // guard: the lock of the owner; it must outlive the list. firstReserve: the slots the
    // item array gets with the first item (0: a small array).
    explicit TDataList(RecordLock *guard, int32_t firstReserve = 0);
    ~TDataList();
    TDataList(const TDataList &) = delete;
    TDataList &operator=(const TDataList &) = delete;

    // What the host is handed (the list's address as a VsList).
    VsList *AsVsList() { return &list_; }
    // The list behind a VsList that AsVsList gave out.
    static TDataList *FromVsList(VsList *list);

    RecordLock *Guard() const { return guard_; }
    // Read without the guard too: every change of the count is an atomic store.
    int32_t Count() const { return __atomic_load_n(&list_.count, __ATOMIC_ACQUIRE); }
    int32_t Capacity() const { return list_.capacity; }
    void *Item(int32_t index) const { return index >= 0 && index < list_.count ? list_.items[index] : nullptr; }
    // The last item, or null: kept beside the count, so a push that rewrites the last
    // minute reaches it without a look into the item array. Read without the guard it is
    // only a hint of where to look (every change is an atomic store).
    void *Last() const { return __atomic_load_n(&last_, __ATOMIC_RELAXED); }

    // The caller holds Guard(). Append takes ownership of block on success (index >= 0);
    // on -1 (out of memory) the block stays the caller's.
    int32_t Append(void *block);
    // Puts block in the place of the item at index, complete before a reader can see it; the
    // replaced block stays allocated until the list goes (a reader may be reading it). Takes
    // ownership of block on true; false (index out of range, or out of memory) leaves it the
    // caller's and the list unchanged.
    bool Replace(int32_t index, void *block);
    void Delete(int32_t index);
    void Clear();

private:
    void SetLast(void *item) { __atomic_store_n(&last_, item, __ATOMIC_RELAXED); }
    static int32_t VS_STDCALL AddOp(VsList *list, void *item);
    static void VS_STDCALL DeleteOp(VsList *list, int32_t index);
    static const VsListOps kOps;

    VsList list_; // first member: a VsList * given to the host is the list's address
    RecordLock *guard_;
    int32_t firstReserve_;
    void *last_ = nullptr; // list_.items[list_.count - 1]
    // Item arrays replaced by a larger one: a reader may still hold one; freed with the list.
    std::vector<void **> retired_;
    // Blocks replaced by Replace, for the same reason.
    std::vector<void *> retiredBlocks_;
};

} // namespace vs
