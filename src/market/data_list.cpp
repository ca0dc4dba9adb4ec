#include "market/data_list.h"

#include <cstring>
#include <type_traits>

namespace vs {

static_assert(std::is_standard_layout<TDataList>::value, "a VsList * must convert back to its TDataList");

const VsListOps TDataList::kOps = {&TDataList::AddOp, &TDataList::DeleteOp};

namespace {
constexpr int32_t kFirstSlots = 8;
} // namespace

TDataList::TDataList(RecordLock *guard, int32_t firstReserve)
    : list_{&kOps, nullptr, 0, 0}, guard_(guard), firstReserve_(firstReserve > 0 ? firstReserve : kFirstSlots) {}

TDataList::~TDataList() {
    Clear();
    vs_shared_free(list_.items);
    for (void **items : retired_) vs_shared_free(items);
    for (void *block : retiredBlocks_) vs_shared_free(block);
}

TDataList *TDataList::FromVsList(VsList *list) { return reinterpret_cast<TDataList *>(list); }

int32_t TDataList::Append(void *block) {
    const int32_t count = list_.count;
    if (count == list_.capacity) {
        const int32_t capacity = list_.capacity ? list_.capacity * 2 : firstReserve_;
        if (list_.items) retired_.reserve(retired_.size() + 1); // may throw: before anything changes
        void **grown = static_cast<void **>(vs_shared_alloc(static_cast<size_t>(capacity) * sizeof(void *)));
        if (!grown) return -1;
        if (count) std::memcpy(grown, list_.items, static_cast<size_t>(count) * sizeof(void *));
        if (list_.items) retired_.push_back(list_.items);
        __atomic_store_n(&list_.items, grown, __ATOMIC_RELEASE);
        list_.capacity = capacity;
    }
    list_.items[count] = block;
    SetLast(block);
    // The item (and the block it points to) is complete before a reader can count it.
    __atomic_store_n(&list_.count, count + 1, __ATOMIC_RELEASE);
    return count;
}

bool TDataList::Replace(int32_t index, void *block) {
    if (index < 0 || index >= list_.count) return false;
    try {
        // Room first, so nothing changes when memory runs out; grown by doubling, as a
        // backfill retires many blocks one by one.
        if (retiredBlocks_.size() == retiredBlocks_.capacity())
            retiredBlocks_.reserve(retiredBlocks_.size() < 8 ? 8 : retiredBlocks_.size() * 2);
    } catch (...) {
        return false;
    }
    void *old = list_.items[index];
    __atomic_store_n(&list_.items[index], block, __ATOMIC_RELEASE);
    if (old) retiredBlocks_.push_back(old);
    if (index == list_.count - 1) SetLast(block);
    return true;
}

void TDataList::Delete(int32_t index) {
    const int32_t count = list_.count;
    if (index < 0 || index >= count) return;
    vs_shared_free(list_.items[index]);
    std::memmove(list_.items + index, list_.items + index + 1, static_cast<size_t>(count - index - 1) * sizeof(void *));
    SetLast(count > 1 ? list_.items[count - 2] : nullptr);
    __atomic_store_n(&list_.count, count - 1, __ATOMIC_RELEASE);
}

void TDataList::Clear() {
    for (int32_t i = 0; i < list_.count; i++) vs_shared_free(list_.items[i]);
    SetLast(nullptr);
    __atomic_store_n(&list_.count, 0, __ATOMIC_RELEASE);
}

// Called by the host: no exception may leave them.
int32_t VS_STDCALL TDataList::AddOp(VsList *list, void *item) {
    try {
        TDataList *self = FromVsList(list);
        std::lock_guard<RecordLock> lock(*self->guard_);
        return self->Append(item);
    } catch (...) {
        return -1;
    }
}

void VS_STDCALL TDataList::DeleteOp(VsList *list, int32_t index) {
    try {
        TDataList *self = FromVsList(list);
        std::lock_guard<RecordLock> lock(*self->guard_);
        self->Delete(index);
    } catch (...) {
    }
}

} // namespace vs
