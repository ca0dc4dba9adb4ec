/*
 * Builds the configuration document in memory as one string. BuildApiConfigXml writes the root and
 * calls AddBlock for each block number of a configured server group; AddBlock takes its rows from
 * kXmlMarketRows by that number and by the market filter. Text from the settings passes through
 * EscapeXmlAttribute, while row texts are copied byte for byte. EndsWithRootClosing looks for the
 * line that BuildApiConfigXml adds last.
 */
#include "config/api_config_xml.h"

#include "veloshell/host_markets.h"

namespace vs {

namespace {

const char kLineEnd[] = "\r\n";

} // namespace

// Each row's text exactly as the library expects it: the blanks, " />" or "/>" and the
// case of the hex digits differ from row to row.
const XmlMarketRow kXmlMarketRows[kXmlMarketRowCount] = {
    {1, kApiShanghaiL1, "            <market mktname=\"上海L1\" mkttype=\"0x101\"/>", VS_MARKET_SHANGHAI},
    {1, kApiShenzhenL1, "            <market mktname=\"深圳L1\" mkttype=\"0x102\" />", VS_MARKET_SHENZHEN},
    {1, kApiNeeq, "            <market mktname=\"新三板\" mkttype=\"0x10B\" />", VS_MARKET_NEEQ},
    {2, kApiShanghaiL2, "            <market mktname=\"上海L2\" mkttype=\"0x201\"/>", VS_MARKET_SHANGHAI},
    {2, kApiShenzhenL2, "            <market mktname=\"深圳L2\" mkttype=\"0x202\" />", VS_MARKET_SHENZHEN},
    {3, kApiShanghaiConnect, "           <market mktname=\"沪港通\" mkttype=\"0x506\" />", VS_MARKET_SH_HK_CONNECT},
    {3, kApiHongKongMainBoard, "           <market mktname=\"港股主板\" mkttype=\"0x502\" />", 0},
    {3, kApiHongKongGrowthBoard, "           <market mktname=\"港股创业板\" mkttype=\"0x503\" />", 0},
    {4, kApiShenzhenConnect, "           <market mktname=\"深港通\" mkttype=\"0x507\" />", VS_MARKET_SZ_HK_CONNECT},
    {5, kApiShanghaiOptions, "            <market mktname=\"上海个股期权\" mkttype=\"0xD01\"/>", VS_MARKET_SHANGHAI},
    {5, kApiShenzhenOptions, "            <market mktname=\"深圳个股期权\" mkttype=\"0xD02\" />", VS_MARKET_SHENZHEN},
    {6, kApiCffex, "            <market mktname=\"期货\" mkttype=\"0x303\" />", VS_MARKET_CFFEX},
    {6, kApiShanghaiFutures, "            <market mktname=\"上海期货\" mkttype=\"0x304\" />", VS_MARKET_SHANGHAI_FUTURES},
    {6, kApiDalian, "            <market mktname=\"大连期货\" mkttype=\"0x305\" />", VS_MARKET_DALIAN},
    {6, kApiZhengzhou, "            <market mktname=\"郑州期货\" mkttype=\"0x306\" />", VS_MARKET_ZHENGZHOU},
    {6, kApiShanghaiEnergy, "            <market mktname=\"上海能源\" mkttype=\"0x30d\" />", VS_MARKET_SHANGHAI_ENERGY},
    {7, kApiCffexOptions, "            <market mktname=\"中金期权\" mkttype=\"0x1103\" />", VS_MARKET_CFFEX},
    {7, kApiShanghaiFuturesOptions, "            <market mktname=\"上期期权\" mkttype=\"0x1104\" />",
     VS_MARKET_SHANGHAI_FUTURES},
    {7, kApiDalianOptions, "            <market mktname=\"大连期权\" mkttype=\"0x1105\" />", VS_MARKET_DALIAN},
    {7, kApiZhengzhouOptions, "            <market mktname=\"郑州期权\" mkttype=\"0x1106\" />", VS_MARKET_ZHENGZHOU},
};

namespace {

// Takes the line without its break; an empty line gives just CR LF.
void AddLine(std::string &doc, const std::string &line) {
    doc += line;
    doc += kLineEnd;
}

std::string ServerLine(int blanks, const std::string &address, const std::string &port) {
    // Escaped like user and password: a '"' or '&' in the ini must not break the document.
    return std::string(static_cast<size_t>(blanks), ' ') + "<svraddr svrip=\"" + EscapeXmlAttribute(address) +
           "\"  svrport=\"" + EscapeXmlAttribute(port) + "\"/>";
}

// Blocks of one kind repeat the same account and servers and differ only in their markets. A block
// whose rows are all filtered out is still written, with an empty markets element.
void AddBlock(std::string &doc, int block, const ApiXmlSettings &s, const ServerGroup &servers, bool futures) {
    std::string head = "    <connection user=\"" + EscapeXmlAttribute(s.user) + "\" password=\"" +
                       EscapeXmlAttribute(s.password) + "\"";
    // Added before the closing '>' of the connection tag, which the next line supplies.
    if (s.useUHQ) head += " autoconnect=\"1\" autoChangeAdder=\"1\"";
    AddLine(doc, head + ">");
    AddLine(doc, "      <markets>");
    for (const XmlMarketRow &row : kXmlMarketRows) {
        if (row.block != block) continue;
        // A row with market 0 bypasses the filter: with marketFilter 1 and any list, 0x502 and
        // 0x503 still depend on hgtGetHqFromHK alone.
        bool written = row.market ? MarketFilterAdmits(s.marketFilter, s.marketList, row.market) : s.hgtGetHqFromHK;
        if (written) AddLine(doc, row.text);
    }
    AddLine(doc, "      </markets>");
    AddLine(doc, "      <servers>");
    // The main port is an integer and is formatted here; further ports are already text and go out
    // as the ini has them, apart from escaping.
    AddLine(doc, ServerLine(10, servers.mainAddress, std::to_string(servers.mainPort)));
    for (const FurtherServer &f : servers.further) {
        if (futures) {
            // The futures form: two blanks, and an empty line after it.
            AddLine(doc, ServerLine(2, f.address, f.port));
            AddLine(doc, "");
        } else {
            AddLine(doc, ServerLine(12, f.address, f.port));
        }
    }
    AddLine(doc, "      </servers>");
    AddLine(doc, "    </connection>");
    AddLine(doc, "");
}

} // namespace

// One listed character admits its rows in several blocks: VS_MARKET_SHANGHAI covers 0x101, 0x201
// and 0xD01. In mode 1 an empty list admits nothing.
bool MarketFilterAdmits(int32_t marketFilter, const std::string &marketList, char market) {
    if (marketFilter != 1) return true;
    return marketList.find(market) != std::string::npos;
}

// One pass over the input, so an inserted '&' is not escaped again: a"b&c becomes a&quot;b&amp;c.
// Text that is already escaped is escaped once more, so callers pass it raw. Going byte by byte
// suits GBK, because the second byte of a two-byte character is at least 0x40, above all four
// escaped characters.
std::string EscapeXmlAttribute(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string BuildApiConfigXml(const ApiXmlSettings &s) {
    std::string doc;
    AddLine(doc, "<?xml  version=\"1.0\" encoding=\"GBK\"?>");
    AddLine(doc, "");
    std::string root = "<supportmkt  multibizthread=\"1\" maxmsginqueue=\"10000\" initmsgcountinpool=\"1000\" loglevel=\"" +
                       std::to_string(s.apiLogLevel) + "\"";
    if (s.useUHQ) root += " proxyType=\"0\" proxyIP=\"\" proxyPort=\"0\" proxyUsername=\"\" proxyPassword=\"\"";
    AddLine(doc, root + ">");
    AddLine(doc, "");
    // A group that is not configured gets no blocks; with neither configured the document is just
    // the declaration and an empty root, which EndsWithRootClosing still accepts.
    if (s.stock.configured)
        for (int block = 1; block <= 5; ++block) AddBlock(doc, block, s, s.stock, false);
    if (s.futures.configured)
        for (int block = 6; block <= 7; ++block) AddBlock(doc, block, s, s.futures, true);
    AddLine(doc, "</supportmkt>");
    return doc;
}

bool EndsWithRootClosing(const std::string &document) {
    // Index of the last character that is not blank. For "</supportmkt>" followed by CR LF it is
    // 12, so the 13 characters of kClosing are compared from position 0.
    size_t end = document.find_last_not_of(" \t\r\n");
    static const std::string kClosing = "</supportmkt>";
    // The length test comes before the subtraction, which would wrap around in size_t for a
    // shorter text.
    return end != std::string::npos && end + 1 >= kClosing.size() &&
           document.compare(end + 1 - kClosing.size(), kClosing.size(), kClosing) == 0;
}

} // namespace vs
