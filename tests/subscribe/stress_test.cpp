// Pushes from four quote API threads over 1,000 codes while the host subscribes (real-time,
// time-sharing and rise/fall speed), subscribes again, switches output modes, registers and
// detaches windows, reads minute lines in place, and a fifth
// thread breaks and restores the connections (each reconnect renews the subscriptions).
// Afterwards every record holds the last values pushed for it, whole. Under the thread
// sanitizer the run must stay silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "subscription_fixture.h"
#include "support/extended.h"
#include "support/log_writer.h"

namespace vs {
namespace {

using testkit::SubscriptionTest;

constexpr int kCodes = 1000;
constexpr int kPushers = 4;
constexpr int kMinPushes = 200000;

std::string CodeOf(int index) { return std::to_string(600000 + index); }

// The values of push number seq of a code: every field follows from seq, so a record
// mixed from two pushes shows.
void SetValues(testkit::FakeInstrument &i, int32_t seq) {
    const double last = 1000.0 + seq;
    i.quote.last = last;
    i.quote.open = last + 0.5;
    i.quote.high = last + 0.25;
    i.quote.low = last - 0.25;
    i.quote.prevClose = 999;
    i.quote.volume = seq;
    i.quote.amount = seq * 2.0;
    i.quote.minuteIndex = std::min(seq / 1000, 240); // a code's minutes only move on
    i.bids = {{last - 0.5, static_cast<uint32_t>(seq)}};
    i.asks = {{last + 0.75, static_cast<uint32_t>(seq + 1)}};
}

class StressTest : public SubscriptionTest {};

TEST_F(StressTest, PushesSubscriptionsAndReconnectsTogether) {
    Ready({0x101, 0x102, 0x303});
    for (int c = 0; c < kCodes; c++) {
        testkit::FakeInstrument &i = Instrument(0x101, CodeOf(c));
        SetValues(i, 0);
        fake_.SetInstrument(i);
    }
    env_->recordPosts = false;
    gLogLevel = 0;
    veloapi::ConnectCallback connect = fake_.ConnectCallback();
    ASSERT_NE(connect, nullptr);
    connect(0x101, 1, 6);
    connect(0x102, 1, 6);
    connect(0x303, 1, 6);
    // The first subscriptions give the pushers' callback.
    ASSERT_EQ(Subscibe("1," + CodeOf(0) + "|", 600001), 0);
    veloapi::PushCallback callback = fake_.LastPushCallback();
    ASSERT_NE(callback, nullptr);

    std::atomic<bool> hostDone{false}, connectionsDone{false}, stop{false};
    std::atomic<int> pushes{0};
    std::vector<int32_t> lastSeq(kCodes, 0);

    // Each pusher owns every fourth code, so a code's pushes arrive in order.
    auto pusher = [&](int id) {
        uint32_t state = 12345u + id;
        int32_t seq = 0;
        while (!stop.load()) {
            state = state * 1664525u + 1013904223u;
            const int c = id + kPushers * static_cast<int>((state >> 8) % (kCodes / kPushers));
            const int32_t next = ++seq;
            fake_.Change(0x101, CodeOf(c), [&](testkit::FakeInstrument &i) { SetValues(i, next); });
            fake_.Push(0x101, CodeOf(c), (state >> 4) & 1 ? 3 : 5, callback);
            lastSeq[c] = next;
            pushes++;
        }
        // The last word: one push of each kind for every own code, once the host and the
        // reconnects are done (a renewal's snapshot may carry values older than a push).
        while (!hostDone.load() || !connectionsDone.load()) std::this_thread::yield();
        for (int c = id; c < kCodes; c += kPushers) {
            const int32_t next = ++seq;
            fake_.Change(0x101, CodeOf(c), [&](testkit::FakeInstrument &i) { SetValues(i, next); });
            fake_.Push(0x101, CodeOf(c), 3, callback);
            fake_.Push(0x101, CodeOf(c), 5, callback);
            lastSeq[c] = next;
            pushes += 2;
        }
    };

    auto connections = [&] {
        int cycle = 0;
        while (!hostDone.load()) {
            const int32_t type = (cycle++ % 3 == 0) ? 0x102 : 0x101;
            connect(type, 1, -1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            connect(type, 1, 6);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        connectionsDone = true;
    };

    std::vector<std::thread> threads;
    for (int id = 0; id < kPushers; id++) threads.emplace_back(pusher, id);
    threads.emplace_back(connections);

    // The host: passes over all codes in batches, until the pushers have done their share.
    const uint32_t windows[] = {101, 102, 103, 104};
    int64_t pointsRead = 0;
    int pass = 0;
    do {
        for (int start = 0; start < kCodes; start += 50) {
            std::string list, markets = "1|", codes;
            for (int c = start; c < start + 50; c++) {
                list += "1," + CodeOf(c) + "|";
                if (c % 5 == 0) codes += CodeOf(c) + "|";
            }
            const uint32_t window = windows[(start / 50 + pass) % 4];
            EXPECT_EQ(Subscibe(list, 600001, window, 1, 1), 0);
            EXPECT_EQ(Subscibe(list, 600016, windows[(start / 50 + pass + 1) % 4], 1, 0), 0);
            if (pass % 2 == 1) {
                EXPECT_EQ(SubscribeEx(markets.c_str(), codes.c_str(), "600001|", 0, 0), 0);
            }
            if (start % 200 == 0) {
                EXPECT_EQ(Subscibe(list, 600002, window, 1, 1), 0);
                EXPECT_EQ(Subscibe("300|" + list, 600019, window, 1, 0), 0);
            }
            // The host reads a minute line in place while pushes extend it and
            // GetMinuteList rewrites its last point: the points below the last stay put.
            if (const VsList *line = provider_->GetMinuteList('1', CodeOf(start).c_str())) {
                const int32_t count = __atomic_load_n(&line->count, __ATOMIC_ACQUIRE);
                void *const *items = __atomic_load_n(&line->items, __ATOMIC_ACQUIRE);
                int32_t previous = 93000;
                for (int32_t i = 0; i + 1 < count; i++) {
                    const int32_t time = static_cast<const MinutePoint *>(items[i])->Time;
                    EXPECT_TRUE(time >= previous && time <= 150000) << i << ": " << time;
                    previous = time;
                    pointsRead++;
                }
            }
            provider_->UnBookFunc(markets.c_str(), codes.c_str(), window);
        }
        pass++;
    } while (pushes.load() < kMinPushes || pass < 2);
    stop = true;
    hostDone = true;
    for (std::thread &t : threads) t.join();
    EXPECT_GE(pushes.load(), kMinPushes);
    EXPECT_GT(pointsRead, 0) << "minute lines were read while they grew";

    // Every record holds the last values pushed for it, from one push.
    for (int c = 0; c < kCodes; c++) {
        TDataIndex *record = Real("1|" + CodeOf(c));
        ASSERT_NE(record, nullptr) << c;
        std::lock_guard<RecordLock> lock(record->Lock);
        const TQuoteRecord &q = *record->Quote;
        const double last = 1000.0 + lastSeq[c];
        ASSERT_EQ(q.Last, last) << c;
        ASSERT_EQ(q.Open, last + 0.5) << c;
        ASSERT_EQ(q.High, last + 0.25) << c;
        ASSERT_EQ(q.Low, last - 0.25) << c;
        ASSERT_EQ(q.Volume, static_cast<double>(lastSeq[c])) << c;
        ASSERT_EQ(q.Amount, lastSeq[c] * 2.0) << c;
        ASSERT_EQ(q.BidPrice[0], last - 0.5) << c;
        ASSERT_EQ(q.BidVolume[0], static_cast<uint32_t>(lastSeq[c])) << c;
        ASSERT_EQ(q.AskPrice[0], last + 0.75) << c;
        ASSERT_EQ(q.AskVolume[0], static_cast<uint32_t>(lastSeq[c] + 1)) << c;
        // A window still registered in mode 1 reads the same values in its THostQuote.
        bool told = false;
        for (uint32_t w : record->RealTimeWindows) told = told || w != 0;
        if (told && record->OutputMode == 1) {
            ASSERT_EQ(record->NotifyList->Count(), 1) << c;
            const auto *host = static_cast<const THostQuote *>(record->NotifyList->Item(0));
            uint8_t expected[kExtendedSize];
            DoubleToExtended(last, expected);
            ASSERT_EQ(std::memcmp(host->Last, expected, kExtendedSize), 0) << c;
        }
    }
    EXPECT_EQ(SubKeys().size(), static_cast<size_t>(kCodes)); // 600016 subscribes under 600001
    EXPECT_GT(env_->postCount.load(), 0u);
}

} // namespace
} // namespace vs
