// Prints the heap that 10,000 subscribed real-time codes hold (no minute line), without a
// window and with one window in output mode 1, in bytes per code: the figure of
// BM_MemoryPerCode, for the win32 build too (run under Wine), where no benchmark library
// is. The heap in use is what the allocator has handed out, its own per-block overhead
// included: glibc's mallinfo2, or a walk over every heap of the process on Windows.
#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#include <vector>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

#include "bench_provider.h"

namespace {

#if defined(_WIN32)
size_t HeapInUse() {
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
    heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    size_t used = 0;
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap)) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) used += entry.cbData + entry.cbOverhead;
        HeapUnlock(heap);
    }
    return used;
}
#elif defined(__GLIBC__)
size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // large blocks are mapped apart from the heap
}
#endif

double BytesPerCode(int codes, uint32_t window) {
    const std::string list = bench::ShuffledList(codes);
    bench::BenchProvider provider;
    const size_t before = HeapInUse();
    provider.Provider().subscibe(list.c_str(), 600001, window, 1, 0);
    const size_t after = HeapInUse();
    return (static_cast<double>(after) - static_cast<double>(before)) / codes;
}

} // namespace

int main() {
    constexpr int kCodes = 10000;
    std::printf("%d codes: %.0f bytes per code without a window, %.0f with one window in output mode 1\n", kCodes,
                BytesPerCode(kCodes, 0), BytesPerCode(kCodes, 9001));
    return 0;
}
