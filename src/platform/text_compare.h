// The class library's locale-aware, case-insensitive text comparison (AnsiCompareText),
// used by the provider's sorted string lists. Negative, 0 or positive.
//
// Windows: CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, ...) - 2, as the class
// library does it. POSIX: ASCII letters folded to lower case, then the bytes compared as
// unsigned values, a shorter text that is a start of the longer first; this is what
// Free Pascal does on Linux (no locale, so bytes above 0x7F are compared unchanged).
#pragma once

#include <string>

namespace vs {

int CompareTextUserLocale(const std::string &a, const std::string &b);

} // namespace vs
