// The two quote API callbacks reach the provider that construction named, and nothing
// once it is gone.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "api/quote_api_loader.h"
#include "core/module_entry.h"
#include "core/module_state.h"
#include "core/provider.h"
#include "fake_quote_api.h"
#include "market/market_index.h"
#include "provider_fixture.h"
#include "store/data_index.h"

namespace vs {
namespace {

// Records the posted messages.
class PostRecordingEnv : public testkit::RelocatedEnv {
public:
    using RelocatedEnv::RelocatedEnv;
    // Nothing is delivered: the message is stored and reported as accepted. The lock lets a post
    // arrive on another thread while the test reads the list.
    bool PostWindowMessage(uint32_t window, uint32_t message, intptr_t wParam, intptr_t) override {
        std::lock_guard<std::mutex> lock(mutex_);
        posts_.push_back({window, message, static_cast<int32_t>(wParam)});
        return true;
    }
    struct Post {
        uint32_t window, message;
        int32_t wParam;
    };
    // Returns a copy made under the lock, so the caller can examine it while further posts are
    // still being added.
    std::vector<Post> Posts() {
        std::lock_guard<std::mutex> lock(mutex_);
        return posts_;
    }

private:
    std::mutex mutex_;
    std::vector<Post> posts_;
};

// The target is asserted null first, because a provider left over from another test would receive
// these calls and the zero results would prove nothing.
TEST(QuoteCallbacksTest, WithoutAProviderTheyDoNothing) {
    ASSERT_EQ(gCallbackTarget.load(), nullptr);
    int32_t kind = 3;
    EXPECT_EQ(OnConnectStatus(0x101, 1, 6), 0);
    EXPECT_EQ(OnQuotePush(1, nullptr, 1, &kind, 0), 0);
}

TEST(QuoteCallbacksTest, TheyReachTheProviderUntilItIsDestroyed) {
    // The override takes the address of this table, so both locals have to live until the override
    // is cleared at the end. It is set before GetInstance so that construction already finds the
    // fake functions.
    testkit::FakeQuoteApi fake;
    QuoteApiFunctions functions = fake.Functions();
    OverrideQuoteApiForTesting(&functions);
    PostRecordingEnv env(testkit::BinSubfolder({"callbacks_test"}));
    ASSERT_TRUE(testkit::MakeFolder(env.Folder() + "log"));
    ScopedEnv scope(&env);
    VsProviderObject *object = GetInstance("", "");
    ASSERT_NE(object, nullptr);
    Provider *provider = Provider::FromHost(object);
    provider->RegisterStatusWindow(77);

    for (int32_t type : {0x101, 0x102, 0x303}) EXPECT_EQ(OnConnectStatus(type, 1, 6), 0);
    EXPECT_EQ(__atomic_load_n(&object->FConnected, __ATOMIC_ACQUIRE), 1);
    auto posts = env.Posts();
    // Stops here on an empty list, since back() on an empty vector is undefined.
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts.back().window, 77u);
    EXPECT_EQ(posts.back().message, static_cast<uint32_t>(VS_WM_STATUS));
    EXPECT_EQ(posts.back().wParam, 2);

    // A push for a stored code updates its record; an absent message is dropped.
    testkit::FakeInstrument instrument;
    // Market type and code must match the record added below under "1|600000"; the push is
    // expected to find that record and set its Last to 7.66.
    instrument.marketType = 0x101;
    instrument.apiCode = "600000";
    instrument.quote.last = 7.66;
    fake.SetInstrument(instrument);
    TDataIndex *record = provider->Store().FRealList.Add(
        "1|600000", NewDataIndex(StoreKind::RealTime, '1', "600000", 0x101, 1));
    int32_t kind = 3;
    EXPECT_EQ(OnQuotePush(1, nullptr, 1, &kind, 0), 0);
    EXPECT_EQ(fake.Push(0x101, "600000", 3, &OnQuotePush), 0);
    EXPECT_EQ(record->Quote->Last, 7.66);

    // Finalize comes before the override is cleared, so the provider is torn down while the fake's
    // functions are still in place.
    Finalize();
    EXPECT_EQ(gCallbackTarget.load(), nullptr);
    EXPECT_EQ(OnConnectStatus(0x101, 1, -1), 0); // after UnInitApi nothing reaches a provider
    OverrideQuoteApiForTesting(nullptr);
}

} // namespace
} // namespace vs
