// The stand-in's subscriptions, push rounds and threads, connection breaks, and the
// shutdown promise of UnInitApi.
#include <chrono>
#include <map>
#include <thread>

#include "sim_fixture.h"
#include "sim_ref.h"

namespace simtest {
namespace {

const int32_t kQuoteAndBook[] = {3, 5};
constexpr uint32_t kDefaultTestSeed = 20261222;

// Gives the single element -1 when the library reports a negative count, which sets a code that is
// not subscribed apart from an empty list.
std::vector<int32_t> Kinds(const VaSimControl &ctl, int32_t type, const char *code) {
    int32_t kinds[32];
    int32_t n = ctl.SubscribedKinds(type, code, kinds, 32);
    if (n < 0) return {-1};
    return std::vector<int32_t>(kinds, kinds + n);
}

// Two codes with two kinds make four pushes a round. Each pushed value is compared with the truth
// the control interface reports for the same type and code.
TEST_F(SimTest, PushRoundDeliversQuoteAndBookConsistentWithTheTruth) {
    StartDefault();
    ASSERT_EQ(sim.SubStock(1, 0x201, 0x201, "600000", 2, kQuoteAndBook, &Recorder::OnPush, -1), 0);
    ASSERT_EQ(sim.SubStock(1, 0x102, 0x102, "000001", 2, kQuoteAndBook, &Recorder::OnPush, -1), 0);
    VaSimSubStockCall last;
    ASSERT_EQ(ctl.LastSubStock(&last), 0);
    EXPECT_EQ(last.operation, 1);
    EXPECT_EQ(last.marketType, 0x102);
    EXPECT_EQ(last.marketType2, 0x102);
    EXPECT_STREQ(last.code, "000001");
    EXPECT_EQ(last.kindCount, 2);
    EXPECT_EQ(last.kinds[1], 5);
    EXPECT_EQ(last.hasCallback, 1);
    EXPECT_EQ(last.flag, -1);

    std::map<std::string, int32_t> regIds;
    for (int round = 0; round < 2; ++round) {
        // Drops the previous round's pushes, so the count of four and the positions below belong
        // to this round.
        Recorder::Get().Clear();
        ASSERT_EQ(ctl.PushRoundNow(), 4);
        std::vector<PushRecord> pushes = Recorder::Get().Pushes();
        ASSERT_EQ(pushes.size(), 4u);
        for (size_t i = 0; i < pushes.size(); ++i) {
            const PushRecord &p = pushes[i];
            // Kinds of one code arrive together in ascending order, so even positions hold the
            // quote and odd ones the book.
            EXPECT_EQ(p.kind, i % 2 == 0 ? 3 : 5);
            EXPECT_EQ(p.results, 1);
            VaSimTruth truth;
            ASSERT_EQ(ctl.GetTruth(p.type, p.code.c_str(), &truth), 0);
            // One round advances a code by one step, however many kinds it pushes: 1 after the
            // first round, 2 after the second.
            EXPECT_EQ(truth.steps, static_cast<uint32_t>(round + 1));
            EXPECT_EQ(p.last, truth.last);
            EXPECT_EQ(p.bid1, truth.bidPrice[0]);
            EXPECT_EQ(p.bidVolume1, truth.bidVolume[0]);
            EXPECT_EQ(p.ask1, truth.askPrice[0]);
            // Type 0x201 delivers ten levels and 0x102 five.
            EXPECT_EQ(p.levels, p.type == 0x201 ? 10 : 5);
            // Remembers the id from the first round; both kinds and the second round must then
            // repeat it for that code.
            if (round == 0 && !regIds.count(p.code)) regIds[p.code] = p.regId;
            EXPECT_EQ(p.regId, regIds[p.code]);
        }
        EXPECT_EQ(pushes[0].code, "000001"); // ordered by type, then code
        EXPECT_EQ(pushes[2].code, "600000");
    }
    EXPECT_NE(regIds["000001"], regIds["600000"]);
    VaSimCounters counters;
    ctl.GetCounters(&counters);
    EXPECT_EQ(counters.subStock[1], 2);
    EXPECT_EQ(counters.pushes, 8);
}

TEST_F(SimTest, SubStockOperationsChangeTheSubscribedKinds) {
    StartDefault();
    const int32_t five[] = {5}, three[] = {3}, many[] = {3, 5, 17};
    auto sub = [&](int32_t op, int32_t n, const int32_t *kinds) {
        return sim.SubStock(op, 0x101, 0x101, "600036", n, kinds, &Recorder::OnPush, -1);
    };
    // Each step builds on the state the one before it left, so the order matters. Operation 1 adds
    // kinds without duplicates, 0 removes the given ones, and 2 replaces the whole set: after {3,
    // 5, 17}, operation 2 with {3} leaves {3}. Operation 0 with a count of 0 removes everything,
    // and -1 stands for no subscription left.
    const struct {
        int32_t op, count;
        const int32_t *kinds;
        std::vector<int32_t> after;
    } steps[] = {
        {1, 2, kQuoteAndBook, {3, 5}}, {1, 1, five, {3, 5}},     {0, 1, five, {3}},   {0, 1, three, {-1}},
        {2, 3, many, {3, 5, 17}},      {2, 1, three, {3}},       {1, 3, many, {3, 5, 17}}, {0, 0, nullptr, {-1}},
    };
    for (const auto &s : steps) {
        EXPECT_EQ(sub(s.op, s.count, s.kinds), 0);
        EXPECT_EQ(Kinds(ctl, 0x101, "600036"), s.after) << s.op << "/" << s.count;
    }
    EXPECT_EQ(ctl.PushRoundNow(), 0); // nothing left subscribed
    // Refused are an unknown operation, a type that is not served, an empty code and a negative
    // count.
    EXPECT_NE(sub(7, 1, three), 0);
    EXPECT_NE(sim.SubStock(1, 0x307, 0x307, "600036", 1, three, &Recorder::OnPush, -1), 0);
    EXPECT_NE(sim.SubStock(1, 0x101, 0x101, "", 1, three, &Recorder::OnPush, -1), 0);
    EXPECT_NE(sub(1, -1, three), 0);
    VaSimCounters counters;
    ctl.GetCounters(&counters);
    // Three removals in the table. Operation 1 has three calls in the table plus the three refused
    // ones, which makes 6, and operation 7 goes to subStockOther.
    EXPECT_EQ(counters.subStock[0], 3);
    EXPECT_EQ(counters.subStock[1], 6); // refused calls count too
    EXPECT_EQ(counters.subStock[2], 2);
    EXPECT_EQ(counters.subStockOther, 1);
    // Codes match without regard to letter case.
    EXPECT_EQ(sim.SubStock(1, 0x304, 0x304, "CU2603", 1, three, &Recorder::OnPush, -1), 0);
    EXPECT_EQ(Kinds(ctl, 0x304, "cu2603"), std::vector<int32_t>{3});
}

TEST_F(SimTest, StockInfoOperationsGivenTheCallbackRegisterPushes) {
    StartDefault();
    auto info = Hold(sim.GetStockInfo(0x101, "601988"));
    // Without a callback the call just reads, so the code stays unsubscribed.
    Hold(info->SimpleQuote(nullptr, -1));
    EXPECT_EQ(Kinds(ctl, 0x101, "601988"), std::vector<int32_t>{-1});
    Hold(info->SimpleQuote(&Recorder::OnPush, -1));
    EXPECT_EQ(Kinds(ctl, 0x101, "601988"), std::vector<int32_t>{3});
    Hold(info->OrderBook(&Recorder::OnPush, -1));
    Hold(info->MinuteData(&Recorder::OnPush, -1));
    // The minute data added kind 2 and the book kind 5; the list comes back sorted, not in the
    // order of registration.
    EXPECT_EQ(Kinds(ctl, 0x101, "601988"), (std::vector<int32_t>{2, 3, 5}));
    auto neeq = Hold(sim.GetStockInfo(0x10B, "830799"));
    Hold(neeq->NeeqLevels(&Recorder::OnPush, -1));
    Hold(neeq->NeeqOrders(&Recorder::OnPush, -1));
    EXPECT_EQ(Kinds(ctl, 0x10B, "830799"), (std::vector<int32_t>{6, 7}));
    // Three kinds of the first code and two of the second.
    ASSERT_EQ(ctl.PushRoundNow(), 5);
    VaSimCounters counters;
    ctl.GetCounters(&counters);
    EXPECT_EQ(counters.subStock[1], 0); // registered without SubStock
}

TEST_F(SimTest, BreakStopsPushesOfTheTypeAndRestoreResumesThem) {
    StartDefault();
    sim.SubStock(1, 0x101, 0x101, "600000", 1, kQuoteAndBook, &Recorder::OnPush, -1);
    sim.SubStock(1, 0x303, 0x303, "IF2603", 1, kQuoteAndBook, &Recorder::OnPush, -1);
    // Removes the connect events of the start, so that the break's own event is the single one
    // below.
    Recorder::Get().Clear();

    ASSERT_EQ(ctl.BreakMarket(0x101), 1);
    std::vector<ConnectEvent> events = Recorder::Get().Connects(); // delivered before the call returned
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, 0x101);
    EXPECT_EQ(events[0].connection, 1);
    EXPECT_EQ(events[0].state, -1);
    int32_t result;
    EXPECT_EQ(Hold(sim.GetSupportMarketInfo(0x101, 200, &result))->Status(), -1);
    // Both codes are still subscribed, but just the futures code pushes while 0x101 is broken.
    ASSERT_EQ(ctl.PushRoundNow(), 1);
    EXPECT_EQ(Recorder::Get().Pushes()[0].type, 0x303);

