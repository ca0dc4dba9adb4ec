#include "platform/text_compare.h"

#include <windows.h>

namespace vs {

int CompareTextUserLocale(const std::string &a, const std::string &b) {
    // CompareStringA answers 1, 2 or 3 for less, equal, greater (0 on failure).
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                          static_cast<int>(b.size())) -
           2;
}

} // namespace vs
