// Construction, destruction and the quote API binding, in-process, against variants of a
// scriptable quote API library.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "api/init_thread.h"
#include "api/quote_api_binding.h"
#include "core/module_entry.h"
#include "core/module_state.h"
#include "fake_quote_library.h"
#include "provider_fixture.h"
#include "support/log_writer.h"

namespace vs {
namespace {

using testkit::LogTexts;
using testkit::RelocatedEnv;

// Drives GetInstance and Finalize against a fake quote library and observes them through two
// channels: the log file, written partly by the init thread, and the control block, which scripts
// InitApi failures and records calls. A test first calls Use to pick a library variant and install
// a relocated environment, then constructs the provider. Because InitApi runs on its own thread,
// tests wait for a log line before reading what that call left in the control block. TearDown
// finalises the provider and restores the global settings the tests change.
class LifecycleTest : public ::testing::Test {
protected:
    void Use(const std::string &variant) {
        folder_ = testkit::BinSubfolder({"fakeapi", variant});
        env_ = std::make_unique<RelocatedEnv>(folder_);
        scope_ = std::make_unique<ScopedEnv>(env_.get());
        // The fixed date determines the log file's name, log20261222.log, which is built by hand
        // below.
        env_->SetNow(2026, 12, 22, 9, 30, 0);
        ASSERT_TRUE(testkit::MakeFolder(folder_ + "log"));
        logFile_ = folder_ + "log" + env_->PathSeparator() + "log20261222.log";
        // The file outlives a test, and old lines would satisfy WaitForLogLine at once or spoil
        // the line counts.
        testkit::RemoveFile(logFile_);
        uint32_t error = 0;
        void *library = env_->LoadLibraryPath(folder_ + QuoteApiLibraryName(), &error);
        ASSERT_NE(library, nullptr) << "fake quote API missing in " << folder_;
        auto control = reinterpret_cast<FakeApiControlFn>(env_->FindSymbol(library, "fake_api_control"));
        ASSERT_NE(control, nullptr);
        control_ = control();
        // The failure script and the trace start afresh, but the call counters are left alone.
        // Tests therefore compare a counter with a value they took beforehand.
        control_->initFailuresLeft = 0;
        control_->traceLength = 0;
        std::fill(std::begin(control_->trace), std::end(control_->trace), '\0');
        InitThread::retryPauseMs = 5;
    }
    // Finalize comes first because it joins the init thread, which may still use the retry pause
    // and the relocated environment. The pause and the log level are globals and would otherwise
    // carry over into the next test.
    void TearDown() override {
        Finalize();
        InitThread::retryPauseMs = InitThread::kDefaultRetryPauseMs;
        gLogLevel = 0;
        scope_.reset();
    }
    // Waits (for real) until the log holds a line, or a few seconds pass.
    bool WaitForLogLine(const std::string &text) {
        // 400 rounds of 10 ms give about four seconds before the wait fails. The text must equal a
        // whole log entry, not just part of one.
        for (int i = 0; i < 400; ++i) {
            auto lines = LogTexts(logFile_);
            if (std::find(lines.begin(), lines.end(), text) != lines.end()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Waits (for real) until the log holds a line n times.
    bool WaitForLineCount(const std::string &text, int n) {
        for (int i = 0; i < 400; ++i) {
            if (CountLines(text) >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    int CountLines(const std::string &text) {
        auto lines = LogTexts(logFile_);
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }

    std::string folder_, logFile_;
    std::unique_ptr<RelocatedEnv> env_;
    std::unique_ptr<ScopedEnv> scope_;
    FakeApiControl *control_ = nullptr;
};

TEST_F(LifecycleTest, ConstructsOnceAndHandsTheXmlArgumentToInitApiAsPassed) {
    Use("full");
    int32_t initCallsBefore = control_->initCalls;
    VsProviderObject *first = GetInstance("", "");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetInstance("other.ini", "other.xml"), first); // later arguments change nothing
    ASSERT_TRUE(WaitForLogLine("调用InitApi成功，退出线程"));
    // Two GetInstance calls have been made by now, yet InitApi ran once.
    EXPECT_EQ(control_->initCalls - initCallsBefore, 1);
    EXPECT_STREQ(control_->lastConfigName, ""); // not the default XML name
    EXPECT_EQ(control_->lastInitSize, 100000);
    EXPECT_NE(control_->onStatus.load(), nullptr);
    auto lines = LogTexts(logFile_);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "创建线程开始调用InitApi");
    // The host-visible head after construction.
    EXPECT_EQ(first->FConnected, 0);
    EXPECT_EQ(first->FShowMessage, 0);
    EXPECT_EQ(first->reserved1, 0);
}

TEST_F(LifecycleTest, FinalizeLogsTrafficThenUninitialisesOnceAndAllowsAFreshProvider) {
    Use("full");
    ASSERT_NE(GetInstance("a.ini", "a.xml"), nullptr);
    ASSERT_TRUE(WaitForLogLine("调用InitApi成功，退出线程"));
    int32_t unInitBefore = control_->unInitCalls;
    EXPECT_EQ(Finalize(), 0);
    EXPECT_EQ(Finalize(), 0); // no provider: nothing happens
    EXPECT_EQ(control_->unInitCalls - unInitBefore, 1);
    // The trace gets one character per recorded call. Dropping the first, which belongs to
    // InitApi, leaves the calls made by Finalize in their order.
    EXPECT_EQ(std::string(control_->trace).substr(1), "SRU"); // after InitApi: sent, received, UnInitApi
    EXPECT_EQ(CountLines("本次api总发送数据流量(单位：字节)：1234567890123"), 1);
    EXPECT_EQ(CountLines("本次api总接收数据流量(单位：字节)：42"), 1);
    auto lines = LogTexts(logFile_);
    auto sent = std::find(lines.begin(), lines.end(), "本次api总发送数据流量(单位：字节)：1234567890123");
    auto received = std::find(lines.begin(), lines.end(), "本次api总接收数据流量(单位：字节)：42");
    EXPECT_LT(sent, received);

    // A later call constructs again and starts a new init thread.
    int32_t initBefore = control_->initCalls;
    ASSERT_NE(GetInstance("b.ini", "b.xml"), nullptr);
    // The first provider's success line is still in the log, so waiting for a single occurrence
    // would return before the new thread has finished.
    ASSERT_TRUE(WaitForLineCount("调用InitApi成功，退出线程", 2));
    EXPECT_EQ(control_->initCalls - initBefore, 1);
    EXPECT_STREQ(control_->lastConfigName, "b.xml");
}

TEST_F(LifecycleTest, FailingInitApiIsRetriedWithItsResultLogged) {
    Use("full");
    // The first two InitApi calls return -5 and the third succeeds, which gives exactly two error
    // lines before the success line.
    control_->initFailuresLeft = 2;
    control_->initFailureResult = -5;
    ASSERT_NE(GetInstance("", "x.xml"), nullptr);
    ASSERT_TRUE(WaitForLogLine("调用InitApi成功，退出线程"));
    EXPECT_EQ(CountLines("致命错误:InitApi失败!,返回值-5"), 2);
    auto lines = LogTexts(logFile_);
    EXPECT_EQ(lines.back(), "调用InitApi成功，退出线程"); // success only after a call that returned 0
}

TEST_F(LifecycleTest, FinalizeStopsAnInitThreadThatNeverSucceeds) {
    Use("full");
    // With a 5 ms pause, 2^30 failures would last about 62 days, so within this test InitApi never
    // succeeds.
    control_->initFailuresLeft = 1 << 30;
    ASSERT_NE(GetInstance("", "x.xml"), nullptr);
    ASSERT_TRUE(WaitForLogLine("致命错误:InitApi失败!,返回值-5"));
    int32_t calls = control_->initCalls;
    Finalize(); // joins the thread: no InitApi call after it returns
    int32_t after = control_->initCalls;
    // 50 ms is ten retry pauses, long enough for a thread that survived Finalize to show up as a
    // further InitApi call.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(control_->initCalls.load(), after);
    EXPECT_GE(after, calls);
    control_->initFailuresLeft = 0;
}

// Writes the server ini and the backup ini into the fake's folder for one test.
class ConfiguredLifecycleTest : public LifecycleTest {
protected:
    // Needs Use beforehand for the folder and environment, and must run before GetInstance so that
    // the provider finds the settings. Both ini files get the same content. The XML file is
    // deleted so that one found later was written during the test.
    void WriteIni(const std::string &extra) {
        std::string ini = "[StockServer]\r\nserverIP=127.0.0.1\r\nserverPort=7709\r\n" + extra;
        for (const char *name : {"data_svr.ini", "bakdata.ini"}) {
            ASSERT_TRUE(env_->WriteWholeFile(folder_ + name, ini));
        }
        testkit::RemoveFile(folder_ + "NEWHQSERVER.xml");
    }
    // The base class finalises the provider first, so the files are not removed while it is still
    // running.
    void TearDown() override {
        LifecycleTest::TearDown();
        for (const char *name : {"data_svr.ini", "bakdata.ini", "NEWHQSERVER.xml"}) testkit::RemoveFile(folder_ + name);
    }
};

TEST_F(ConfiguredLifecycleTest, EmptyXmlNameWritesTheDefaultFileWhileInitApiGetsTheEmptyName) {
    Use("full");
    WriteIni("[log_content]\r\nLogLevel=3\r\n");
    ASSERT_NE(GetInstance("", ""), nullptr);
    ASSERT_TRUE(WaitForLogLine("调用InitApi成功，退出线程"));
    EXPECT_STREQ(control_->lastConfigName, "");
    std::string xml = testkit::ReadFileBytes(folder_ + "NEWHQSERVER.xml");
    EXPECT_NE(xml.find("svrip=\"127.0.0.1\"  svrport=\"7709\"/>"), std::string::npos);
    // The level from the ini ends up in the global that TearDown sets back to 0.
    EXPECT_EQ(gLogLevel.load(), 3);
}

TEST_F(ConfiguredLifecycleTest, CheckL2InfoHoldsInitApiUntilTheAccountIsHandedOver) {
    Use("full");
    WriteIni("[InfoServer]\r\nCheckL2Info=1\r\n");
    int32_t before = control_->initCalls;
    VsProviderObject *object = GetInstance("", "");
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(WaitForLogLine("创建线程开始调用InitApi"));
    // The thread has already logged its start, so this pause gives it time to call InitApi too
    // early if it did not wait for the account.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(control_->initCalls - before, 0);
    // The account is handed over slowly: InitApi still waits until SetL2Account returns.
    control_->setApiParamPauseMs = 100;
    // Remembers where the trace stands, so that the check below sees only what follows. "PpI"
    // means that both account entries come before InitApi, even with the fake slowed by 100 ms.
    const int32_t traceAt = control_->traceLength;
    EXPECT_EQ(object->table->SetL2Account(object, "user", "pass"), 0);
    control_->setApiParamPauseMs = 0;
    ASSERT_TRUE(WaitForLogLine("调用InitApi成功，退出线程"));
    EXPECT_EQ(control_->initCalls - before, 1);
    EXPECT_EQ(std::string(control_->trace + traceAt, 3), "PpI");
    EXPECT_STREQ(control_->lastAccount, "user");
    EXPECT_STREQ(control_->lastAccount + 48, "pass");
}

TEST_F(ConfiguredLifecycleTest, NewServerModeDoesNotWaitForTheAccount) {
    Use("full");
    WriteIni("[InfoServer]\r\nCheckL2Info=1\r\nUseUHQ=1\r\n");
    VsProviderObject *object = GetInstance("", "");
    ASSERT_NE(object, nullptr);
    // CheckL2Info is set as in the test before, but with UseUHQ=1 InitApi succeeds although no
    // account was handed over.
    ASSERT_TRUE(WaitForLogLine("调用InitApi成功，退出线程"));
    EXPECT_EQ(object->table->SetL2Account(object, "user", "pass"), -1); // refused in this mode
}

TEST_F(LifecycleTest, MissingLibraryShowsBothDialogsAndGivesNoProvider) {
    Use("full");
    // A folder without any quote API library.
    std::string empty = testkit::BinSubfolder({"fakeapi", "none"});
    ASSERT_TRUE(testkit::MakeFolder(empty));
    RelocatedEnv bare(empty);
    // Replaces the environment installed by Use for the rest of this test. It is declared after
    // bare and so ends before it, which puts env_ back in place for TearDown.
    ScopedEnv scope(&bare);
    EXPECT_EQ(GetInstance("", ""), nullptr);
    auto dialogs = bare.Dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    // Comparing rfind from position 0 with 0 tests for a prefix, as the error number at the end
    // depends on the platform.
    EXPECT_EQ(dialogs[0].rfind("加载veloapi.dll失败，错误号", 0), 0u);
    EXPECT_GT(dialogs[0].size(), std::string("加载veloapi.dll失败，错误号").size()); // the error number follows
    EXPECT_EQ(dialogs[1], "加载InitApi接口失败Operation aborted");
    EXPECT_EQ(gVelohq, nullptr);
    EXPECT_EQ(GetInstance("", ""), nullptr); // the next call tries again
    // Each failed attempt shows two dialogs, so a second full attempt brings the total to four.
    EXPECT_EQ(bare.Dialogs().size(), 4u);
}

TEST_F(LifecycleTest, MissingInitApiIsShownAndConstructionGoesOn) {
    Use("no_initapi");
    VsProviderObject *object = GetInstance("", "");
    ASSERT_NE(object, nullptr);
    auto dialogs = env_->Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "加载InitApi接口失败Operation aborted");
    // The init thread starts even without InitApi, and Finalize must still be able to end it and
    // return 0.
    EXPECT_TRUE(WaitForLogLine("创建线程开始调用InitApi"));
    EXPECT_EQ(Finalize(), 0);
}

TEST_F(LifecycleTest, MissingOtherFunctionGivesNullSilentlyAndTriesAgain) {
    Use("no_getstockinfo");
    EXPECT_EQ(GetInstance("", ""), nullptr);
    EXPECT_TRUE(env_->Dialogs().empty());
    // Gives a wrongly started init thread time to write its first line before the log is checked
    // for being empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(LogTexts(logFile_).empty()); // no init thread, no shutdown lines
    EXPECT_EQ(GetInstance("", ""), nullptr);
    EXPECT_EQ(control_->initCalls.load(), 0);
}

} // namespace
} // namespace vs