    ASSERT_EQ(ctl.RestoreMarket(0x101), 1);
    EXPECT_EQ(Recorder::Get().Connects().back().state, 6);
    // The subscription outlived the break, so both codes push again without a new SubStock.
    EXPECT_EQ(ctl.PushRoundNow(), 2);

    Recorder::Get().Clear();
    ASSERT_EQ(ctl.BreakMarket(VA_SIM_ALL_MARKETS), 20);
    events = Recorder::Get().Connects();
    ASSERT_EQ(events.size(), 20u);
    for (const ConnectEvent &e : events) EXPECT_EQ(e.state, -1);
    EXPECT_EQ(ctl.PushRoundNow(), 0);
    // A reported state is stored for a served type. Type 0x307 is not in the configuration, so it
    // is refused with -1 and its state reads -1000.
    EXPECT_EQ(ctl.ReportState(0x303, 4), 1);
    EXPECT_EQ(ctl.MarketState(0x303), 4);
    EXPECT_EQ(ctl.ReportState(0x307, 6), -1);
    EXPECT_EQ(ctl.MarketState(0x307), -1000);
}

TEST_F(SimTest, SilenceStopsPushesOfTheTypeWhileItStaysConnected) {
    StartDefault();
    sim.SubStock(1, 0x101, 0x101, "600000", 1, kQuoteAndBook, &Recorder::OnPush, -1);
    sim.SubStock(1, 0x303, 0x303, "IF2603", 1, kQuoteAndBook, &Recorder::OnPush, -1);
    Recorder::Get().Clear();

    EXPECT_EQ(ctl.SilenceMarket(0x101, 1), 0);
    ASSERT_EQ(ctl.PushRoundNow(), 1);
    EXPECT_EQ(Recorder::Get().Pushes()[0].type, 0x303);
    EXPECT_TRUE(Recorder::Get().Connects().empty()); // no report: the connection is untouched
    EXPECT_EQ(ctl.MarketState(0x101), 6);
    int32_t result;
    EXPECT_EQ(Hold(sim.GetSupportMarketInfo(0x101, 200, &result))->Status(), 6);
    VaSimTruth truth;
    EXPECT_EQ(ctl.GetTruth(0x101, "600000", &truth), 0); // requests are still answered

    // The push threads skip it too.
    ctl.SetPushRate(200);
    ASSERT_TRUE(WaitFor([&] { return Recorder::Get().Pushes().size() >= 10; }));
    ctl.SetPushRate(0);
    for (const PushRecord &p : Recorder::Get().Pushes()) EXPECT_EQ(p.type, 0x303);

    EXPECT_EQ(ctl.SilenceMarket(0x101, 0), 0);
    EXPECT_EQ(ctl.PushRoundNow(), 2);
    EXPECT_EQ(ctl.SilenceMarket(VA_SIM_ALL_MARKETS, 1), 0);
    EXPECT_EQ(ctl.PushRoundNow(), 0);
    EXPECT_EQ(ctl.SilenceMarket(0x303, 1), 0);
    EXPECT_EQ(ctl.SilenceMarket(VA_SIM_ALL_MARKETS, 0), 0); // resumes every type
    EXPECT_EQ(ctl.PushRoundNow(), 2);
    ctl.SilenceMarket(0x303, 1);
    ctl.ResetControls();
    EXPECT_EQ(ctl.PushRoundNow(), 2);
}

// A break of five minutes of the stand-in's clock: no push meanwhile, the clock moved on, and
// the minute data then answers the minutes of the break from the day's line.
TEST_F(SimTest, BreakForMinutesMovesTheClockAndRestores) {
    StartDefault();
    sim.SubStock(1, 0x101, 0x101, "600000", 1, kQuoteAndBook, &Recorder::OnPush, -1);
    auto before = Hold(Hold(sim.GetStockInfo(0x101, "600000"))->MinuteData(nullptr, -1));
    int32_t held = 0;
    before->Count(&held);
    Recorder::Get().Clear();

    ASSERT_EQ(ctl.BreakMarketFor(0x101, 5), 1);
    const std::vector<ConnectEvent> events = Recorder::Get().Connects();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].state, -1);
    EXPECT_EQ(events[1].state, 6);
    EXPECT_TRUE(Recorder::Get().Pushes().empty());
    EXPECT_EQ(ctl.MarketState(0x101), 6);

    auto after = Hold(Hold(sim.GetStockInfo(0x101, "600000"))->MinuteData(nullptr, -1));
    int32_t count = 0;
    after->Count(&count);
    EXPECT_EQ(count, held + 5);
    for (int32_t i = 0; i + 1 < held; i++) EXPECT_EQ(after->Item(i)->price, before->Item(i)->price) << i;
    ASSERT_EQ(ctl.PushRoundNow(), 1);
    EXPECT_EQ(Recorder::Get().Pushes()[0].minuteCount, count);

    EXPECT_EQ(ctl.BreakMarketFor(0x101, -1), -1);
    EXPECT_EQ(ctl.BreakMarketFor(0x101, 1441), -1);
    EXPECT_EQ(ctl.BreakMarketFor(0x307, 5), -1) << "a type not served";
}

