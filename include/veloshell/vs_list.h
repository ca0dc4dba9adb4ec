/*
 * The shared allocator and a ready-made VsList, for hosts and for the provider's own
 * lists. Blocks handed across the boundary come from the shared allocator: the
 * process heap on Windows, calloc/free on POSIX; whoever holds a block frees it there.
 */
#ifndef VELOSHELL_VS_LIST_H
#define VELOSHELL_VS_LIST_H

#include <stdlib.h>
#include <string.h>

#include "veloshell/host_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef _WIN32
/* The three kernel32 heap functions, declared as <windows.h> declares them (HANDLE, DWORD,
   SIZE_T and BOOL spelled out), so including this header does not pull in <windows.h>;
   a file that includes both sees the same declarations twice, which C and C++ allow. */
#ifdef _WIN64
typedef unsigned long long vs_win_size_t;
#else
typedef unsigned long vs_win_size_t;
#endif
__declspec(dllimport) void *__stdcall GetProcessHeap(void);
__declspec(dllimport) void *__stdcall HeapAlloc(void *heap, unsigned long flags, vs_win_size_t bytes);
__declspec(dllimport) int __stdcall HeapFree(void *heap, unsigned long flags, void *block);
#define VS_HEAP_ZERO_MEMORY 0x00000008ul /* HEAP_ZERO_MEMORY */
#endif

static inline void *vs_shared_alloc(size_t n) {
#ifdef _WIN32
    return HeapAlloc(GetProcessHeap(), VS_HEAP_ZERO_MEMORY, n ? n : 1);
#else
    return calloc(1, n ? n : 1);
#endif
}

static inline void vs_shared_free(void *p) {
    if (!p) return;
#ifdef _WIN32
    HeapFree(GetProcessHeap(), 0, p);
#else
    free(p);
#endif
}

/* Appends an item; returns its index, or -1 when memory runs out (the item stays the caller's). */
static inline int32_t vs_list_append(VsList *list, void *item) {
    if (list->count == list->capacity) {
        int32_t cap = list->capacity ? list->capacity * 2 : 8;
        void **grown = (void **)vs_shared_alloc((size_t)cap * sizeof(void *));
        if (!grown) return -1;
        if (list->count) memcpy(grown, list->items, (size_t)list->count * sizeof(void *));
        vs_shared_free(list->items);
        list->items = grown;
        list->capacity = cap;
    }
    list->items[list->count] = item;
    return list->count++;
}

/* Removes the item at index and frees it with the shared allocator. */
static inline void vs_list_remove(VsList *list, int32_t index) {
    if (index < 0 || index >= list->count) return;
    vs_shared_free(list->items[index]);
    memmove(list->items + index, list->items + index + 1,
            (size_t)(list->count - index - 1) * sizeof(void *));
    list->count--;
}

static inline int32_t VS_STDCALL vs_list_add_op(VsList *list, void *item) { return vs_list_append(list, item); }
static inline void VS_STDCALL vs_list_delete_op(VsList *list, int32_t index) { vs_list_remove(list, index); }

/* A plain list whose Delete frees the item: what a host passes to the list queries. */
static inline VsList *vs_list_new(void) {
    static const VsListOps ops = {vs_list_add_op, vs_list_delete_op};
    VsList *list = (VsList *)vs_shared_alloc(sizeof(VsList));
    if (list) list->ops = &ops;
    return list;
}

/* Frees every item, then the list. */
static inline void vs_list_free(VsList *list) {
    if (!list) return;
    for (int32_t i = 0; i < list->count; i++) vs_shared_free(list->items[i]);
    vs_shared_free(list->items);
    vs_shared_free(list);
}

#ifdef __cplusplus
}
#endif

#endif /* VELOSHELL_VS_LIST_H */
