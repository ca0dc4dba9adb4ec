// The stand-in loaded by full path from the bin folder, as the provider loads it: the
// thirteen functions and the control table, resolved once per process.
#pragma once

#include <string>

#include "api/quote_api_binding.h"
#include "veloapi_control.h"
#include "api/quote_api.h"

namespace simtest {

// The thirteen functions, as the provider's binding holds them, and the controls.
struct SimLibrary : vs::QuoteApiFunctions {
    VaSimControl control;
    std::string error; // empty when everything was resolved
};

// Loaded on first use and kept for the process.
const SimLibrary &Sim();
std::string BinFolder(); // the test's own folder, with a trailing separator

} // namespace simtest
