#include "scripted_market_info.h"

#include <string>

namespace vs::testkit {

namespace {

class ScriptedCodeEntry : public veloapi::ICodeEntry {
public:
    ScriptedCodeEntry(RefCount *count, const char *code) : count_(count), code_(code) {}
    int32_t VA_CALL QueryInterface(const void *, void **) override { return -1; }
    uint32_t VA_CALL AddRef() override { return count_->AddRef(); }
    uint32_t VA_CALL Release() override { return count_->Release(); }
    const char *VA_CALL Code() override { return code_.c_str(); }

private:
    RefCount *count_;
    std::string code_;
};

class ScriptedMarketInfo : public veloapi::IMarketInfo {
public:
    ScriptedMarketInfo(ScriptedMarkets *owner, const MarketAnswer &answer)
        : owner_(owner), count_(owner->NewCount()), answer_(answer) {}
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
        auto entry = std::make_shared<ScriptedCodeEntry>(owner_->NewCount(), answer_.codes[index]);
        entries_.push_back(entry);
        return entry.get();
    }

private:
    ScriptedMarkets *owner_;
    RefCount *count_;
    MarketAnswer answer_;
    std::vector<std::shared_ptr<ScriptedCodeEntry>> entries_;
};

} // namespace

veloapi::IMarketInfo *ScriptedMarkets::Hand(const MarketAnswer &answer) {
    if (!answer.present) return nullptr;
    auto info = std::make_shared<ScriptedMarketInfo>(this, answer);
    std::lock_guard<std::mutex> lock(mutex_);
    objects_.push_back(info);
    return info.get();
}

RefCount *ScriptedMarkets::NewCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    counts_.push_back(std::make_unique<RefCount>());
    return counts_.back().get();
}

bool ScriptedMarkets::AllReleasedOnce() const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto &count : counts_)
        if (count->refs != 0 || count->overReleased || count->releases != 1) return false;
    return true;
}

int ScriptedMarkets::ObjectsHandedOut() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(counts_.size());
}

} // namespace vs::testkit
