// The real-time queries against an in-process quote API: fresh fetches, store copies, short
// forms, list queries and their failures.
#include <stdexcept>

#include "query_fixture.h"

namespace vs {
namespace {

// Sets up known prices, asks the provider, then checks the return code, the bytes left in the
// caller's buffer and the texts collected in sink_. Fetching queries take their values from fake_,
// which also records the requests it gets. Cached queries read records placed by Store(), whose
// price of 7.77 for 600000 differs from the 7.52 a fetch gives, so a test can tell where a value
// came from. Buffers are often preset with a marker byte to tell written bytes from untouched
// ones. List queries append to a list the caller creates and frees, and the walk tests count
// requests to see where a walk stopped.
TEST_F(QueryTest, GetPriceFetchesFreshInTheFullAndTheShortForm) {
    TQuoteRecord full;
    // With the marker bytes in place, the zeros expected below in FuturesValue and Lock must have
    // been written by the call.
    std::memset(&full, 0xAB, sizeof(full));
    ASSERT_EQ(provider_->GetPrice('1', "600000", &full, 1), 0);
    EXPECT_EQ(full.Market, '1');
    EXPECT_STREQ(full.Code, "600000");
    EXPECT_EQ(full.Last, 7.52);
    EXPECT_EQ(full.Volume, 123456.0);
    EXPECT_EQ(full.BidPrice[1], 7.50);
    EXPECT_EQ(full.AskVolume[1], 400u);
    EXPECT_EQ(full.FuturesValue, 0.0); // not a futures market
    EXPECT_EQ(full.Lock, 0u);

    // Kind 2 asks for the short form, yet the buffer has the full size so that the byte just past
    // the short form can be checked. The short form has to match the start of the full record byte
    // for byte.
    unsigned char shortForm[VS_QUOTE_RECORD_SIZE];
    std::memset(shortForm, 0xCD, sizeof(shortForm));
    ASSERT_EQ(provider_->GetPrice('1', "600000", shortForm, 2), 0);
    EXPECT_EQ(std::memcmp(shortForm, &full, VS_QUOTE_RECORD_SHORT_SIZE), 0);
    EXPECT_EQ(shortForm[VS_QUOTE_RECORD_SHORT_SIZE], 0xCD); // nothing beyond the short form
}

TEST_F(QueryTest, NotReadyMarketAnswersMinusOneWithItsText) {
    TQuoteRecord record;
    // The text prints the market type in decimal: 3 * 256 + 4 = 772.
    EXPECT_EQ(provider_->GetPrice('c', "cu2603", &record, 1), -1);
    ASSERT_EQ(sink_.texts.size(), 1u);
    EXPECT_EQ(sink_.texts[0], "市场772还未初始化!请稍等再查询"); // 0x304
}

TEST_F(QueryTest, GetHostPriceFillsTheHostRecordFromTheQuoteApi) {
    THostQuote record;
    std::memset(&record, 0xEE, sizeof(record));
    ASSERT_EQ(provider_->GetHostPrice('2', "000001", &record, 1), 0);
    EXPECT_EQ(ShortStringAt(&record, 0), "000001");
    EXPECT_EQ(ShortStringAt(&record, 258), "000001");
    EXPECT_EQ(ShortStringAt(&record, 256), "2");
    EXPECT_EQ(ShortStringAt(&record, 514), "平安银行");
    EXPECT_EQ(ShortStringAt(&record, 1058), "0");
    EXPECT_DOUBLE_EQ(ExtendedAt(&record, 560), 10.85);
    EXPECT_DOUBLE_EQ(ExtendedAt(&record, 1008), 8.25);
    // The entries lie 16 bytes apart, so this reads the second one of the row that starts at 928.
    EXPECT_DOUBLE_EQ(ExtendedAt(&record, 928 + 16), 400);
    EXPECT_EQ(provider_->GetHostPrice('2', "000001", nullptr, 1), -1);
}

TEST_F(QueryTest, CachedCopiesComeFromTheStoreWithTheLockSlotOnlyInTheFullForm) {
    TDataIndex *record = Store('1', "600000", 0x101, 7.77);
    TQuoteRecord full;
    ASSERT_EQ(provider_->GetCachedPrice('1', "600000", &full, 1), 0);
    EXPECT_EQ(full.Last, 7.77);
    EXPECT_EQ(full.Lock, record->Quote->Lock);
    EXPECT_NE(full.Lock, 0u);
    unsigned char shortForm[VS_QUOTE_RECORD_SHORT_SIZE];
    ASSERT_EQ(provider_->GetCachedPrice('1', "600000", shortForm, 0), 0);
    // The lock slot lies inside the short form, so it has to read 0 there rather than be left out.
    // It is copied out with memcpy because a byte buffer promises no alignment for a uint32_t.
    uint32_t lock;
    std::memcpy(&lock, shortForm + 456, 4);
    EXPECT_EQ(lock, 0u);
    TQuoteRecord miss;
    std::memset(&miss, 0x11, sizeof(miss));
    EXPECT_EQ(provider_->GetCachedPrice('1', "600036", &miss, 1), -1);
    EXPECT_EQ(miss.Last, 0.0); // zeroed
}

TEST_F(QueryTest, CachedHostPriceCarriesTheRequestsCodeAndTheTwoLongFormValues) {
    Store('1', "600000", 0x101, 7.77);
    gLogLevel = 3;
    THostQuote full;
    ASSERT_EQ(provider_->GetCachedHostPrice('1', "600000", &full, 2), 0); // any kind but 0: full form
    EXPECT_DOUBLE_EQ(ExtendedAt(&full, 560), 7.77);
    EXPECT_DOUBLE_EQ(ExtendedAt(&full, 1360), 3.25);
    EXPECT_DOUBLE_EQ(ExtendedAt(&full, 1376), -1.5);
    EXPECT_EQ(ShortStringAt(&full, 514), "浦发银行");
    unsigned char shortForm[VS_HOST_QUOTE_SIZE];
    std::memset(shortForm, 0x5A, sizeof(shortForm));
    ASSERT_EQ(provider_->GetCachedHostPrice('1', "600000", shortForm, 0), 0);
    // The compare stops nine bytes into the name that starts at 514. Bytes of the full record that
    // a query leaves alone would be indeterminate, since that buffer was not preset.
    EXPECT_EQ(std::memcmp(shortForm, &full, 523), 0);
    EXPECT_EQ(shortForm[VS_HOST_QUOTE_SHORT_SIZE], 0x5A);

    EXPECT_EQ(provider_->GetCachedHostPrice('1', "600036", &full, 1), -1);
    auto lines = testkit::LogTexts(logFile_);
    // The log gives the position found in the store: 0 for the one stored record, -1 for the code
    // that is missing.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "查询4001|600000Index:0"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "查询4001|600036Index:-1"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "索引不存在....."), lines.end());
}

TEST_F(QueryTest, ListQueriesAppendABlockPerEntryFoundOrNot) {
    Store('1', "600000", 0x101, 7.77);
    VsList *list = vs_list_new();
    ASSERT_EQ(provider_->GetCachedPriceList("1,600000|1,600036|", &list), 0);
    ASSERT_EQ(list->count, 2);
    EXPECT_EQ(static_cast<TQuoteRecord *>(list->items[0])->Last, 7.77);
    EXPECT_EQ(static_cast<TQuoteRecord *>(list->items[1])->Last, 0.0);
    // The leading bar makes an empty item, which adds no block, and the last item needs no closing
    // bar. Since the same list is passed again, its count goes from 2 to 3.
    ASSERT_EQ(provider_->GetCachedHostPriceList("|1,600000", &list), 0);
    ASSERT_EQ(list->count, 3);
    EXPECT_DOUBLE_EQ(ExtendedAt(list->items[2], 560), 7.77);
    vs_list_free(list);
    // The list queries do not create a list: a null list and a null pointer to one are both
    // refused, even though the code is in the store.
    VsList *none = nullptr;
    EXPECT_EQ(provider_->GetCachedPriceList("1,600000|", &none), -1);
    EXPECT_EQ(provider_->GetCachedHostPriceList("1,600000|", nullptr), -1);
}

TEST_F(QueryTest, GetPriceFromServerWalksParallelListsAndStopsAtANotReadyMarket) {
    VsList *list = vs_list_new();
    // The market list is shorter: its last item serves the rest; the third code's market
    // is not ready.
    EXPECT_EQ(provider_->GetPriceFromServer(&list, "1|2|c|", "600000|000001|cu2603|"), -1);
    ASSERT_EQ(list->count, 2);
    EXPECT_EQ(static_cast<TQuoteRecord *>(list->items[0])->Last, 7.52);
    EXPECT_EQ(static_cast<TQuoteRecord *>(list->items[1])->Last, 10.85);
    EXPECT_EQ(sink_.texts.back(), "市场772还未初始化!请稍等再查询");

    sink_.texts.clear();
    // An empty market list is reported through the text but still answers 0, unlike a failure met
    // during the walk.
    EXPECT_EQ(provider_->GetPriceFromServer(&list, "", "600000|"), 0);
    EXPECT_EQ(sink_.texts.back(), "取行情失败，代码或者市场为空\r市场：#0,代码：600000|");
    // An empty market item is a failure inside the walk.
    EXPECT_EQ(provider_->GetPriceFromServer(&list, "1||", "600000|000001|"), -1);
    // The text shows just the head of the code list, its first ten characters.
    EXPECT_EQ(sink_.texts.back(), "取行情异常.市场:1 代码:600000|000");
    // Two records come from the first call, none from the second, and one from the third, which
    // added 600000 before it met the empty market item.
    EXPECT_EQ(list->count, 3);
    vs_list_free(list);
}

TEST_F(QueryTest, PrefetchPricesAsksEveryCodeAndStopsAtANotReadyMarket) {
    fake_.ClearCalls();
    EXPECT_EQ(provider_->PrefetchPrices(0, "1,600000|2,000001|"), 0);
    EXPECT_EQ(fake_.StockInfoRequests().size(), 2u);
    EXPECT_EQ(provider_->PrefetchPrices(0, "c,cu2603|1,600000|"), -1);
    // The count still stands at 2 from the first call: 600000 comes after the market that is not
    // ready and is not reached.
    EXPECT_EQ(fake_.StockInfoRequests().size(), 2u);
}

TEST_F(QueryTest, PrefetchStopsOnlyAtAFailureNotAtGetPricesOwnAnswer) {
    // A code subscribed as an option has its record's type 0xD01, which is not ready,
    // while the walk checks 0x101: GetPrice answers -1 and the walk goes on.
    Store('1', "10004001", 0xD01, 0.31);
    fake_.ClearCalls();
    EXPECT_EQ(provider_->PrefetchPrices(0, "1,10004001|1,600000|"), 0);
    EXPECT_EQ(fake_.StockInfoRequests().size(), 1u); // 600000 was fetched
    // 0xD01 in decimal is 13 * 256 + 1 = 3329.
    EXPECT_EQ(sink_.texts.back(), "市场3329还未初始化!请稍等再查询");
}

// A failed fill ends the walk: the codes after it are not asked for.
TEST_F(QueryTest, PrefetchStopsAtAFailedFill) {
    // The not-ready text's dialog fails once: GetPrice's fill of 10004001 fails.
    class FailingDialog : public ForwardingEnv {
    public:
        using ForwardingEnv::ForwardingEnv;
        void ShowMessageDialog(const std::string &) override {
            // Only the first dialog throws, so a later one, such as for the report of the failed
            // fill, gets through.
            if (failures_++ == 0) throw std::runtime_error("dialog failed");
        }

    private:
        int failures_ = 0;
    } failing(*env_);
    // Declared after the environment it installs, so it is destroyed first and never leaves a
    // dangling one in place.
    ScopedEnv scope(&failing);
    Store('1', "10004001", 0xD01, 0.31);
    // Texts have to go to the dialog for the injected exception to occur.
    __atomic_store_n(&object_->FShowMessage, 1, __ATOMIC_RELAXED);
    fake_.ClearCalls();
    // The same list answered 0 in the previous test; here the exception turns the first code into
    // a failure that ends the walk.
    EXPECT_EQ(provider_->PrefetchPrices(0, "1,10004001|1,600000|"), -1);
    EXPECT_TRUE(fake_.StockInfoRequests().empty()) << "600000 is not fetched";
    EXPECT_EQ(sink_.texts.back(), "转换结构体出错, 结构体大小0");
    __atomic_store_n(&object_->FShowMessage, 0, __ATOMIC_RELAXED);
}

TEST_F(QueryTest, ANullRecordIsAFailedFill) {
    EXPECT_EQ(provider_->GetPrice('1', "600000", nullptr, 1), -1);
    EXPECT_EQ(provider_->GetCachedPrice('1', "600000", nullptr, 1), -1);
    // One report per call, with size 0 because there was no record to fill.
    EXPECT_EQ(sink_.texts, (std::vector<std::string>{"转换结构体出错, 结构体大小0", "转换结构体出错, 结构体大小0"}));
    EXPECT_EQ(provider_->GetHostPrice('1', "600000", nullptr, 1), -1); // checked first, silently
    EXPECT_EQ(provider_->GetCachedHostPrice('1', "600000", nullptr, 1), -1);
    EXPECT_EQ(sink_.texts.size(), 2u);
}

TEST_F(QueryTest, GetNeeqQuoteCopiesTheNeeqBlockOnlyForMarketNine) {
    // The record is filed by hand under market, bar and code. Add returns the stored record, so
    // the price set next is the one the query finds.
    TDataIndex *record = provider_->Store().FNeeqList.Add(
        "9|430047", NewDataIndex(StoreKind::Neeq, '9', "430047", 0x10B, 1));
    record->Neeq->Last = 12.3;
    unsigned char host[VS_NEEQ_RECORD_SIZE];
    std::memset(host, 0x77, sizeof(host));
    ASSERT_EQ(provider_->GetNeeqQuote('9', "430047", host), 0);
    EXPECT_EQ(std::memcmp(host, record->Neeq.get(), VS_NEEQ_RECORD_SIZE), 0);
    std::memset(host, 0x77, sizeof(host));
    EXPECT_EQ(provider_->GetNeeqQuote('1', "430047", host), -1);
    // The OR of the four bytes is 0 only if each of them is 0.
    EXPECT_EQ(host[0] | host[1] | host[2] | host[3], 0); // only the first word is cleared
    EXPECT_EQ(host[4], 0x77);
}

} // namespace
} // namespace vs
