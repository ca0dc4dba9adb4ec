// The table of markets, column by column, against the module's contract: the request
// types of the host markets, the host market of each pushed type, the ready flags, the
// flags the connection callback keeps, the connection groups, and the XML rows kept in
// config under the same types.
#include "market/market_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "config/api_config_xml.h"

namespace vs {
namespace {

TEST(MarketTableTest, RequestTypesOfEveryHostMarket) {
    const struct {
        char market;
        int32_t options, level0, level1, level2; // option function; other functions by data level
    } cases[] = {
        {'1', 0xD01, 0x101, 0x201, 0},   {'2', 0xD02, 0x102, 0x202, 0},   {'9', 0x10B, 0x10B, 0x10B, 0x10B},
        {'5', 0x1103, 0x303, 0x303, 0x303}, {'a', 0x1106, 0x306, 0x306, 0x306}, {'b', 0x1105, 0x305, 0x305, 0x305},
        {'c', 0x1104, 0x304, 0x304, 0x304}, {'d', 0x30D, 0x30D, 0x30D, 0x30D}, {'J', 0x507, 0x507, 0x507, 0x507},
        // 'I' goes by HGTGetHqFromHK and the Hong Kong code list, not by these rows.
        {'I', 0, 0, 0, 0}, {'3', 0, 0, 0, 0}, {'A', 0, 0, 0, 0}, {'j', 0, 0, 0, 0}, {0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RequestedMarketType(c.market, true, 0), c.options) << c.market;
        EXPECT_EQ(RequestedMarketType(c.market, true, 1), c.options) << c.market << " the level is not read";
        EXPECT_EQ(RequestedMarketType(c.market, false, 0), c.level0) << c.market;
        EXPECT_EQ(RequestedMarketType(c.market, false, 1), c.level1) << c.market;
        EXPECT_EQ(RequestedMarketType(c.market, false, 2), c.level2) << c.market;
        EXPECT_EQ(RequestedMarketType(c.market, false, -1), c.level2) << c.market;
    }
}

// Every row of the table, and nothing else: push market (plain, with HGTGetHqFromHK),
// ready flag, connection flag and group.
TEST(MarketTableTest, EveryTypeWithItsPushMarketFlagsAndGroup) {
    using G = ConnectionGroup;
    const struct {
        int32_t type;
        char push, pushWithHongKong;
        int ready, connection;
        ConnectionGroup group;
    } rows[] = {
        {0x101, '1', '1', 0, 0, G::kA},       {0x201, '1', '1', 0, 0, G::kA},
        {0xD01, '1', '1', 8, 8, G::kA},       {0x102, '2', '2', 1, 1, G::kB},
        {0x202, '2', '2', 1, 1, G::kB},       {0xD02, '2', '2', 9, 9, G::kB},
        {0x10B, '9', '9', 7, 7, G::kA},       {0x303, '5', '5', 2, -1, G::kC},
        {0x1103, '5', '5', 2, -1, G::kNone},  {0x306, 'a', 'a', 3, -1, G::kNone},
        {0x1106, 'a', 'a', 3, -1, G::kNone},  {0x305, 'b', 'b', 4, -1, G::kNone},
        {0x1105, 'b', 'b', 4, -1, G::kNone},  {0x304, 'c', 'c', 5, -1, G::kNone},
        {0x1104, 'c', 'c', 5, -1, G::kNone},  {0x307, 0, 0, 6, -1, G::kNone},
        {0x30D, 'd', 'd', 12, 12, G::kC},     {0x506, 'I', 'I', 10, 10, G::kA},
        {0x507, 'J', 'J', 11, 11, G::kA},     {0x501, 0, 'I', -1, -1, G::kNone},
        {0x502, 0, 'I', -1, -1, G::kNone},    {0x503, 0, 'I', -1, -1, G::kNone},
        {0x504, 0, 'I', -1, -1, G::kNone},    {0x505, 0, 'I', -1, -1, G::kNone},
    };
    std::set<int32_t> listed;
    for (const auto &r : rows) {
        listed.insert(r.type);
        ASSERT_NE(FindMarketRow(r.type), nullptr) << std::hex << r.type;
        EXPECT_EQ(HostMarketOfPush(r.type, false), r.push) << std::hex << r.type;
        EXPECT_EQ(HostMarketOfPush(r.type, true), r.pushWithHongKong) << std::hex << r.type;
        EXPECT_EQ(ReadyFlagOf(r.type), r.ready) << std::hex << r.type;
        EXPECT_EQ(ConnectionFlagOf(r.type), r.connection) << std::hex << r.type;
        EXPECT_EQ(ConnectionGroupOf(r.type), r.group) << std::hex << r.type;
    }
    for (const MarketRow *row = MarketRowsBegin(); row != MarketRowsEnd(); ++row)
        EXPECT_EQ(listed.count(row->type), 1u) << "a row the contract does not name: " << std::hex << row->type;
    EXPECT_EQ(static_cast<size_t>(MarketRowsEnd() - MarketRowsBegin()), listed.size()) << "one row per type";

    for (int32_t unknown : {0, -1, 0x100, 0x301, 0x500, 0x508, 0x1101, 0x1107, 0xD03, 0x1506}) {
        EXPECT_EQ(FindMarketRow(unknown), nullptr) << std::hex << unknown;
        EXPECT_EQ(HostMarketOfPush(unknown, true), 0) << std::hex << unknown;
        EXPECT_EQ(ReadyFlagOf(unknown), -1) << std::hex << unknown;
        EXPECT_EQ(ConnectionGroupOf(unknown), ConnectionGroup::kNone) << std::hex << unknown;
    }
}

// The connection callback only ever touches a type's own ready flag.
TEST(MarketTableTest, ConnectionFlagsAreReadyFlags) {
    for (const MarketRow *row = MarketRowsBegin(); row != MarketRowsEnd(); ++row) {
        if (row->connectionFlag >= 0) {
            EXPECT_EQ(row->connectionFlag, row->readyFlag) << std::hex << row->type;
        }
        EXPECT_LT(row->readyFlag, kMarketFlagCount) << std::hex << row->type;
    }
}

// config's XML rows under the named types: the mkttype text names the row's type, the
// filter's market is the market whose requests ask for that type, and the rows written
// only with HGTGetHqFromHK are the Hong Kong boards.
TEST(MarketTableTest, XmlRowsNameTheirTypesAndFilterByTheRequestingMarket) {
    std::set<int32_t> types;
    for (const XmlMarketRow &row : kXmlMarketRows) {
        const char *hex = std::strstr(row.text, "mkttype=\"0x");
        ASSERT_NE(hex, nullptr) << row.text;
        EXPECT_EQ(std::strtol(hex + std::strlen("mkttype=\""), nullptr, 16), row.type) << row.text;
        EXPECT_TRUE(types.insert(row.type).second) << "one row per type: " << row.text;

        const MarketRow *market = FindMarketRow(row.type);
        ASSERT_NE(market, nullptr) << row.text;
        if (row.market) {
            EXPECT_EQ(row.market, market->requestMarket) << row.text;
        } else {
            EXPECT_TRUE(row.type == kApiHongKongMainBoard || row.type == kApiHongKongGrowthBoard) << row.text;
        }
    }
    // Every type a request can ask for has its row, so no subscribed market is missing
    // from the file.
    for (const MarketRow *row = MarketRowsBegin(); row != MarketRowsEnd(); ++row)
        if (row->request != RequestRule::kNever) {
            EXPECT_EQ(types.count(row->type), 1u) << std::hex << row->type;
        }
}

} // namespace
} // namespace vs
