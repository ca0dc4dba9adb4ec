// Bad input at the host boundary: every operation of the table and both exports, called
// as the host calls them, with null, empty, 4 KiB and high-byte texts, long codes, every
// malformed list shape the walkers meet, missing and empty list variables, null records,
// kinds and windows out of range. Each row gives its operation's result and exactly the
// message-log texts the operation defines (none where it defines none), writes nothing
// outside the host's buffers and leaves the stack balanced.
#include <gtest/gtest.h>

#include <climits>

#include "boundary_calls.h"
#include "host_call.h"

namespace vs::hardening {
namespace {

// The cast makes the argument word independent of whether char is signed: M('\x80') is 128 and
// M('\0') is 0, where a plain conversion could fill the upper bits with ones.
uintptr_t M(char market) { return static_cast<uint8_t>(market); }
// Signed values reach the operation as their 32-bit pattern, with nothing set above it: I(-1) is
// 0xFFFFFFFF and I(INT_MIN) is 0x80000000. The explicit conversion also avoids a narrowing error
// inside the braces of the uintptr_t vectors.
uintptr_t I(int32_t v) { return static_cast<uint32_t>(v); }

// The market in this text is 0 whatever was passed: the rows with market '\xff', market 'z', the
// entry "300|" and the high-byte lists expect the same words. A change that printed the caller's
// own market character would break them together.
const char kNotReady[] = "市场0还未初始化!请稍等再查询";
// Belongs to GetPrice and GetCachedPrice when the record is null, hence the size 0 at its end.
// GetHostPrice, GetCachedHostPrice and GetNeeqQuote also answer a null record with -1, but their
// rows name no text.
const char kFill[] = "转换结构体出错, 结构体大小0";
// Expected with -1 from real-time subscriptions (600001) whose list has an entry without a usable
// market, as in "1,600001||2,000001|" or "300|". A list that merely lacks its final bar,
// "1,600001", is accepted with 0.
const char kTimeout[] = "服务器连接超时....";
// Accompanies a result of 0 from subscribeex and GetPriceFromServer, so there the message and not
// the result tells failure from success. Null and empty are not alike for subscribeex codes: null
// codes give this text, while empty codes give 0 with no text.
const char kEmptyQuote[] = "取行情失败，代码或者市场为空";
// Used here by UnBookFunc when its texts are null or its markets empty. Its other rows, such as
// window 0 or doubled bars, expect -1 as well but no text, so the message is what separates the
// two groups.
const char kEmptyMinute[] = "取分时行情失败，代码或者市场为空";

// Gives both tests a started provider whose store already holds codes of markets 1 and 9. The rows
// named "found" depend on these codes, so changing a code here means changing the rows that look
// it up.
class BoundaryInputTest : public BoundaryTest {
protected:
    // gtest calls this before each test of the fixture, so the second test can finalize its
    // provider without harming the first. The base part has to come first, then the start, then
    // the subscriptions that need a running provider.
    void SetUp() override {
        BoundaryTest::SetUp();
        // Without a provider the calls below would have nothing to work on. A fatal failure here
        // also keeps gtest from entering the test body.
        ASSERT_NE(Start(), nullptr);
        // Two codes in the store for the cached queries.
        ASSERT_EQ(table_->subscibe(provider_, "1,600000|9,430001|", 600001, 0, 1, quoteWindow_), 0);
        // After markets and codes, the typed call takes the remaining arguments in the reverse of
        // the rows' order: flag 0, mode 1, window, then the function list. A row for operation 21
        // gives functions, window, mode, flag. Code 430002, asked for under 700000, is the one
        // "GetNeeqQuote found" reads later.
        ASSERT_EQ(table_->subscribeex(provider_, "9|", "430002|", 0, 1, quoteWindow_, "700000|"), 0);
        Drain();
    }
};

// One provider serves the whole table, so earlier rows prepare later ones. The 100-character code
// is found by GetCachedHostPrice because a subscibe row near the top asked for it. "GetPrice after
// bad levels" means something only after the SetLevel rows. SetMsgSink removes the receiver for
// one failing GetPrice and is then called again to restore it, before the rows that follow. Insert
// or move rows with these links in mind.
TEST_F(BoundaryInputTest, EveryOperationTakesBadInputWithItsDefinedResult) {
    // An unsigned 32-bit copy goes into the braces of a uintptr_t vector without narrowing, which
    // brace initialisation would reject.
    const uint32_t w = quoteWindow_;
    // The row lambdas capture by reference, so these strings must stay in scope until RunRows is
    // done. Reusing the same text across rows is deliberate in effect: a code subscribed in one
    // row is the identical code queried in another.
    const std::string k4 = Text4K(), hi = HighBytes(), c100 = Code100();
    // One well-formed entry: market, comma, code, closing bar, 2 + 100 + 1 = 103 characters. The
    // closing bar lets another entry be appended directly, as the GetCachedHostPriceList row does
    // with "1,600000|" to get two items.
    const std::string list100 = "1," + c100 + "|";
    using P = CallParts;
    // After the result come the message count, its text, the expected list size and the kind of
    // object returned. A failure may leave a partly filled list: GetPriceFromServer with markets
    // "1||2|" and three codes expects -1, one message and one item, the item for the entry before
    // the empty market. Fewer markets than codes is no failure: "1" with three codes gives 0 and
    // three items. Rows for operations without a result use list size -1 and kNone, so the 0 in
    // their result column carries no meaning.
    std::vector<BoundaryRow> rows = {
        // 0 subscibe(pSud, iFunc, hRecvWnd, iOutMode, bAutoUnsub)
        {"subscibe null list", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text(nullptr), 600001, w, 1, 0}; }, 0},
        {"subscibe empty list", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text(""), 600001, w, 1, 0}; }, 0},
        {"subscibe 4 KiB code", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text(k4), 600001, w, 1, 1}; }, 0},
        {"subscibe 100-character code", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text(list100), 600016, w, 0, 0}; }, 0},
        {"subscibe high bytes", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text(hi), 600001, w, 1, 0}; }, -1, 1, kTimeout},
        {"subscibe missing final bar", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text("1,600001"), 600001, w, 1, 0}; }, 0},
        {"subscibe doubled bar", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text("1,600001||2,000001|"), 600001, w, 1, 0}; }, -1, 1, kTimeout},
        {"subscibe one-character entry", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text("1|"), 600001, w, 1, 0}; }, 0},
        {"subscibe leading bars", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text("||"), 600001, w, 1, 0}; }, 0},
        {"subscibe speed prefix alone as real-time", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text("300|"), 600001, w, 1, 0}; }, -1, 1, kTimeout},
        {"subscibe high-frequency 4 KiB", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text(k4), 600005, w, 1, 0}; }, 0},
        {"subscibe unknown function", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text(hi), I(INT_MIN), w, 1, 1}; }, 0},
        {"subscibe window not a window", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text("1,600001|"), 600001, 0xFFFFFFFFu, 1, 1}; }, 0},
        {"subscibe output mode 2", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text("2,000001|"), 600001, w, 2, 0}; }, 0},
        {"subscibe output mode 255", 0, [&](P &p) { return std::vector<uintptr_t>{p.Text("2,000002|"), 600001, w, 255, 255}; }, 0},
        // 21 subscribeex(pMarkets, pCodes, pFunc, hRecvWnd, iOutMode, bAutoUnsub)
        {"subscribeex all null", 21, [&](P &p) { return std::vector<uintptr_t>{0, 0, 0, w, 1, 0}; }, 0, 1, kEmptyQuote},
        {"subscribeex empty markets", 21, [&](P &p) { return std::vector<uintptr_t>{p.Text(""), p.Text("600000|"), p.Text("600001|"), w, 1, 0}; }, 0, 1, kEmptyQuote},
        {"subscribeex null codes", 21, [&](P &p) { return std::vector<uintptr_t>{p.Text("1|"), 0, p.Text("600001|"), w, 1, 0}; }, 0, 1, kEmptyQuote},
        {"subscribeex empty codes", 21, [&](P &p) { return std::vector<uintptr_t>{p.Text("1|"), p.Text(""), p.Text("600001|"), w, 1, 0}; }, 0},
        {"subscribeex null functions", 21, [&](P &p) { return std::vector<uintptr_t>{p.Text("1|"), p.Text("600003|"), 0, w, 1, 0}; }, 0},
        {"subscribeex 4 KiB code", 21, [&](P &p) { return std::vector<uintptr_t>{p.Text("1|"), p.Text(k4), p.Text("600001|"), w, 1, 0}; }, 0},
        {"subscribeex high bytes", 21, [&](P &p) { return std::vector<uintptr_t>{p.Text(hi), p.Text(hi), p.Text(hi), w, 0, 0}; }, 0},
        {"subscribeex doubled bars", 21, [&](P &p) { return std::vector<uintptr_t>{p.Text("1||2|"), p.Text("600004||000004|"), p.Text("600001||"), w, 1, 0}; }, 0},
        {"subscribeex 100-character NEEQ code", 21, [&](P &p) { return std::vector<uintptr_t>{p.Text("9|"), p.Text(c100), p.Text("700000|"), w, 7, 0}; }, 0},
        // 1 GetPriceFromServer(list, markets, codes)
        {"GetPriceFromServer empty markets", 1, [&](P &p) { return std::vector<uintptr_t>{p.ListVar(), p.Text(""), p.Text("600000|")}; }, 0, 1, kEmptyQuote, 0},
        {"GetPriceFromServer null codes", 1, [&](P &p) { return std::vector<uintptr_t>{p.ListVar(), p.Text("1|"), 0}; }, 0, 1, kEmptyQuote, 0},
        {"GetPriceFromServer null list variable", 1, [&](P &p) { return std::vector<uintptr_t>{p.NullListVar(), p.Text("1|"), p.Text("600000|")}; }, 0},
        {"GetPriceFromServer variable holding no list", 1, [&](P &p) { return std::vector<uintptr_t>{p.EmptyListVar(), p.Text("1|"), p.Text("600000|")}; }, 0},
        {"GetPriceFromServer 4 KiB code", 1, [&](P &p) { return std::vector<uintptr_t>{p.ListVar(), p.Text("1|"), p.Text(k4)}; }, 0, 0, "", 1},
        {"GetPriceFromServer high bytes", 1, [&](P &p) { return std::vector<uintptr_t>{p.ListVar(), p.Text(hi), p.Text(hi)}; }, -1, 1, kNotReady, 0},
        {"GetPriceFromServer empty market item", 1, [&](P &p) { return std::vector<uintptr_t>{p.ListVar(), p.Text("1||2|"), p.Text("600000|600001|000001|")}; }, -1, 1, "取行情异常.市场:1 代码:600000|600", 1},
        {"GetPriceFromServer bar alone", 1, [&](P &p) { return std::vector<uintptr_t>{p.ListVar(), p.Text("1|"), p.Text("|")}; }, 0, 0, "", 0},
        {"GetPriceFromServer fewer markets", 1, [&](P &p) { return std::vector<uintptr_t>{p.ListVar(), p.Text("1"), p.Text("600000|600001|" + c100)}; }, 0, 0, "", 3},
        // 2 PrefetchPrices(ignored, codes)
        {"PrefetchPrices null", 2, [&](P &p) { return std::vector<uintptr_t>{I(-1), 0}; }, 0},
        {"PrefetchPrices empty", 2, [&](P &p) { return std::vector<uintptr_t>{0, p.Text("")}; }, 0},
        {"PrefetchPrices 4 KiB", 2, [&](P &p) { return std::vector<uintptr_t>{0, p.Text(k4)}; }, 0},
        {"PrefetchPrices high bytes", 2, [&](P &p) { return std::vector<uintptr_t>{0, p.Text(hi)}; }, -1, 1, kNotReady},
        {"PrefetchPrices doubled bar", 2, [&](P &p) { return std::vector<uintptr_t>{0, p.Text("1,600000||2,000001|")}; }, -1, 1, kNotReady},
        {"PrefetchPrices one-character entry", 2, [&](P &p) { return std::vector<uintptr_t>{0, p.Text("1|")}; }, 0},
        {"PrefetchPrices speed prefix alone", 2, [&](P &p) { return std::vector<uintptr_t>{0, p.Text("300|")}; }, -1, 1, kNotReady},
        // 3 GetPrice, 4 GetHostPrice(market, code, record, kind)
        {"GetPrice null code", 3, [&](P &p) { return std::vector<uintptr_t>{M('1'), 0, p.Record(552), 1}; }, 0},
        {"GetPrice 4 KiB code", 3, [&](P &p) { return std::vector<uintptr_t>{M('1'), p.Text(k4), p.Record(552), 1}; }, 0},
        {"GetPrice high-byte code, kind 0", 3, [&](P &p) { return std::vector<uintptr_t>{M('1'), p.Text(hi), p.Record(528), 0}; }, 0},
        {"GetPrice 100-character code, kind 255", 3, [&](P &p) { return std::vector<uintptr_t>{M('1'), p.Text(c100), p.Record(528), 255}; }, 0},
        {"GetPrice unknown market", 3, [&](P &p) { return std::vector<uintptr_t>{M('\xff'), p.Text("600000"), p.Record(552), 1}; }, -1, 1, kNotReady},
        {"GetPrice null record", 3, [&](P &p) { return std::vector<uintptr_t>{M('1'), p.Text("600000"), p.NoRecord(), 1}; }, -1, 1, kFill},
        {"GetHostPrice null code", 4, [&](P &p) { return std::vector<uintptr_t>{M('2'), 0, p.Record(1392), 1}; }, 0},
        {"GetHostPrice 4 KiB code, kind 2", 4, [&](P &p) { return std::vector<uintptr_t>{M('1'), p.Text(k4), p.Record(1360), 2}; }, 0},
        {"GetHostPrice high-byte code", 4, [&](P &p) { return std::vector<uintptr_t>{M('1'), p.Text(hi), p.Record(1392), 1}; }, 0},
        {"GetHostPrice unknown market", 4, [&](P &p) { return std::vector<uintptr_t>{M('z'), p.Text(c100), p.Record(1360), 0}; }, -1, 1, kNotReady},
        {"GetHostPrice null record", 4, [&](P &p) { return std::vector<uintptr_t>{M('1'), p.Text("600000"), p.NoRecord(), 1}; }, -1},
        // 6 GetCachedPrice, 8 GetCachedHostPrice(market, code, record, kind)
        {"GetCachedPrice found, kind 0", 6, [&](P &p) { return std::vector<uintptr_t>{M('1'), p.Text("600000"), p.Record(528), 0}; }, 0},
        {"GetCachedPrice found, kind 255", 6, [&](P &p) { return std::vector<uintptr_t>{M('1'), p.Text("600000"), p.Record(528), 255}; }, 0},
        {"GetCachedPrice null code", 6, [&](P &p) { return std::vector<uintptr_t>{M('1'), 0, p.Record(552), 1}; }, -1},
        {"GetCachedPrice 4 KiB code", 6, [&](P &p) { return std::vector<uintptr_t>{M('2'), p.Text(k4), p.Record(552), 1}; }, -1},
        {"GetCachedPrice high bytes", 6, [&](P &p) { return std::vector<uintptr_t>{M('\x80'), p.Text(hi), p.Record(528), 3}; }, -1},
        {"GetCachedPrice null record", 6, [&](P &p) { return std::vector<uintptr_t>{M('1'), p.Text("600000"), p.NoRecord(), 1}; }, -1, 1, kFill},
        {"GetCachedHostPrice found, kind 0", 8, [&](P &p) { return std::vector<uintptr_t>{M('1'), p.Text("600000"), p.Record(1360), 0}; }, 0},
        {"GetCachedHostPrice found, kind 200", 8, [&](P &p) { return std::vector<uintptr_t>{M('1'), p.Text("600000"), p.Record(1392), 200}; }, 0},
        {"GetCachedHostPrice 100-character code (subscribed above)", 8, [&](P &p) { return std::vector<uintptr_t>{M('1'), p.Text(c100), p.Record(1392), 1}; }, 0},
        {"GetCachedHostPrice 4 KiB code", 8, [&](P &p) { return std::vector<uintptr_t>{M('2'), p.Text(k4), p.Record(1392), 1}; }, -1},
        {"GetCachedHostPrice empty code", 8, [&](P &p) { return std::vector<uintptr_t>{M('\0'), p.Text(""), p.Record(1392), 1}; }, -1},
        {"GetCachedHostPrice null record", 8, [&](P &p) { return std::vector<uintptr_t>{M('1'), p.Text("600000"), p.NoRecord(), 1}; }, -1},
        // 7 GetCachedPriceList, 9 GetCachedHostPriceList(codes, list)
        {"GetCachedPriceList null codes", 7, [&](P &p) { return std::vector<uintptr_t>{0, p.ListVar()}; }, 0, 0, "", 0},
        {"GetCachedPriceList 4 KiB", 7, [&](P &p) { return std::vector<uintptr_t>{p.Text(k4), p.ListVar()}; }, 0, 0, "", 1},
        {"GetCachedPriceList high bytes", 7, [&](P &p) { return std::vector<uintptr_t>{p.Text(hi), p.ListVar()}; }, 0, 0, "", 1},
        {"GetCachedPriceList doubled bar", 7, [&](P &p) { return std::vector<uintptr_t>{p.Text("1,600000||2,000001|"), p.ListVar()}; }, 0, 0, "", 2},
        {"GetCachedPriceList null list variable", 7, [&](P &p) { return std::vector<uintptr_t>{p.Text("1,600000|"), p.NullListVar()}; }, -1},
        {"GetCachedPriceList variable holding no list", 7, [&](P &p) { return std::vector<uintptr_t>{p.Text("1,600000|"), p.EmptyListVar()}; }, -1},
        {"GetCachedHostPriceList empty", 9, [&](P &p) { return std::vector<uintptr_t>{p.Text(""), p.ListVar()}; }, 0, 0, "", 0},
        {"GetCachedHostPriceList one-character entry", 9, [&](P &p) { return std::vector<uintptr_t>{p.Text("1|"), p.ListVar()}; }, 0, 0, "", 0},
        {"GetCachedHostPriceList 100-character code", 9, [&](P &p) { return std::vector<uintptr_t>{p.Text(list100 + "1,600000|"), p.ListVar()}; }, 0, 0, "", 2},
        {"GetCachedHostPriceList null list variable", 9, [&](P &p) { return std::vector<uintptr_t>{p.Text("1,600000|"), p.NullListVar()}; }, -1},
        {"GetCachedHostPriceList variable holding no list", 9, [&](P &p) { return std::vector<uintptr_t>{p.Text("1,600000|"), p.EmptyListVar()}; }, -1},
        // 12 ReservedQuery(a, b, text, c, d, e)
        {"ReservedQuery null text", 12, [&](P &p) { return std::vector<uintptr_t>{I(-1), I(INT_MIN), 0, 1, 2, 3}; }, 0},
        {"ReservedQuery 4 KiB", 12, [&](P &p) { return std::vector<uintptr_t>{0, 0, p.Text(k4), 0, 0, 0}; }, 0},
        // 14 unSubBatch(pCodes, hRecvWnd)
        {"unSubBatch null", 14, [&](P &p) { return std::vector<uintptr_t>{0, w}; }, 0},
        {"unSubBatch bar alone", 14, [&](P &p) { return std::vector<uintptr_t>{p.Text("|"), 0}; }, 0},
        {"unSubBatch 4 KiB", 14, [&](P &p) { return std::vector<uintptr_t>{p.Text(k4), w}; }, 0},
        {"unSubBatch high bytes", 14, [&](P &p) { return std::vector<uintptr_t>{p.Text(hi), w}; }, -1, 1, kNotReady},
        {"unSubBatch speed prefix alone", 14, [&](P &p) { return std::vector<uintptr_t>{p.Text("300|"), 0xFFFFFFFFu}; }, -1, 1, kNotReady},
        // 15 unSub(market, code, reserved)
        {"unSub null code", 15, [&](P &p) { return std::vector<uintptr_t>{M('1'), 0, I(-1)}; }, 0},
        {"unSub 4 KiB code", 15, [&](P &p) { return std::vector<uintptr_t>{M('1'), p.Text(k4), 0}; }, 0},
        {"unSub unknown market", 15, [&](P &p) { return std::vector<uintptr_t>{M('\xff'), p.Text(hi), 0}; }, -1, 1, kNotReady},
        // 16 UnBookFunc(pMarkets, pCodes, hRecvWnd)
        {"UnBookFunc null texts", 16, [&](P &p) { return std::vector<uintptr_t>{0, 0, w}; }, -1, 1, kEmptyMinute},
        {"UnBookFunc empty markets", 16, [&](P &p) { return std::vector<uintptr_t>{p.Text(""), p.Text("600000|"), w}; }, -1, 1, kEmptyMinute},
        {"UnBookFunc window 0", 16, [&](P &p) { return std::vector<uintptr_t>{p.Text("1|"), p.Text("600000|"), 0}; }, -1},
        {"UnBookFunc 4 KiB", 16, [&](P &p) { return std::vector<uintptr_t>{p.Text(k4), p.Text(k4), 0xFFFFFFFFu}; }, -1},
        {"UnBookFunc high bytes", 16, [&](P &p) { return std::vector<uintptr_t>{p.Text(hi), p.Text(hi), w}; }, -1},
        {"UnBookFunc doubled bars", 16, [&](P &p) { return std::vector<uintptr_t>{p.Text("1||"), p.Text("||600000|"), 12345}; }, -1},
        // 17, 18 status windows, 19 SetLevel: no result, nothing reported
        {"RegisterStatusWindow 0", 17, [&](P &p) { return std::vector<uintptr_t>{0}; }, 0, 0, "", -1, kNone},
        {"RegisterStatusWindow not a window", 17, [&](P &p) { return std::vector<uintptr_t>{0xFFFFFFFFu}; }, 0, 0, "", -1, kNone},
        {"UnregisterStatusWindow never registered", 18, [&](P &p) { return std::vector<uintptr_t>{0xFFFFFFFEu}; }, 0, 0, "", -1, kNone},
        {"UnregisterStatusWindow 0", 18, [&](P &p) { return std::vector<uintptr_t>{0}; }, 0, 0, "", -1, kNone},
        {"SetLevel 3", 19, [&](P &p) { return std::vector<uintptr_t>{3}; }, 0, 0, "", -1, kNone},
        {"SetLevel INT_MIN", 19, [&](P &p) { return std::vector<uintptr_t>{I(INT_MIN)}; }, 0, 0, "", -1, kNone},
        // The level is still Level-1: a Shanghai code is asked under 0x101.
        {"GetPrice after bad levels", 3, [&](P &p) { return std::vector<uintptr_t>{M('1'), p.Text("600000"), p.Record(552), 1}; }, 0},
        // 23 GetNeeqQuote(market, code, record)
        {"GetNeeqQuote found", 23, [&](P &p) { return std::vector<uintptr_t>{M('9'), p.Text("430002"), p.Record(600)}; }, 0},
        {"GetNeeqQuote null code", 23, [&](P &p) { return std::vector<uintptr_t>{M('9'), 0, p.Record(600)}; }, -1},
        {"GetNeeqQuote 4 KiB code", 23, [&](P &p) { return std::vector<uintptr_t>{M('9'), p.Text(k4), p.Record(600)}; }, -1},
        {"GetNeeqQuote other market", 23, [&](P &p) { return std::vector<uintptr_t>{M('\x80'), p.Text(hi), p.Record(600)}; }, -1},
        {"GetNeeqQuote null record", 23, [&](P &p) { return std::vector<uintptr_t>{M('9'), p.Text("430002"), p.NoRecord()}; }, -1},
        // 20 SetMsgSink: no receiver, then a failure is only logged
        {"SetMsgSink none", 20, [&](P &p) { return std::vector<uintptr_t>{0}; }, 0, 0, "", -1, kNone},
        {"GetPrice null record without a receiver", 3, [&](P &p) { return std::vector<uintptr_t>{M('1'), p.Text("600000"), p.NoRecord(), 1}; }, -1},
        {"SetMsgSink again", 20, [&](P &p) { return std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(&sink_)}; }, 0, 0, "", -1, kNone},
        // 24 SetL2Account(user, password): texts are cut to the account block. Last: the stand-in
        // answers a Level-2 account with login reports on its own thread, logged meanwhile.
        {"SetL2Account null texts", 24, [&](P &p) { return std::vector<uintptr_t>{0, 0}; }, 0},
        {"SetL2Account 4 KiB", 24, [&](P &p) { return std::vector<uintptr_t>{p.Text(k4), p.Text(k4)}; }, 0},
        {"SetL2Account high bytes", 24, [&](P &p) { return std::vector<uintptr_t>{p.Text(hi), p.Text(hi)}; }, 0},
    };
    // This has to stay in the same scope as the strings above, since the argument builders read
    // them by reference during the run. The SetL2Account rows must remain the last ones it meets,
    // because the login reports they cause would mix with the messages of later rows.
    RunRows(rows);
    // The provider still serves: a plain query answers from the store.
    unsigned char record[1392] = {};
    // The typed call puts the kind, 1, before the record, while a row for operation 8 gives the
    // record first. The buffer has to match the kind: the rows use 1360 bytes for kind 0 and 1392
    // for kinds 1 and 200.
    EXPECT_EQ(table_->GetCachedHostPrice(provider_, '1', "600000", 1, record), 0);
    // The code is stored with its length in front: byte 0 holds the count and the characters start
    // at byte 1. For 600000 that is 6 followed by bytes 1 to 6. Building the string from pointer
    // and length needs no terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(record) + 1, record[0]), "600000");
}

