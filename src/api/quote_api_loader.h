// Loads the quote API library from the executable's folder and resolves its thirteen
// functions, in order.
#pragma once

#include <string>

#include "api/quote_api_binding.h"

namespace vs {

enum class LoadOutcome {
    Complete,        // every function resolved
    MissingFunction, // a function other than InitApi is missing: construction ends
};

// Shows "加载veloapi.dll失败，错误号<n>" when the library cannot be loaded and
// "加载InitApi接口失败<abort text>" when InitApi is missing, and goes on resolving. The
// first other missing function ends the walk with MissingFunction. The library is never
// unloaded.
LoadOutcome LoadQuoteApi(const std::string &folder, QuoteApiFunctions &out);

// The text that a failed function lookup carries (the class library's silent abort).
extern const char kAbortText[];

} // namespace vs
