#include "support/sorted_string_list.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(list.Value(1), 1);

    int32_t index = -1;
    EXPECT_TRUE(list.Find("2|000001|600001", index));
    EXPECT_EQ(index, 2);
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
