// The text rules of the subscription lists: code lists of entries "<market>,<code>|" and
// parallel lists of items "<item>|" (markets, codes, function numbers).
#pragma once

#include <cstddef>
#include <string>

namespace vs {

// One leading "|" is removed (only one), then "|" is appended unless the text ends with
// one. An empty text becomes "|".
void NormaliseCodeList(std::string &list);
std::string NormalisedCodeList(std::string list);

// Walks a normalised code list. An entry's market is its first character; the character
// after it is skipped unread; the code runs from there to the next "|". The walk ends at
// an entry whose code is empty, or when fewer than two characters remain.
class CodeListWalker {
public:
    explicit CodeListWalker(const std::string &normalised, size_t start = 0) : list_(normalised), pos_(start) {}
    // The next entry; false when the walk has ended.
    bool Next(char &market, std::string &code);

private:
    const std::string &list_;
    size_t pos_;
};

// One of the parallel lists of subscribeex and UnBookFunc, normalised, read item by item.
// Advance moves on only while another item follows, so a shorter list repeats its last
// item; AdvanceOrEnd reports whether the list is used up instead.
class ItemCursor {
public:
    explicit ItemCursor(const std::string &text);
    const std::string &Current() const { return current_; }
    void Advance();
    // Moves to the next item; false (and Current() unchanged) when none is left.
    bool AdvanceOrEnd();

private:
    std::string list_;
    size_t next_ = 0; // where the item after Current() starts
    std::string current_;
};

// ASCII letters upper-cased, every other byte kept: the API code handed to SubStock.
std::string UpperAscii(std::string text);

} // namespace vs
