/*
 * Fills the array from the front: {5, 0} takes 7 as {5, 7}, then 9 as {5, 7, 9, 0}.
 */
#include "market/window_handles.h"

namespace vs {

void AddWindowHandle(WindowArray &windows, uint32_t handle) {
    if (handle == 0) return;
    for (uint32_t &slot : windows) {
        if (slot == 0 || slot == handle) {
            slot = handle;
            return;
        }
    }
    windows.push_back(handle);
    windows.push_back(0);
}

} // namespace vs
