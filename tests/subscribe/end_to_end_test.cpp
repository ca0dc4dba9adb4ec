// Through the host boundary: the host calls the operation table, receives the posted
// quote notification on its window, reads the data in place, and sees pushes from the
// quote API's threads and the renewal after a reconnect.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "extended_bytes.h"
#include "host_window.h"
#ifndef _WIN32
#include "veloshell/posix_messages.h"
#endif

namespace vs {
namespace {

using testkit::ExtendedAt;
using testkit::ExtendedOf;
using testkit::HostWindow;
using testkit::PostedMessage;
using testkit::SubscriptionTest;


class EndToEndTest : public SubscriptionTest {
protected:
    void SetUp() override {
        SubscriptionTest::SetUp();
        env_->forwardPosts = true; // the host's own window receives the messages
#ifndef _WIN32
        vs_posix_clear_messages();
#endif
        Ready({0x101, 0x102, 0x303});
        Instrument(0x101, "600000", 10.5);
        Instrument(0x102, "000001", 5.5);
    }
    // Pushes one data kind of an instrument from a thread of the quote API.
    void PushFromApiThread(int32_t type, const std::string &code, int32_t kind) {
        std::thread api([&] { fake_.Push(type, code, kind); });
        api.join();
    }
    // The one item behind a quote notification.
    static const void *ItemOf(const PostedMessage &message) {
        const VsList *list = reinterpret_cast<const VsList *>(message.lParam);
        return list->count == 1 ? list->items[0] : nullptr;
    }
};

TEST_F(EndToEndTest, HostQuotesFollowThePushes) {
    HostWindow window;
    const VsProviderTable *table = object_->table;
    ASSERT_EQ(table->subscibe(object_, "1,600000|", 600001, 1, 1, window.Handle()), 0);

    PostedMessage message;
    ASSERT_TRUE(window.Receive(message));
    EXPECT_EQ(message.message, static_cast<uint32_t>(VS_WM_QUOTE));
    EXPECT_EQ(message.wParam, VS_QUOTE_WPARAM);
    const auto *host = static_cast<const THostQuote *>(ItemOf(message));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(testkit::ShortStringAt(host, 0), "600000");
    EXPECT_EQ(testkit::ShortStringAt(host->Market, 0), "1");
    EXPECT_EQ(ExtendedAt(host->Last), ExtendedOf(10.5));

    fake_.Change(0x101, "600000", [](testkit::FakeInstrument &i) {
        i.quote.last = 10.75;
        i.quote.high = 10.8;
        i.bids = {{10.74, 300}};
        i.asks = {{10.76, 400}};
    });
    PushFromApiThread(0x101, "600000", 3);
    ASSERT_TRUE(window.Receive(message));
    host = static_cast<const THostQuote *>(ItemOf(message));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(ExtendedAt(host->Last), ExtendedOf(10.75));
    EXPECT_EQ(ExtendedAt(host->High), ExtendedOf(10.8));

    PushFromApiThread(0x101, "600000", 5);
    ASSERT_TRUE(window.Receive(message));
    host = static_cast<const THostQuote *>(ItemOf(message));
    EXPECT_EQ(ExtendedAt(host->BidPrice[0]), ExtendedOf(10.74));
    EXPECT_EQ(ExtendedAt(host->AskPrice[0]), ExtendedOf(10.76));
}

TEST_F(EndToEndTest, RawCopiesAndDetachedWindows) {
    HostWindow raw, other;
    const VsProviderTable *table = object_->table;
    ASSERT_EQ(table->subscribeex(object_, "2|", "000001|", 1, 0, raw.Handle(), "600001|"), 0);
    PostedMessage message;
    ASSERT_TRUE(raw.Receive(message));
    const auto *copy = static_cast<const TQuoteRecord *>(ItemOf(message));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Market, '2');
    EXPECT_STREQ(copy->Code, "000001");
    EXPECT_EQ(copy->Last, 5.5);

