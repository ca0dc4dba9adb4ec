// The text rules of the subscription lists.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "subscribe/code_list.h"

namespace vs {
namespace {

// A closing bar is added only where none is present. For "||" the first bar goes and the second
// already serves as the end, which gives "|".
TEST(CodeListTest, NormalisationRemovesOneLeadingBarAndEndsWithOne) {
    const std::pair<const char *, const char *> cases[] = {
        {"", "|"},
        {"|", "|"},
        {"||", "|"},
        {"1,x", "1,x|"},
        {"1,x|", "1,x|"},
        {"|1,x", "1,x|"},
        {"||1,x|", "|1,x|"}, // only one leading bar goes
        {"1,x|2,y", "1,x|2,y|"},
    };
    for (const auto &c : cases) EXPECT_EQ(NormalisedCodeList(c.first), c.second) << '"' << c.first << '"';
}

// Joins the two outputs of Next into one "market:code" string per entry. The list is normalised
// first, so the walker gets a closing bar even when the input has none.
std::vector<std::string> Walk(const std::string &list) {
    const std::string normalised = NormalisedCodeList(list);
    CodeListWalker walker(normalised);
    std::vector<std::string> entries;
    char market;
    std::string code;
    while (walker.Next(market, code)) entries.push_back(std::string(1, market) + ":" + code);
    return entries;
}

// The first character is the market, the second is passed over whatever it is, and the code runs
// to the next bar. That is why "1|x|" yields market 1 and code x.
TEST(CodeListTest, WalkSkipsTheSeparatorUnreadAndEndsAtAnEmptyCode) {
    using Entries = std::vector<std::string>;
    EXPECT_EQ(Walk("1,600000|2,000001|"), (Entries{"1:600000", "2:000001"}));
    EXPECT_EQ(Walk("1;600000|2 000001"), (Entries{"1:600000", "2:000001"})) << "any separator character";
    EXPECT_EQ(Walk(""), Entries{});
    EXPECT_EQ(Walk("1,|2,000001|"), Entries{}) << "an empty code ends the walk";
    // The walk stops at "2," and does not skip it, so the valid entry behind it is never reached.
    EXPECT_EQ(Walk("1,600000|2,|1,600001|"), (Entries{"1:600000"}));
    EXPECT_EQ(Walk("1,600000|9"), (Entries{"1:600000"})) << "a last entry of one character has no code";
    EXPECT_EQ(Walk("1|x|"), (Entries{"1:x"}));
}

// The codes list drives the loop and has three items against two markets, so market 2 is used
// again for c. AdvanceOrEnd returns false once c is current, which ends the loop.
TEST(CodeListTest, ShorterParallelListsRepeatTheirLastItem) {
    ItemCursor markets("1|2|"), codes("a|b|c|"), empty("");
    std::vector<std::string> seen;
    bool more = true;
    while (more) {
        seen.push_back(markets.Current() + codes.Current() + "[" + empty.Current() + "]");
        more = codes.AdvanceOrEnd();
        markets.Advance();
        empty.Advance();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1a[]", "2b[]", "2c[]"}));
    EXPECT_EQ(codes.Current(), "c") << "a used-up list keeps its last item";
}

TEST(CodeListTest, UpperCasesAsciiLettersOnly) {
    EXPECT_EQ(UpperAscii("hk00700ab"), "HK00700AB");
    EXPECT_EQ(UpperAscii("\xB9\xC9z"), "\xB9\xC9Z") << "GBK bytes stay";
}

} // namespace
} // namespace vs
