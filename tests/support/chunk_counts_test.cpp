#include "support/chunk_counts.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

namespace vs {
namespace {

// Checks every answer of the tree against plain sums of the counts.
void ExpectMatches(const ChunkCounts &tree, const std::vector<int32_t> &counts) {
    ASSERT_EQ(tree.Chunks(), counts.size());
    int32_t before = 0;
    for (size_t chunk = 0; chunk < counts.size(); ++chunk) {
        ASSERT_EQ(tree.Before(chunk), before) << chunk;
        for (int32_t local = 0; local < counts[chunk]; ++local) {
            int32_t found = -1;
            ASSERT_EQ(tree.ChunkAt(before + local, found), chunk) << before + local;
            ASSERT_EQ(found, local);
        }
        before += counts[chunk];
    }
    ASSERT_EQ(tree.Before(counts.size()), before);
}

// Sizes that are and are not powers of two, counts changed at random (some down to 0,
// which no position may land in), rebuilt from scratch now and then.
TEST(ChunkCountsTest, AnswersAsPlainSumsDo) {
    std::mt19937 random(99);
    for (size_t chunks : {1u, 2u, 3u, 7u, 8u, 9u, 64u, 100u}) {
        std::vector<int32_t> counts(chunks);
        for (int32_t &count : counts) count = static_cast<int32_t>(1 + random() % 5);
        ChunkCounts tree;
        tree.Rebuild(counts);
        ExpectMatches(tree, counts);
        for (int step = 0; step < 200; ++step) {
            const size_t chunk = random() % chunks;
            const int32_t delta = counts[chunk] > 0 && random() % 2 ? -1 : 1;
            counts[chunk] += delta;
            tree.Change(chunk, delta);
            if (step % 50 == 49) tree.Rebuild(counts);
            if (step % 10 == 0) ExpectMatches(tree, counts);
        }
        ExpectMatches(tree, counts);
    }
    ChunkCounts none;
    none.Rebuild({});
    EXPECT_EQ(none.Before(0), 0);
}

} // namespace
} // namespace vs
