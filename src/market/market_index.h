// The market table and the code index: host market characters to API market types, the
// readiness of each API market, the Hong Kong code list that picks the Hong Kong board
// of a Stock Connect code, and the code map between host codes and API codes.
//
// Reached from the host's thread and the quote API's threads: the ready flags are
// atomics, the Hong Kong list has a lock, the code map is read without one (see
// AddCodeMapping), and no lock is held while the quote API is called.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "api/quote_api_binding.h"
#include "config/settings.h"
#include "market/market_table.h"
#include "support/code_text.h"
#include "support/sorted_string_list.h"
#include "veloshell/function_numbers.h"

namespace vs {


class MarketIndex {
public:
    // All four outlive the index; api is read at each call, so it may be filled after
    // construction. logFile is the provider's FLogFile; firstCheck the module's switch that
    // lets only the first readiness check of the module wait 100 ms.
    MarketIndex(const QuoteApiFunctions &api, const ProviderSettings &settings, const std::string &logFile,
                std::atomic<bool> &firstCheck);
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
    //
    // The provider loads the map once, before the quote API starts. Mappings go into a
    // copy of the maps that the next lookup publishes (under the lock, once); from then on
    // lookups read the published maps without a lock. A published version is never
    // changed and lives as long as the index, so a reader may still be in an older one.
    void AddCodeMapping(const std::string &key, const std::string &value);
    // key: "<market>,<host code>"; the host code, or the mapped API code when UseUHQ is off.
    std::string HostToApiCode(const std::string &key) const;
    // The API code, or the mapped host code when UseUHQ is off; the result is the one copy
    // of the code made (with a non-empty map, the key looked up is one more).
    std::string ApiToHostCode(std::string_view code) const;
    // The same for a push's code, in place: without a map to apply (UseUHQ on, or no
    // mapping loaded) the code is left as it is and nothing is copied.
    void ApiToHostCode(CodeText &code) const {
        if (settings_.UseUHQ.load()) return;
        // Neither published nor pending maps: no mapping was ever added (the common case).
        if (!mapsPending_.load(std::memory_order_acquire) && !maps_.load(std::memory_order_acquire)) return;
        MapApiCode(code);
    }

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
    std::atomic<bool> &firstCheck_;

    std::atomic<bool> FMarketReady[kMarketFlagCount];

    mutable std::mutex hkMutex_; // guards FHKCodeList
    SortedStringList<int32_t> FHKCodeList;

    struct CodeMaps {
        SortedStringList<std::string> FCodeToInfoCode;
        SortedStringList<std::string> FInfoCodeToCode;
    };
    // The published maps, after publishing the pending ones; null before any mapping.
    const CodeMaps *Maps() const;
    // ApiToHostCode of a push's code once a mapping was added.
    void MapApiCode(CodeText &code) const;

    mutable std::mutex mapMutex_; // guards pendingMaps_ and mapVersions_
    mutable std::unique_ptr<CodeMaps> pendingMaps_; // the mappings added since the last publication
    mutable std::atomic<bool> mapsPending_{false};
    mutable std::atomic<const CodeMaps *> maps_{nullptr};
    mutable std::vector<std::unique_ptr<CodeMaps>> mapVersions_; // every published version
};

} // namespace vs
