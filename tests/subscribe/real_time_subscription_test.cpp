// The per-code real-time subscription and subscribeex.
#include <gtest/gtest.h>

#include <cstring>

#include "extended_bytes.h"
#include "market/data_list.h"
#include "subscribe/record_preparation.h"
#include "subscription_fixture.h"
#include "support/log_writer.h"

namespace vs {
namespace {

using testkit::ExtendedAt;
using testkit::ExtendedOf;
using testkit::SubscriptionTest;


// Marks six market types ready and gives four of them instruments, each with its own price, so a
// fetched price shows which instrument it came from. Nothing is supplied here for 0x506 and 0x507,
// so tests on those types check the calls and records, not prices.
class RealTimeSubscriptionTest : public SubscriptionTest {
protected:
    void SetUp() override {
        SubscriptionTest::SetUp();
        Ready({0x101, 0x102, 0x10B, 0x506, 0x507, 0xD01});
        Instrument(0x101, "600000", 10.5);
        Instrument(0x101, "600001", 20.5);
        Instrument(0x101, "600002", 30.5);
        Instrument(0x102, "000001", 5.5);
        Instrument(0xD01, "10000001", 0.25);
        Instrument(0x10B, "430001", 3.5);
    }
    // The one item of the record's notification list, as the host reads it.
    static const void *NotificationItem(intptr_t lParam) {
        // The message parameter carries the address of a VsList. A null list or a count other than
        // one gives null, so callers assert on the result before they read through it.
        const VsList *list = reinterpret_cast<const VsList *>(lParam);
        return list && list->count == 1 ? list->items[0] : nullptr;
    }
};

// Follows one new code through the whole path: key, log lines, record with its snapshot, window
// message, and the call to the quote API.
TEST_F(RealTimeSubscriptionTest, NewCodeIsRecordedFetchedNotifiedAndSubscribed) {
    EXPECT_EQ(Subscibe("1,600000|", 600001, 7, 1), 0);

    // A key is market, code and function number joined by bars, while the record is found by
    // market and code alone.
    EXPECT_EQ(SubKeys(), std::vector<std::string>{"1|600000|600001"});
    EXPECT_TRUE(LogHas("代码[1|600000|600001]未订阅"));
    EXPECT_TRUE(LogHas("代码订阅[600000]"));

    TDataIndex *record = Real("1|600000");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Market, '1');
    EXPECT_STREQ(record->Code, "600000");
    EXPECT_EQ(record->ApiMarketType, 0x101);
    EXPECT_EQ(record->OutputMode, 1);
    EXPECT_EQ(record->Quote->Last, 10.5);
    // A single window leaves a zero slot after it; in the next test window 8 takes that slot and
    // the array reads {7, 8}. Code that walks the array has to pass over zeros.
    EXPECT_EQ(record->RealTimeWindows, (WindowArray{7, 0}));

