#include "config/read_config.h"

#include <algorithm>
#include <vector>

#include "api/quote_api_binding.h"
#include "config/api_config_xml.h"
#include "config/host_address.h"
#include "config/ini_values.h"
#include "platform/platform.h"
#include "support/log_writer.h"
#include "support/pascal_text.h"

namespace vs {

namespace {

// A value of the server ini that the backup ini takes once the XML file is saved.
struct BackupUpdate {
    std::string section, key, value;
};

// Compares one server key of the two files and records a change for the backup ini.
class ServerReader {
public:
    ServerReader(IniFile &server, IniFile &backup, const std::string &logFile)
        : server_(server), backup_(backup), logFile_(logFile) {}

    bool rewrite = false;
    std::vector<BackupUpdate> updates;

    // An address: compared as read, then converted (and the conversion logged).
    std::string Address(const char *section, const std::string &key, const char *arrow) {
        std::string value = CompareText(section, key);
        std::string converted = ToIP(value);
        WriteLog(logFile_, "转换域名" + value + arrow + converted, kLogEvent);
        return converted;
    }

    // The main port: an integer, -1 when missing or not a number.
    int32_t MainPort(const char *section) {
        int32_t value = ReadIniInteger(server_, section, "serverPort", -1);
        int32_t backup = ReadIniInteger(backup_, section, "serverPort", -1);
        if (value != backup && value != -1 && backup != -1) Changed(section, "serverPort", IntToStr(value));
        return value;
    }

    // A further port: compared and kept as text.
    std::string Port(const char *section, const std::string &key) { return CompareText(section, key); }

private:
    std::string CompareText(const char *section, const std::string &key) {
        std::string value = server_.ReadString(section, key, "");
        std::string backup = backup_.ReadString(section, key, "");
        if (value != backup && !value.empty() && !backup.empty()) Changed(section, key, value);
        return value;
    }

    void Changed(const char *section, const std::string &key, const std::string &value) {
        rewrite = true;
        updates.push_back({section, key, value});
    }

    IniFile &server_;
    IniFile &backup_;
    const std::string &logFile_;
};

// The servers of one section: the main one and up to ten further ones; the first further
// server with a blank address or port ends the list.
ServerGroup ReadServerGroup(ServerReader &reader, const char *section, const char *mainArrow) {
    ServerGroup group;
    group.mainAddress = reader.Address(section, "serverIP", mainArrow);
    group.mainPort = reader.MainPort(section);
    for (int i = 1; i <= 10; ++i) {
        std::string n = std::to_string(i);
        std::string address = reader.Address(section, "serverIP" + n, "======>");
        std::string port = reader.Port(section, "serverPort" + n);
        if (Trim(address).empty() || Trim(port).empty()) break;
        group.further.push_back({address, port});
    }
    group.configured = !Trim(group.mainAddress).empty() && group.mainPort != -1;
    return group;
}

bool IsBlank(const std::string &text) { return Trim(text).empty(); }

// A name with a root ("/x", "\\x", "C:...") is used as given; any other in the folder.
// The value is a file's name and nothing else: it is never run or expanded.
std::string RecordFilePath(const std::string &folder, const std::string &name) {
    if (IsBlank(name)) return std::string();
    const bool rooted = name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':');
    return rooted ? name : folder + name;
}

} // namespace

ConfigOutcome ReadConfig(const std::string &folder, const std::string &logFile, const std::string &svrIniArg,
                         const std::string &xmlArg, ConfigNames &names, ProviderSettings &settings,
                         ModuleSwitches &switches, IniOpener openIni) {
    WriteLog(logFile, "读取ini配置文件,生成xml文件", kLogTrace);
    names.svrIniName = IsBlank(svrIniArg) ? kDefaultServerIniName : svrIniArg;
    names.xmlName = IsBlank(xmlArg) ? kDefaultXmlName : xmlArg;
    names.bakIniName = kBackupIniName;

    Env &e = env();
    const std::string serverPath = folder + names.svrIniName;
    const std::string backupPath = folder + names.bakIniName;
    const std::string xmlPath = folder + names.xmlName;
    for (const std::string *path : {&serverPath, &backupPath}) {
        if (!e.FileExists(*path)) {
            WriteLog(logFile, "文件[" + *path + "]不存在!自动默认为远程客户端模式.", kLogTrace);
            return ConfigOutcome::kRemoteClient;
        }
    }
    // A file that does not end with its root's closing element was cut short (a full disk,
    // a crash while it was written): the library would refuse it at every InitApi, so it is
    // written anew as if it were missing.
    std::string oldXml;
    const bool xmlMissing =
        !e.FileExists(xmlPath) || !e.ReadWholeFile(xmlPath, &oldXml) || !EndsWithRootClosing(oldXml);

    std::unique_ptr<IniFile> server = openIni(serverPath);
    std::unique_ptr<IniFile> backup = openIni(backupPath);

    ApiXmlSettings xml;
    settings.HGTGetHqFromHK = ReadIniBool(*server, "InfoServer", "HGTGetHqFromHK", false);
    switches.CheckL2Info = ReadIniBool(*server, "InfoServer", "CheckL2Info", false);
    gLogLevel = ReadIniInteger(*server, "log_content", "LogLevel", 0);
    xml.marketFilter = ReadIniInteger(*server, "InfoServer", "CustomInitMaket", 0);
    xml.marketList = server->ReadString("CustomInitMaket", "Market", "");
    xml.user = server->ReadString("APISet", "APIUser", "");
    xml.password = server->ReadString("APISet", "APIPwd", "");
    xml.apiLogLevel = ReadIniInteger(*server, "APISet", "APILogLevel", 7);
    switches.UseNewNEEQZS = ReadIniBool(*server, "InfoServer", "UseNewNEEQZS", false);
    settings.UseUHQ = ReadIniBool(*server, "InfoServer", "UseUHQ", false);
    xml.useUHQ = settings.UseUHQ;
    xml.hgtGetHqFromHK = settings.HGTGetHqFromHK;

    settings.SHLevel = ReadIniInteger(*server, "StockServer", "USEL2", 0);
    // A negative or unreadable period leaves the watchdog off, like the default.
    settings.SilentSeconds = std::max<int32_t>(0, ReadIniInteger(*server, "Watchdog", "SilentSeconds", 0));
    settings.WatchAllHours = ReadIniBool(*server, "Watchdog", "AllHours", false);
    settings.RecordFile = RecordFilePath(folder, server->ReadString("Record", "File", ""));
    settings.BackfillMinutes = ReadIniInteger(*server, "Watchdog", "BackfillMinutes", 0);

    ServerReader reader(*server, *backup, logFile);
    xml.stock = ReadServerGroup(reader, "StockServer", "=====>");
    xml.futures = ReadServerGroup(reader, "FutureServer", "======>");

    if (!xmlMissing && !reader.rewrite) return ConfigOutcome::kXmlUnchanged;
    if (!e.WriteWholeFile(xmlPath, BuildApiConfigXml(xml))) {
        WriteLog(logFile, "生成XML配置文件失败，请检查Velo连接配置及XML文件属性", kLogEvent);
        return ConfigOutcome::kXmlWriteFailed;
    }
    // A backup that cannot be written only costs a rewrite of the XML at the next start.
    for (const BackupUpdate &u : reader.updates) backup->WriteString(u.section, u.key, u.value);
    return ConfigOutcome::kXmlWritten;
}

} // namespace vs