// Uses the library's own threads instead of PushRoundNow, so the checks are lower bounds and
// ratios, not exact counts. At one VCM push in ten steps, 2 of them go with about 20 quotes, and 2
// * 5 = 10 stays well below that.
TEST_F(SimTest, PushThreadsFollowThePushRate) {
    StartDefault();
    const int32_t kinds[] = {3, 17};
    for (const char *code : {"600000", "600036", "600519"})
        sim.SubStock(1, 0x101, 0x101, code, 1, kQuoteAndBook, &Recorder::OnPush, -1);
    sim.SubStock(1, 0x506, 0x506, "00700", 2, kinds, &Recorder::OnPush, -1);
    ctl.SetPushRate(200);
    auto count = [](int32_t type, int32_t kind) {
        int n = 0;
        for (const PushRecord &p : Recorder::Get().Pushes()) n += p.type == type && p.kind == kind;
        return n;
    };
    ASSERT_TRUE(WaitFor([&] { return count(0x101, 3) >= 30 && count(0x506, 17) >= 2; }));
    ctl.SetPushRate(0);
    // Gives pushes already under way time to finish before the count is taken as final.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const size_t stopped = Recorder::Get().Pushes().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Recorder::Get().Pushes().size(), stopped);
    // VCM comes now and then only: once in ten steps.
    EXPECT_LT(count(0x506, 17) * 5, count(0x506, 3));
}

