// A host file that includes <windows.h> and then the list header: the header's own
// declarations of the heap functions must agree with the system's.
#ifdef _WIN32
#include <windows.h>
#endif

#include "veloshell/vs_list.h"

int32_t VsListRoundTripWithWindowsHeader() {
    VsList *list = vs_list_new();
    if (!list) return -1;
    vs_list_append(list, vs_shared_alloc(8));
#ifdef _WIN32
    // A block from the shared allocator is a process-heap block.
    void *block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 8);
#else
    void *block = vs_shared_alloc(8);
#endif
    vs_list_append(list, block);
    const int32_t count = list->count;
    vs_list_free(list);
    return count;
}
