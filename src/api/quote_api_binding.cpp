#include "api/quote_api_binding.h"

namespace vs {

std::atomic<bool> gCheckL2Info{false};
std::atomic<bool> gApiParamSet{false};

const char *QuoteApiLibraryName() {
#ifdef _WIN32
    return "veloapi.dll";
#else
    return "libveloapi.so";
#endif
}

} // namespace vs
