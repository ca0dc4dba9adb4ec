#include "support/code_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vs {
namespace {

// The padded buffer is what the store's lookup and a quote block's header read: it holds
// the code's first 16 bytes and zeros after its end, also after a longer code was held.
TEST(CodeTextTest, HoldsEveryLengthPaddedWithZeros) {
    CodeText code;
    // Every length up to past the padded bytes, each after a longer code; every third byte
    // a GBK byte (high bit set), which must not spill into its neighbours.
    std::vector<size_t> lengths = {40};
    for (size_t length = 0; length <= 20; length++) lengths.push_back(length);
    for (size_t length = 20; length-- > 0;) lengths.push_back(length);
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        std::string text;
        for (size_t i = 0; i < length; i++)
            text += static_cast<char>(i % 3 == 2 ? 0xB0 + i : 'A' + i % 26);
        code.AssignTerminated(text.c_str());
        EXPECT_EQ(code.size(), length);
        EXPECT_EQ(code.str(), text);
        EXPECT_EQ(std::string(code.data(), code.size()), text);
        for (size_t i = 0; i < CodeText::kPadded; i++)
            EXPECT_EQ(code.Padded()[i], i < length ? text[i] : '\0') << i;
    }
    code.AssignTerminated(nullptr);
    EXPECT_TRUE(code.empty());
    EXPECT_EQ(code.Padded()[0], '\0');
    code.AssignTerminated(std::string("60\0" "0000", 7).c_str());
    EXPECT_EQ(code.str(), "60") << "a text ends at its first NUL";
    for (const std::string text : {"600000", "1234567890123456789"}) {
        code.Assign(text);
        code.Assign(code.view().substr(1)); // its own text but the first byte
        EXPECT_EQ(code.str(), text.substr(1));
    }
}

// A text in a zero-padded field (a recorded push's code) is taken as the terminated text
// would be: every length the field holds, GBK bytes included, after a longer code.
TEST(CodeTextTest, TakesAZeroPaddedFieldAsItsText) {
    CodeText code;
    for (size_t length = 32; length-- > 0;) {
        SCOPED_TRACE(length);
        char field[32] = {};
        for (size_t i = 0; i + 1 < sizeof field && i < length; i++)
            field[i] = static_cast<char>(i % 3 == 1 ? 0x81 + i : i % 5 == 4 ? 0x01 : '0' + i % 10);
        CodeText terminated;
        terminated.AssignTerminated(field);
        code.AssignZeroPadded(field, sizeof field);
        EXPECT_EQ(code.str(), terminated.str());
        EXPECT_EQ(std::string(code.Padded(), CodeText::kPadded), std::string(terminated.Padded(), CodeText::kPadded));
    }
}

// Both ways of putting the padded words together (the 64-bit build's and the 32-bit
// build's) give the code's bytes and zeros, and read only the code's own bytes: each text
// sits in a buffer of exactly its length, so the address sanitizer sees a read past it.
TEST(CodeTextTest, BothAssembliesReadOnlyTheCodesBytes) {
    using Assemble = void (*)(const char *, size_t, uint64_t &, uint64_t &);
    for (const Assemble assemble : {&CodeText::AssembleByWords, &CodeText::AssembleByHalfWords}) {
        for (size_t length = 0; length <= 20; length++) {
            SCOPED_TRACE(length);
            std::unique_ptr<char[]> text(new char[length]);
            for (size_t i = 0; i < length; i++) text[i] = static_cast<char>(i % 3 == 2 ? 0xC1 + i : '1' + i);
            uint64_t words[2] = {~0ULL, ~0ULL};
            assemble(text.get(), length, words[0], words[1]);
            char padded[CodeText::kPadded];
            std::memcpy(padded, words, sizeof padded);
            for (size_t i = 0; i < CodeText::kPadded; i++)
                EXPECT_EQ(padded[i], i < length ? text[i] : '\0') << i;
        }
    }
}

TEST(CodeTextTest, CopiesAreWhole) {
    for (const std::string &text : {std::string("600000"), std::string(30, '7')}) {
        const CodeText code(text);
        CodeText copy(code), assigned("1");
        assigned = copy;
        EXPECT_EQ(copy.str(), text);
        EXPECT_EQ(assigned.str(), text);
        EXPECT_NE(copy.data(), code.data()) << "a copy holds its own bytes";
    }
}

TEST(CodeTextTest, JoinsLogTextsLikeAString) {
    const CodeText code("600000");
    EXPECT_EQ("code:" + code + "!", "code:600000!");
    EXPECT_EQ(std::string("1") + "|" + code, "1|600000");
    EXPECT_EQ("x" + CodeText(std::string(20, '9')), "x" + std::string(20, '9'));
}

} // namespace
} // namespace vs