    auto posted = env_->Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].window, 7u);
    EXPECT_EQ(posted[0].message, 2025u);
    EXPECT_EQ(posted[0].wParam, 263);
    // The message carries the address of the record's own list, not of a copy, so the addresses
    // themselves are compared.
    EXPECT_EQ(posted[0].lParam, reinterpret_cast<intptr_t>(record->NotifyList->AsVsList()));
    const auto *host = static_cast<const THostQuote *>(NotificationItem(posted[0].lParam));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(testkit::ShortStringAt(host, 0), "600000");
    // THostQuote holds its prices as extended-format bytes, so the expected double is converted to
    // the same form before comparing.
    EXPECT_EQ(ExtendedAt(host->Last), ExtendedOf(10.5));

    auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, 1);
    EXPECT_EQ(calls[0].marketType, 0x101);
    EXPECT_EQ(calls[0].marketType2, 0x101);
    EXPECT_EQ(calls[0].code, "600000");
    EXPECT_EQ(calls[0].kinds, (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(calls[0].callback, &OnQuotePush);
    EXPECT_EQ(calls[0].flag, -1);
}

TEST_F(RealTimeSubscriptionTest, SubscribingAgainFetchesNotifiesAndSubscribesAgain) {
    Subscibe("1,600000|", 600001, 7, 1);
    // The price moves between the two requests, so 11.5 in the record can only come from a second
    // fetch.
    fake_.Change(0x101, "600000", [](testkit::FakeInstrument &i) { i.quote.last = 11.5; });
    Subscibe("1,600000|", 600001, 8, 1);
    EXPECT_TRUE(LogHas("代码[1|600000|600001]已订阅"));
    EXPECT_EQ(SubKeys().size(), 1u);
    EXPECT_EQ(provider_->Store().FRealList.Count(), 1);
    TDataIndex *record = Real("1|600000");
    EXPECT_EQ(record->Quote->Last, 11.5) << "the snapshot is fetched again";
    EXPECT_EQ(record->RealTimeWindows, (WindowArray{7, 8}));
    auto posted = env_->Posted();
    // The first request posts once, to window 7; the second posts to 7 and then to 8, in order of
    // registration, which makes three.
    ASSERT_EQ(posted.size(), 3u) << "every registered window is told again";
    EXPECT_EQ(posted[1].window, 7u);
    EXPECT_EQ(posted[2].window, 8u);
    EXPECT_EQ(Calls().size(), 2u);
}

// The data kinds of a first subscription, by function number and market.
TEST_F(RealTimeSubscriptionTest, KindsFollowTheMarketAndTheFunction) {
    // Each row is one first subscription. For market 9 the function number picks the store: 700000
    // files the record in the NEEQ store, 600001 in the ordinary one. The switch newNeeq only
    // shows under 700000, where it changes the kinds from {3, 6, 7} to {3, 12}.
    struct Case {
        const char *market, *code, *function;
        bool newNeeq;
        int32_t type;
        std::vector<int32_t> kinds;
        const char *apiCode;
        bool neeqStore;
    } cases[] = {
        {"1", "600000", "600001", false, 0x101, {3, 5}, "600000", false},
        {"1", "10000001", "500000", false, 0xD01, {3, 5}, "10000001", false},
        {"I", "hk00700", "600001", false, 0x506, {3, 5, 17, 18}, "HK00700", false},
        {"J", "00700", "600001", false, 0x507, {3, 5, 19}, "00700", false},
        {"9", "430001", "700000", true, 0x10B, {3, 12}, "430001", true},
        {"9", "430002", "700000", false, 0x10B, {3, 6, 7}, "430002", true},
        {"9", "430003", "600001", true, 0x10B, {3, 5}, "430003", false},
    };
    for (const Case &c : cases) {
        // Records pile up from row to row, so every row uses a market and code of its own; only
        // the recorded calls are cleared, which lets each row expect exactly one.
        fake_.ClearCalls();
        gUseNewNEEQZS = c.newNeeq;
        EXPECT_EQ(SubscribeEx(c.market, c.code, c.function), 0);
        auto calls = Calls();
        ASSERT_EQ(calls.size(), 1u) << c.code;
        EXPECT_EQ(calls[0].marketType, c.type) << c.code;
        EXPECT_EQ(calls[0].marketType2, c.type) << c.code;
        EXPECT_EQ(calls[0].kinds, c.kinds) << c.code;
        EXPECT_EQ(calls[0].code, c.apiCode) << c.code;
        // The record is looked up under the code as the host spelled it, I|hk00700, although the
        // quote API was given HK00700.
        const std::string key = std::string(c.market) + "|" + c.code;
        EXPECT_EQ(Neeq(key) != nullptr, c.neeqStore) << c.code;
        EXPECT_EQ(Real(key) != nullptr, !c.neeqStore) << c.code;
    }
}

TEST_F(RealTimeSubscriptionTest, OneCodeUnderTwoFunctionsHasTwoKeysAndOneRecord) {
    // The same code goes to type 0x101 under function 600001 and to 0xD01 under 500000. The lists
    // are walked in step, so the 0x101 request comes first and creates the record.
    SubscribeEx("1|1|", "10000001|10000001|", "600001|500000|");
    EXPECT_EQ(SubKeys(), (std::vector<std::string>{"1|10000001|500000", "1|10000001|600001"}));
    EXPECT_EQ(provider_->Store().FRealList.Count(), 1);
    EXPECT_EQ(Real("1|10000001")->ApiMarketType, 0x101) << "the record keeps its first type";
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].marketType, 0xD01) << "a later request subscribes with its own type";
    // Only the instrument at 0xD01 has the price 0.25, so this value shows which type the second
    // fetch used.
    EXPECT_EQ(Real("1|10000001")->Quote->Last, 0.25) << "and fetches with it";
    EXPECT_STREQ(Real("1|10000001")->Quote->Code, "100000") << "a long code is stored cut, the key keeps it whole";
}

