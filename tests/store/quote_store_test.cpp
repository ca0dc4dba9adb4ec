/*
 * Checks keyed storage of quote records and the choice between two stores. Records are handed to a
 * store through Add and later compared by pointer, which proves which object a lookup returns and
 * not just that the contents match. The last test reads a store from a second thread while the
 * main thread keeps adding to it.
 */
#include "store/quote_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

} // namespace
} // namespace vs
