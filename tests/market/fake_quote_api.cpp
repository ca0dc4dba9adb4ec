/*
 * Answers GetSupportMarketInfo from scripts kept per market type, so tests need no server. A call
 * goes from the plain function through gFake to the living FakeQuoteApi, which picks an answer by
 * the number of earlier calls for that type and wraps it in a counted object. The fake keeps
 * objects and counts until it is destroyed, so Release only changes numbers and AllReleasedOnce
 * can judge them at the end.
 */
#include "fake_quote_api.h"

namespace vs::testkit {

namespace {

// The entry point has no context argument and finds its fake here, so only one fake may live at a
// time: a second takes the pointer over, and either destructor clears it.
FakeQuoteApi *gFake = nullptr;

class FakeCodeEntry : public veloapi::ICodeEntry {
public:
    FakeCodeEntry(RefCount *count, const char *code) : count_(count), code_(code) {}
    int32_t VA_CALL QueryInterface(const void *, void **) override { return -1; }
    uint32_t VA_CALL AddRef() override { return count_->AddRef(); }
    uint32_t VA_CALL Release() override { return count_->Release(); }
    const char *VA_CALL Code() override { return code_.c_str(); }

private:
    RefCount *count_;
    std::string code_;
};

class FakeMarketInfo : public veloapi::IMarketInfo {
public:
    FakeMarketInfo(RefCount *count, const MarketAnswer &answer) : count_(count), answer_(answer) {}
    int32_t VA_CALL QueryInterface(const void *, void **) override { return -1; }
    uint32_t VA_CALL AddRef() override { return count_->AddRef(); }
    uint32_t VA_CALL Release() override { return count_->Release(); }
    int32_t VA_CALL Status() override { return answer_.status; }
    void VA_CALL Slot4() override {}
    void VA_CALL Slot5() override {}
    void VA_CALL Slot6() override {}
    void VA_CALL Slot7() override {}
    void VA_CALL Slot8() override {}
    void VA_CALL Slot9() override {}
    int32_t VA_CALL CodeCount() override { return static_cast<int32_t>(answer_.codes.size()); }
    veloapi::ICodeEntry *VA_CALL CodeEntry(int32_t index) override {
        if (index < 0 || index >= CodeCount() || !answer_.codes[index]) return nullptr;
        // Each call makes a new entry with its own count, even for the same index, so the caller
        // owes one Release per call.
        auto entry = std::make_shared<FakeCodeEntry>(gFake->NewCount(), answer_.codes[index]);
        entries_.push_back(entry);
        return entry.get();
    }

private:
    RefCount *count_;
    MarketAnswer answer_;
    std::vector<std::shared_ptr<FakeCodeEntry>> entries_;
};

veloapi::IMarketInfo *VA_CALL FakeGetSupportMarketInfo(int32_t marketType, int32_t size, int32_t *result) {
    return gFake ? gFake->GetSupportMarketInfo(marketType, size, result) : nullptr;
}

} // namespace

FakeQuoteApi::FakeQuoteApi() {
    gFake = this;
    functions.GetSupportMarketInfo = &FakeGetSupportMarketInfo;
}

FakeQuoteApi::~FakeQuoteApi() { gFake = nullptr; }

// The call count is not reset: a script set after two calls for its type starts at its third
// answer.
void FakeQuoteApi::Script(int32_t marketType, std::vector<MarketAnswer> answers) {
    scripts_[marketType] = std::move(answers);
}

int FakeQuoteApi::Calls(int32_t marketType) const {
    auto it = calls_.find(marketType);
    return it == calls_.end() ? 0 : it->second;
}

RefCount *FakeQuoteApi::NewCount() {
    counts_.push_back(std::make_unique<RefCount>());
    return counts_.back().get();
}

veloapi::IMarketInfo *FakeQuoteApi::GetSupportMarketInfo(int32_t marketType, int32_t size, int32_t *result) {
    // Counted before the script is looked up, so calls that get no object count too.
    const int call = calls_[marketType]++;
    sizes_.push_back(size);
    auto it = scripts_.find(marketType);
    if (it == scripts_.end() || it->second.empty()) return nullptr;
    const std::vector<MarketAnswer> &answers = it->second;
    // With two answers, calls 0 and 1 take their own and call 2 onward repeats answer 1.
    const MarketAnswer &answer = answers[call < static_cast<int>(answers.size()) ? call : answers.size() - 1];
    if (!answer.present) return nullptr;
    auto info = std::make_shared<FakeMarketInfo>(NewCount(), answer);
    objects_.push_back(info);
    return info.get();
}

// An extra AddRef fails this even when matched, as releases is then 2. With no objects handed out
// it is true.
bool FakeQuoteApi::AllReleasedOnce() const {
    for (const auto &count : counts_)
        if (count->refs != 0 || count->overReleased || count->releases != 1) return false;
    return true;
}

} // namespace vs::testkit
