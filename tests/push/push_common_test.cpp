#include "push/push_common.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace vs {
namespace {

// A text is the kept API code only when it is byte for byte the same; a shorter or longer
// text, or one without a kept host code, is not. Each text is its own exact-size block, so
// the address sanitizer sees a read past a shorter text's end.
TEST(KeptCodeTest, MapsOnlyTheKeptTextWithAKeptHostCode) {
    KeptCode kept;
    EXPECT_FALSE(kept.Maps("600000")) << "nothing kept";
    kept.KeepApi(CodeText("600000"));
    EXPECT_FALSE(kept.Maps("600000")) << "no host code kept";
    kept.KeepHost(CodeText("HOST00"));

    const struct {
        const char *text;
        bool maps;
    } cases[] = {{"600000", true}, {"60000", false}, {"6000000", false}, {"600001", false},
                 {"", false},      {"6", false},     {"700000", false}};
    for (const auto &c : cases) {
        const size_t n = std::strlen(c.text) + 1;
        std::unique_ptr<char[]> exact(new char[n]);
        std::memcpy(exact.get(), c.text, n);
        EXPECT_EQ(kept.Maps(exact.get()), c.maps) << c.text;
    }
    EXPECT_FALSE(kept.Maps(nullptr));
    EXPECT_EQ(kept.Host().str(), "HOST00");

    KeptCode longCode; // a code past the padded bytes is not kept
    longCode.KeepApi(CodeText(std::string(CodeText::kPadded + 1, '6')));
    longCode.KeepHost(CodeText("HOST00"));
    EXPECT_FALSE(longCode.Maps(std::string(CodeText::kPadded + 1, '6').c_str()));
}

} // namespace
} // namespace vs
