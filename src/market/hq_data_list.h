// THQDataList: the code-keyed list of the store and of the window registry. Its own
// ordering, independent of the user's locale: the keys' bytes compared as unsigned values
// (a key that is a start of a longer one comes first); when the list is case-insensitive
// the ASCII letters a to z are upper-cased first, and nothing else is folded. Duplicates
// are ignored. Not guarded: the owner guards a list that more than one thread reaches.
#pragma once

#include <string>

#include "support/sorted_string_list.h"

namespace vs {

int CompareHQKeysCaseSensitive(const std::string &a, const std::string &b);
int CompareHQKeysCaseInsensitive(const std::string &a, const std::string &b);

template <class T>
class THQDataList : public SortedKeyList<T> {
public:
    explicit THQDataList(bool caseSensitive = false)
        : SortedKeyList<T>(caseSensitive ? &CompareHQKeysCaseSensitive : &CompareHQKeysCaseInsensitive),
          caseSensitive_(caseSensitive) {}
    bool CaseSensitive() const { return caseSensitive_; }

private:
    bool caseSensitive_;
};

} // namespace vs
