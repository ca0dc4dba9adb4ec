// The one-second tick: Stock Connect volatility bands expire after their window's end.
#include <gtest/gtest.h>

#include "core/module_entry.h"
#include "core/module_state.h"
#include "core/provider.h"
#include "provider_fixture.h"
#include "store/data_index.h"

#include <chrono>

#ifdef _WIN32
#include <windows.h>
#else
#include "veloshell/posix_messages.h"
#endif

namespace vs {
namespace {

// Builds a provider on the full fake library with a clock the test sets, so a band's expiry can be
// checked to the second.
class TickTest : public ::testing::Test {
protected:
    // The order matters: the scope needs an existing environment, and GetInstance must run inside
    // that scope to see the relocated folder.
    void SetUp() override {
        env_ = std::make_unique<testkit::RelocatedEnv>(testkit::BinSubfolder({"fakeapi", "full"}));
        scope_ = std::make_unique<ScopedEnv>(env_.get());
        object_ = GetInstance("", "");
        ASSERT_NE(object_, nullptr);
        provider_ = Provider::FromHost(object_);
    }
    // The provider is torn down while its environment is still installed. The scope goes next, and
    // env_ is destroyed last, with the fixture.
    void TearDown() override {
        Finalize();
        scope_.reset();
    }
    // The record is stored under "I|" plus the code, the same key a test passes to Activate; the
    // tick finds the prices to clear through that match.
    TDataIndex *Plant(const std::string &code, double up, double down) {
        TDataIndex *record =
            provider_->Store().FRealList.Add("I|" + code, NewDataIndex(StoreKind::RealTime, 'I', code, 0x506, 1));
        record->PriceInfo->UpLimitPrice = up;
        record->PriceInfo->DownLimitPrice = down;
        return record;
    }
    // The end is a time of day written as HHMMSS, so 101500 is 10:15:00. ActivateLocked expects
    // the caller to hold the lock, hence the guard here.
    void Activate(const std::string &key, int32_t end) {
        std::lock_guard<std::mutex> lock(gVcmExpiry.Lock());
        gVcmExpiry.ActivateLocked(key, end);
    }

    std::unique_ptr<testkit::RelocatedEnv> env_;
    std::unique_ptr<ScopedEnv> scope_;
    VsProviderObject *object_ = nullptr;
    Provider *provider_ = nullptr;
};

TEST_F(TickTest, BandExpiresOnTheFirstTickAfterItsEndSecond) {
    TDataIndex *record = Plant("00700", 320.5, 290.25);
    Activate("I|00700", 101500);
    Activate("I|09999", 101500); // no record under this key

    // Now equals the end, 101500 against 101500, and the band must survive; one second later,
    // 101501 is past it.
    env_->SetNow(2026, 12, 22, 10, 15, 0); // at the end second: still active
    provider_->Tick(100);
    EXPECT_EQ(gVcmExpiry.Entry("I|00700").Active, 1);
    EXPECT_EQ(record->PriceInfo->UpLimitPrice, 320.5);

    env_->SetNow(2026, 12, 22, 10, 15, 1);
    provider_->Tick(99); // another timer: nothing
    EXPECT_EQ(gVcmExpiry.Entry("I|00700").Active, 1);
    provider_->Tick(100);
    EXPECT_EQ(gVcmExpiry.Entry("I|00700").Active, 0);
    EXPECT_EQ(record->PriceInfo->UpLimitPrice, 0.0);
    EXPECT_EQ(record->PriceInfo->DownLimitPrice, 0.0);
    EXPECT_EQ(gVcmExpiry.Entry("I|09999").Active, 0); // only marked inactive
    EXPECT_EQ(gVcmExpiry.Count(), 2);                  // entries are never removed

    // An inactive entry leaves later prices alone; a new band re-activates it.
    record->PriceInfo->UpLimitPrice = 330;
    // The clock still stands at 10:15:01, past the old end, so the 330 survives because the entry
    // is inactive and not because of the time.
    provider_->Tick(100);
    EXPECT_EQ(record->PriceInfo->UpLimitPrice, 330.0);
    Activate("I|00700", 102000);
    EXPECT_EQ(gVcmExpiry.Entry("I|00700").EndTime, 102000);
    EXPECT_EQ(gVcmExpiry.Entry("I|00700").Active, 1);
}

// Runs the calling thread's message loop for a while, as a host does.
void PumpFor(int ms) {
    // Measured on the real steady clock, since the environment's time is fixed by SetNow and would
    // never reach the deadline.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
#ifdef _WIN32
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        // Waits at most 20 ms, so the loop gets back to its deadline check even when no message
        // arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
#else
        VsPosixMessage m;
        vs_posix_get_message(&m, 20);
#endif
    }
}

TEST_F(TickTest, TheTimerRunsTheTickFromTheHostsMessageLoop) {
    TDataIndex *record = Plant("00005", 50, 40);
    env_->SetNow(2026, 12, 22, 11, 0, 0);
    // The end 10:59:59 lies one second before the set time, so the first timer tick already
    // expires the band. Pumping for 1600 ms leaves 600 ms of slack around a one-second timer.
    Activate("I|00005", 105959);
    PumpFor(1600);
    EXPECT_EQ(gVcmExpiry.Entry("I|00005").Active, 0);
    EXPECT_EQ(record->PriceInfo->UpLimitPrice, 0.0);
}

// TearDown calls Finalize again after this test, so a second call with no provider left has to be
// harmless.
TEST_F(TickTest, FinalizeFreesTheBandEntries) {
    Activate("I|00700", 101500);
    Finalize();
    EXPECT_EQ(gVcmExpiry.Count(), 0);
}

} // namespace
} // namespace vs