// Shuts down while the push threads and a second caller are both busy, then checks that no
// callback is running or follows.
TEST_F(SimTest, UnInitApiReturnsAfterTheLastCallback) {
    StartDefault();
    for (const char *code : {"000001", "000002", "000858", "002594"})
        sim.SubStock(1, 0x102, 0x102, code, 2, kQuoteAndBook, &Recorder::OnPush, -1);
    Recorder &r = Recorder::Get();
    // Slow callbacks make it likely that one is in progress when UnInitApi is called.
    r.pushSleepMs = 2;
    ctl.SetPushRate(500);
    std::atomic<bool> ended{false};
    std::thread caller([&] { // rounds on another thread take part in the shutdown too
        // Ends when the shutdown makes PushRoundNow return a negative value, which is what lets
        // the join below return.
        while (ctl.PushRoundNow() >= 0) {
        }
        ended = true;
    });
    // The count includes the 20 connect events of the start, so more than 40 means that pushes are
    // flowing.
    ASSERT_TRUE(WaitFor([&] { return r.callbacks.load() > 40; }));
    ASSERT_EQ(sim.UnInitApi(), 0);
    started_ = false;
    // Read right after the return, before the join, because the promise must hold at that moment.
    EXPECT_EQ(r.inCallback.load(), 0);
    const int atReturn = r.callbacks.load();
    caller.join();
    EXPECT_TRUE(ended);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(r.callbacks.load(), atReturn);
    EXPECT_EQ(sim.UnInitApi(), -1);
    EXPECT_EQ(sim.GetStockInfo(0x102, "000001"), nullptr);
}

