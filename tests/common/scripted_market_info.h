// Market-information objects that the fake quote API answers from a script: each object and
// each code entry it hands out is kept until the fake goes, so that a release beyond the
// last reference is recorded as a fault instead of freeing the object twice.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "api/quote_api.h"
#include "harness/quote_object.h"

namespace vs::testkit {

// One answer of GetSupportMarketInfo.
struct MarketAnswer {
    bool present = true;             // false: no object
    int32_t status = 6;              // operation 3
    std::vector<const char *> codes; // the code list; a null entry gives no entry object
};

inline MarketAnswer Answer(int32_t status, std::vector<const char *> codes = {}) {
    MarketAnswer answer;
    answer.status = status;
    answer.codes = std::move(codes);
    return answer;
}
inline MarketAnswer NoObject() {
    MarketAnswer answer;
    answer.present = false;
    return answer;
}

class ScriptedMarkets {
public:
    // The object for an answer (null when the answer has none).
    veloapi::IMarketInfo *Hand(const MarketAnswer &answer);
    // Every object handed out was released exactly once and never more.
    bool AllReleasedOnce() const;
    int ObjectsHandedOut() const;
    // Keeps an object handed out (a market's code entries among them) until the fake goes.
    void Keep(std::shared_ptr<void> object, const harness::RefCount *references);

private:
    mutable std::mutex mutex_;
    std::vector<const harness::RefCount *> counts_;
    std::vector<std::shared_ptr<void>> objects_;
};

} // namespace vs::testkit
