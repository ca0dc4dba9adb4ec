/*
 * The library's file name is fixed at compile time by platform.
 */
#include "api/quote_api_binding.h"

namespace vs {

const char *QuoteApiLibraryName() {
#ifdef _WIN32
    return "veloapi.dll";
#else
    return "libveloapi.so";
#endif
}

} // namespace vs
