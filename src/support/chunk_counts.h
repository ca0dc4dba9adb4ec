// The entry counts of a sequence of chunks, kept as a tree of partial sums (a Fenwick
// tree), so that the global position of a chunk's first entry and the chunk that holds a
// global position are found in log(chunks) steps, and a count changes in as many: a
// sorted list of 100,000 keys no longer walks every later chunk on each insert.
//
// Not guarded: the owner guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vs {

class ChunkCounts {
public:
    // Replaces everything with the given counts, in chunk order (linear in their number).
    void Rebuild(const std::vector<int32_t> &counts);
    // Adds delta to the count of the chunk.
    void Change(size_t chunk, int32_t delta);
    // The sum of the counts of the chunks before the given one.
    int32_t Before(size_t chunk) const;
    // The chunk that holds the global position, and the position within it; the position
    // lies in [0, total). Chunks of count 0 never hold a position.
    size_t ChunkAt(int32_t position, int32_t &local) const;
    size_t Chunks() const { return tree_.size(); }

private:
    std::vector<int32_t> tree_; // tree_[i] sums the counts of chunks (i + 1 - lowbit(i + 1), i]
};

} // namespace vs