TEST_F(RealTimeSubscriptionTest, OutputModeOnlyMovesFromOneToZero) {
    Subscibe("1,600000|", 600001, 7, 1);
    TDataIndex *record = Real("1|600000");
    Subscibe("1,600000|", 600001, 8, 0);
    EXPECT_EQ(record->OutputMode, 0);
    auto posted = env_->Posted();
    // One message from the first request, then one each to windows 7 and 8 from the second. The
    // mode belongs to the record, not to the window, so window 7 is also served in mode 0 from
    // here on.
    ASSERT_EQ(posted.size(), 3u);
    // A mode-0 window reads a copy of the quote block, never a THostQuote.
    const auto *copy = static_cast<const TQuoteRecord *>(NotificationItem(posted.back().lParam));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Market, '1');
    EXPECT_STREQ(copy->Code, "600000");
    EXPECT_EQ(copy->Last, 10.5);

    Subscibe("1,600000|", 600001, 9, 1);
    EXPECT_EQ(record->OutputMode, 0) << "once any subscriber asked for mode 0";

    // A new record: 0 for mode 0, 1 for any other value.
    Subscibe("1,600001|", 600001, 0, 2);
    EXPECT_EQ(Real("1|600001")->OutputMode, 1);
    Subscibe("1,600002|", 600001, 0, 0);
    EXPECT_EQ(Real("1|600002")->OutputMode, 0);
}

// Window 0 means no window: the record is still created and the code still subscribed at the quote
// API, but nobody is told.
TEST_F(RealTimeSubscriptionTest, WindowZeroRegistersAndNotifiesNothing) {
    EXPECT_EQ(Subscibe("1,600000|", 600001, 0, 1), 0);
    EXPECT_TRUE(Real("1|600000")->RealTimeWindows.empty());
    EXPECT_TRUE(env_->Posted().empty());
    EXPECT_EQ(Calls().size(), 1u);
}

// The readiness check runs before anything is recorded, so a refused request leaves no key,
// record, snapshot request or subscription behind.
TEST_F(RealTimeSubscriptionTest, MarketNotReadyWaitsTwiceThenGivesUpUntouched) {
    fake_.SetMarketStatus(0x102, 0);
    const uint32_t sleptBefore = env_->TotalSleptMs();
    EXPECT_EQ(Subscibe("2,000001|", 600001, 7, 0), -1);
    // Each of the two unanswered questions is followed by a wait of 100 ms, hence 200 in all.
    EXPECT_EQ(env_->TotalSleptMs() - sleptBefore, 200u);
    EXPECT_EQ(sink_.Texts(), std::vector<std::string>{"服务器连接超时...."});
    EXPECT_EQ(fake_.MarketInfoRequests(0x102), 2);
    EXPECT_TRUE(SubKeys().empty());
    EXPECT_EQ(Real("2|000001"), nullptr);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(fake_.StockInfoRequests().empty());
}

TEST_F(RealTimeSubscriptionTest, MarketReadyAtTheSecondQuestionGoesOnAtOnce) {
    fake_.SetMarketStatus(0x102, 0);
    // The hook runs inside the first wait and makes the market ready there, so the second question
    // succeeds and only one wait of 100 ms is counted.
    env_->onSleep = [this](uint32_t) { fake_.SetMarketStatus(0x102, 6); };
    const uint32_t sleptBefore = env_->TotalSleptMs();
    EXPECT_EQ(Subscibe("2,000001|", 600001), 0);
    EXPECT_EQ(env_->TotalSleptMs() - sleptBefore, 100u);
    EXPECT_EQ(Calls().size(), 1u);
}

