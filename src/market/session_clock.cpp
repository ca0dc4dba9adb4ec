#include "market/session_clock.h"

#include <cmath>
#include <cstdlib>

#include "support/time_keys.h"
#include "veloshell/host_markets.h"

namespace vs {

namespace {

struct SessionRow {
    int32_t opening;       // time key of the opening
    int32_t morningLength; // seconds
};

// Ninety minutes, from 11:30 to 13:00. It fits each row because all mornings end at 11:30: 9:15
// plus 8100 seconds, 9:00 plus 9000, 9:30 plus 7200.
constexpr int32_t kMiddayBreak = 5400;

bool IsDecimal(const std::string &text, long long *value) {
    if (text.empty()) return false;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return false;
    for (size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9') return false;
    // Eighteen digits always fit a long long, so strtoll cannot overflow.
    if (text.size() - i > 18) return false;
    *value = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

// The session row's market group: host markets 1, 2, 5, a, b, c stand for themselves; a
// numeric market type text is mapped by its high bits; everything else trades like stocks.
bool IsSessionGroup(char market) {
    switch (market) {
    case VS_MARKET_SHANGHAI: case VS_MARKET_SHENZHEN: case VS_MARKET_CFFEX:
    case VS_MARKET_ZHENGZHOU: case VS_MARKET_DALIAN: case VS_MARKET_SHANGHAI_FUTURES:
        return true;
    default:
        return false;
    }
}

char NormalisedMarket(const std::string &market) {
    char first = FirstChar(market);
    if (IsSessionGroup(first)) return first;
    long long n = 0;
    if (!IsDecimal(market, &n)) n = 0;
    long long masked = n & 0xFF00;
    if (masked == 0x1100) return VS_MARKET_SHANGHAI;
    if (masked == 0x1200) return VS_MARKET_SHENZHEN;
    if ((n & 0xF000) == 0x4000) return VS_MARKET_CFFEX;
    return VS_MARKET_SHANGHAI;
}

SessionRow RowFor(char market) {
    switch (market) {
    case VS_MARKET_CFFEX:
        return {91500, 8100};
    case VS_MARKET_ZHENGZHOU: case VS_MARKET_DALIAN: case VS_MARKET_SHANGHAI_FUTURES:
        return {90000, 9000};
    default:
        return {93000, 7200};
    }
}

} // namespace

int32_t MinuteToTime(const std::string &market, int32_t index, int32_t period) {
    // A zero period would put each index on the opening itself, so it is read as one minute.
    if (period == 0) period = 60;
    SessionRow row = RowFor(NormalisedMarket(market));
    int32_t offset = index * period;
    // With stocks at 60 seconds the limit is 120: index 120 is still 11:30, while 121 gets the
    // break added and becomes 13:01.
    if (static_cast<double>(index) > std::ceil(static_cast<double>(row.morningLength) / period))
        offset += kMiddayBreak;
    return AddSeconds(row.opening, offset);
}

int32_t MinuteToTime(char market, int32_t index) {
    constexpr int32_t kStep = 60;
    if (index < 0) return MinuteToTime(std::string(1, market), index, kStep);
    // A one-character text of no session group (a digit, too) trades like stocks.
    const SessionRow row = RowFor(IsSessionGroup(market) ? market : static_cast<char>(VS_MARKET_SHANGHAI));
    const int32_t morningSteps = (row.morningLength + kStep - 1) / kStep;
    int32_t seconds = row.opening / 10000 * 3600 + row.opening / 100 % 100 * 60 + row.opening % 100 + index * kStep;
    if (index > morningSteps) seconds += kMiddayBreak;
    // The divisors are constants: multiplications.
    const int32_t hours = seconds / 3600;
    return hours * 10000 + (seconds - hours * 3600) / 60 * 100 + seconds % 60;
}

} // namespace vs
