#include "store/quote_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace vs {
namespace {

std::unique_ptr<TDataIndex> Record(char market, const std::string &code) {
    return NewDataIndex(StoreKind::RealTime, market, code, 0x101, 1);
}

TEST(QuoteStoreTest, KeysFoldOnlyAsciiCaseAndKeepTheWholeCode) {
    RecordStore store;
    const std::string longCode(50, '1');
    TDataIndex *first = store.Add(CodeKey('I', "hk00700"), Record('I', "hk00700"));
    TDataIndex *cut = store.Add(CodeKey('1', longCode), Record('1', longCode));
    EXPECT_EQ(store.Find("I|HK00700"), first);
    EXPECT_EQ(store.Find("i|hk00700"), first);
    EXPECT_EQ(store.Find(CodeKey('1', longCode)), cut);
    EXPECT_EQ(store.Find(CodeKey('1', longCode.substr(0, 34))), nullptr) << "the key is not the cut code";
    EXPECT_EQ(store.Find("I|HK00700 "), nullptr);
    EXPECT_EQ(store.Count(), 2);

    // A second record under a taken key is released; the first stays.
    EXPECT_EQ(store.Add("I|HK00700", Record('I', "HK00700")), first);
    EXPECT_EQ(store.Count(), 2);
    // The lower-case code belongs to the record added first; the rejected one was built with
    // HK00700.
    EXPECT_STREQ(store.Find("I|HK00700")->Code, "hk00700");

    std::vector<std::string> keys;
    store.ForEach([&](const std::string &key, TDataIndex *) { keys.push_back(key); });
    // The visit does not follow insertion order: the '1' key was added second but comes first.
    // Keys keep the case they were added with, although lookups ignore it.
    EXPECT_EQ(keys, (std::vector<std::string>{CodeKey('1', longCode), "I|hk00700"}));

    store.ReleaseAll();
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(store.Find("I|HK00700"), nullptr);
}

// A push looks up by market and code without building the key: the same answer as the key,
// for codes of every length (the index compares eight bytes at a time) and for the bytes
// next to the letters, which do not fold; bytes from 0x80 on are compared as they are.
TEST(QuoteStoreTest, LookupByMarketAndCodeMatchesTheKey) {
    RecordStore store;
    std::vector<std::pair<std::string, TDataIndex *>> filed;
    for (size_t length = 0; length <= 26; length++) {
        std::string code;
        for (size_t i = 0; i < length; i++) code += "aZ9@[`{|\xe1\xc1"[i % 10];
        filed.emplace_back(code, store.Add(CodeKey('h', code), Record('h', code)));
    }
    for (const auto &[code, record] : filed) {
        std::string upper = code, other = code;
        for (char &c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        EXPECT_EQ(store.Find('h', code), record) << code.size();
        EXPECT_EQ(store.Find('H', upper), record) << code.size();
        EXPECT_EQ(store.Find('H', CodeText(upper)), record) << code.size(); // the push path's padded form
        EXPECT_EQ(store.Find('h', CodeText(code)), record) << code.size();
        EXPECT_EQ(store.Find('1', CodeText(code)), nullptr) << code.size();
        if (!code.empty()) {
            EXPECT_EQ(store.Find('h', CodeText(code + "x")), nullptr) << code.size();
        }
        EXPECT_EQ(store.Find(CodeKey('H', upper)), record) << code.size();
        EXPECT_EQ(store.Find('1', code), nullptr) << code.size();
        if (code.empty()) continue;
        EXPECT_EQ(store.Find('h', code.substr(0, code.size() - 1) + "x"), nullptr) << code.size();
        EXPECT_EQ(store.Find('h', code + "x"), nullptr) << code.size();
        const char last = code.back();
        if ((last | 0x20) >= 'a' && (last | 0x20) <= 'z') continue;
        other.back() = static_cast<char>(last ^ 0x20); // '@' and '`', '[' and '{', 0xE1 and 0xC1 differ
        EXPECT_EQ(store.Find('h', other), nullptr) << code.size();
    }
    // Keys that are no code key: shorter than "<market>|" or with another second byte.
    TDataIndex *none = store.Add("", Record('1', ""));
    TDataIndex *one = store.Add("q", Record('1', "q"));
    TDataIndex *plain = store.Add("ab600000", Record('1', "ab600000"));
    EXPECT_EQ(store.Find(""), none);
    EXPECT_EQ(store.Find("Q"), one);
    EXPECT_EQ(store.Find("AB600000"), plain);
    EXPECT_EQ(store.Find('a', "600000"), nullptr);
    EXPECT_EQ(store.Count(), 30);
}

// Records are filed into the key order only when it is asked for: adds between walks,
// positions and counts in any mix give the answers of one ordered list kept on every add.
TEST(QuoteStoreTest, KeyOrderAfterAnyMixOfAddsAndOrderedReads) {
    RecordStore store;
    std::vector<std::string> reference; // upper-cased keys sort as the store folds them
    std::vector<int> numbers(3000);
    for (int i = 0; i < 3000; i++) numbers[static_cast<size_t>(i)] = i;
    std::mt19937 random(9);
    std::shuffle(numbers.begin(), numbers.end(), random);
    auto keyOf = [](int n) { return std::string(n % 3 ? "h|" : "1|") + (n % 2 ? "sz" : "SH") + std::to_string(n); };
    auto folded = [](std::string key) {
        for (char &c : key)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return key;
    };
    size_t next = 0;
    for (size_t batch : {size_t(1), size_t(2000), size_t(3), size_t(0), size_t(900), size_t(96)}) {
        for (size_t i = 0; i < batch && next < numbers.size(); i++, next++) {
            const std::string key = keyOf(numbers[next]);
            TDataIndex *record = store.Add(key, Record(key[0], key.substr(2)));
            reference.insert(std::lower_bound(reference.begin(), reference.end(), folded(key)), folded(key));
            EXPECT_EQ(store.Add(folded(key), Record(key[0], key.substr(2))), record) << "a taken key keeps its record";
        }
        ASSERT_EQ(store.Count(), static_cast<int32_t>(reference.size()));
        if (batch % 2) { // a position first, then the walk
            const std::string &probe = reference[random() % reference.size()];
            EXPECT_EQ(store.IndexOf(probe), std::lower_bound(reference.begin(), reference.end(), probe) - reference.begin());
        }
        std::vector<std::string> walked;
        store.ForEach([&](const std::string &key, TDataIndex *record) {
            walked.push_back(folded(key));
            EXPECT_EQ(store.Find(key), record);
        });
        ASSERT_EQ(walked, reference);
        for (size_t i = 0; i < reference.size(); i += 37) EXPECT_EQ(store.IndexOf(reference[i]), static_cast<int32_t>(i));
    }
    EXPECT_EQ(store.IndexOf("1|none"), -1);
    // Records not yet in the order are released too, and those kept are handed back.
    store.Add("9|LAST", Record('9', "LAST"));
    auto kept = store.ReleaseAllBut([](TDataIndex &record) { return record.Market == '9'; });
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_STREQ(kept[0]->Code, "LAST");
    EXPECT_EQ(store.Count(), 0);
    store.Add("9|x", Record('9', "x"));
    store.ReleaseAll(); // the sanitizer lanes check that the unordered record is freed
    EXPECT_EQ(store.Count(), 0);
}

// A walk on another thread (a repost after a refused post) files the host's new records
// into the key order while the host goes on adding: every walk is in order and sees at
// least the records added before it began (the thread sanitizer checks the guarding).
TEST(QuoteStoreTest, OrderedReadsWhileAnotherThreadAdds) {
    constexpr int kCodes = 4000;
    RecordStore store;
    std::atomic<int> filed{0};
    std::atomic<int> faults{0};
    std::thread walker([&] {
        while (filed.load(std::memory_order_acquire) < kCodes) {
            const int before = filed.load(std::memory_order_acquire);
            int seen = 0;
            std::string last;
            store.ForEach([&](const std::string &key, TDataIndex *) {
                if (seen++ > 0 && !(last < key)) faults++;
                last = key;
            });
            if (seen < before) faults++;
            if (before > 0 && store.IndexOf(CodeKey('2', std::to_string(100000))) != 0) faults++;
        }
    });
    for (int i = 0; i < kCodes; i++) {
        const std::string code = std::to_string(100000 + (i * 7919) % kCodes);
        store.Add(CodeKey('2', code), Record('2', code));
        filed.store(i + 1, std::memory_order_release);
    }
    walker.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(store.Count(), kCodes);
}

TEST(QuoteStoreTest, FunctionPicksTheStore) {
    QuoteStore stores;
    EXPECT_EQ(&stores.ForFunction(700000), &stores.FNeeqList);
    EXPECT_EQ(stores.KindForFunction(700000), StoreKind::Neeq);
    // The other function numbers tried here, 0 and -1 included, fall back to the real-time store.
    for (int32_t function : {600001, 600016, 500000, 600002, 0, -1}) {
        EXPECT_EQ(&stores.ForFunction(function), &stores.FRealList) << function;
        EXPECT_EQ(stores.KindForFunction(function), StoreKind::RealTime);
    }
    stores.FRealList.Add("1|600000", Record('1', "600000"));
    stores.FNeeqList.Add("9|430001", NewDataIndex(StoreKind::Neeq, '9', "430001", 0x10B, 1));
    stores.ReleaseAll();
    EXPECT_EQ(stores.FRealList.Count() + stores.FNeeqList.Count(), 0);
}

// A push looks a record up while the host files others: the record must be found every
// time (the thread sanitizer checks the guarding).
TEST(QuoteStoreTest, LookupsWhileAnotherThreadAdds) {
    RecordStore store;
    TDataIndex *pushed = store.Add("1|600000", Record('1', "600000"));
    std::atomic<bool> done{false};
    std::atomic<int> misses{0};
    std::thread push([&] {
        while (!done.load())
            if (store.Find("1|600000") != pushed) misses++;
    });
    // The step of 7 gives 3000 different codes, 300000 to 320993, so together with the pushed
    // record the count ends at 3001.
    for (int i = 0; i < 3000; i++) {
        const std::string code = std::to_string(300000 + i * 7);
        store.Add(CodeKey('2', code), Record('2', code));
    }
    done = true;
    push.join();
    EXPECT_EQ(misses.load(), 0);
    EXPECT_EQ(store.Count(), 3001);
}

// The index grows while pushes look up without a lock: every record filed before a
// lookup began is found, whatever table the reader is in, and every record found is the
// one filed under that code (the thread sanitizer checks the publication).
TEST(QuoteStoreTest, LookupsWithoutALockWhileTheIndexGrows) {
    constexpr int kCodes = 20000; // the index's table doubles nine times
    RecordStore store;
    std::vector<std::string> codes;
    for (int i = 0; i < kCodes; i++) codes.push_back(std::to_string(100000 + i));
    std::atomic<int> filed{0};
    std::atomic<int> wrong{0}, missing{0}, lookups{0};
    std::vector<std::thread> pushes;
    for (int t = 0; t < 3; t++)
        pushes.emplace_back([&, t] {
            unsigned at = static_cast<unsigned>(t) * 7919u;
            for (int done = filed.load(std::memory_order_acquire); done < kCodes; done = filed.load(std::memory_order_acquire)) {
                if (done == 0) continue;
                at = at * 1103515245u + 12345u;
                const std::string &code = codes[at % static_cast<unsigned>(done)];
                TDataIndex *record = store.Find('2', code);
                if (!record) missing++;
                else if (code != record->Code || record->Market != '2') wrong++;
                if (store.Find('1', code)) wrong++;
                lookups++;
            }
        });
    for (int i = 0; i < kCodes; i++) {
        store.Add(CodeKey('2', codes[i]), Record('2', codes[i]));
        filed.store(i + 1, std::memory_order_release);
    }
    for (std::thread &push : pushes) push.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(missing.load(), 0);
    EXPECT_GT(lookups.load(), 0);
    for (const std::string &code : codes) ASSERT_NE(store.Find(CodeKey('2', code)), nullptr) << code;
}

} // namespace
} // namespace vs
