/*
 * Sends messages through ShowMessageLog and checks the three places they can reach: the host
 * receiver, a dialog and the log file. The fixture builds a receiver with its function table and
 * sets a fake clock. Each test then installs that fake with ScopedEnv, so dialogs are recorded and
 * the logged time is known.
 */
#include "support/message_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_env.h"
#include "provider_fixture.h"
#include "support/log_writer.h"
#include "veloshell/host_abi.h"

namespace vs {
namespace {

// A host receiver object: its table's entry 14 receives (object, text).
struct HostSink {
    // The object is passed on as an untyped pointer, so the table pointer must stay the first
    // member, where the callee looks for it.
    const void *const *table;
    std::vector<std::string> texts;
};
void VS_REGCALL Receive(void *sink, const char *text) { static_cast<HostSink *>(sink)->texts.push_back(text); }
void VS_REGCALL Unused(void *, const char *) { ADD_FAILURE() << "only entry 14 may be called"; }

class MessageLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every entry gets a callable function first, so a call through a wrong index is reported
        // as a failure instead of jumping through an unset pointer.
        for (int i = 0; i < 16; ++i) table_[i] = reinterpret_cast<const void *>(&Unused);
        table_[VS_MSG_SINK_SLOT] = reinterpret_cast<const void *>(&Receive);
        sink_.table = table_;
        path_ = env().ExecutableFolder() + "message_log_test.log";
        testkit::RemoveFile(path_);
        fake_.SetNow(2026, 12, 22, 9, 5, 7, 42);
    }
    void TearDown() override {
        testkit::RemoveFile(path_);
        gLogLevel = 0;
    }
    const void *table_[16];
    HostSink sink_;
    std::string path_;
    testkit::FakeClockEnv fake_;
};

TEST_F(MessageLogTest, HandsTheTextToTheReceiverShowsItAndLogsItAtLevelFive) {
    ScopedEnv scope(&fake_);
    // The line is logged at level 5, so the threshold has to be raised for it to reach the file.
    gLogLevel = 5;
    ShowMessageLog(&sink_, true, path_, "服务器连接超时....");
    ASSERT_EQ(sink_.texts.size(), 1u);
    EXPECT_EQ(sink_.texts[0], "服务器连接超时....");
    EXPECT_EQ(fake_.Dialogs(), std::vector<std::string>{"服务器连接超时...."});
    // The time fields are padded: 9, 5, 7 and 42 ms become 09:05:07:042.
    EXPECT_EQ(testkit::LogTexts(path_), std::vector<std::string>{"消息记录:09:05:07:042消息信息:服务器连接超时...."});
}

TEST_F(MessageLogTest, WithoutReceiverOrDialogOnlyTheLineRemainsAndTheDefaultThresholdDropsIt) {
    ScopedEnv scope(&fake_);
    ShowMessageLog(nullptr, false, path_, "x");
    EXPECT_TRUE(fake_.Dialogs().empty());
    EXPECT_EQ(testkit::ReadFileBytes(path_), ""); // level 5 is above the default threshold
    gLogLevel = 5;
    // An empty message still produces a line, with nothing after the last colon.
    ShowMessageLog(nullptr, false, path_, "");
    EXPECT_EQ(testkit::LogTexts(path_), std::vector<std::string>{"消息记录:09:05:07:042消息信息:"});
}

} // namespace
} // namespace vs
