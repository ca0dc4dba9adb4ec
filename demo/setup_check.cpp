/*
 * Turns the files in the host's folder into text that explains a failed start. Configuration,
 * generated XML and logs are read afresh on each call, and only the folder name is kept. That name
 * is joined straight to file names, so it must end in a separator. ExplainNoConnection puts
 * together the configured servers, those in the XML and what the logs offer, while ExplainCode
 * maps a market to its API type and looks for that type in the XML. A file that cannot be read
 * counts as empty text, so an explanation still comes out.
 */
#include "setup_check.h"

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "board.h"
#include "quote_view.h"
#include "veloshell/host_markets.h"

namespace velohost {

namespace {

std::string Lower(std::string s) {
    // tolower is defined for unsigned char values and EOF only; a GBK byte held in a signed char
    // would reach it as a negative number.
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Cuts every byte up to the space character from both ends, so the \r of a CRLF line goes too. The
// comparison is unsigned to keep GBK bytes, which a signed char would make negative.
std::string Trim(const std::string &s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsNumber(const std::string &s) {
    std::string t = Trim(s);
    // A sign is stepped over but is not enough alone: "-1" passes, while "-" and "" are turned
    // down by the size check below.
    size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    if (i >= t.size()) return false;
    for (; i < t.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
    return true;
}

char Sep() {
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

} // namespace

bool FileExists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == S_IFDIR;
}

const char *QuoteApiFileName() {
#ifdef _WIN32
    return "veloapi.dll";
#else
    return "libveloapi.so";
#endif
}

// Returns the first match, so a repeated key later in the file has no effect. A key with nothing
// after its '=' gives "" with found set to true, which is how ServerLines tells it from a missing
// key; found must not be null.
std::string IniValue(const std::string &path, const std::string &section, const std::string &key, bool *found) {
    *found = false;
    std::istringstream in(ReadFile(path));
    std::string line, current;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            // For "[StockServer]" close is 12, so 11 characters from index 1 are taken; without a
            // ']' the rest of the line is the name.
            current = Lower(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || current != Lower(section)) continue;
        if (Lower(Trim(line.substr(0, eq))) != Lower(key)) continue;
        *found = true;
        return Trim(line.substr(eq + 1));
    }
    return "";
}

// Level-2 changes the type for Shanghai and Shenzhen only. ExplainCode relies on 0 meaning an
// unknown market.
int ApiMarketTypeOf(char market, bool level2) {
    switch (market) {
    case VS_MARKET_SHANGHAI: return level2 ? 0x201 : 0x101;
    case VS_MARKET_SHENZHEN: return level2 ? 0x202 : 0x102;
    case VS_MARKET_NEEQ: return 0x10B;
    case VS_MARKET_CFFEX: return 0x303;
    case VS_MARKET_ZHENGZHOU: return 0x306;
    case VS_MARKET_DALIAN: return 0x305;
    case VS_MARKET_SHANGHAI_FUTURES: return 0x304;
    case VS_MARKET_SHANGHAI_ENERGY: return 0x30D;
    case VS_MARKET_SH_HK_CONNECT: return 0x506;
    case VS_MARKET_SZ_HK_CONNECT: return 0x507;
    default: return 0;
    }
}

std::string SetupCheck::ServerLines(const std::string &section) const {
    const std::string ini = folder_ + "data_svr.ini";
    bool hasIp = false, hasPort = false;
    std::string ip = IniValue(ini, section, "serverIP", &hasIp);
    std::string port = IniValue(ini, section, "serverPort", &hasPort);
    const std::string kind = section == "StockServer" ? "stock" : "futures";
    std::string out = "    [" + section + "] serverIP=" + (hasIp ? "\"" + ip + "\"" : "(missing)") +
                      " serverPort=" + (hasPort ? "\"" + port + "\"" : "(missing)");
    // The order of the tests matters: IsNumber has to pass before atoi is asked, because atoi
    // turns text such as "abc" into 0 and would let it through as a port.
    if (!hasIp || ip.empty()) out += ": no address, so no " + kind + " connection";
    else if (!hasPort || !IsNumber(port)) out += ": the port is missing or not a number (read as -1), so no " + kind + " connection";
    else if (std::atoi(port.c_str()) == -1) out += ": port -1 means no " + kind + " connection";
    return out + "\n";
}

std::string SetupCheck::XmlServers() const {
    const std::string xml = ReadFile(folder_ + "NEWHQSERVER.xml");
    std::string out;
    for (size_t at = xml.find("svrip=\""); at != std::string::npos; at = xml.find("svrip=\"", at + 1)) {
        size_t ipEnd = xml.find('"', at + 7);
        size_t port = xml.find("svrport=\"", at);
        if (ipEnd == std::string::npos || port == std::string::npos) break;
        size_t portEnd = xml.find('"', port + 9);
        out += " " + xml.substr(at + 7, ipEnd - at - 7) + ":" + xml.substr(port + 9, portEnd - port - 9);
    }
    return out.empty() ? " none" : out;
}

std::string SetupCheck::QuoteApiLogTail(size_t count) const {
    const std::string path = folder_ + "veloapi_sim.log";
    if (!FileExists(path)) return "    (the quote API wrote no " + path + ")\n";
    std::istringstream in(ReadFile(path));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // The file is read in binary, so CRLF lines still carry their \r here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    std::string out = "    " + path + " ends with:\n";
    // The sizes are compared before subtracting because size_t would wrap: with a count of 5, 12
    // lines start at index 7 and 3 lines at 0.
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        out += "      " + ToTerminal(lines[i]) + "\n";
    return out;
}

std::string SetupCheck::ProviderLog() const {
    char date[16];
    std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof(date), "%Y%m%d", std::localtime(&now));
    std::string path = folder_ + "log" + Sep() + "log" + date + ".log";
    return FileExists(path) ? path : std::string();
}

std::string SetupCheck::ExplainNoConnection() const {
    const std::string ini = folder_ + "data_svr.ini", bak = folder_ + "bakdata.ini";
    std::string out;
    // Either file missing is enough for this branch; when both are, data_svr.ini is the one named.
    if (!FileExists(ini) || !FileExists(bak)) {
        out += "  " + (FileExists(ini) ? bak : ini) +
               " is missing: the provider then runs as a remote client, reads no setting and writes no XML;\n"
               "  the quote API reads whatever NEWHQSERVER.xml is there.\n";
    } else {
        out += "  The provider read the quote servers from " + ini + ":\n";
        out += ServerLines("StockServer") + ServerLines("FutureServer");
        out += "  (the XML is rewritten only when it is missing or these addresses changed; " + bak +
               " keeps the last ones)\n";
    }
    out += "  The servers in " + folder_ + "NEWHQSERVER.xml, which the quote API connects to:" + XmlServers() + "\n";
    out += "  The quote API's own log:\n" + QuoteApiLogTail(5);
    const std::string log = ProviderLog();
    out += log.empty() ? "  The provider wrote no log (is there a log folder?).\n"
                       : "  The provider's log: " + log + " (iconv -f GBK to read)\n";
    return out;
}

std::string SetupCheck::ExplainCode(char market, const std::string &code, bool level2,
                                    const std::vector<std::string> &messages) const {
    std::string out = "    " + std::string(1, market) + "," + code + ": ";
    const int type = ApiMarketTypeOf(market, level2);
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%X", type);
    if (type == 0) {
        out += std::string("'") + market + "' is none of the host market codes 1 2 9 5 a b c d I J";
    } else {
        // Text and type are both put in lower case, since %X writes 0x10B where the XML may hold
        // 0x10b.
        const std::string xml = Lower(ReadFile(folder_ + "NEWHQSERVER.xml"));
        out += std::string(MarketName(market)) + " (API market type " + hex + ") is not ready";
        if (xml.find("mkttype=\"" + Lower(hex) + "\"") == std::string::npos)
            out += ": NEWHQSERVER.xml does not list it (CustomInitMaket and Market in data_svr.ini filter the markets)";
        else
            out += ": the quote API has not reported it connected";
    }
    for (const std::string &m : messages) out += "\n      the provider's message: " + ToTerminal(m);
    return out + "\n";
}

} // namespace velohost
