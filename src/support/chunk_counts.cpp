#include "support/chunk_counts.h"

namespace vs {

void ChunkCounts::Rebuild(const std::vector<int32_t> &counts) {
    tree_ = counts;
    const size_t n = tree_.size();
    for (size_t i = 1; i <= n; ++i) {
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n) tree_[parent - 1] += tree_[i - 1];
    }
}

void ChunkCounts::Change(size_t chunk, int32_t delta) {
    for (size_t i = chunk + 1; i <= tree_.size(); i += i & (~i + 1)) tree_[i - 1] += delta;
}

int32_t ChunkCounts::Before(size_t chunk) const {
    int32_t sum = 0;
    for (size_t i = chunk; i > 0; i -= i & (~i + 1)) sum += tree_[i - 1];
    return sum;
}

size_t ChunkCounts::ChunkAt(int32_t position, int32_t &local) const {
    const size_t n = tree_.size();
    size_t step = 1;
    while (step * 2 <= n) step *= 2;
    // The longest run of leading chunks whose counts sum to at most position.
    size_t taken = 0;
    for (; step > 0; step /= 2) {
        if (taken + step <= n && tree_[taken + step - 1] <= position) {
            taken += step;
            position -= tree_[taken - 1];
        }
    }
    local = position;
    return taken;
}

} // namespace vs
