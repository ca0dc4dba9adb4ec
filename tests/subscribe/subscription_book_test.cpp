// The subscription book's key lists under concurrent writers: the host's thread subscribes
// while a renewal walks the keys on a quote API thread.
#include "subscribe/subscription_book.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vs {
namespace {

TEST(SubscriptionBookTest, ConcurrentAddsKeepEveryKeyOnce) {
    SubscriptionBook book;
    constexpr int kPerThread = 3000;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Every thread adds the shared keys and its own.
                book.AddSubKey("1|" + std::to_string(600000 + i) + "|600001", 0x101);
                book.AddSubKey("2|" + std::to_string(t * kPerThread + i) + "|600001", 0x102);
                if (i % 100 == 0) book.SubKeys(); // a renewal's walk meanwhile
            }
        });
    for (std::thread &t : threads) t.join();
    const std::vector<SubscriptionBook::SubKey> keys = book.SubKeys();
    std::set<std::string> distinct;
    for (const auto &k : keys) distinct.insert(k.key);
    EXPECT_EQ(keys.size(), distinct.size()) << "no key twice";
    EXPECT_EQ(keys.size(), static_cast<size_t>(kPerThread * 5));
    EXPECT_FALSE(book.AddSubKey("1|600000|600001", 0x201)) << "an existing key is not added again";
}

} // namespace
} // namespace vs