// The quote API is asked about a new code only once its record is filed, so the first
// pushes find it: checked at the snapshot request and at SubStock.
std::atomic<Provider *> gWatched{nullptr};
// The watchers below are plain function pointers and can't capture the fixture, so what they need
// and count lives at namespace scope.
std::atomic<int> gAskedWithoutRecord{0};
std::atomic<int> gAsked{0};
veloapi::GetStockInfoFn gRealGetStockInfo = nullptr;
veloapi::SubStockFn gRealSubStock = nullptr;

void CheckRecordFiled(const char *code) {
    gAsked++;
    // The market prefix is fixed, so this check only works for codes subscribed under market 1.
    if (!gWatched.load()->Store().FRealList.Find(std::string("1|") + code)) gAskedWithoutRecord++;
}
veloapi::IStockInfo *VA_CALL WatchedGetStockInfo(int32_t type, const char *code) {
    CheckRecordFiled(code);
    return gRealGetStockInfo(type, code);
}
int32_t VA_CALL WatchedSubStock(int32_t op, int32_t type, int32_t type2, const char *code, int32_t count,
                                const int32_t *kinds, veloapi::PushCallback cb, int32_t flag) {
    CheckRecordFiled(code);
    return gRealSubStock(op, type, type2, code, count, kinds, cb, flag);
}

TEST_F(RealTimeSubscriptionTest, RecordIsFiledBeforeTheQuoteApiIsAsked) {
    // A provider whose quote API checks the store whenever it is asked about a code.
    Finalize();
    // The real functions are saved before the table is overwritten, since the watchers forward to
    // them. Rebuild follows the swap so that the new provider is made with the watchers in place.
    gRealGetStockInfo = functions_.GetStockInfo;
    gRealSubStock = functions_.SubStock;
    functions_.GetStockInfo = &WatchedGetStockInfo;
    functions_.SubStock = &WatchedSubStock;
    Rebuild();
    // This has to be set before the first request, because CheckRecordFiled dereferences it
    // without a check.
    gWatched = provider_;
    gAsked = 0;
    gAskedWithoutRecord = 0;
    EXPECT_EQ(Subscibe("1,600000|1,600001|", 600001, 7, 1), 0);
    // Two codes, each with one snapshot request and one SubStock call, make four. The count also
    // proves that the watchers ran, without which the zero below would mean nothing.
    EXPECT_EQ(gAsked.load(), 4);
    EXPECT_EQ(gAskedWithoutRecord.load(), 0);
}

TEST_F(RealTimeSubscriptionTest, FailedRecordPreparationSkipsTheRestOfThatCode) {
    // Arms one failure, which the next record preparation uses up; that is why it is set again
    // before the SubscribeEx half.
    gRecordPreparationFailuresForTesting = 1;
    // Through Subscibe the exception ends the whole request: 600001 after it gets neither a key
    // nor a call, and the host sees -1 and the message.
    EXPECT_EQ(Subscibe("1,600000|1,600001|", 600001, 7, 1), -1);
    EXPECT_TRUE(LogHas("On Subscribereal:std::bad_alloc"));
    EXPECT_EQ(sink_.Texts(), std::vector<std::string>{"std::bad_alloc"});
    EXPECT_EQ(SubKeys(), std::vector<std::string>{"1|600000|600001"}) << "the key was recorded first";
    EXPECT_EQ(Real("1|600000"), nullptr);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(fake_.StockInfoRequests().empty());
    EXPECT_TRUE(env_->Posted().empty());

    // subscribeex reports the code and goes on with the next one.
    gRecordPreparationFailuresForTesting = 1;
    // SubscribeEx handles the failure per code, so it returns 0 and the log line is the only sign
    // that 600000 was not subscribed.
    EXPECT_EQ(SubscribeEx("1|", "600000|600001|", "600001|"), 0);
    EXPECT_TRUE(LogHas("[subscribeex]订阅市场出错!错误信息: 1|600000|600001 std::bad_alloc"));
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].code, "600001");
}

