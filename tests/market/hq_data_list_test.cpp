/*
 * Checks the sorted string-keyed list: the order of its keys, which keys count as equal, and what
 * lookups answer for present and missing keys. Most checks add keys out of order and read them
 * back by index, so the position itself is the result under test.
 */
#include "market/hq_data_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace vs {
namespace {

template <class T>
std::vector<std::string> Keys(const THQDataList<T> &list) {
    std::vector<std::string> keys;
    for (int32_t i = 0; i < list.Count(); i++) keys.push_back(list.Key(i));
    return keys;
}

// Folding to lower case would put 'A' (then 0x61) after '_' (0x5F), and comparing signed bytes
// would put 0xC9 before '0'; either change breaks the expected order.
TEST(THQDataListTest, CaseInsensitiveFoldsAsciiLettersOnlyAndComparesUnsignedBytes) {
    THQDataList<int> list;
    const char *added[] = {"1|b", "1|_", "1|A", "1|", "1|\xE9", "1|\xC9", "1|Z", "1|ab", "1|[", "1|0"};
    for (const char *key : added) list.Add(key, 1);
    // 'a' folds to 'A' (0x41), so it sorts before '[' (0x5B) and '_' (0x5F); bytes above
    // 0x7F come last and are not folded (0xC9 and 0xE9 stay two keys).
    const std::vector<std::string> expected = {"1|",  "1|0", "1|A", "1|ab", "1|b",
                                               "1|Z", "1|[", "1|_", "1|\xC9", "1|\xE9"};
    EXPECT_EQ(Keys(list), expected);
}

TEST(THQDataListTest, KeysDifferingOnlyInAsciiCaseAreOneKey) {
    THQDataList<int> list;
    EXPECT_EQ(list.Add("I|hk00700", 1), 0);
    // Sorts before the key already there and moves it to index 1, which is why the duplicate below
    // answers 1 and not 0.
    EXPECT_EQ(list.Add("1|600000", 2), 0);
    EXPECT_EQ(list.Add("I|HK00700", 3), 1) << "a duplicate answers the existing index";
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(*list.Lookup("i|Hk00700"), 1) << "the first value stays";
    EXPECT_EQ(list.Lookup("I|HK00700 "), nullptr);
    // 0xC8 is 'H' (0x48) with the top bit set, so a comparison that dropped that bit would find
    // the key.
    EXPECT_EQ(list.Lookup("I|\xC8K00700"), nullptr);
}

TEST(THQDataListTest, FindGivesThePositionOfAMissingKey) {
    THQDataList<int> list;
    for (const char *key : {"1|600000", "1|600002", "2|000001"}) list.Add(key);
    int32_t index = -1;
    EXPECT_TRUE(list.Find("1|600002", index));
    EXPECT_EQ(index, 1);
    // A miss still writes index: the place where the key would be inserted, from 0 for the empty
    // string up to Count() for a key after all others.
    EXPECT_FALSE(list.Find("1|600001", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Find("9|1", index));
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(list.Find("", index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list.IndexOf("2|000001"), 2);
    EXPECT_EQ(list.IndexOf("2|00000"), -1);
}

TEST(THQDataListTest, CaseSensitiveListKeepsEveryByte) {
    THQDataList<int> list(true);
    // Five adds give four keys: the second "a" is still a duplicate, while "A" and "a" stay apart
    // with capitals first.
    for (const char *key : {"a", "B", "A", "b", "a"}) list.Add(key);
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"A", "B", "a", "b"}));
}

} // namespace
} // namespace vs
