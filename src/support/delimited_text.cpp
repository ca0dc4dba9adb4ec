// TStringList.DelimitedText splitting of the host's class library, quote character '"'.
#include "support/pascal_text.h"

namespace vs {

std::vector<std::string> SplitDelimited(const std::string &text, char delimiter, bool strict) {
    const char quote = '"';
    const size_t n = text.size();
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::vector<std::string> items;
    size_t i = 0;
    bool first = true;
    while (i < n) {
        // One delimiter ends the previous item; an item that ended at a closing quote or a
        // blank may be followed by the next one directly.
        if (!first && text[i] == delimiter) ++i;
        if (!strict)
            while (i < n && blank(text[i])) ++i;
        if (i < n) {
            if (text[i] == quote) {
                std::string item;
                size_t j = i + 1;
                for (; j < n; ++j) {
                    if (text[j] == quote) {
                        if (j + 1 < n && text[j + 1] == quote) ++j; // "" stands for one "
                        else break;
                    }
                    item += text[j];
                }
                items.push_back(item);
                i = j + 1;
            } else {
                size_t j = i;
                while (j < n && text[j] != delimiter && (strict || !blank(text[j]))) ++j;
                items.push_back(text.substr(i, j - i));
                i = j;
            }
        } else if (!first) {
            items.emplace_back(); // a delimiter (and blanks) at the end
        }
        if (!strict)
            while (i < n && blank(text[i])) ++i;
        first = false;
    }
    return items;
}

} // namespace vs
