#include "support/sorted_string_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace vs {
namespace {

TEST(SortedStringListTest, FindAddAndIndexOfKeepPositions) {
    SortedStringList<int32_t> list;
    EXPECT_EQ(list.Add("1|600000|600001", 1), 0);
    EXPECT_EQ(list.Add("2|000001|600001", 2), 1);
    EXPECT_EQ(list.Add("1|600000|500000", 3), 0);
    EXPECT_EQ(list.Add("1|600000|600001", 9), 1) << "a duplicate answers where the key is";
    EXPECT_EQ(list.Count(), 3);
    // The value is still 1, not 9: adding a key that is present leaves the stored value alone.
    EXPECT_EQ(list.Value(1), 1);

    int32_t index = -1;
    EXPECT_TRUE(list.Find("2|000001|600001", index));
    EXPECT_EQ(index, 2);
    // Find sets index on a miss too. This key sorts after "1|600000|600001" at 1 and before
    // "2|000001|600001" at 2, so it would go in at 2.
    EXPECT_FALSE(list.Find("1|600001|1", index));
    EXPECT_EQ(index, 2) << "where the key would go";
    EXPECT_FALSE(list.Find("0", index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list.IndexOf("1|600000|500000"), 0);
    EXPECT_EQ(list.IndexOf("1|600000"), -1);

    list.Delete(0);
    EXPECT_EQ(list.IndexOf("1|600000|600001"), 0);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(SortedStringListTest, KeysIgnoreTheCaseOfLetters) {
    SortedStringList<std::string> list;
    list.Add("I,abc", "first");
    list.Add("i,ABC", "second");
    EXPECT_EQ(list.Count(), 1);
    ASSERT_NE(list.Lookup("I,Abc"), nullptr);
    EXPECT_EQ(*list.Lookup("I,Abc"), "first");
    EXPECT_EQ(CompareTextUserLocale("abc", "ABC"), 0);
    EXPECT_LT(CompareTextUserLocale("abc", "abd"), 0);
    EXPECT_LT(CompareTextUserLocale("ab", "abc"), 0);
    EXPECT_GT(CompareTextUserLocale("b", "A"), 0);
    EXPECT_LT(CompareTextUserLocale("1", "a"), 0);
}

// Many keys spread over many chunks behave as one ordered array: inserts and deletes in
// random order, checked against a sorted vector after every step that splits or empties a
// chunk, and at the end.
TEST(SortedKeyListTest, ChunkedEntriesStayOneOrderedArray) {
    SortedKeyList<int> list(&CompareTextUserLocale);
    std::vector<std::pair<std::string, int>> reference;
    auto less = [](const std::pair<std::string, int> &a, const std::pair<std::string, int> &b) {
        return CompareTextUserLocale(a.first, b.first) < 0;
    };
    std::mt19937 random(12345);
    auto check = [&] {
        ASSERT_EQ(list.Count(), static_cast<int32_t>(reference.size()));
        for (int32_t i = 0; i < list.Count(); ++i) {
            ASSERT_EQ(list.Key(i), reference[i].first) << i;
            ASSERT_EQ(list.Value(i), reference[i].second) << i;
        }
    };
    for (int step = 0; step < 4000; ++step) {
        std::string key = "1|" + std::to_string(random() % 3000);
        if (random() % 4 != 0 || reference.empty()) {
            auto at = std::lower_bound(reference.begin(), reference.end(), std::make_pair(key, 0), less);
            bool present = at != reference.end() && CompareTextUserLocale(at->first, key) == 0;
            int32_t index = list.Add(key, step);
            ASSERT_EQ(index, at - reference.begin());
            if (!present) reference.insert(at, {key, step});
        } else {
            int32_t index = static_cast<int32_t>(random() % reference.size());
            list.Delete(index);
            reference.erase(reference.begin() + index);
        }
        if (step % 97 == 0) check();
        int32_t found;
        auto at = std::lower_bound(reference.begin(), reference.end(), std::make_pair(key, 0), less);
        bool present = at != reference.end() && CompareTextUserLocale(at->first, key) == 0;
        ASSERT_EQ(list.Find(key, found), present);
        ASSERT_EQ(found, at - reference.begin());
        ASSERT_EQ(list.Lookup(key) != nullptr, present);
    }
    check();
    EXPECT_GT(list.Count(), static_cast<int32_t>(3 * SortedKeyList<int>::kChunkMax));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    int32_t index = -1;
    EXPECT_FALSE(list.Find("x", index));
    EXPECT_EQ(index, 0);
}

// Keys filled in ascending, descending and shuffled order (every insert in the last, the
// first or any chunk), then removed by ranges so that whole chunks empty: positions, keys
// and values stay those of one sorted vector.
TEST(SortedKeyListTest, PositionsHoldForEveryOrderOfFilling) {
    const int kKeys = 20 * static_cast<int>(SortedKeyList<int>::kChunkMax);
    std::vector<std::string> sorted;
    for (int i = 0; i < kKeys; ++i) sorted.push_back("1|" + std::to_string(100000 + i));
    std::vector<std::string> shuffled = sorted;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    const std::vector<std::string> descending(sorted.rbegin(), sorted.rend());
    for (const std::vector<std::string> *order : std::vector<const std::vector<std::string> *>{&sorted, &descending, &shuffled}) {
        SortedKeyList<int> list(&CompareTextUserLocale);
        std::vector<std::string> reference;
        for (const std::string &key : *order) {
            const auto at = std::lower_bound(reference.begin(), reference.end(), key);
            ASSERT_EQ(list.Add(key, std::stoi(key.substr(2))), at - reference.begin()) << key;
            reference.insert(at, key);
        }
        // Every third key of the second quarter, then the whole middle half from its start.
        for (int i = kKeys / 2 - 1; i >= kKeys / 4; i -= 3) {
            list.Delete(i);
            reference.erase(reference.begin() + i);
        }
        while (reference.size() > static_cast<size_t>(kKeys) / 2) {
            list.Delete(kKeys / 4);
            reference.erase(reference.begin() + kKeys / 4);
        }
        ASSERT_EQ(list.Count(), static_cast<int32_t>(reference.size()));
        for (int32_t i = 0; i < list.Count(); ++i) {
            ASSERT_EQ(list.Key(i), reference[static_cast<size_t>(i)]) << i;
            ASSERT_EQ(list.Value(i), std::stoi(reference[static_cast<size_t>(i)].substr(2))) << i;
            int32_t found = -1;
            ASSERT_TRUE(list.Find(reference[static_cast<size_t>(i)], found));
            ASSERT_EQ(found, i);
        }
        // A key between the survivors goes where the vector puts it.
        const std::string gap = sorted[static_cast<size_t>(kKeys) / 2];
        const auto at = std::lower_bound(reference.begin(), reference.end(), gap);
        ASSERT_EQ(list.Add(gap, 1), at - reference.begin());
    }
}

#ifndef _WIN32
// The documented POSIX rule, as Free Pascal sorts these keys on Linux: ASCII letters fold
// to lower case (so '[' and '_' come before letters), other bytes compare unsigned.
TEST(SortedStringListTest, PosixOrderMatchesTheClassLibraryOnLinux) {
    SortedStringList<> list;
    for (const char *key : {"_x", "ax", "Bx", "[x", "b", "B", "\xC3\xA9", "zz", "1|ABC", "1|abd"}) list.Add(key);
    std::vector<std::string> keys;
    for (int32_t i = 0; i < list.Count(); i++) keys.push_back(list.Key(i));
    const std::vector<std::string> expected = {"1|ABC", "1|abd", "[x", "_x", "ax", "b", "Bx", "zz", "\xC3\xA9"};
    EXPECT_EQ(keys, expected);
}
#endif

} // namespace
} // namespace vs
