/*
 * Answers market queries from a MarketAnswer with reference-counted objects. Hand creates the
 * market object, which creates a new entry object on each successful CodeEntry call; both are
 * registered through Keep. The shared_ptr stored there holds the memory while the caller gets a
 * raw pointer, so the counts can still be read after a release.
 */
#include "scripted_market_info.h"

#include <string>

namespace vs::testkit {

namespace {

class ScriptedCodeEntry : public harness::Held<veloapi::ICodeEntry> {
public:
    explicit ScriptedCodeEntry(const char *code) : code_(code) {}
    const char *VA_CALL Code() override { return code_.c_str(); }

private:
    std::string code_;
};

class ScriptedMarketInfo : public harness::Held<veloapi::IMarketInfo> {
public:
    ScriptedMarketInfo(ScriptedMarkets *owner, const MarketAnswer &answer) : owner_(owner), answer_(answer) {}
    int32_t VA_CALL Status() override { return answer_.status; }
    VA_UNUSED_SLOT(4) VA_UNUSED_SLOT(5) VA_UNUSED_SLOT(6) VA_UNUSED_SLOT(7) VA_UNUSED_SLOT(8) VA_UNUSED_SLOT(9)
    int32_t VA_CALL CodeCount() override { return static_cast<int32_t>(answer_.codes.size()); }
    veloapi::ICodeEntry *VA_CALL CodeEntry(int32_t index) override {
        if (index < 0 || index >= CodeCount() || !answer_.codes[index]) return nullptr;
        auto entry = std::make_shared<ScriptedCodeEntry>(answer_.codes[index]);
        owner_->Keep(entry, &entry->References());
        return entry.get();
    }

private:
    // Not owned: CodeEntry registers its entries there, so it must outlive the calls.
    ScriptedMarkets *owner_;
    MarketAnswer answer_;
};

} // namespace

veloapi::IMarketInfo *ScriptedMarkets::Hand(const MarketAnswer &answer) {
    if (!answer.present) return nullptr;
    auto info = std::make_shared<ScriptedMarketInfo>(this, answer);
    Keep(info, &info->References());
    return info.get();
}

// Both vectors grow under one lock, since each count pointer comes from the object pushed with it.
void ScriptedMarkets::Keep(std::shared_ptr<void> object, const harness::RefCount *references) {
    std::lock_guard<std::mutex> lock(mutex_);
    objects_.push_back(std::move(object));
    counts_.push_back(references);
}

// Also true when nothing was handed out; ObjectsHandedOut tells the two cases apart.
bool ScriptedMarkets::AllReleasedOnce() const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const harness::RefCount *count : counts_)
        if (!count->ReleasedOnce()) return false;
    return true;
}

int ScriptedMarkets::ObjectsHandedOut() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(counts_.size());
}

} // namespace vs::testkit
