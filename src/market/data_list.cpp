#include "market/data_list.h"

#include <type_traits>

namespace vs {

static_assert(std::is_standard_layout<TDataList>::value, "a VsList * must convert back to its TDataList");

const VsListOps TDataList::kOps = {&TDataList::AddOp, &TDataList::DeleteOp};

TDataList::TDataList(std::mutex *guard) : list_{&kOps, nullptr, 0, 0}, guard_(guard) {}

TDataList::~TDataList() {
    Clear();
    vs_shared_free(list_.items);
}

TDataList *TDataList::FromVsList(VsList *list) { return reinterpret_cast<TDataList *>(list); }

int32_t TDataList::Append(void *block) { return vs_list_append(&list_, block); }

void TDataList::Delete(int32_t index) { vs_list_remove(&list_, index); }

void TDataList::Clear() {
    for (int32_t i = 0; i < list_.count; i++) vs_shared_free(list_.items[i]);
    list_.count = 0;
}

// Called by the host: no exception may leave them.
int32_t VS_STDCALL TDataList::AddOp(VsList *list, void *item) {
    try {
        TDataList *self = FromVsList(list);
        std::lock_guard<std::mutex> lock(*self->guard_);
        return self->Append(item);
    } catch (...) {
        return -1;
    }
}

void VS_STDCALL TDataList::DeleteOp(VsList *list, int32_t index) {
    try {
        TDataList *self = FromVsList(list);
        std::lock_guard<std::mutex> lock(*self->guard_);
        self->Delete(index);
    } catch (...) {
    }
}

} // namespace vs
