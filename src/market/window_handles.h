// The window-handle arrays of a store record: 32-bit handles, 0 marks a free slot.
#pragma once

#include <cstdint>
#include <vector>

namespace vs {

using WindowArray = std::vector<uint32_t>;

// The first slot that is free or already holds the handle receives it; when none does
// (also when the array is empty) the array grows by two slots, the handle goes into the
// first and the second stays free. Handle 0 changes nothing.
void AddWindowHandle(WindowArray &windows, uint32_t handle);

} // namespace vs
