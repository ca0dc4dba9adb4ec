// The XML file ReadConfig writes, byte for byte, for a set of server ini files. The expected
// documents are written out literally (GBK bytes: the sources compile to GBK).
#include <gtest/gtest.h>

#include <string>

#include "config/api_config_xml.h"
#include "config_fixture.h"

namespace vs {
namespace {

using testkit::ConfigTest;

// The backup ini WrittenXml uses unless a test passes its own: one stock and one futures server,
// with ports 7709 and 7710. It is not a second source for the document: tests whose server ini has
// no [FutureServer] still run with this text, and their expected XML has no futures block.
const char kBakStockAndFutures[] =
    "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7709\r\n[FutureServer]\r\nserverIP=10.2.2.2\r\nserverPort=7710\r\n";

// Runs each test through real files: the ini texts go to the folder of ConfigTest, Run gives the
// outcome and Xml the document. Many tests compare the whole document, so a change of one blank in
// the writer shows up in several of them at once.
class ApiConfigXmlTest : public ConfigTest {
protected:
    // Writes the server ini, a backup ini that agrees with it, and no XML file: the XML is
    // then written whatever the settings are.
    std::string WrittenXml(const std::string &serverIni, const std::string &backupIni = kBakStockAndFutures) {
        folder.Write("data_svr.ini", serverIni);
        folder.Write("bakdata.ini", backupIni);
        // EXPECT rather than ASSERT, because the fatal Google Test macros need a function
        // returning void. A wrong outcome is therefore reported here and the test still goes on to
        // compare whatever Xml returns, so one cause can show as two failures.
        EXPECT_EQ(Run(), ConfigOutcome::kXmlWritten);
        return Xml();
    }
};

// Fixes the document for an ini that sets just the account and the two servers: five connection
// blocks with the stock server, then two with the futures server. The later tests differ from this
// one by the keys they add or leave out, so read it first.
TEST_F(ApiConfigXmlTest, Defaults) {
    // [InfoServer] is absent, so no switch is on: loglevel is 7, the root has no proxy attributes,
    // the connections have no reconnect attributes, and no market is filtered out. The account is
    // given once and comes back in all seven blocks.
    std::string xml = WrittenXml("[APISet]\r\nAPIUser=u1\r\nAPIPwd=p1\r\n"
                                 "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7709\r\n"
                                 "[FutureServer]\r\nserverIP=10.2.2.2\r\nserverPort=7710\r\n");
    // The spacing is part of what is checked and is not regular. Market rows have 12 blanks before
    // them, but those for 0x506 and 0x507 have 11. The rows for 0x101, 0x201 and 0xD01 have no
    // blank before the closing slash, the others do. Each server line has two blanks between
    // address and port. Tidying one of these in the writer breaks the comparison.
    EXPECT_EQ(xml,
              "<?xml  version=\"1.0\" encoding=\"GBK\"?>\r\n"
              "\r\n"
              "<supportmkt  multibizthread=\"1\" maxmsginqueue=\"10000\" initmsgcountinpool=\"1000\" loglevel=\"7\">\r\n"
              "\r\n"
              "    <connection user=\"u1\" password=\"p1\">\r\n"
              "      <markets>\r\n"
              "            <market mktname=\"上海L1\" mkttype=\"0x101\"/>\r\n"
              "            <market mktname=\"深圳L1\" mkttype=\"0x102\" />\r\n"
              "            <market mktname=\"新三板\" mkttype=\"0x10B\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"u1\" password=\"p1\">\r\n"
              "      <markets>\r\n"
              "            <market mktname=\"上海L2\" mkttype=\"0x201\"/>\r\n"
              "            <market mktname=\"深圳L2\" mkttype=\"0x202\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"u1\" password=\"p1\">\r\n"
              "      <markets>\r\n"
              "           <market mktname=\"沪港通\" mkttype=\"0x506\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"u1\" password=\"p1\">\r\n"
              "      <markets>\r\n"
              "           <market mktname=\"深港通\" mkttype=\"0x507\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"u1\" password=\"p1\">\r\n"
              "      <markets>\r\n"
              "            <market mktname=\"上海个股期权\" mkttype=\"0xD01\"/>\r\n"
              "            <market mktname=\"深圳个股期权\" mkttype=\"0xD02\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"u1\" password=\"p1\">\r\n"
              "      <markets>\r\n"
              "            <market mktname=\"期货\" mkttype=\"0x303\" />\r\n"
              "            <market mktname=\"上海期货\" mkttype=\"0x304\" />\r\n"
              "            <market mktname=\"大连期货\" mkttype=\"0x305\" />\r\n"
              "            <market mktname=\"郑州期货\" mkttype=\"0x306\" />\r\n"
              "            <market mktname=\"上海能源\" mkttype=\"0x30d\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.2.2.2\"  svrport=\"7710\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"u1\" password=\"p1\">\r\n"
              "      <markets>\r\n"
              "            <market mktname=\"中金期权\" mkttype=\"0x1103\" />\r\n"
              "            <market mktname=\"上期期权\" mkttype=\"0x1104\" />\r\n"
              "            <market mktname=\"大连期权\" mkttype=\"0x1105\" />\r\n"
              "            <market mktname=\"郑州期权\" mkttype=\"0x1106\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.2.2.2\"  svrport=\"7710\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "</supportmkt>\r\n");
    // The file is GBK: the first market name is 上 (C9 CF) 海 (BA A3).
    EXPECT_NE(xml.find("mktname=\"\xc9\xcf\xba\xa3L1\""), std::string::npos);
}

// UseUHQ=1 changes two places: the root gets five proxy attributes after loglevel, and each
// connection gets autoconnect and autoChangeAdder after the password. The market and stock server
// rows stay as in Defaults. The test also pins that an ini without [FutureServer] gives five
// blocks and not seven.
TEST_F(ApiConfigXmlTest, NewServerModeAddsProxyAndReconnectAttributes) {
    std::string xml = WrittenXml("[InfoServer]\r\nUseUHQ=1\r\n[APISet]\r\nAPILogLevel=3\r\n"
                                 "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7709\r\n");
    // No ini key here gives a proxy or an account, so the proxy type and port are "0" and the
    // other values are empty. The attributes are present all the same; they are not left out when
    // unset.
    EXPECT_EQ(xml,
              "<?xml  version=\"1.0\" encoding=\"GBK\"?>\r\n"
              "\r\n"
              "<supportmkt  multibizthread=\"1\" maxmsginqueue=\"10000\" initmsgcountinpool=\"1000\" loglevel=\"3\""
              " proxyType=\"0\" proxyIP=\"\" proxyPort=\"0\" proxyUsername=\"\" proxyPassword=\"\">\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\" autoconnect=\"1\" autoChangeAdder=\"1\">\r\n"
              "      <markets>\r\n"
              "            <market mktname=\"上海L1\" mkttype=\"0x101\"/>\r\n"
              "            <market mktname=\"深圳L1\" mkttype=\"0x102\" />\r\n"
              "            <market mktname=\"新三板\" mkttype=\"0x10B\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\" autoconnect=\"1\" autoChangeAdder=\"1\">\r\n"
              "      <markets>\r\n"
              "            <market mktname=\"上海L2\" mkttype=\"0x201\"/>\r\n"
              "            <market mktname=\"深圳L2\" mkttype=\"0x202\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\" autoconnect=\"1\" autoChangeAdder=\"1\">\r\n"
              "      <markets>\r\n"
              "           <market mktname=\"沪港通\" mkttype=\"0x506\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\" autoconnect=\"1\" autoChangeAdder=\"1\">\r\n"
              "      <markets>\r\n"
              "           <market mktname=\"深港通\" mkttype=\"0x507\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\" autoconnect=\"1\" autoChangeAdder=\"1\">\r\n"
              "      <markets>\r\n"
              "            <market mktname=\"上海个股期权\" mkttype=\"0xD01\"/>\r\n"
              "            <market mktname=\"深圳个股期权\" mkttype=\"0xD02\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "</supportmkt>\r\n");
}

// HGTGetHqFromHK=1 adds the two rows 0x502 and 0x503 to the third block, after 0x506. The fourth
// block, with 0x507, keeps its one row, no block is added, and the new rows take the 11-blank
// indent of the row above them.
TEST_F(ApiConfigXmlTest, HongKongRowsWithHGTGetHqFromHK) {
    std::string xml = WrittenXml("[InfoServer]\r\nHGTGetHqFromHK=1\r\n"
                                 "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7709\r\n");
    EXPECT_EQ(xml,
              "<?xml  version=\"1.0\" encoding=\"GBK\"?>\r\n"
              "\r\n"
              "<supportmkt  multibizthread=\"1\" maxmsginqueue=\"10000\" initmsgcountinpool=\"1000\" loglevel=\"7\">\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\">\r\n"
              "      <markets>\r\n"
              "            <market mktname=\"上海L1\" mkttype=\"0x101\"/>\r\n"
              "            <market mktname=\"深圳L1\" mkttype=\"0x102\" />\r\n"
              "            <market mktname=\"新三板\" mkttype=\"0x10B\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\">\r\n"
              "      <markets>\r\n"
              "            <market mktname=\"上海L2\" mkttype=\"0x201\"/>\r\n"
              "            <market mktname=\"深圳L2\" mkttype=\"0x202\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\">\r\n"
              "      <markets>\r\n"
              "           <market mktname=\"沪港通\" mkttype=\"0x506\" />\r\n"
              "           <market mktname=\"港股主板\" mkttype=\"0x502\" />\r\n"
              "           <market mktname=\"港股创业板\" mkttype=\"0x503\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\">\r\n"
              "      <markets>\r\n"
              "           <market mktname=\"深港通\" mkttype=\"0x507\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\">\r\n"
              "      <markets>\r\n"
              "            <market mktname=\"上海个股期权\" mkttype=\"0xD01\"/>\r\n"
              "            <market mktname=\"深圳个股期权\" mkttype=\"0xD02\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "</supportmkt>\r\n");
}

// Only Shanghai is listed: the Hong Kong rows are not filtered, every futures block is empty.
TEST_F(ApiConfigXmlTest, MarketFilterWithShanghaiOnly) {
    // Market=1 with the filter on keeps the rows admitted by '1': 0x101, 0x201 and 0xD01. The row
    // 0x506 goes, while 0x502 and 0x503 stay. HGTGetHqFromHK is set here so that the third block
    // shows a filtered row missing beside two unfiltered ones.
    std::string xml = WrittenXml("[InfoServer]\r\nHGTGetHqFromHK=1\r\nCustomInitMaket=1\r\n[CustomInitMaket]\r\nMarket=1\r\n"
                                 "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7709\r\n"
                                 "[FutureServer]\r\nserverIP=10.2.2.2\r\nserverPort=7710\r\n");
    // All seven blocks are still there. The filter takes away rows and not blocks, so the fourth,
    // sixth and seventh have an empty markets element together with their server line; whether a
    // block is written follows from its server being configured.
    EXPECT_EQ(xml,
              "<?xml  version=\"1.0\" encoding=\"GBK\"?>\r\n"
              "\r\n"
              "<supportmkt  multibizthread=\"1\" maxmsginqueue=\"10000\" initmsgcountinpool=\"1000\" loglevel=\"7\">\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\">\r\n"
              "      <markets>\r\n"
              "            <market mktname=\"上海L1\" mkttype=\"0x101\"/>\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\">\r\n"
              "      <markets>\r\n"
              "            <market mktname=\"上海L2\" mkttype=\"0x201\"/>\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\">\r\n"
              "      <markets>\r\n"
              "           <market mktname=\"港股主板\" mkttype=\"0x502\" />\r\n"
              "           <market mktname=\"港股创业板\" mkttype=\"0x503\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\">\r\n"
              "      <markets>\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\">\r\n"
              "      <markets>\r\n"
              "            <market mktname=\"上海个股期权\" mkttype=\"0xD01\"/>\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\">\r\n"
              "      <markets>\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.2.2.2\"  svrport=\"7710\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\">\r\n"
              "      <markets>\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.2.2.2\"  svrport=\"7710\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "</supportmkt>\r\n");
}

// Further servers: stock 1 and 2 (3 is empty, so 4 is never read), futures 1 and 2 in the
// futures form (two blanks, an empty line after each).
TEST_F(ApiConfigXmlTest, FurtherServers) {
    // Several keys try a rule of their own. The blanks around " 7712 " are cut off. The empty
    // serverIP3 ends the stock list, so number 4 is lost although it has an address and a port.
    // The futures serverPort2=abc is taken over as text: a further port is not checked for being a
    // number, in contrast to the main stock port in the next test.
    std::string xml = WrittenXml("[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7709\r\n"
                                 "serverIP1=10.1.1.11\r\nserverPort1=7711\r\nserverIP2=10.1.1.12\r\nserverPort2= 7712 \r\n"
                                 "serverIP3=\r\nserverPort3=7713\r\nserverIP4=10.1.1.14\r\nserverPort4=7714\r\n"
                                 "[FutureServer]\r\nserverIP=10.2.2.2\r\nserverPort=7710\r\n"
                                 "serverIP1=10.2.2.21\r\nserverPort1=7721\r\nserverIP2=10.2.2.22\r\nserverPort2=abc\r\n");
    // The further servers follow the main server in every block of their side, five for stock and
    // two for futures. Three indents occur: 10 blanks for a main server, 12 for a further stock
    // server, 2 for a further futures server.
    EXPECT_EQ(xml,
              "<?xml  version=\"1.0\" encoding=\"GBK\"?>\r\n"
              "\r\n"
              "<supportmkt  multibizthread=\"1\" maxmsginqueue=\"10000\" initmsgcountinpool=\"1000\" loglevel=\"7\">\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\">\r\n"
              "      <markets>\r\n"
              "            <market mktname=\"上海L1\" mkttype=\"0x101\"/>\r\n"
              "            <market mktname=\"深圳L1\" mkttype=\"0x102\" />\r\n"
              "            <market mktname=\"新三板\" mkttype=\"0x10B\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "            <svraddr svrip=\"10.1.1.11\"  svrport=\"7711\"/>\r\n"
              "            <svraddr svrip=\"10.1.1.12\"  svrport=\"7712\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\">\r\n"
              "      <markets>\r\n"
              "            <market mktname=\"上海L2\" mkttype=\"0x201\"/>\r\n"
              "            <market mktname=\"深圳L2\" mkttype=\"0x202\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "            <svraddr svrip=\"10.1.1.11\"  svrport=\"7711\"/>\r\n"
              "            <svraddr svrip=\"10.1.1.12\"  svrport=\"7712\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\">\r\n"
              "      <markets>\r\n"
              "           <market mktname=\"沪港通\" mkttype=\"0x506\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "            <svraddr svrip=\"10.1.1.11\"  svrport=\"7711\"/>\r\n"
              "            <svraddr svrip=\"10.1.1.12\"  svrport=\"7712\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\">\r\n"
              "      <markets>\r\n"
              "           <market mktname=\"深港通\" mkttype=\"0x507\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "            <svraddr svrip=\"10.1.1.11\"  svrport=\"7711\"/>\r\n"
              "            <svraddr svrip=\"10.1.1.12\"  svrport=\"7712\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\">\r\n"
              "      <markets>\r\n"
              "            <market mktname=\"上海个股期权\" mkttype=\"0xD01\"/>\r\n"
              "            <market mktname=\"深圳个股期权\" mkttype=\"0xD02\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.1.1.1\"  svrport=\"7709\"/>\r\n"
              "            <svraddr svrip=\"10.1.1.11\"  svrport=\"7711\"/>\r\n"
              "            <svraddr svrip=\"10.1.1.12\"  svrport=\"7712\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\">\r\n"
              "      <markets>\r\n"
              "            <market mktname=\"期货\" mkttype=\"0x303\" />\r\n"
              "            <market mktname=\"上海期货\" mkttype=\"0x304\" />\r\n"
              "            <market mktname=\"大连期货\" mkttype=\"0x305\" />\r\n"
              "            <market mktname=\"郑州期货\" mkttype=\"0x306\" />\r\n"
              "            <market mktname=\"上海能源\" mkttype=\"0x30d\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.2.2.2\"  svrport=\"7710\"/>\r\n"
              "  <svraddr svrip=\"10.2.2.21\"  svrport=\"7721\"/>\r\n"
              "\r\n"
              "  <svraddr svrip=\"10.2.2.22\"  svrport=\"abc\"/>\r\n"
              "\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"\" password=\"\">\r\n"
              "      <markets>\r\n"
              "            <market mktname=\"中金期权\" mkttype=\"0x1103\" />\r\n"
              "            <market mktname=\"上期期权\" mkttype=\"0x1104\" />\r\n"
              "            <market mktname=\"大连期权\" mkttype=\"0x1105\" />\r\n"
              "            <market mktname=\"郑州期权\" mkttype=\"0x1106\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.2.2.2\"  svrport=\"7710\"/>\r\n"
              "  <svraddr svrip=\"10.2.2.21\"  svrport=\"7721\"/>\r\n"
              "\r\n"
              "  <svraddr svrip=\"10.2.2.22\"  svrport=\"abc\"/>\r\n"
              "\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "</supportmkt>\r\n");
}

// A stock server without a port (or a port that is not a number): no stock blocks.
TEST_F(ApiConfigXmlTest, StockServerWithoutPortLeavesOnlyFuturesBlocks) {
    // Three ways to have no usable main port: no serverPort line, digits followed by a letter, and
    // a minus sign. 7709a shows that the whole value has to be a number, since a parser that stops
    // at the first bad character would give 7709 and so bring back the stock blocks.
    for (const char *port : {"", "serverPort=7709a\r\n", "serverPort=-1\r\n"}) {
        // The port line is put directly after the stock serverIP, so that it belongs to
        // [StockServer] and not to the section that follows. Market=5 keeps the document short: it
        // leaves 0x303 in the first futures block and 0x1103 in the second.
        std::string xml = WrittenXml(std::string("[InfoServer]\r\nCustomInitMaket=1\r\n[CustomInitMaket]\r\nMarket=5\r\n"
                                                 "[StockServer]\r\nserverIP=10.1.1.1\r\n") +
                                     port + "[FutureServer]\r\nserverIP=10.2.2.2\r\nserverPort=7710\r\n");
        // The same document is expected in all three passes, so the message names the port line to
        // tell which pass failed; for the first pass it ends after the colon.
        EXPECT_EQ(xml,
                  "<?xml  version=\"1.0\" encoding=\"GBK\"?>\r\n"
                  "\r\n"
                  "<supportmkt  multibizthread=\"1\" maxmsginqueue=\"10000\" initmsgcountinpool=\"1000\" loglevel=\"7\">\r\n"
                  "\r\n"
                  "    <connection user=\"\" password=\"\">\r\n"
                  "      <markets>\r\n"
                  "            <market mktname=\"期货\" mkttype=\"0x303\" />\r\n"
                  "      </markets>\r\n"
                  "      <servers>\r\n"
                  "          <svraddr svrip=\"10.2.2.2\"  svrport=\"7710\"/>\r\n"
                  "      </servers>\r\n"
                  "    </connection>\r\n"
                  "\r\n"
                  "    <connection user=\"\" password=\"\">\r\n"
                  "      <markets>\r\n"
                  "            <market mktname=\"中金期权\" mkttype=\"0x1103\" />\r\n"
                  "      </markets>\r\n"
                  "      <servers>\r\n"
                  "          <svraddr svrip=\"10.2.2.2\"  svrport=\"7710\"/>\r\n"
                  "      </servers>\r\n"
                  "    </connection>\r\n"
                  "\r\n"
                  "</supportmkt>\r\n")
            << "port line: " << port;
        // Takes away the document of this pass. WrittenXml relies on there being no XML file, as
        // the file is then written whatever the settings are; with one left over, the next pass
        // could end in another outcome than kXmlWritten.
        folder.Remove("NEWHQSERVER.xml");
    }
}

// The counterpart to the port test: here a good port comes with an empty address, and that is not
// a configured server either. The backup ini is empty too, in place of the default. With neither
// side configured the document is still written, as a root element with no connection in it.
TEST_F(ApiConfigXmlTest, NoServersLeaveOnlyTheFrame) {
    EXPECT_EQ(WrittenXml("[StockServer]\r\nserverIP=\r\nserverPort=7709\r\n", ""),
              "<?xml  version=\"1.0\" encoding=\"GBK\"?>\r\n"
              "\r\n"
              "<supportmkt  multibizthread=\"1\" maxmsginqueue=\"10000\" initmsgcountinpool=\"1000\" loglevel=\"7\">\r\n"
              "\r\n"
              "</supportmkt>\r\n");
}

// User and password are escaped as attribute values; other bytes (GBK included) stay.
TEST_F(ApiConfigXmlTest, UserAndPasswordAreEscaped) {
    // The quote becomes &quot; as it would otherwise end the attribute. The ready-made &amp; in
    // the password becomes &amp;amp; so that an XML reader gets back exactly the five characters
    // of the ini. The apostrophe can stay, since the attributes are in double quotes. Market=c
    // selects 0x304 and 0x1104, and without a [StockServer] the document starts with the futures
    // block.
    std::string xml = WrittenXml("[InfoServer]\r\nCustomInitMaket=1\r\n[CustomInitMaket]\r\nMarket=c\r\n"
                                 "[APISet]\r\nAPIUser=a&b\"c\r\nAPIPwd=<p>&amp;'用户\r\n"
                                 "[FutureServer]\r\nserverIP=10.2.2.2\r\nserverPort=7710\r\n");
    EXPECT_EQ(xml,
              "<?xml  version=\"1.0\" encoding=\"GBK\"?>\r\n"
              "\r\n"
              "<supportmkt  multibizthread=\"1\" maxmsginqueue=\"10000\" initmsgcountinpool=\"1000\" loglevel=\"7\">\r\n"
              "\r\n"
              "    <connection user=\"a&amp;b&quot;c\" password=\"&lt;p&gt;&amp;amp;'用户\">\r\n"
              "      <markets>\r\n"
              "            <market mktname=\"上海期货\" mkttype=\"0x304\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.2.2.2\"  svrport=\"7710\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "    <connection user=\"a&amp;b&quot;c\" password=\"&lt;p&gt;&amp;amp;'用户\">\r\n"
              "      <markets>\r\n"
              "            <market mktname=\"上期期权\" mkttype=\"0x1104\" />\r\n"
              "      </markets>\r\n"
              "      <servers>\r\n"
              "          <svraddr svrip=\"10.2.2.2\"  svrport=\"7710\"/>\r\n"
              "      </servers>\r\n"
              "    </connection>\r\n"
              "\r\n"
              "</supportmkt>\r\n");
}

// Every further server up to the tenth is written; an eleventh key is never read.
TEST_F(ApiConfigXmlTest, TenFurtherServers) {
    std::string ini = "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7709\r\n";
    // Server i gets an address ending in 100 + i and port 7700 + i: number 1 ends in 101 with port
    // 7701, number 10 in 110 with 7710, number 11 in 111 with 7711.
    for (int i = 1; i <= 11; ++i)
        ini += "serverIP" + std::to_string(i) + "=10.1.1." + std::to_string(100 + i) + "\r\nserverPort" +
               std::to_string(i) + "=" + std::to_string(7700 + i) + "\r\n";
    std::string xml = WrittenXml(ini);
    // The tenth server with its port, once in each of the five stock blocks; there are no futures
    // blocks.
    EXPECT_EQ(testkit::CountOf(xml, "            <svraddr svrip=\"10.1.1.110\"  svrport=\"7710\"/>\r\n"), 5u);
    // The pattern stops inside the address, so it matches the endings 101 to 110: 10 further
    // servers in 5 blocks make 50. The main server is not counted, because its line has 10 blanks
    // before it and the pattern wants 12. An eleventh server would make it 55.
    EXPECT_EQ(testkit::CountOf(xml, "            <svraddr svrip=\"10.1.1.1"), 50u);
    EXPECT_EQ(xml.find("10.1.1.111"), std::string::npos);
}

// Addresses and ports are escaped like user and password: the document stays readable.
TEST_F(ApiConfigXmlTest, AddressesAndPortsAreEscaped) {
    // The names end in .invalid, a domain reserved for names that do not resolve, so the text of
    // the ini reaches the document. Both futures blocks list the main and the further server,
    // hence the counts of 2 below.
    std::string xml = WrittenXml("[InfoServer]\r\nCustomInitMaket=1\r\n[CustomInitMaket]\r\nMarket=5\r\n"
                                 "[FutureServer]\r\nserverIP=a\"b&c.invalid\r\nserverPort=7710\r\n"
                                 "serverIP1=d<e>.invalid\r\nserverPort1=1&\"2\r\n");
    EXPECT_EQ(testkit::CountOf(xml, "          <svraddr svrip=\"a&quot;b&amp;c.invalid\"  svrport=\"7710\"/>\r\n"), 2u);
    // The further port is free text, so it needs escaping as much as the address: 1&"2 becomes
    // 1&amp;&quot;2. The count pins the text and not the indent, as two blanks also match the end
    // of a longer run of blanks.
    EXPECT_EQ(testkit::CountOf(xml, "  <svraddr svrip=\"d&lt;e&gt;.invalid\"  svrport=\"1&amp;&quot;2\"/>\r\n"), 2u);
}

// EndsWithRootClosing judges a document by its end alone: the closing tag on its own passes,
// though nothing opens it. Blanks and line ends after the tag are passed over; other text there is
// not.
TEST(EndsWithRootClosingTest, OnlyAWholeDocument) {
    struct Case {
        const char *document;
        bool whole;
    };
    // The false cases include a tag cut in the middle, line ends with no tag, and a tag without
    // its first two characters. The empty text and the last one are shorter than the tag looked
    // for, so the comparison must not assume a minimum length.
    const Case cases[] = {
        {"<supportmkt>\r\n</supportmkt>\r\n", true}, {"</supportmkt>", true}, {"</supportmkt> \r\n\r\n", true},
        {"<supportmkt>\r\n</supportm", false},       {"", false},              {"\r\n", false},
        {"</supportmkt>x", false},                     {"supportmkt>", false},
    };
    for (const Case &c : cases) EXPECT_EQ(EndsWithRootClosing(c.document), c.whole) << c.document;
}

// One rule for every row: only the mode 1 filters, by a case-sensitive search of the list.
TEST(MarketFilterTest, OnlyModeOneFilters) {
    // One call of MarketFilterAdmits with its answer. The list is a run of one-character market
    // codes without separators, so "129" holds three codes.
    struct Case {
        int32_t mode;
        const char *list;
        char market;
        bool admitted;
    };
    // Mode 1 admits what the list holds: '9' is in "129", '5' is not, 'c' is not matched by "C",
    // and an empty list admits nothing. With 0, 2, -1 or 100 the list has no effect: '1' passes
    // even against "2". The mode is thus tested for equality with 1 and not for being other than
    // 0.
    const Case cases[] = {
        {0, "", '1', true},   {0, "2", '1', true},  {1, "", '1', false},  {1, "129", '9', true},
        {1, "129", '5', false}, {1, "C", 'c', false}, {1, "abcd", 'c', true}, {2, "", '1', true},
        {-1, "2", '1', true}, {100, "", 'J', true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MarketFilterAdmits(c.mode, c.list, c.market), c.admitted) << c.mode << " " << c.list << " " << c.market;
}

// The builder on its own (what the XML fuzz target checks): addresses and ports are attribute
// values too; a name that did not resolve stays as the ini wrote it, and its quote or '&'
// must not break the document.
TEST(ApiConfigXmlBuilderTest, EscapesAddressesAndPortsOfEveryServerLine) {
    // Filled by hand, without ini files or a folder. The stock side is left as the constructor
    // makes it, so the checks below look for futures lines and do not compare the whole document.
    ApiXmlSettings s;
    s.marketFilter = 1;
    s.marketList = "5";
    s.futures.configured = true;
    // Holds all four characters that are escaped: quote, ampersand, less-than and greater-than.
    s.futures.mainAddress = "q\"h&s<t>";
    // A number, whereas the further ports are text. A main port cannot bring in a character that
    // needs escaping, so escaping of ports is tried on a further server.
    s.futures.mainPort = 7710;
    // Pairs of address and port. The first needs escaping in both; the second is plain, to show
    // that an ordinary entry after it comes out unchanged.
    s.futures.further = {{"f\"1", "77\"&"}, {"10.0.0.2", "7711"}};
    const std::string xml = BuildApiConfigXml(s);
    // The order of replacement matters: the ampersand has to be dealt with before, or together
    // with, the others, or the &quot; made from the quote would turn into &amp;quot; and this
    // search would fail.
    EXPECT_NE(xml.find("          <svraddr svrip=\"q&quot;h&amp;s&lt;t&gt;\"  svrport=\"7710\"/>\r\n"), std::string::npos);
    // Includes the second line end, which is the empty line that follows a further futures server.
    EXPECT_NE(xml.find("  <svraddr svrip=\"f&quot;1\"  svrport=\"77&quot;&amp;\"/>\r\n\r\n"), std::string::npos);
    EXPECT_NE(xml.find("  <svraddr svrip=\"10.0.0.2\"  svrport=\"7711\"/>\r\n"), std::string::npos);
    // Catches an address written raw in another place of the document, which the search for the
    // escaped line would not notice.
    EXPECT_EQ(xml.find("q\"h"), std::string::npos);
}

} // namespace
} // namespace vs