TEST_F(SimTest, UnInitApiFromInsideACallbackIsRefused) {
    StartDefault();
    sim.SubStock(1, 0x101, 0x101, "600000", 1, kQuoteAndBook, &Recorder::OnPush, -1);
    // Starts at 0, the success value, so the test also fails if the hook did not run.
    std::atomic<int32_t> inside{0};
    Recorder::Get().duringPush = [&] { inside = sim.UnInitApi(); };
    ASSERT_EQ(ctl.PushRoundNow(), 1);
    EXPECT_NE(inside.load(), 0);
    // The hook refers to a local variable and would call UnInitApi again in the next round.
    Recorder::Get().duringPush = nullptr;
    EXPECT_EQ(ctl.PushRoundNow(), 1); // still running
}

// Leaves a subscription and a broken market behind before the shutdown; neither may show up after
// the second start.
TEST_F(SimTest, InitApiAfterUnInitApiStartsAFreshLibrary) {
    StartDefault();
    sim.SubStock(1, 0x101, 0x101, "600000", 1, kQuoteAndBook, &Recorder::OnPush, -1);
    ctl.BreakMarket(0x102);
    ASSERT_EQ(sim.UnInitApi(), 0);
    started_ = false;
    // Without this the old connect events would satisfy the wait in StartDefault before the new
    // ones arrive.
    Recorder::Get().Clear();
    StartDefault();
    EXPECT_EQ(Recorder::Get().Connects().size(), 20u);
    EXPECT_EQ(ctl.MarketState(0x102), 6);
    EXPECT_EQ(Kinds(ctl, 0x101, "600000"), std::vector<int32_t>{-1});
    EXPECT_EQ(ctl.PushRoundNow(), 0);
}

// What a simple quote said, read from the object.
struct QuoteValues {
    double last, high, low, amount;
    int32_t volume;
    bool operator==(const QuoteValues &o) const {
        return last == o.last && high == o.high && low == o.low && amount == o.amount && volume == o.volume;
    }
};
QuoteValues Read(veloapi::ISimpleQuote *q) { return {q->Last(), q->High(), q->Low(), q->Amount(), q->Volume()}; }

struct Keeper {
    static Keeper &Get() {
        static Keeper k;
        return k;
    }
    bool keepNext = false;
    std::vector<std::pair<veloapi::ISimpleQuote *, QuoteValues>> kept;
    std::vector<QuoteValues> seen;
    static int32_t VA_CALL OnPush(int32_t, veloapi::IPushMessage *message, int32_t, int32_t *, int32_t) {
        Keeper &k = Get();
        veloapi::ISimpleQuote *quote = message->SimpleQuote(nullptr, -1);
        if (!quote) return 0;
        k.seen.push_back(Read(quote));
        if (k.keepNext) k.kept.emplace_back(quote, k.seen.back()); // released at the end of the test
        else quote->Release();
        k.keepNext = false;
        return 0;
    }
};

// Rounds refill the last round's data in place once nothing made from it is alive: an object
// the receiver keeps past its push still says what it said then, every round gives the
// market's truth, and a reseed starts the code again.
TEST_F(SimTest, ObjectsKeptPastTheirPushKeepTheirValuesWhileRoundsGoOn) {
    StartDefault();
    const int32_t quote[] = {3};
    Keeper &k = Keeper::Get();
    k = Keeper();
    ASSERT_EQ(sim.SubStock(1, 0x101, 0x101, "600000", 1, quote, &Keeper::OnPush, -1), 0);
    for (int round = 1; round <= 30; ++round) {
        k.keepNext = round % 10 == 3;
        ASSERT_EQ(ctl.PushRoundNow(), 1);
        VaSimTruth truth;
        ASSERT_EQ(ctl.GetTruth(0x101, "600000", &truth), 0);
        ASSERT_EQ(static_cast<size_t>(round), k.seen.size());
        EXPECT_EQ((QuoteValues{truth.last, truth.high, truth.low, truth.amount, truth.volume}), k.seen.back())
            << "round " << round;
    }
    ASSERT_EQ(3u, k.kept.size());
    EXPECT_FALSE(k.kept[0].second == k.kept[2].second) << "the market moved between the kept pushes";
    for (auto &kept : k.kept) {
        EXPECT_EQ(kept.second, Read(kept.first));
        kept.first->Release();
    }

    ctl.Reseed(kDefaultTestSeed);
    ASSERT_EQ(ctl.PushRoundNow(), 1);
    VaSimTruth truth;
    ASSERT_EQ(ctl.GetTruth(0x101, "600000", &truth), 0);
    EXPECT_EQ(1u, truth.steps);
    EXPECT_EQ((QuoteValues{truth.last, truth.high, truth.low, truth.amount, truth.volume}), k.seen.back());
}

} // namespace
} // namespace simtest
