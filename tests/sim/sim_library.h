// The stand-in loaded by full path from the bin folder, as the provider loads it: the
// thirteen functions and the control table, resolved once per process.
#pragma once

#include <string>

#include "veloapi_control.h"
#include "veloshell/quote_api.h"

namespace simtest {

struct SimLibrary {
    veloapi::InitApiFn InitApi = nullptr;
    veloapi::GetSupportMarketInfoFn GetSupportMarketInfo = nullptr;
    veloapi::GetStockInfoFn GetStockInfo = nullptr;
    veloapi::SubStockFn SubStock = nullptr;
    veloapi::UnInitApiFn UnInitApi = nullptr;
    veloapi::SubStockExFn SubStockEx = nullptr;
    veloapi::CreatRealTimeEXFn CreatRealTimeEX = nullptr;
    veloapi::GetRealTimeExFn GetRealTimeEx = nullptr;
    veloapi::SetApiParamFn SetApiParam = nullptr;
    veloapi::GetTotalSendbytesFn GetTotalSendbytes = nullptr;
    veloapi::ClearTotalSendbytesFn ClearTotalSendbytes = nullptr;
    veloapi::GetTotalRecebytesFn GetTotalRecebytes = nullptr;
    veloapi::ClearTotalRecebytesFn ClearTotalRecebytes = nullptr;
    VaSimControl control;
    std::string error; // empty when everything was resolved
};

// Loaded on first use and kept for the process.
const SimLibrary &Sim();
std::string BinFolder(); // with a trailing separator

} // namespace simtest
