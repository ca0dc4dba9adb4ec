// The market table and the code index: host market characters to API market types, the
// readiness of each API market, the Hong Kong code list that picks the Hong Kong board
// of a Stock Connect code, and the code map between host codes and API codes.
//
// Reached from the host's thread and the quote API's threads: the ready flags are
// atomics, the Hong Kong list and the code map have a lock each, and no lock is held
// while the quote API is called.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "api/quote_api_binding.h"
#include "config/settings.h"
#include "market/market_table.h"
#include "support/sorted_string_list.h"
#include "veloshell/function_numbers.h"

namespace vs {

// Set at load: only the first readiness check of the module waits 100 ms.
extern std::atomic<bool> gFirstMarketCheck;

class MarketIndex {
public:
    // All three are the provider's and outlive the index; api is read at each call, so it
    // may be filled after construction. logFile is the provider's FLogFile.
    MarketIndex(const QuoteApiFunctions &api, const ProviderSettings &settings, const std::string &logFile);
    MarketIndex(const MarketIndex &) = delete;
    MarketIndex &operator=(const MarketIndex &) = delete;

    // The API market type of a host market character, a code and a function number; 0
    // names no market. For market 'I' with HGTGetHqFromHK on, the Hong Kong list is filled
    // through the quote API on first use.
    int32_t ApiMarketType(char market, const std::string &code, int32_t function);

    // True when the market is initialised: from its flag once set, otherwise by asking
    // the quote API (GetSupportMarketInfo status 6).
    bool IsMarketReady(int32_t marketType);

    // FMarketReady.
    void ClearReadyFlags();
    bool ReadyFlag(int flag) const { return flag >= 0 && flag < kMarketFlagCount && FMarketReady[flag].load(); }
    // The connection callback's bookkeeping: sets (connected) or clears (broken) the flag
    // of the types it names (ConnectionFlagOf); other types are left alone.
    void SetConnectionReady(int32_t marketType, bool ready);

    // The code map (CodeToInfoCode.ini): key "<market>,<host code>" to the API code. The
    // first of two equal keys wins, in each direction.
    void AddCodeMapping(const std::string &key, const std::string &value);
    // key: "<market>,<host code>"; the host code, or the mapped API code when UseUHQ is off.
    std::string HostToApiCode(const std::string &key) const;
    // The API code, or the mapped host code when UseUHQ is off.
    std::string ApiToHostCode(const std::string &code) const;

    // FHKCodeList: the number of codes and the board of a code (0 when absent).
    int32_t HongKongCodeCount() const;
    int32_t HongKongBoardOf(const std::string &code) const;

private:
    int32_t HongKongMarketType(const std::string &code);
    // Asks the quote API for both boards' code lists; false after a failure (logged).
    bool FillHongKongList();

    const QuoteApiFunctions &api_;
    const ProviderSettings &settings_;
    const std::string &logFile_;

    std::atomic<bool> FMarketReady[kMarketFlagCount];

    mutable std::mutex hkMutex_; // guards FHKCodeList
    SortedStringList<int32_t> FHKCodeList;

    mutable std::mutex mapMutex_; // guards the two code maps
    SortedStringList<std::string> FCodeToInfoCode;
    SortedStringList<std::string> FInfoCodeToCode;
};

} // namespace vs