    ASSERT_EQ(table->subscibe(object_, "2,000001|", 600001, 1, 0, other.Handle()), 0);
    ASSERT_TRUE(raw.Receive(message));
    ASSERT_TRUE(other.Receive(message));

    // The host detaches one window: only the other is told about the next push.
    EXPECT_EQ(table->UnBookFunc(object_, "2|", "000001|", raw.Handle()), -1);
    fake_.Change(0x102, "000001", [](testkit::FakeInstrument &i) { i.quote.last = 5.75; });
    PushFromApiThread(0x102, "000001", 3);
    ASSERT_TRUE(other.Receive(message));
    EXPECT_FALSE(raw.Receive(message, 50));
    // A raw copy keeps the values of the moment it was made until the host removes it.
    VsList *list = reinterpret_cast<VsList *>(message.lParam);
    EXPECT_EQ(static_cast<const TQuoteRecord *>(list->items[0])->Last, 5.5);
    list->ops->Delete(list, 0);
    PushFromApiThread(0x102, "000001", 3);
    ASSERT_TRUE(other.Receive(message));
    EXPECT_EQ(static_cast<const TQuoteRecord *>(ItemOf(message))->Last, 5.75);
}

TEST_F(EndToEndTest, ReconnectRenewsTheSubscriptions) {
    HostWindow window;
    const VsProviderTable *table = object_->table;
    Instrument(0x506, "00700", 300);
    Ready({0x506});
    ASSERT_EQ(table->subscibe(object_, "1,600000|2,000001|I,00700|", 600001, 1, 1, window.Handle()), 0);
    veloapi::ConnectCallback connect = fake_.ConnectCallback();
    ASSERT_NE(connect, nullptr);
    // Every group connects: no break yet, nothing renewed.
    std::thread([&] {
        connect(0x101, 1, 6);
        connect(0x102, 1, 6);
        connect(0x303, 1, 6);
    }).join();
    EXPECT_EQ(object_->FConnected, 1);
    fake_.ClearCalls();

    // Shenzhen breaks and comes back: everything is renewed once, with its first kinds.
    std::thread([&] {
        connect(0x102, 1, -1);
        connect(0x102, 1, 6);
    }).join();
    std::vector<std::string> renewed;
    for (const auto &call : CallsOf(1)) {
        std::string kinds;
        for (int32_t kind : call.kinds) kinds += std::to_string(kind);
        renewed.push_back(call.code + ":" + kinds);
    }
    std::sort(renewed.begin(), renewed.end());
    EXPECT_EQ(renewed, (std::vector<std::string>{"000001:35", "00700:351718", "600000:35"}));
    auto opening = DayLog(20261222);
    EXPECT_TRUE(std::find(opening.begin(), opening.end(), "执行重订阅") != opening.end());

    // Shanghai and Shenzhen break; Shanghai comes back first and is renewed alone, the
    // return of Shenzhen completes the set and renews everything.
    fake_.ClearCalls();
    std::thread([&] {
        connect(0x101, 1, -1);
        connect(0x102, 1, -1);
        connect(0x101, 1, 6);
    }).join();
    renewed.clear();
    for (const auto &call : CallsOf(1)) renewed.push_back(call.code);
    EXPECT_EQ(renewed, std::vector<std::string>{"600000"});
    auto day = DayLog(20261222);
    EXPECT_TRUE(std::find(day.begin(), day.end(), "执行单市场重订阅，市场号：257") != day.end());
    fake_.ClearCalls();
    std::thread([&] { connect(0x102, 1, 6); }).join();
    EXPECT_EQ(CallsOf(1).size(), 3u);

    // Pushes after the renewal still reach the window.
    window.Drain();
    PushFromApiThread(0x101, "600000", 3);
    PostedMessage message;
    ASSERT_TRUE(window.Receive(message));
}

} // namespace
} // namespace vs
