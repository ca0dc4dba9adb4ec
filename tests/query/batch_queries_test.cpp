// The batch quote queries: splitting, grouping, one request per group (more beyond 4,000
// codes), the records appended, failed requests, and the refusals of the parallel form.
#include <algorithm>
#include <cstdio>

#include "query_fixture.h"

namespace vs {
namespace {

class BatchQueryTest : public QueryTest {
protected:
    void SetUp() override {
        QueryTest::SetUp();
        // Set after the base SetUp. The base TearDown puts the level back to 0, so it does not
        // reach later tests.
        gLogLevel = 3;
        list_ = vs_list_new();
    }
    void TearDown() override {
        vs_list_free(list_);
        QueryTest::TearDown();
    }
    std::vector<std::string> Log() { return testkit::LogTexts(logFile_); }
    bool LogHas(const std::string &text) {
        auto lines = Log();
        // The text must equal a whole log entry; a part of one is no match.
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    // "<market>,<code>" of each record in the list.
    std::vector<std::string> Records() {
        std::vector<std::string> out;
        // Both fields are length-prefixed texts: the code fills bytes 0 to 255 and the market
        // starts at 256.
        for (int32_t i = 0; i < list_->count; i++)
            out.push_back(ShortStringAt(list_->items[i], 256) + "," + ShortStringAt(list_->items[i], 0));
        return out;
    }
    // (type, codes) of each batch request.
    std::vector<std::pair<int32_t, std::vector<std::string>>> Requests() {
        std::vector<std::pair<int32_t, std::vector<std::string>>> out;
        for (const auto &call : fake_.BatchCalls()) out.emplace_back(call.marketType, call.codes);
        return out;
    }
    using Requested = std::vector<std::pair<int32_t, std::vector<std::string>>>;
    VsList *list_ = nullptr;
};

TEST_F(BatchQueryTest, GetPriceBatchSortsDropsDuplicatesAndAsksOncePerMarket) {
    // The input has the Shenzhen item first and the Shanghai item twice. After sorting and
    // dropping the repeat, one code is left per market, and the records follow the order of the
    // requests.
    ASSERT_EQ(provider_->GetPriceBatch(&list_, "|2,000001|1,600000|1,600000|"), 0);
    EXPECT_EQ(Requests(), (Requested{{0x101, {"600000"}}, {0x102, {"000001"}}})) << "Shanghai first: the items are sorted";
    EXPECT_EQ(Records(), (std::vector<std::string>{"1,600000", "2,000001"}));
    EXPECT_EQ(ExtendedAt(list_->items[0], 560), 7.52);
    EXPECT_EQ(ExtendedAt(list_->items[1], 560), 10.85);
    EXPECT_EQ(ExtendedAt(list_->items[0], 688), 7.51) << "bid 1";
    EXPECT_TRUE(LogHas("取实时行情: 市场：1 代码串: 600000|"));
    EXPECT_TRUE(LogHas("取实时行情成功: 市场：1 数量: 1"));
    // One code was asked in this market, yet the line says 2: the number is the length of the list
    // so far, not the size of the group.
    EXPECT_TRUE(LogHas("取实时行情成功: 市场：2 数量: 2"));

    VsList *none = nullptr;
    // A pointer to a null list and a null pointer are both refused with -1, before a list is
    // needed.
    EXPECT_EQ(provider_->GetPriceBatch(&none, "|1,600000|"), -1);
    EXPECT_EQ(provider_->GetPriceBatch(nullptr, "|1,600000|"), -1);
}

TEST_F(BatchQueryTest, FailedRequestGivesRecordsWithCodeAndMarketOnly) {
    fake_.SetBatchResult(-5);
    // A failed request is not a failed call: the result is still 0 and the caller gets a record
    // for each code it asked for.
    ASSERT_EQ(provider_->GetPriceBatch(&list_, "|1,600000|1,600001|"), 0);
    ASSERT_EQ(Records(), (std::vector<std::string>{"1,600000", "1,600001"}));
    for (int32_t i = 0; i < list_->count; i++) {
        const auto *bytes = static_cast<const unsigned char *>(list_->items[i]);
        // The code takes 256 bytes and the one-character market two more, so from byte 258 on a
        // record without a quote must be zero.
        for (size_t b = 258; b < sizeof(THostQuote); b++) ASSERT_EQ(bytes[b], 0) << "byte " << b;
    }
    EXPECT_TRUE(LogHas("取实时行情失败: 市场：1 数量: 2返回值: -5"));
}

TEST_F(BatchQueryTest, GetPriceBatchGroupsByEachCodesOwnMarketType) {
    // Hong Kong codes of two boards in one Stock Connect market: asking the type of one
    // code for the whole market would send the growth-board code to the main board.
    provider_->Settings().HGTGetHqFromHK = true;
    fake_.SetMarketStatus(0x502, 6);
    fake_.SetMarketStatus(0x503, 6);
    fake_.SetHongKongCodes(0x502, {"00700"});
    fake_.SetHongKongCodes(0x503, {"08001"});
    ASSERT_EQ(provider_->GetPriceBatch(&list_, "|I,08001|I,00700|"), 0);
    EXPECT_EQ(Requests(), (Requested{{0x502, {"00700"}}, {0x503, {"08001"}}}));
}

TEST_F(BatchQueryTest, MoreThan4000CodesAreAskedInRequestsOfAtMost4000InOrder) {
    fake_.SetBatchResult(-1); // records carry the codes, so their order shows
    std::string items = "|";
    // 4001 codes are one more than a request may hold. All have six digits, so sorting them as
    // text keeps their numeric order, from 100000 to 104000.
    for (int i = 0; i < 4001; i++) {
        char code[8];
        std::snprintf(code, sizeof code, "%06d", 100000 + i);
        items += std::string("1,") + code + "|";
    }
    ASSERT_EQ(provider_->GetPriceBatch(&list_, items.c_str()), 0);
    auto requests = fake_.BatchCalls();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].codes.size(), 4000u);
    EXPECT_EQ(requests[0].codes.front(), "100000");
    EXPECT_EQ(requests[1].codes, std::vector<std::string>{"104000"});
    ASSERT_EQ(list_->count, 4001);
    // Items 3999 and 4000 lie on both sides of the split, so a lost, repeated or swapped code at
    // the border would show here.
    EXPECT_EQ(ShortStringAt(list_->items[3999], 0), "103999");
    EXPECT_EQ(ShortStringAt(list_->items[4000], 0), "104000");
}

TEST_F(BatchQueryTest, BatchExGroupsByMarketTypeAndMarketItemInFirstSeenOrder) {
    FakeInstrument option;
    option.marketType = 0xD01;
    option.apiCode = "10000001";
    option.quote.last = 0.25;
    fake_.SetInstrument(option);
    fake_.SetMarketStatus(0xD01, 6);
    // The three texts are read in parallel: the third item is market 1, code 10000001, function
    // 500000. It gets its own group, as its type is 0xD01 although its market is 1. The fourth
    // item repeats the first and is dropped. The groups are not sorted, so Shenzhen stays first.
    ASSERT_TRUE(provider_->GetPriceFromServerBatchEX("|2|1|1|2|", "|000001|600000|10000001|000001|",
                                                     "|600001|600001|500000|600001|", &list_));
    EXPECT_EQ(Requests(), (Requested{{0x102, {"000001"}}, {0x101, {"600000"}}, {0xD01, {"10000001"}}}));
    EXPECT_EQ(Records(), (std::vector<std::string>{"2,000001", "1,600000", "1,10000001"}));
    EXPECT_TRUE(LogHas("[GetPriceFromServerBatchEX3]订阅实时,市场:上海L1 深圳L1订阅串:市场:[|2|1|1|2|]代码[|000001|600000|"
                       "10000001|000001|]类型[|600001|600001|500000|600001|]"));
    EXPECT_TRUE(LogHas("批量取实时行情成功: 市场：258 数量: 1"));
    // The log prints the type in decimal, 0xD01 as 3329, and again the length of the whole list.
    EXPECT_TRUE(LogHas("批量取实时行情成功: 市场：3329 数量: 3"));

    // A positive result counts as a failure too, and the call still returns true. The list is not
    // emptied between calls: three records plus the new one make the 4 in the log.
    fake_.SetBatchResult(7);
    ASSERT_TRUE(provider_->GetPriceFromServerBatchEX("|1|", "|600000|", "|600001|", &list_));
    EXPECT_TRUE(LogHas("[GetPriceFromServerBatchEX4]批量取实时行情失败: 市场：257 数量: 4返回值: 7"));
}

TEST_F(BatchQueryTest, BatchExRefusesEmptyInputsAMissingListAndMismatchedCounts) {
    struct Case {
        const char *markets, *codes, *functions;
        bool list;
        const char *text, *logged; // logged: null for no line
    } cases[] = {
        {"", "|600000|", "|600001|", true, "取行情失败，代码或者市场为空\r市场：#0,代码：|600000|",
         "[GetPriceFromServerBatchEX1]订阅实时,市场:上海L1 深圳L1订阅串:市场:[]代码[|600000|]类型[|600001|]"
         "取行情失败，代码或者市场为空\r市场：#0,代码：|600000|"},
        {"|1|", nullptr, "|600001|", true, "取行情失败，代码或者市场为空\r市场：|1|,代码：", nullptr},
        {"|1|", "|600000|", "|600001|", false, "HQList传递为空!",
         "[GetPriceFromServerBatchEX2]订阅实时,市场:上海L1 深圳L1订阅串:市场:[|1|]代码[|600000|]类型[|600001|]"
         "HQList传递为空!"},
        {"|1|1|2|", "|600000|600001|000001|", "|600001|600001|", true,
         "GetPriceFromServerBatchEX出错，错误信息：传入参数数量不符。 市场数量：3 代码数量：3 功能号数量：2", nullptr},
    };
    for (const Case &c : cases) {
        // Emptied for each case, so the comparison below also proves that a refusal reports
        // exactly one text.
        sink_.texts.clear();
        VsList *none = nullptr;
        EXPECT_FALSE(provider_->GetPriceFromServerBatchEX(c.markets, c.codes, c.functions, c.list ? &list_ : &none));
        EXPECT_EQ(sink_.texts, std::vector<std::string>{c.text});
        if (c.logged) {
            EXPECT_TRUE(LogHas(c.logged)) << c.logged;
        }
    }
    // The refusals come before any work: no request has gone out and the list is still empty.
    EXPECT_TRUE(fake_.BatchCalls().empty());
    EXPECT_EQ(list_->count, 0);
    // Through the table: the truth value in the low byte.
    EXPECT_EQ(object_->table->GetPriceFromServerBatchEX(object_, "|1|", "|600000|", &list_, "|600001|"), 1);
    // Two markets against one code is a count mismatch, so the result is 0.
    EXPECT_EQ(object_->table->GetPriceFromServerBatchEX(object_, "|1|1|", "|600000|", &list_, "|600001|"), 0);
}

} // namespace
} // namespace vs