TEST_F(RealTimeSubscriptionTest, NeeqRecordInModeOnePostsItsBlockAndKeepsACopy) {
    EXPECT_EQ(SubscribeEx("9|", "430001|", "700000|", 7, 1), 0);
    TDataIndex *record = Neeq("9|430001");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Neeq->Last, 3.5);
    EXPECT_STREQ(record->Neeq->Code, "430001");
    auto posted = env_->Posted();
    ASSERT_EQ(posted.size(), 1u);
    // In mode 1 a NEEQ record posts the address of its live block directly, whereas an ordinary
    // record posts its notification list.
    EXPECT_EQ(posted[0].lParam, reinterpret_cast<intptr_t>(record->Neeq.get()));
    EXPECT_EQ(record->NotifyList->Count(), 1) << "the first subscription adds a copy in mode 1 too";

    EXPECT_EQ(SubscribeEx("9|", "430001|", "700000|", 8, 0), 0);
    posted = env_->Posted();
    ASSERT_EQ(posted.size(), 3u);
    // One message came from the first request and two from this one. The change to mode 0 makes
    // the parameter the list, which still holds exactly one item or NotificationItem would give
    // null.
    EXPECT_EQ(posted[2].lParam, reinterpret_cast<intptr_t>(record->NotifyList->AsVsList()));
    const auto *copy = static_cast<const TNeeqQuoteRecord *>(NotificationItem(posted[2].lParam));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->Code, "430001");
}

// When a list runs out, its last entry is repeated: with functions 600001 and 600002 for three
// codes, the third code gets 600002. An empty function list gives 0, and a closing bar is
// optional.
TEST_F(RealTimeSubscriptionTest, SubscribeExWalksParallelListsRepeatingTheShorterOnes) {
    struct Case {
        const char *markets, *codes, *functions;
        std::vector<std::string> keys;
    } cases[] = {
        {"1|", "600000|600001|600002|", "600001|", {"1|600000|600001", "1|600001|600001", "1|600002|600001"}},
        {"1|2|", "600000|000001|", "", {"1|600000|0", "2|000001|0"}},
        {"1", "600000|600001|600002", "600001|600002|",
         {"1|600000|600001", "1|600001|600002", "1|600002|600002"}},
        {"1|", "600000||600001|", "600001|", {"1|600000|600001"}}, // an empty code ends the walk
        {"1|", "600000|", "x|", {"1|600000|0"}},                   // not a number: function 0
        {"1|", "600000|", "600002|", {"1|600000|600002"}},         // real-time quotes, whatever the number
    };
    for (const Case &c : cases) {
        // A fresh provider per row, since keys left from the row before would otherwise be counted
        // in this one.
        Rebuild();
        fake_.ClearCalls();
        EXPECT_EQ(SubscribeEx(c.markets, c.codes, c.functions), 0);
        auto keys = SubKeys();
        // Both sides are sorted, so the rows check which keys exist and not the order they were
        // made in.
        std::sort(keys.begin(), keys.end());
        std::vector<std::string> expected = c.keys;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(keys, expected) << c.markets << " " << c.codes << " " << c.functions;
        EXPECT_EQ(Calls().size(), c.keys.size());
        for (const auto &call : Calls()) EXPECT_EQ(call.kinds, (std::vector<int32_t>{3, 5}));
    }
}

TEST_F(RealTimeSubscriptionTest, SubscribeExLogsTheRequestAndEachFailedCode) {
    fake_.SetMarketStatus(0x102, 0);
    // The middle code belongs to the market that is not ready. The result is still 0, so a caller
    // can't learn of a failed code from it.
    EXPECT_EQ(SubscribeEx("1|2|1|", "600000|000001|600001|", "600001|", 7, 1, 1), 0);
    EXPECT_TRUE(LogHas(
        "[subscribeex]订阅实时,市场:上海L1 深圳L1订阅串:市场:[1|2|1|]代码[600000|000001|600001|]类型[600001|]"));
    EXPECT_TRUE(LogHas("[subscribeex]订阅市场出错!错误信息: 2|000001|600001 服务器连接超时...."));
    EXPECT_EQ(Calls().size(), 2u) << "the code after the failing one is subscribed";
    EXPECT_TRUE(LogHas("[subscibeex]触发自动退订逻辑[sSubString=|1,600000|2,000001|1,600001][pFunc=600001|]"));
    // The failed 000001 is listed for the window as well: the automatic unsubscription works from
    // the request string, not from the codes that succeeded.
    EXPECT_EQ(WindowEntries(7), (std::vector<std::string>{"1|600000=2", "1|600001=2", "2|000001=2"}));
    // Failures of single codes go to the log only; Subscibe shows the same timeout text to the
    // host.
    EXPECT_TRUE(sink_.Texts().empty());
}