// getvelohqInstance and finalize with texts of every shape: a running provider ignores
// both names; finalize is always 0; null names stand for the default files.
TEST_F(BoundaryInputTest, TheExportsTakeAnyTextsAndFinalizeAlwaysAnswersZero) {
    // The exports are called through pointers by the testkit helpers, which also hand back the
    // stack difference of each call.
    VsGetInstanceFn getInstance = ExportGetInstance();
    VsFinalizeFn finalize = ExportFinalize();
    // Both pointers are called below, so a missing export ends the test here and not in a jump to
    // address zero.
    ASSERT_TRUE(getInstance && finalize);
    const std::string k4 = Text4K(), hi = HighBytes();
    // Starts at a value the checks reject, so the first comparison with 0 passes only if the
    // helper has really written its measurement.
    int32_t imbalance = -1;
    // The cast gives nullptr the type const char *, because the elements of a braced list in a
    // range-based for must agree on one type. The c_str() pointers stay valid since k4 and hi are
    // not changed during the loop.
    for (const char *name : {static_cast<const char *>(nullptr), "", k4.c_str(), hi.c_str()}) {
        // The same text serves as both names. Getting provider_ back shows that a running provider
        // is handed out again and no second one is built, whatever the names hold.
        EXPECT_EQ(testkit::CallGetInstance(getInstance, name, name, &imbalance), provider_);
        // A difference of 0 means the export left the stack as its calling convention requires.
        EXPECT_EQ(imbalance, 0);
    }
    // The first call ends the provider that SetUp started.
    EXPECT_EQ(testkit::CallFinalize(finalize, &imbalance), 0);
    EXPECT_EQ(imbalance, 0);
    // Here no provider is left to end, and the answer must still be 0, so a host may finalize
    // twice.
    EXPECT_EQ(testkit::CallFinalize(finalize, &imbalance), 0);
    // The finalized object must not be used again. If the ASSERT below ends the test early, the
    // fixture is left holding null and not a pointer to the old provider.
    provider_ = nullptr;
    // A fresh provider from null names reads the default files and connects again.
    VsProviderObject *fresh = testkit::CallGetInstance(getInstance, nullptr, nullptr, &imbalance);
    // Must come before fresh->table is read, since a null object would be dereferenced there.
    ASSERT_NE(fresh, nullptr);
    // Hands the new provider to the fixture in place of the finalized one, so that the members
    // describe the object now running.
    provider_ = fresh;
    // Updated together with provider_: an operation table and the object passed to it must belong
    // to the same provider.
    table_ = fresh->table;
    // Waits for the connection for at most 400 turns of PumpAll(10) and leaves as soon as the flag
    // is nonzero. The atomic acquire load makes the loop read the flag afresh each turn and,
    // paired with a release store, also shows what was written before the flag was set.
    for (int i = 0; i < 400 && !__atomic_load_n(&fresh->FConnected, __ATOMIC_ACQUIRE); ++i) PumpAll(10);
    // The loop ends in the same way whether the flag was set or the turns ran out, so the flag is
    // read once more to tell the two apart. The value must be exactly 1, while the loop accepts
    // any nonzero value.
    EXPECT_EQ(__atomic_load_n(&fresh->FConnected, __ATOMIC_ACQUIRE), 1);
    // Odd names, a repeated finalize and a new start are no failures, so the message receiver must
    // hold no text at the end.
    EXPECT_TRUE(sink_.Texts().empty());
}

} // namespace
} // namespace vs::hardening
