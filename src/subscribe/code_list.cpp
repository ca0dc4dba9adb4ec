/*
 * Rewrites lists so that they end in "|", which lets both readers find where an item stops by
 * searching for the next bar.
 */
#include "subscribe/code_list.h"

namespace vs {

void NormaliseCodeList(std::string &list) {
    if (!list.empty() && list[0] == '|') list.erase(0, 1);
    if (list.empty() || list.back() != '|') list += '|';
}

std::string NormalisedCodeList(std::string list) {
    NormaliseCodeList(list);
    return list;
}

bool CodeListWalker::Next(char &market, std::string &code) {
    if (pos_ >= list_.size() || list_.size() - pos_ < 2) return false;
    // For "1,600000|" start is 2 and bar is 8, so the code is "600000" and pos_ becomes 9, the
    // size, which ends the walk.
    const size_t start = pos_ + 2;
    const size_t bar = list_.find('|', start);
    if (bar == std::string::npos || bar <= start) return false; // no code: the walk ends
    market = list_[pos_];
    code = list_.substr(start, bar - start);
    pos_ = bar + 1;
    return true;
}

ItemCursor::ItemCursor(const std::string &text) : list_(NormalisedCodeList(text)) {
    const size_t bar = list_.find('|');
    current_ = list_.substr(0, bar);
    // Normalising guarantees a bar: an empty text becomes "|", giving an empty item and next_
    // equal to the size.
    next_ = bar + 1;
}

void ItemCursor::Advance() { AdvanceOrEnd(); }

bool ItemCursor::AdvanceOrEnd() {
    if (next_ >= list_.size()) return false;
    const size_t bar = list_.find('|', next_);
    current_ = list_.substr(next_, bar - next_);
    next_ = bar + 1;
    return true;
}

std::string UpperAscii(std::string text) {
    for (char &c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace vs
