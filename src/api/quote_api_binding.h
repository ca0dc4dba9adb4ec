// The binding of the quote API library: loading it from the executable's folder, the
// table of its thirteen functions, and the switches of its initialisation.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "api/quote_api.h"

namespace vs {

// The thirteen functions, resolved in this order. A null entry was not resolved.
struct QuoteApiFunctions {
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
};

// gCheckL2Info: InitApi waits for the Level-2 account; gApiParamSet: the account was handed over.
extern std::atomic<bool> gCheckL2Info;
extern std::atomic<bool> gApiParamSet;

// The library's file name beside the executable.
const char *QuoteApiLibraryName();

} // namespace vs
