// The XML configuration that the quote API reads at InitApi: one document of CR LF lines
// in GBK, with the connection blocks for the stock servers (Level-1, Level-2, the two
// Stock Connect blocks, stock options) and the futures servers (futures, futures options).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/api_market_types.h"

namespace vs {

// One market row of a connection block. The rows are the XML column of the market table
// (market/market_table.h), kept here keyed by the API market type because config lies
// below market; the table test checks them against the table.
struct XmlMarketRow {
    int block;          // 1..5 stock servers, 6..7 futures servers
    ApiMarket type;     // the type the row's mkttype names
    const char *text;   // the whole line without its line break
    char market;        // the host market the filter looks for; 0: written when HGTGetHqFromHK is on
};

constexpr int kXmlMarketRowCount = 20;
extern const XmlMarketRow kXmlMarketRows[kXmlMarketRowCount];

// A further server, its address already converted and its port as the ini text has it.
struct FurtherServer {
    std::string address;
    std::string port;
};

// The servers of one kind (stock or futures).
struct ServerGroup {
    bool configured = false; // a main address that is not blank and a port that is not -1
    std::string mainAddress; // converted
    int32_t mainPort = -1;
    std::vector<FurtherServer> further; // in the order found
};

struct ApiXmlSettings {
    int32_t apiLogLevel = 7;   // APILogLevel
    bool useUHQ = false;       // UseUHQ: proxy attributes on the root, reconnect attributes per block
    bool hgtGetHqFromHK = false; // HGTGetHqFromHK: the Hong Kong rows of the Shanghai Stock Connect block
    int32_t marketFilter = 0;  // CustomInitMaket: 1 writes only the rows of the listed markets
    std::string marketList;    // Market: the listed host market characters
    std::string user;          // APIUser
    std::string password;      // APIPwd
    ServerGroup stock;
    ServerGroup futures;
};

// True when the row of a host market character is written. Only the mode 1 filters; 0 and
// every other value write every row, so an unknown mode never silently drops a market.
bool MarketFilterAdmits(int32_t marketFilter, const std::string &marketList, char market);

// A text as the value of a double-quoted XML attribute: '&', '<', '>' and '"' escaped,
// every other byte unchanged.
std::string EscapeXmlAttribute(const std::string &text);

// True when a document ends with the root's closing element (blanks and line breaks may
// follow it): a file cut short by a failed write does not.
bool EndsWithRootClosing(const std::string &document);

// The whole document, ready to be saved as it is.
std::string BuildApiConfigXml(const ApiXmlSettings &settings);

} // namespace vs
