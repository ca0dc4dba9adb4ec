/*
 * Checks what a notification puts into a record's notify list and which windows it posts to. A
 * push updates the record, then the list's single item is made, refreshed or left alone depending
 * on the output mode, and the non-zero windows are sent message 2025 with the address of the list
 * or, for NEEQ records in mode 1, of the block. Mode 1 real-time records share one `THostQuote`
 * that is updated in place; mode 0 records get a raw copy that is kept until the host removes it.
 * Posts that a window refuses mark the record, and `RepostMarkedNotices` sends the notice again.
 * Since host and pushes use the list from different threads, the tests also run both at once.
 */
#include "push/notify.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <thread>

#include "extended_bytes.h"
#include "push/post_failures.h"
#include "push/realtime_handlers.h"
#include "push/stock_connect_handlers.h"
#include "store/host_quote.h"
#include "push_fixture.h"
#include "short_string_bytes.h"
#include "support/gbk_text.h"
#include "support/short_string.h"

namespace vs::testkit {
namespace {

constexpr uint32_t kW1 = 101, kW2 = 202;

using NotifyTest = PushTest;

TEST_F(NotifyTest, HostQuoteModeRefillsOneItemForEveryWindow) {
    // The zero in the middle is a free slot: it gets no post and does not end the walk, so `kW2`
    // after it is still told.
    TDataIndex *record = AddRecord('1', "600000", 0x101, 1, {kW1, 0, kW2});
    Push(0x101, "600000", 3);
    const intptr_t list = ListOf(record);
    EXPECT_EQ(Posts(), (std::vector<Post>{{kW1, 2025, 263, list}, {kW2, 2025, 263, list}}));
    ASSERT_EQ(record->NotifyList->Count(), 1);
    const void *item = record->NotifyList->Item(0);
    const auto *host = static_cast<const THostQuote *>(item);
    // Prices in the item are extended values, so the expected double is converted the same way and
    // the two are compared in that form.
    EXPECT_EQ(ExtendedAt(host->Last), ExtendedOf(10.4));
    EXPECT_EQ(ReadShortString(host->Code), "600000");

    env_.ClearPosts();
    Instrument(0x101, "600000").quote.last = 11.5;
    Push(0x101, "600000", 3);
    EXPECT_EQ(Posts().size(), 2u);
    ASSERT_EQ(record->NotifyList->Count(), 1);
    EXPECT_EQ(record->NotifyList->Item(0), item) << "the item is reused";
    EXPECT_EQ(ExtendedAt(host->Last), ExtendedOf(11.5)) << "and refilled";

    // The host removes the item: the next notification appends a fresh one.
    VsList *vs = record->NotifyList->AsVsList();
    // Goes through the list's own operation table, as the host does. `item` and `host` are not
    // used after this; the check below asks the list for its item again.
    vs->ops->Delete(vs, 0);
    Push(0x101, "600000", 5);
    ASSERT_EQ(record->NotifyList->Count(), 1);
    // The push was an order book one, and the new item has its first bid of 10.3.
    EXPECT_EQ(ExtendedAt(static_cast<const THostQuote *>(record->NotifyList->Item(0))->BidPrice[0]), ExtendedOf(10.3));
}

// Every non-zero window is told, in array order, also beyond the handful a notice holds
// in itself.
TEST_F(NotifyTest, EveryWindowOfALongArrayIsTold) {
    // Sizes around the limit: 8 and 9 slots lie on either side of a small fixed buffer, 20 is well
    // past it.
    for (size_t slots : {1u, 8u, 9u, 20u}) {
        SCOPED_TRACE(slots);
        env_.ClearPosts();
        // A code of its own for each size, 600101 up to 600120, so each round has a new record and
        // list.
        const std::string code = std::to_string(600100 + slots);
        std::vector<uint32_t> windows;
        // Slots 1, 4, 7 and so on are empty. With 9 slots that leaves 1000, 1002, 1003, 1005, 1006
        // and 1008, so six posts are expected.
        for (size_t i = 0; i < slots; i++) windows.push_back(i % 3 == 1 ? 0 : static_cast<uint32_t>(1000 + i));
        TDataIndex *record = AddRecord('1', code, 0x101, 1, windows);
        Push(0x101, code, 3);
        std::vector<Post> expected;
        for (uint32_t window : windows)
            if (window != 0) expected.push_back({window, 2025, 263, ListOf(record)});
        EXPECT_EQ(Posts(), expected);
    }
}

// The item a host reads in place is updated field by field; after every kind of push (and
// after changes made without a notification) it holds exactly the bytes a full rebuild of
// the record gives.
TEST_F(NotifyTest, InPlaceItemMatchesAFullRebuildAfterEveryPush) {
    using Handler = void (*)(PushContext &, char, veloapi::IPushMessage *);
    // Two records share the code 00700 and differ in market and type; an update that reached the
    // wrong one would show, as the items of the three records are compared after each step.
    TDataIndex *hk = AddRecord('I', "00700", 0x506, 1, {kW1});
    TDataIndex *sz = AddRecord('J', "00700", 0x507, 1, {kW2});
    TDataIndex *fut = AddRecord('5', "IF2401", 0x303, 1, {kW1});
    Instrument(0x506, "00700").name = "\xC6\xD6"; // one character: a short name field
    Instrument(0x507, "00700").name = "";         // no name until a later push brings one
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One change to the instrument or directly to the record, then the push that has to bring the
    // item up to date. A null `handler` means that no push follows.
    struct Step {
        const char *what;
        TDataIndex *record;
        int32_t type;
        std::function<void(FakeInstrument &, TDataIndex &)> change;
        Handler handler;
        bool stale; // the step changes the record and tells no window
    };
    // Captures by copy, as the returned function outlives the two parameters. The amount grows
    // with each use, so it differs from the step before even if last and volume do not.
    const auto quote = [](double last, int32_t volume) {
        return [=](FakeInstrument &i, TDataIndex &) {
            i.quote.last = last;
            i.quote.volume = volume;
            i.quote.amount += 1000;
        };
    };
    const auto none = [](FakeInstrument &, TDataIndex &) {};
    // The order matters: a step starts from the values the steps before it left in the instrument,
    // the record and the item.
    const Step steps[] = {
        {"first quote: the item is made", hk, 0x506, none, &DealSIMPLEQUOTE, false},
        {"quote: last, volume, amount", hk, 0x506, quote(10.6, 500), &DealSIMPLEQUOTE, false},
        {"quote: every price", hk, 0x506,
         [](FakeInstrument &i, TDataIndex &) {
             i.quote.open = 1.5;
             i.quote.high = 2.5;
             i.quote.low = 0.5;
             i.quote.last = 1.75;
             i.quote.prevClose = 1.25;
             i.quote.upper = 3.0;
             i.quote.lower = 0.25;
             i.quote.amount = 99.0;
             i.quote.volume = 7;
         },
         &DealSIMPLEQUOTE, false},
        {"quote: missing last, NaN and negative zero", hk, 0x506,
         [=](FakeInstrument &i, TDataIndex &) {
             // These values defeat a comparison with `==`. NaN is unequal to itself, and -0.0
             // equals 0.0, so in the next step, which sets 0.0 over -0.0, such a comparison would
             // see no change and leave the sign bit in the item.
             i.quote.last = 0;
             i.quote.open = nan;
             i.quote.high = -0.0;
             i.quote.upper = nan;
         },
         &DealSIMPLEQUOTE, false},
        {"quote: zero again over negative zero", hk, 0x506,
         [](FakeInstrument &i, TDataIndex &) { i.quote.high = 0.0; }, &DealSIMPLEQUOTE, false},
        {"order book: seven levels, five shown", hk, 0x506,
         [](FakeInstrument &i, TDataIndex &) {
             i.bids.clear();
             i.asks.clear();
             // Two levels more than the item shows; the extra ones must not spill into the bytes
             // behind the fifth.
             for (uint32_t l = 0; l < 7; l++) {
                 i.bids.push_back({10.3 - 0.1 * l, 100 + l});
                 // Ask volumes from 0x80000000 lie just past the signed 32-bit maximum, so the
                 // update and the rebuild must convert large volumes alike.
                 i.asks.push_back({10.5 + 0.1 * l, 0x80000000u + l});
             }
         },
         &DealBIDOFF, false},
        {"order book: two levels change, the rest stay", hk, 0x506,
         [](FakeInstrument &i, TDataIndex &) {
             // The third to fifth levels are not in this push, so what the item shows there must
             // still agree with the record.
             i.bids = {{9.0, 1}, {8.0, 2}};
             i.asks = {{11.0, 3}, {12.0, 4}};
         },
         &DealBIDOFF, false},
        // A write of the levels counts itself, as the subscription's snapshot does; the
        // order book's push after it finds the item behind the block and compares every
        // shown level, also those it does not read.
        {"levels written by a snapshot, without a notice", hk, 0x506,
         [](FakeInstrument &, TDataIndex &r) {
             // Written under the record's lock, as the block and its counters may be touched by
             // pushing threads.
             std::lock_guard<RecordLock> lock(r.Lock);
             r.Quote->BidPrice[0] = 7.0;
             r.Quote->AskVolume[4] = 7;
             // The counter is how the next refresh learns that levels changed outside its own
             // push. A writer that skips it would leave the item behind the block with nothing to
             // tell.
             r.Pushed.levels++;
         },
         nullptr, true},
        {"order book after it: catches up", hk, 0x506,
         [](FakeInstrument &i, TDataIndex &) { i.asks = {{13.0, 7}, {14.0, 8}}; }, &DealBIDOFF, false},
        // Every writer of the levels counts its write (as the subscription's snapshot does):
        // a simple quote's refresh then compares them too, also in the last bytes of each
        // group; a level the item does not show leaves it as it is.
        {"counted levels written without a notice, then a quote", hk, 0x506,
         [](FakeInstrument &, TDataIndex &r) {
             std::lock_guard<RecordLock> lock(r.Lock);
             // Index 4 is the last level shown, so a comparison that stopped a few bytes short of
             // a group's end would miss these two writes.
             r.Quote->BidVolume[4] = 9;
             r.Quote->AskPrice[4] = 9.5;
             r.Pushed.levels++;
         },
         &DealSIMPLEQUOTE, false},
        {"counted prices written without a notice, then an order book", hk, 0x506,
         [](FakeInstrument &, TDataIndex &r) {
             std::lock_guard<RecordLock> lock(r.Lock);
             r.Quote->Open = 4.5;
             r.Quote->Amount = 1e9;
             // An order book push reads no prices; this count makes its refresh look at them
             // anyway.
             r.Pushed.prices++;
         },
         &DealBIDOFF, false},
        {"a level the item does not show, then a quote", hk, 0x506,
         [](FakeInstrument &, TDataIndex &r) {
             std::lock_guard<RecordLock> lock(r.Lock);
             // Index 6 is the seventh level. The count goes up, yet the item's bytes must come out
             // unchanged.
             r.Quote->AskVolume[6] = 77;
             r.Pushed.levels++;
         },
         &DealSIMPLEQUOTE, false},
        {"VCM band", hk, 0x506,
         [](FakeInstrument &i, TDataIndex &) {
             i.vcmUpper = 12.5;
             i.vcmLower = 8.5;
             // The band runs from 10:15:00 to 10:20:00, and the clock is set to 10:15:30 before
             // the steps start, so it is in force.
             i.vcmStart = 101500;
             i.vcmEnd = 102000;
         },
         &DealHKTVCM, false},
        {"CAS band", hk, 0x506,
         [](FakeInstrument &i, TDataIndex &) {
             i.casUpper = 12.0;
             i.casLower = 9.0;
         },
         &DealHKTCAS, false},
        {"band expired by the tick, then an order book", hk, 0x506,
         [](FakeInstrument &, TDataIndex &r) {
             std::lock_guard<RecordLock> lock(r.Lock);
             // `limits` counts writes of the price band, as `levels` and `prices` do for their
             // groups; the order book push after it then carries the cleared band into the item.
             r.Pushed.limits++; // as the tick counts its write
             r.PriceInfo->UpLimitPrice = 0;
             r.PriceInfo->DownLimitPrice = 0;
         },
         &DealBIDOFF, false},
        {"quote without name, with quota", sz, 0x507, none, &DealSIMPLEQUOTE, false},
        {"quote without quota: prices and name change, no notice", sz, 0x507,
         [](FakeInstrument &i, TDataIndex &) {
             // A Stock Connect quote without a quota ends after the prices are stored and before
             // the windows are told, so the record is ahead of the item. That is what `stale`
             // stands for here.
             i.hasQuota = false;
             i.name = "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0\xB9\xC9"; // cut at 8 bytes in the item
             i.quote.last = 20.5;
             i.quote.lower = 18.0;
         },
         &DealSIMPLEQUOTE, true},
        {"Stock Connect status: the item catches up", sz, 0x507,
         [](FakeInstrument &i, TDataIndex &) {
             i.hasQuota = true;
             i.sgtFlags = 0x900000;
         },
         &DealSGTQUOTA, false},
        {"futures quote", fut, 0x303, quote(3500.2, 12), &DealSIMPLEQUOTE, false},
        {"futures order book", fut, 0x303, none, &DealBIDOFF, false},
        {"futures quote, same values", fut, 0x303, none, &DealSIMPLEQUOTE, false},
    };
    // Gives the market letter that `Deliver` needs, looked up by record.
    const std::map<TDataIndex *, char> markets = {{hk, 'I'}, {sz, 'J'}, {fut, '5'}};
    SetTime(10, 15, 30);
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.change(Instrument(s.type, FieldText(s.record->Code)), *s.record);
        if (s.handler) Deliver(s.type, FieldText(s.record->Code), s.handler, markets.at(s.record));
        // Checks the three records after each step and not just the one pushed.
        for (TDataIndex *record : {hk, sz, fut}) {
            // Held for the whole comparison, so record, item and rebuild belong to the same state.
            std::lock_guard<RecordLock> lock(record->Lock);
            // A record that has not been notified yet has no item to compare.
            if (record->NotifyList->Count() == 0) continue;
            // `HostQuoteItem` must name the list's item, as that is the one an update in place
            // writes to.
            ASSERT_EQ(record->NotifyList->Item(0), record->HostQuoteItem);
            THostQuote rebuilt;
            FillHostQuote(*record, &rebuilt);
            const auto *item = static_cast<const THostQuote *>(record->NotifyList->Item(0));
            if (s.stale && s.record == record) {
                // If the item already matched, the step would not have changed anything and the
                // catch-up after it would prove nothing.
                EXPECT_NE(std::memcmp(item, &rebuilt, sizeof rebuilt), 0) << "the step changes the record";
                continue;
            }
            // Compares byte by byte instead of with one `memcmp`, so a failure names the first
            // offset that differs.
            for (size_t at = 0; at < sizeof rebuilt; at++)
                ASSERT_EQ(reinterpret_cast<const uint8_t *>(item)[at], reinterpret_cast<const uint8_t *>(&rebuilt)[at])
                    << "byte " << at << " of " << FieldText(record->Code);
        }
    }
    // The name pushed has ten bytes; the item's field takes eight, which cuts it between two
    // two-byte characters.
    EXPECT_EQ(ShortStringAt(sz->NotifyList->Item(0), 514), "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0");
    EXPECT_EQ(ShortStringAt(hk->NotifyList->Item(0), 514), "\xC6\xD6");
}

TEST_F(NotifyTest, CopyModeKeepsTheFirstCopy) {
    TDataIndex *record = AddRecord('2', "000001", 0x102, 0, {kW1});
    Push(0x102, "000001", 3);
    ASSERT_EQ(record->NotifyList->Count(), 1);
    const auto *copy = static_cast<const TQuoteRecord *>(record->NotifyList->Item(0));
    // Compares the whole block, so a copy made field by field that left something out would fail.
    EXPECT_EQ(std::memcmp(copy, record->Quote.get(), sizeof(TQuoteRecord)), 0) << "a raw copy, lock slot included";
    EXPECT_EQ(copy->Lock, record->Quote->Lock);
    Instrument(0x102, "000001").quote.last = 12.5;
    Push(0x102, "000001", 3);
    EXPECT_EQ(record->Quote->Last, 12.5);
    EXPECT_EQ(copy->Last, 10.4) << "an existing copy is not refreshed";
    // The windows are told both times, although the second notice finds the older copy still in
    // the list.
    EXPECT_EQ(Posts(), (std::vector<Post>{{kW1, 2025, 263, ListOf(record)}, {kW1, 2025, 263, ListOf(record)}}));
}

// A mode-0 window must never read a THostQuote as a quote block.
TEST_F(NotifyTest, RecordSwitchedToCopyModeReplacesItsHostQuote) {
    TDataIndex *record = AddRecord('1', "600000", 0x101, 1, {kW1});
    Push(0x101, "600000", 3);
    // Remembers the address the windows were given, to show further down that it outlives the
    // switch.
    const void *posted = record->NotifyList->Item(0);
    {
        std::lock_guard<RecordLock> lock(record->Lock);
        // Nothing changes in the list yet; the next notification finds a `THostQuote` where mode 0
        // needs a copy and replaces it.
        record->OutputMode = 0; // a later subscription asked for copies
    }
    Instrument(0x101, "600000").quote.last = 11.0;
    Push(0x101, "600000", 3);
    ASSERT_EQ(record->NotifyList->Count(), 1);
    const auto *copy = static_cast<const TQuoteRecord *>(record->NotifyList->Item(0));
    EXPECT_EQ(std::memcmp(copy, record->Quote.get(), sizeof(TQuoteRecord)), 0);
    Instrument(0x101, "600000").quote.last = 12.0;
    Push(0x101, "600000", 3);
    // The record has moved on to 12.0 while the copy stays at 11.0: the replacement happens once,
    // not on each push.
    EXPECT_EQ(copy->Last, 11.0) << "from then on the copy is kept";
    EXPECT_EQ(record->NotifyList->Item(0), copy);
    // The THostQuote the host was sent stays readable until the record is released.
    EXPECT_EQ(record->RetiredHostQuote.get(), posted);
    // Reads a field through the old address, so the retired item must still hold its contents and
    // not just be remembered.
    EXPECT_EQ(ShortStringAt(posted, 256), "1");

    // The host removes the copy; the next copy is a copy again, whatever its address.
    record->NotifyList->AsVsList()->ops->Delete(record->NotifyList->AsVsList(), 0);
    Push(0x101, "600000", 3);
    ASSERT_EQ(record->NotifyList->Count(), 1);
    EXPECT_EQ(static_cast<const TQuoteRecord *>(record->NotifyList->Item(0))->Last, 12.0);
    // With the pointer cleared, a later copy that happens to be allocated at the old item's
    // address cannot be mistaken for a `THostQuote`.
    EXPECT_EQ(record->HostQuoteItem, nullptr);
}

TEST_F(NotifyTest, NothingForOtherModesOrWithoutWindows) {
    // Mode 2 has a window but is told nothing; the other record has the right mode but only empty
    // slots. Neither may get a list item.
    TDataIndex *other = AddRecord('1', "600000", 0x101, 2, {kW1});
    TDataIndex *none = AddRecord('1', "600001", 0x101, 1, {0, 0});
    Push(0x101, "600000", 3);
    Push(0x101, "600001", 3);
    Push(0x101, "600001", 5);
    EXPECT_TRUE(Posts().empty());
    EXPECT_EQ(other->NotifyList->Count(), 0);
    EXPECT_EQ(none->NotifyList->Count(), 0);
    EXPECT_EQ(other->Quote->Last, 10.4) << "the record is still updated";
}

TEST_F(NotifyTest, ListIsCreatedWhenTheRecordHasNone) {
    TDataIndex *record = AddRecord('1', "600000", 0x101, 1, {kW1});
    record->NotifyList.reset();
    // Called directly and not through a push, so the list must be created by the notification
    // itself.
    NotifyRealTimeWindows(*record, &refusedPosts_);
    ASSERT_TRUE(record->NotifyList);
    EXPECT_EQ(record->NotifyList->Count(), 1);
    EXPECT_EQ(Posts(), (std::vector<Post>{{kW1, 2025, 263, ListOf(record)}}));
}

TEST_F(NotifyTest, NeeqRecordsPostTheirBlockOrACopy) {
    struct Case {
        uint8_t mode;
        bool firstSubscription;
        bool blockItself;
        int items;
    };
    // Mode 1 posts the block and adds a copy to the list on the first subscription only. The other
    // modes post the list, which then holds a copy whether or not it is the first.
    for (Case c : {Case{1, false, true, 0}, Case{1, true, true, 1}, Case{0, false, false, 1}, Case{2, false, false, 1},
                   Case{0, true, false, 1}}) {
        SCOPED_TRACE(::testing::Message() << int(c.mode) << " first " << c.firstSubscription);
        store_.ReleaseAll();
        env_.ClearPosts();
        TDataIndex *record = AddNeeqRecord('9', "430001", c.mode, {kW1, 0, kW2});
        record->Neeq->Last = 3.5;
        NotifyNeeqWindows(*record, c.firstSubscription, &refusedPosts_);
        const intptr_t data = c.blockItself ? reinterpret_cast<intptr_t>(record->Neeq.get()) : ListOf(record);
        EXPECT_EQ(Posts(), (std::vector<Post>{{kW1, 2025, 263, data}, {kW2, 2025, 263, data}}));
        ASSERT_EQ(record->NotifyList->Count(), c.items);
        if (c.items) {
            EXPECT_EQ(std::memcmp(record->NotifyList->Item(0), record->Neeq.get(), sizeof(TNeeqQuoteRecord)), 0);
            record->Neeq->Last = 4.5;
            // A second notification after `Last` went from 3.5 to 4.5 must neither replace the
            // item nor write to it.
            NotifyNeeqWindows(*record, false, &refusedPosts_);
            EXPECT_EQ(static_cast<const TNeeqQuoteRecord *>(record->NotifyList->Item(0))->Last, 3.5)
                << "the copy is made once";
        }
    }
}

// Pushes of one code from two quote API threads while the host removes the item; the
// thread sanitizer checks the guarding, the counts check that no item is lost or doubled.
TEST_F(NotifyTest, PushesWhileTheHostRemovesItems) {
    TDataIndex *record = AddRecord('1', "600000", 0x101, 1, {kW1});
    Instrument(0x101, "600000");
    // Done before the threads start, so they find the instrument in place and do not both try to
    // add it.
    Push(0x101, "600000", 3); // files the instrument
    std::atomic<bool> done{false};
    auto pusher = [&](int32_t kind) {
        for (int i = 0; i < 500; i++) Push(0x101, "600000", kind);
    };
    std::thread host([&] {
        // Runs without a pause, so it often asks to delete index 0 of an empty list; that must do
        // nothing.
        VsList *list = record->NotifyList->AsVsList();
        while (!done.load()) list->ops->Delete(list, 0);
    });
    std::thread a(pusher, 3), b(pusher, 5);
    a.join();
    b.join();
    // Set after both pushers have ended, so removals go on during the whole run.
    done = true;
    host.join();
    // One or none, depending on whether the host's last removal came after the last notification.
    EXPECT_LE(record->NotifyList->Count(), 1);
    // The first push plus two threads with 500 each; a removed item must not cost a post.
    EXPECT_EQ(Posts().size(), 1001u);
    EXPECT_EQ(record->Quote->Last, 10.4);
}

// A host whose queue is full: refused notifications mark their record, the tick posts each
// marked record once more with its current values, and the failures reach the log at
// level 3 in one line a second at most.
TEST_F(NotifyTest, RefusedNotificationsArePostedAgainByTheTick) {
    // Level 3 is needed for the failure line counted at the end.
    ScopedLogLevel level(3);
    TDataIndex *quote = AddRecord('1', "600000", 0x101, 1, {kW1, kW2});
    TDataIndex *copy = AddRecord('2', "000001", 0x102, 0, {kW2});
    TDataIndex *neeq = AddNeeqRecord('9', "430001", 1, {kW2});
    TDataIndex *quiet = AddRecord('1', "600001", 0x101, 1, {kW1});
    const uint64_t failedBefore = refusedPosts_.Total();
    const auto start = std::chrono::steady_clock::now();
    env_.Refuse({kW2});
    Push(0x101, "600000", 3);
    Instrument(0x101, "600000").quote.last = 11.5;
    Push(0x101, "600000", 3);
    Push(0x102, "000001", 3);
    NotifyNeeqWindows(*neeq, false, &refusedPosts_);
    NotifyRealTimeWindows(*quiet, &refusedPosts_);
    // `kW2` refuses twice for `quote`, once for `copy` and once for `neeq`. The total is compared
    // with its earlier value, so it need not start at zero.
    EXPECT_EQ(refusedPosts_.Total() - failedBefore, 4u);
    EXPECT_EQ(Posts(), (std::vector<Post>{{kW1, 2025, 263, ListOf(quote)}, {kW1, 2025, 263, ListOf(quote)},
                                          {kW1, 2025, 263, ListOf(quiet)}}));
    EXPECT_TRUE(quote->RepostPending && copy->RepostPending && neeq->RepostPending);
    EXPECT_FALSE(quiet->RepostPending);

    env_.Refuse({});
    env_.ClearPosts();
    RepostMarkedNotices(store_, &refusedPosts_);
    // The notice goes to the record's whole window array again, so `kW1` gets it a second time
    // although it accepted the first. The two refusals of `quote` make one repost, and `quiet`
    // gets none.
    EXPECT_EQ(Posts(), (std::vector<Post>{{kW1, 2025, 263, ListOf(quote)},
                                          {kW2, 2025, 263, ListOf(quote)},
                                          {kW2, 2025, 263, ListOf(copy)},
                                          {kW2, 2025, 263, reinterpret_cast<intptr_t>(neeq->Neeq.get())}}));
    // Both refused pushes lead to a single notice, and the item it points to has the newer price
    // of 11.5.
    EXPECT_EQ(ExtendedAt(static_cast<const THostQuote *>(quote->NotifyList->Item(0))->Last), ExtendedOf(11.5));
    EXPECT_FALSE(quote->RepostPending || copy->RepostPending || neeq->RepostPending);
    env_.ClearPosts();
    RepostMarkedNotices(store_, &refusedPosts_);
    EXPECT_TRUE(Posts().empty()) << "posted once, then forgotten";

    // A window whose thread stopped reading is not posted to at all, and the record is
    // marked the same way.
    env_.Stall({kW1});
    env_.ClearPosts();
    Push(0x101, "600000", 3);
    EXPECT_EQ(Posts(), (std::vector<Post>{{kW2, 2025, 263, ListOf(quote)}}));
    EXPECT_TRUE(quote->RepostPending);
    env_.Stall({});
    env_.ClearPosts();
    RepostMarkedNotices(store_, &refusedPosts_);
    EXPECT_EQ(Posts(), (std::vector<Post>{{kW1, 2025, 263, ListOf(quote)}, {kW2, 2025, 263, ListOf(quote)}}));

    // The limit is one line a second, so exactly one can be expected only if the test ran within
    // that time. On a slow machine there may be more, and just the lower bound is checked.
    const bool withinASecond = std::chrono::steady_clock::now() - start < std::chrono::milliseconds(900);
    size_t lines = 0;
    for (const std::string &line : TodayLines())
        if (line.rfind("投递窗口消息失败", 0) == 0) {
            lines++;
            EXPECT_NE(line.find("次，行情通知将在下一秒重发"), std::string::npos) << line;
        }
    if (withinASecond) {
        EXPECT_EQ(lines, 1u);
    }
    EXPECT_GE(lines, 1u);
    EXPECT_TRUE(shown_.empty()) << "nothing reaches the message log";
}

} // namespace
} // namespace vs::testkit
