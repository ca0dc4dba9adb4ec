// Market-information objects that the fake quote API answers from a script: each object and
// each code entry it hands out is kept until the fake goes, so that a release beyond the
// last reference is recorded as a fault instead of freeing the object twice.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "api/quote_api.h"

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

// References of one kept object: 1 when handed out; a Release at 0 is an over-release.
struct RefCount {
    int32_t refs = 1;
    int32_t releases = 0;
    bool overReleased = false;
    uint32_t AddRef() { return ++refs; }
    uint32_t Release() {
        releases++;
        if (refs == 0) overReleased = true;
        else refs--;
        return refs;
    }
};

class ScriptedMarkets {
public:
    // The object for an answer (null when the answer has none).
    veloapi::IMarketInfo *Hand(const MarketAnswer &answer);
    // Every object handed out was released exactly once and never more.
    bool AllReleasedOnce() const;
    int ObjectsHandedOut() const;
    // Used by the objects for their code entries.
    RefCount *NewCount();

private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<RefCount>> counts_;
    std::vector<std::shared_ptr<void>> objects_;
};

} // namespace vs::testkit