// A market that failed both readiness questions is not asked again within the request: its
// later codes fail at once, each with its own line; other markets are still asked.
TEST_F(RealTimeSubscriptionTest, SubscribeExAsksANotReadyMarketOnce) {
    fake_.SetMarketStatus(0x102, 0);
    // The level is raised so that the readiness questions can be counted in the log; exchange
    // returns the former level, which is put back right after the request.
    const int32_t level = gLogLevel.exchange(3);
    EXPECT_EQ(SubscribeEx("2|2|1|2|", "000001|000002|600000|000003|", "600001|", 7, 1, 1), 0);
    gLogLevel = level;
    size_t questions = 0;
    // The log writes the market type in decimal: 258 is 0x102.
    for (const std::string &line : Log()) questions += line == "检查市场[258]状态";
    // Three codes of this market were requested, yet there are only the two questions asked for
    // the first of them.
    EXPECT_EQ(questions, 2u);
    for (const char *code : {"000001", "000002", "000003"})
        EXPECT_TRUE(LogHas(std::string("[subscribeex]订阅市场出错!错误信息: 2|") + code + "|600001 服务器连接超时...."))
            << code;
    EXPECT_EQ(Calls().size(), 1u) << "600000 is subscribed";
    EXPECT_EQ(SubscribeEx("2|", "000004|", "600001|", 7, 1, 1), 0);
    EXPECT_TRUE(LogHas("[subscribeex]订阅市场出错!错误信息: 2|000004|600001 服务器连接超时....")) << "a new request asks again";
}

TEST_F(RealTimeSubscriptionTest, SubscribeExRefusesEmptyInput) {
    EXPECT_EQ(SubscribeEx("", "600000|", "600001|", 7, 1), 0);
    EXPECT_EQ(SubscribeEx(nullptr, "600000|", "600001|", 7, 1), 0);
    EXPECT_EQ(SubscribeEx("1|", nullptr, "600001|", 7, 1), 0);
    // Empty and null markets give the same text, with #0 in place of the market, while a null code
    // list simply leaves its place blank. Each refusal still returns 0.
    EXPECT_EQ(sink_.Texts(), (std::vector<std::string>{
                                 "取行情失败，代码或者市场为空\r市场：#0,代码：600000|",
                                 "取行情失败，代码或者市场为空\r市场：#0,代码：600000|",
                                 "取行情失败，代码或者市场为空\r市场：1|,代码：",
                             }));
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(Log().empty()) << "no request line, no automatic unsubscription";
}

TEST_F(RealTimeSubscriptionTest, SubscribeExFailureEndsItWithoutAutomaticUnsubscription) {
    fake_.SetMarketStatus(0x101, 0);
    // The market is not ready, so the request reaches the wait between the two questions, and
    // there the sleep fails. Unlike a timeout, this ends the whole request and not just one code.
    env_->failSleep = true;
    EXPECT_EQ(SubscribeEx("1|", "600000123456|", "600001|", 7, 1), 0);
    // The message cuts the code to ten characters: 600000123456 becomes 6000001234.
    EXPECT_EQ(sink_.Texts(), std::vector<std::string>{"[subscribeex]取行情异常.市场:1 代码:6000001234"});
    EXPECT_FALSE(HasWindowList(7));
    // The search covers every line, as the request line may already have been logged before the
    // failure.
    for (const std::string &line : Log()) EXPECT_EQ(line.find("[subscibeex]触发自动退订逻辑"), std::string::npos);
}

} // namespace
} // namespace vs
