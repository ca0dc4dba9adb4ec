// The host's settings operations at their edges: the status-window list (also while the
// quote API's threads post connection notices), the data level, the Level-2 account block
// and null or blank texts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "api/quote_api_loader.h"
#include "core/module_entry.h"
#include "core/module_state.h"
#include "core/provider.h"
#include "fake_quote_api.h"
#include "provider_fixture.h"
#include "veloshell/host_abi.h"

namespace vs {
namespace {

using testkit::FakeQuoteApi;

// Keeps the status notices that the connection callback posts.
class StatusRecordingEnv : public testkit::RelocatedEnv {
public:
    using RelocatedEnv::RelocatedEnv;
    // Runs on the threads that report connections, so the list is guarded. Messages of other kinds
    // are reported as posted and dropped.
    bool PostWindowMessage(uint32_t window, uint32_t message, intptr_t wParam, intptr_t) override {
        if (message != VS_WM_STATUS) return true;
        std::lock_guard<std::mutex> lock(mutex_);
        notices_.push_back({window, wParam});
        return true;
    }
    // Returns a copy made under the lock, so the caller can walk through it while further notices
    // arrive.
    std::vector<std::pair<uint32_t, intptr_t>> Notices() {
        std::lock_guard<std::mutex> lock(mutex_);
        return notices_;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<uint32_t, intptr_t>> notices_;
};

class HostSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = testkit::BinSubfolder({"host_settings_tests"});
        ASSERT_TRUE(testkit::MakeFolder(folder_ + "log"));
        env_ = std::make_unique<StatusRecordingEnv>(folder_);
        env_->SetNow(2026, 12, 22, 10, 30, 0);
        scope_ = std::make_unique<ScopedEnv>(env_.get());
        functions_ = fake_.Functions();
        // The override and the environment must be in place before GetInstance, so that the
        // provider it creates meets the fake API and the faked clock. The override gets the
        // address of functions_, which therefore has to be a member and not a local.
        OverrideQuoteApiForTesting(&functions_);
        gFirstMarketCheck = false;
        object_ = GetInstance("", "");
        ASSERT_NE(object_, nullptr);
        provider_ = Provider::FromHost(object_);
        for (int32_t type : {0x101, 0x102, 0x201, 0x202, 0x303}) fake_.SetMarketStatus(type, 6);
    }
    void TearDown() override {
        // The provider is shut down while the fake API and the environment are still in place;
        // both are withdrawn afterwards.
        Finalize();
        OverrideQuoteApiForTesting(nullptr);
        scope_.reset();
    }
    const VsProviderTable *Table() const { return object_->table; }
    veloapi::ConnectCallback Connect() {
        // The callback may not be there yet when the test starts, so this polls about two seconds
        // at one millisecond a step. If it never comes the result is null, which the caller has to
        // check.
        for (int i = 0; i < 2000 && !fake_.ConnectCallback(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return fake_.ConnectCallback();
    }

    FakeQuoteApi fake_;
    QuoteApiFunctions functions_;
    std::string folder_;
    std::unique_ptr<StatusRecordingEnv> env_;
    std::unique_ptr<ScopedEnv> scope_;
    VsProviderObject *object_ = nullptr;
    Provider *provider_ = nullptr;
};

TEST_F(HostSettingsTest, StatusWindowListKeepsItsSlots) {
    struct Step {
        bool registering;
        uint32_t handle;
    };
    struct Case {
        const char *what;
        std::vector<Step> steps;
        std::vector<std::string> entries;
    };
    // Registering takes the first slot that is free or already holds the handle. With 5 and 6
    // registered and 5 removed, the slots are "0" and "6"; registering 6 again stops at the free
    // slot and gives "6", "6". Unregistering clears the first match and leaves a "0" in its place,
    // so the list does not shrink.
    const Case cases[] = {
        {"twice: one entry", {{true, 5}, {true, 5}}, {"5"}},
        {"a free slot is reused", {{true, 5}, {false, 5}, {true, 6}}, {"6"}},
        {"a free slot before the handle: registered twice", {{true, 5}, {true, 6}, {false, 5}, {true, 6}}, {"6", "6"}},
        {"then unregistered once: only the first goes", {{true, 5}, {true, 6}, {false, 5}, {true, 6}, {false, 6}},
         {"0", "6"}},
        {"unknown handle: nothing changes", {{true, 5}, {false, 7}}, {"5"}},
        {"the highest handle as unsigned text", {{true, 0xFFFFFFFFu}}, {"4294967295"}},
    };
    for (const Case &c : cases) {
        // The list is global, so slots left by the previous case would change which one is taken
        // next.
        gStatusWindows.Clear();
        for (const Step &s : c.steps)
            (s.registering ? Table()->RegisterStatusWindow : Table()->UnregisterStatusWindow)(object_, s.handle);
        EXPECT_EQ(gStatusWindows.Entries(), c.entries) << c.what;
    }
    // A window registered twice is told twice; after one unregister, once.
    gStatusWindows.Clear();
    for (uint32_t h : {5u, 6u}) Table()->RegisterStatusWindow(object_, h);
    Table()->UnregisterStatusWindow(object_, 5);
    Table()->RegisterStatusWindow(object_, 6);
    EXPECT_EQ(gStatusWindows.Registered(), (std::vector<uint32_t>{6, 6}));
    Table()->UnregisterStatusWindow(object_, 6);
    // The slots are now "0" and "6". Registered leaves out the free one, so one window remains to
    // be told.
    EXPECT_EQ(gStatusWindows.Registered(), (std::vector<uint32_t>{6}));
}

// Kinds 1 and 2 choose the level of the next requests; any other kind changes nothing.
TEST_F(HostSettingsTest, SetLevelOnlyKnowsOneAndTwo) {
    struct Case {
        std::vector<int32_t> kinds;
        int32_t shenzhenType;
    };
    const Case cases[] = {
        {{2}, 0x202}, {{2, 3}, 0x202}, {{2, 0}, 0x202}, {{2, -1}, 0x202}, {{2, 1}, 0x102}, {{3}, 0x102}, {{1, 3}, 0x102},
    };
    uint32_t window = 100;
    for (const Case &c : cases) {
        // Each case starts from level 1 and uses a new window number, so neither the level nor the
        // subscription of the case before has an influence.
        Table()->SetLevel(object_, 1);
        for (int32_t kind : c.kinds) Table()->SetLevel(object_, kind);
        // Cleared just before subscribing, so the last call read below belongs to this round.
        fake_.ClearCalls();
        ASSERT_EQ(Table()->subscibe(object_, "2,000001|", 600001, 0, 1, window++), 0);
        ASSERT_FALSE(fake_.SubStockCalls().empty());
        EXPECT_EQ(fake_.SubStockCalls().back().marketType, c.shenzhenType) << c.kinds.back();
    }
}

// The account block: two zero-terminated fields of 48 bytes, each text cut to 47 bytes; a
// null text is an empty one, a blank one is kept as given.
TEST_F(HostSettingsTest, AccountBlockCutsAndKeepsTexts) {
    // The cases keep bare pointers into these strings, which must live as long as the table does.
    // 60 characters are cut, while 47 just fit before the closing zero.
    const std::string sixty(60, 'u'), sixtyPassword(60, 'p'), fortySeven(47, 'a');
    struct Case {
        const char *user, *password;
        std::string userField, passwordField;
    };
    const Case cases[] = {
        {sixty.c_str(), sixtyPassword.c_str(), std::string(47, 'u'), std::string(47, 'p')},
        {fortySeven.c_str(), "x", fortySeven, "x"},
        {nullptr, nullptr, "", ""},
        {"", "  ", "", "  "},
        {"  ", "", "  ", ""},
    };
    for (const Case &c : cases) {
        // The counter shows that a call hands over exactly one block, also for null and empty
        // texts.
        const int before = fake_.AccountBlocks();
        ASSERT_EQ(Table()->SetL2Account(object_, c.user, c.password), 0);
        ASSERT_EQ(fake_.AccountBlocks(), before + 1);
        const std::string block = fake_.LastAccountBlock();
        ASSERT_EQ(block.size(), 96u);
        // Reading stops at the first zero, which gives the first field; the second starts at byte
        // 48. Bytes 47 and 95 are the last of their fields and must stay zero even when a text was
        // cut.
        EXPECT_EQ(std::string(block.c_str()), c.userField);
        EXPECT_EQ(std::string(block.c_str() + 48), c.passwordField);
        EXPECT_EQ(block[47], '\0');
        EXPECT_EQ(block[95], '\0');
    }
}

// The host changes the list while two quote API threads report breaks and reconnects; the
// thread sanitizer checks the guarding. Every notice goes to a window the host registered.
TEST_F(HostSettingsTest, StatusWindowsChangeWhileConnectionNoticesArePosted) {
    veloapi::ConnectCallback connect = Connect();
    ASSERT_NE(connect, nullptr);
    gStatusWindows.Clear();
    std::atomic<bool> stop{false};
    std::vector<std::thread> reporters;
    for (int thread = 0; thread < 2; ++thread)
        reporters.emplace_back([&] {
            // Breaking all three types before restoring them makes the state change in every
            // round, so there is always something to report while the list changes.
            while (!stop) {
                for (int32_t type : {0x101, 0x102, 0x303}) connect(type, 1, -1); // every group broken
                for (int32_t type : {0x101, 0x102, 0x303}) connect(type, 1, 6);  // and back
            }
        });
    std::set<uint32_t> registered;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Runs at least 2000 rounds, then goes on until 50 notices have come or ten seconds have
    // passed since the start. A slow machine thus gets more time, but the loop still ends.
    for (int i = 0; i < 2000 || (env_->Notices().size() < 50 && std::chrono::steady_clock::now() < until); ++i) {
        const uint32_t handle = 1000 + static_cast<uint32_t>(i % 13);
        // Noted before the registration, since a notice may go to the handle as soon as it is in
        // the list. This thread alone uses the set, so it needs no lock.
        registered.insert(handle);
        Table()->RegisterStatusWindow(object_, handle);
        // The handles are 1000 to 1012, and every third round removes one in a different order:
        // round 3 registers 1003 and removes 21 % 13 = 8, so 1008. A handle that is not registered
        // at that time changes nothing.
        if (i % 3 == 0) Table()->UnregisterStatusWindow(object_, 1000 + static_cast<uint32_t>((i * 7) % 13));
    }
    stop = true;
    // After the joins no thread posts or reads the list any more, so the results below are final.
    for (std::thread &t : reporters) t.join();
    const auto notices = env_->Notices();
    EXPECT_FALSE(notices.empty());
    for (const auto &n : notices) EXPECT_EQ(registered.count(n.first), 1u) << n.first;
    // An entry is either a free slot or a complete handle. A text mixed from two writes would give
    // a number outside the set.
    for (const std::string &entry : gStatusWindows.Entries())
        EXPECT_TRUE(entry == "0" || registered.count(static_cast<uint32_t>(std::stoul(entry))) == 1) << entry;
}

} // namespace
} // namespace vs
