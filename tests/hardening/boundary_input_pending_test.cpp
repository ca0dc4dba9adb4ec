// Bad input at the host boundary for the batch and time-sharing operations and the
// time-sharing and rise/fall-speed subscriptions: the same table as
// boundary_input_test.cpp, for the operations that were built last.
#include <gtest/gtest.h>

#include <climits>

#include "boundary_calls.h"

namespace vs::hardening {
namespace {

// Going through uint8_t keeps a market character above 127 from being sign-extended where char is
// signed: M('\xff') is 255, and M('1') is 49.
uintptr_t M(char market) { return static_cast<uint8_t>(market); }
// The uint32_t step keeps the 32-bit pattern and fills a wider uintptr_t with zeros, so INT_MIN
// travels as 0x80000000 and not as a sign-extended word.
uintptr_t I(int32_t v) { return static_cast<uint32_t>(v); }

// Expected from BatchEX when markets are empty or codes are null. The result is then 0, which for
// this operation means failure, and the list gains no item.
const char kEmptyQuote[] = "取行情失败，代码或者市场为空";
// Expected from GetMinuteData for the same two faults, but with the result -1, because 0 is this
// operation's success.
const char kEmptyMinute[] = "取分时行情失败，代码或者市场为空";
// BatchEX gives this text both for a null list variable and for a variable that holds no list.
// GetPriceBatch and GetMinuteData answer those two cases with -1 and their rows name no text.
const char kNoList[] = "HQList传递为空!";
// Its row passes three markets, three codes and two functions, so the counts 3, 3 and 2 disagree
// and the list must stay empty.
const char kCounts[] = "GetPriceFromServerBatchEX出错，错误信息：传入参数数量不符。";

// Puts market 1, code 600000 in the store before the rows run. The "subscribed code" rows of
// GetMinuteList and GetAuxList expect an object because of it.
class BoundaryPendingInputTest : public BoundaryTest {
protected:
    void SetUp() override {
        BoundaryTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no row is run against a
        // missing provider.
        ASSERT_NE(Start(), nullptr);
        // The typed call takes its last three arguments in the reverse of the rows' order: here 0
        // is the auto-unsubscribe flag, 1 the output mode and quoteWindow_ the receiver, while a
        // row gives window, mode, flag.
        ASSERT_EQ(table_->subscibe(provider_, "1,600000|", 600001, 0, 1, quoteWindow_), 0);
        Drain();
    }
};

// The rows share one provider and what it stores, so their order is part of the test.
// GetMinuteList finds the 4 KiB code because a GetMinuteData row asked for it first; swapped, the
// kAnyObject expectation would no longer hold. The subscription rows come after the lookups that
// expect no object, so they cannot create those records beforehand.
TEST_F(BoundaryPendingInputTest, BatchAndTimeSharingOperationsTakeBadInputWithTheirDefinedResult) {
    const uint32_t w = quoteWindow_;
    // The lambdas capture these by reference, so they have to live until RunRows returns. Sharing
    // one k4 also makes the code given to GetMinuteList the same text that GetMinuteData received.
    const std::string k4 = Text4K(), hi = HighBytes(), c100 = Code100();
    using P = CallParts;
    // A row holds a name, the operation's number, a callable that builds the arguments from the
    // call's own CallParts, and the expected result, message count, text, list size and kind of
    // object. "BatchEX one code" reads: result 1, no message, one item in the list. A row that
    // ends early leaves the rest to the defaults of BoundaryRow. An expected 0 must be read per
    // operation: it is success for 5 and 10 but failure for 22.
    std::vector<BoundaryRow> rows = {
        // 5 GetPriceBatch(list, items)
        {"GetPriceBatch null list variable", 5, [&](P &p) { return std::vector<uintptr_t>{p.NullListVar(), p.Text("|1,600000|")}; }, -1},
        {"GetPriceBatch variable holding no list", 5, [&](P &p) { return std::vector<uintptr_t>{p.EmptyListVar(), p.Text("|1,600000|")}; }, -1},
        {"GetPriceBatch null items", 5, [&](P &p) { return std::vector<uintptr_t>{p.ListVar(), 0}; }, 0, 0, "", 0},
        {"GetPriceBatch empty items", 5, [&](P &p) { return std::vector<uintptr_t>{p.ListVar(), p.Text("")}; }, 0, 0, "", 0},
        {"GetPriceBatch one code", 5, [&](P &p) { return std::vector<uintptr_t>{p.ListVar(), p.Text("|1,600000|")}; }, 0, 0, "", 1},
        {"GetPriceBatch 4 KiB", 5, [&](P &p) { return std::vector<uintptr_t>{p.ListVar(), p.Text(k4)}; }, 0},
        {"GetPriceBatch high bytes", 5, [&](P &p) { return std::vector<uintptr_t>{p.ListVar(), p.Text(hi)}; }, 0},
        {"GetPriceBatch doubled bars", 5, [&](P &p) { return std::vector<uintptr_t>{p.ListVar(), p.Text("||1,600000||2,000001|")}; }, 0},
        {"GetPriceBatch speed prefix alone", 5, [&](P &p) { return std::vector<uintptr_t>{p.ListVar(), p.Text("300|")}; }, 0},
        // 22 GetPriceFromServerBatchEX(markets, codes, functions, list): 1 or 0
        {"BatchEX empty markets", 22, [&](P &p) { return std::vector<uintptr_t>{p.Text(""), p.Text("|600000|"), p.Text("|600001|"), p.ListVar()}; }, 0, 1, kEmptyQuote, 0},
        {"BatchEX null codes", 22, [&](P &p) { return std::vector<uintptr_t>{p.Text("|1|"), 0, p.Text("|600001|"), p.ListVar()}; }, 0, 1, kEmptyQuote, 0},
        {"BatchEX null list variable", 22, [&](P &p) { return std::vector<uintptr_t>{p.Text("|1|"), p.Text("|600000|"), p.Text("|600001|"), p.NullListVar()}; }, 0, 1, kNoList},
        {"BatchEX variable holding no list", 22, [&](P &p) { return std::vector<uintptr_t>{p.Text("|1|"), p.Text("|600000|"), p.Text("|600001|"), p.EmptyListVar()}; }, 0, 1, kNoList},
        {"BatchEX counts differ", 22, [&](P &p) { return std::vector<uintptr_t>{p.Text("|1|2|3|"), p.Text("|a|b|c|"), p.Text("|600001|600001|"), p.ListVar()}; }, 0, 1, kCounts, 0},
        {"BatchEX one code", 22, [&](P &p) { return std::vector<uintptr_t>{p.Text("|1|"), p.Text("|600000|"), p.Text("|600001|"), p.ListVar()}; }, 1, 0, "", 1},
        {"BatchEX high bytes", 22, [&](P &p) { return std::vector<uintptr_t>{p.Text(hi), p.Text(hi), p.Text(hi), p.ListVar()}; }, 1},
        {"BatchEX 4 KiB code", 22, [&](P &p) { return std::vector<uintptr_t>{p.Text("|1|"), p.Text("|" + k4 + "|"), p.Text("|600001|"), p.ListVar()}; }, 1},
        // 10 GetMinuteData(markets, codes, start, end, list)
        {"GetMinuteData empty markets", 10, [&](P &p) { return std::vector<uintptr_t>{p.Text(""), p.Text("600000|"), 93000, 150000, p.ListVar()}; }, -1, 1, kEmptyMinute, 0},
        {"GetMinuteData null codes", 10, [&](P &p) { return std::vector<uintptr_t>{p.Text("1|"), 0, 93000, 150000, p.ListVar()}; }, -1, 1, kEmptyMinute, 0},
        {"GetMinuteData null list variable", 10, [&](P &p) { return std::vector<uintptr_t>{p.Text("1|"), p.Text("600000|"), 93000, 150000, p.NullListVar()}; }, -1},
        {"GetMinuteData variable holding no list", 10, [&](P &p) { return std::vector<uintptr_t>{p.Text("1|"), p.Text("600000|"), 93000, 150000, p.EmptyListVar()}; }, -1},
        {"GetMinuteData one code", 10, [&](P &p) { return std::vector<uintptr_t>{p.Text("1|"), p.Text("600000|"), 91500, 151500, p.ListVar()}; }, 0},
        {"GetMinuteData 4 KiB code, any times", 10, [&](P &p) { return std::vector<uintptr_t>{p.Text("1|"), p.Text(k4), I(INT_MIN), I(INT_MAX), p.ListVar()}; }, 0, 0, "", 0},
        {"GetMinuteData high bytes", 10, [&](P &p) { return std::vector<uintptr_t>{p.Text(hi), p.Text(hi), 93000, 150000, p.ListVar()}; }, 0, 0, "", 0},
        {"GetMinuteData start after end", 10, [&](P &p) { return std::vector<uintptr_t>{p.Text("1|"), p.Text("600000|"), 150000, 93000, p.ListVar()}; }, 0, 0, "", 0},
        // 11 GetMinuteList, 13 GetAuxList(market, code): a store list or no object
        {"GetMinuteList subscribed code", 11, [&](P &p) { return std::vector<uintptr_t>{M('1'), p.Text("600000")}; }, 0, 0, "", -1, kAnyObject},
        {"GetMinuteList null code", 11, [&](P &p) { return std::vector<uintptr_t>{M('1'), 0}; }, 0, 0, "", -1, kNoObject},
        {"GetMinuteList 4 KiB code (its record made by GetMinuteData above)", 11, [&](P &p) { return std::vector<uintptr_t>{M('1'), p.Text(k4)}; }, 0, 0, "", -1, kAnyObject},
        {"GetMinuteList code never asked for", 11, [&](P &p) { return std::vector<uintptr_t>{M('2'), p.Text(c100)}; }, 0, 0, "", -1, kNoObject},
        {"GetMinuteList high bytes", 11, [&](P &p) { return std::vector<uintptr_t>{M('\xff'), p.Text(hi)}; }, 0, 0, "", -1, kNoObject},
        {"GetAuxList subscribed code", 13, [&](P &p) { return std::vector<uintptr_t>{M('1'), p.Text("600000")}; }, 0, 0, "", -1, kAnyObject},
        {"GetAuxList null code", 13, [&](P &p) { return std::vector<uintptr_t>{M('1'), 0}; }, 0, 0, "", -1, kNoObject},
        {"GetAuxList 100-character code", 13, [&](P &p) { return std::vector<uintptr_t>{M('2'), p.Text(c100)}; }, 0, 0, "", -1, kNoObject},
        // 0 subscibe for time-sharing (600002) and rise/fall speed (600019)
        {"time-sharing null list", 0, [&](P &p) { return std::vector<uintptr_t>{0, 600002, w, 1, 0}; }, 0},
        {"time-sharing 4 KiB", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text(k4), 600002, w, 1, 0}; }, 0},
        {"time-sharing high bytes", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text(hi), 600002, w, 0, 0}; }, 0},
        {"time-sharing doubled bar", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text("1,600000||2,000001|"), 600002, w, 1, 0}; }, 0},
        {"speed prefix alone", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text("300|"), 600019, w, 1, 0}; }, 0},
        {"speed window not a number", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text("abc|1,600000|"), 600019, w, 1, 0}; }, 0},
        {"speed 4 KiB", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text(k4), 600019, w, 1, 0}; }, 0},
        {"speed high bytes", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text("60|" + hi), 600019, w, 1, 0}; }, 0},
        {"speed 100-character code", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text("60|1," + c100 + "|"), 600019, 0, 255, 0}; }, 0},
    };
    // The argument builders run in here, while the locals they refer to are still alive.
    RunRows(rows);
}

} // namespace
} // namespace vs::hardening
