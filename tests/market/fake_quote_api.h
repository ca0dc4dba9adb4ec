// A fake quote API for the market layer: GetSupportMarketInfo as a plain stdcall function
// answering from a script per market type, and market-information and code-entry objects
// that count their references, so a test can check that every object handed out was
// released exactly once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "api/quote_api_binding.h"

namespace vs::testkit {

// One answer of GetSupportMarketInfo.
struct MarketAnswer {
    bool present = true;            // false: no object
    int32_t status = 6;             // operation 3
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

// References of one fake object: 1 when handed out; Release below 0 counts as a fault.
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

class FakeQuoteApi {
public:
    FakeQuoteApi();  // installs itself as the target of the functions below
    ~FakeQuoteApi(); // uninstalls

    // Answers for a market type, given in order; the last one repeats. A type without a
    // script gets no object.
    void Script(int32_t marketType, std::vector<MarketAnswer> answers);
    // The calls made so far for a type, and the sizes passed.
    int Calls(int32_t marketType) const;
    const std::vector<int32_t> &SizesPassed() const { return sizes_; }

    // Every object handed out was released exactly once and never more.
    bool AllReleasedOnce() const;
    int ObjectsHandedOut() const { return static_cast<int>(counts_.size()); }

    QuoteApiFunctions functions;

    // Called by the stdcall entry points.
    veloapi::IMarketInfo *GetSupportMarketInfo(int32_t marketType, int32_t size, int32_t *result);
    RefCount *NewCount();

private:
    std::map<int32_t, std::vector<MarketAnswer>> scripts_;
    std::map<int32_t, int> calls_;
    std::vector<int32_t> sizes_;
    std::vector<std::unique_ptr<RefCount>> counts_;
    std::vector<std::shared_ptr<void>> objects_;
};

} // namespace vs::testkit
