// ReadConfig: names, switches, remote client mode, the rewrite rules with the backup ini, the
// conversion log lines and the failures of the two writes.
#include "config/read_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "config_fixture.h"
#include "platform/platform.h"

namespace vs {
namespace {

using testkit::ConfigTest;
using testkit::CountOf;
using testkit::LogText;

// A complete document of an earlier start: the root's closing element ends it.
const char kOldXml[] = "<supportmkt  loglevel=\"7\">\r\n</supportmkt>\r\n";

class ReadConfigTest : public ConfigTest {
protected:
    std::string BackupValue(const char *section, const char *key) {
        return OpenPortableIniFile(folder.File("bakdata.ini"))->ReadString(section, key, "<none>");
    }
};

TEST_F(ReadConfigTest, SwitchesFromTheServerIni) {
    // CheckL2Info=2 and UseNewNEEQZS=-1 are here to show that a switch is on for a number other
    // than 0, not just for 1.
    folder.Write("data_svr.ini", "[InfoServer]\r\nHGTGetHqFromHK=1\r\nCheckL2Info=2\r\nUseNewNEEQZS=-1\r\nUseUHQ=1\r\n"
                                 "[log_content]\r\nLogLevel=5\r\n[StockServer]\r\nUSEL2=1\r\n");
    // An empty backup ini is enough, but the file has to exist: without it ReadConfig answers
    // kRemoteClient and reads no switches.
    folder.Write("bakdata.ini", "");
    EXPECT_EQ(Run(), ConfigOutcome::kXmlWritten);
    EXPECT_TRUE(settings.HGTGetHqFromHK);
    EXPECT_TRUE(settings.UseUHQ);
    EXPECT_EQ(settings.SHLevel, 1);
    EXPECT_TRUE(switches.CheckL2Info);
    EXPECT_TRUE(switches.UseNewNEEQZS);
    EXPECT_EQ(gLogLevel, 5);

    // Values that are not numbers give the defaults.
    ResetSwitches();
    // A new settings object, because the fixture's one already holds true for HGTGetHqFromHK and
    // UseUHQ from the first run and would blur what this run read.
    ProviderSettings fresh;
    folder.Write("data_svr.ini", "[InfoServer]\r\nHGTGetHqFromHK=yes\r\nUseUHQ=0\r\n[log_content]\r\nLogLevel=3x\r\n"
                                 "[StockServer]\r\nUSEL2=$1\r\n");
    // The XML of the first run is still in the folder and neither ini has a server address to
    // compare, so this run changes nothing on disk and still reads the switches.
    EXPECT_EQ(ReadConfig(folder.Path(), LogPath(), "", "", names, fresh, switches), ConfigOutcome::kXmlUnchanged);
    EXPECT_FALSE(fresh.HGTGetHqFromHK);
    EXPECT_FALSE(fresh.UseUHQ);
    EXPECT_EQ(fresh.SHLevel, 1);
    // LogLevel=3x gives 0 and not 3: trailing text spoils the whole number instead of ending it.
    EXPECT_EQ(gLogLevel, 0);
}

TEST_F(ReadConfigTest, WatchdogPeriodFromItsOwnSection) {
    // The dollar sign marks a hexadecimal number, so $1E is 1*16+14 = 30 seconds. A negative
    // period and a word both come out as 0, and the same two keys under [InfoServer] have no
    // effect.
    const struct {
        const char *ini;
        int32_t seconds;
        bool allHours;
    } cases[] = {
        {"", 0, false},
        {"[Watchdog]\r\nSilentSeconds=60\r\n", 60, false},
        {"[Watchdog]\r\nSilentSeconds=$1E\r\nAllHours=1\r\n", 30, true},
        {"[Watchdog]\r\nSilentSeconds=-5\r\nAllHours=0\r\n", 0, false},
        {"[Watchdog]\r\nSilentSeconds=ten\r\n", 0, false},
        {"[InfoServer]\r\nSilentSeconds=60\r\nAllHours=1\r\n", 0, false},
    };
    folder.Write("bakdata.ini", "");
    for (const auto &c : cases) {
        folder.Write("data_svr.ini", c.ini);
        // New settings for each case, so that a period left by the case before cannot pass for the
        // one expected now.
        ProviderSettings fresh;
        ReadConfig(folder.Path(), LogPath(), "", "", names, fresh, switches);
        EXPECT_EQ(fresh.SilentSeconds, c.seconds) << c.ini;
        EXPECT_EQ(fresh.WatchAllHours, c.allHours) << c.ini;
    }
}

TEST_F(ReadConfigTest, RecordFileIsAFileInTheFolderUnlessItHasARoot) {
    // A value counts as rooted when it starts with a slash, with two backslashes or with a drive
    // letter; these forms are expected on every platform. Anything else is appended straight to
    // folder.Path(), which therefore has to end with its own separator.
    const struct {
        const char *value;
        std::string expected;
    } cases[] = {
        {nullptr, ""},                                   // no [Record] section: off
        {"", ""},                                        // empty: off
        {"day.rec", folder.Path() + "day.rec"},          // a plain name: beside the ini
        {"rec/day.rec", folder.Path() + "rec/day.rec"},  // a relative path too
        {"/var/tmp/day.rec", "/var/tmp/day.rec"},        // rooted: as given
        {"\\\\server\\day.rec", "\\\\server\\day.rec"},
        {"D:\\rec\\day.rec", "D:\\rec\\day.rec"},
        {"$(rm -rf x);day.rec", folder.Path() + "$(rm -rf x);day.rec"}, // a name, nothing run
    };
    folder.Write("bakdata.ini", "");
    for (const auto &c : cases) {
        // A null value writes an empty ini without the section, while "" writes the line "File="
        // with nothing after it. The two reach ReadConfig differently and both must leave
        // recording off.
        folder.Write("data_svr.ini", c.value ? std::string("[Record]\r\nFile=") + c.value + "\r\n" : std::string());
        ProviderSettings fresh;
        ReadConfig(folder.Path(), LogPath(), "", "", names, fresh, switches);
        EXPECT_EQ(fresh.RecordFile, c.expected) << (c.value ? c.value : "(none)");
    }
}

TEST_F(ReadConfigTest, NamesBlankArgumentsGetDefaultsOthersAreKeptAsGiven) {
    struct Case {
        const char *svrArg, *xmlArg, *svrName, *xmlName;
    };
    // Blank means empty or made of spaces and tabs only. An argument with other text keeps its
    // outer spaces: " my.ini " stays a name of eight characters and is not trimmed to "my.ini".
    const Case cases[] = {
        {"", "", "data_svr.ini", "NEWHQSERVER.xml"},
        {"  \t", " ", "data_svr.ini", "NEWHQSERVER.xml"},
        {"my.ini", "my.xml", "my.ini", "my.xml"},
        {" my.ini ", " my.xml", " my.ini ", " my.xml"},
    };
    for (const Case &c : cases) {
        // No ini file exists yet, so these runs end in remote client mode. The names must be
        // settled all the same, which means before the check for the files.
        Run(c.svrArg, c.xmlArg);
        EXPECT_EQ(names.svrIniName, c.svrName);
        EXPECT_EQ(names.xmlName, c.xmlName);
        EXPECT_EQ(names.bakIniName, "bakdata.ini");
    }
    folder.Write("my.ini", "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=1\r\n");
    folder.Write("bakdata.ini", "");
    EXPECT_EQ(Run("my.ini", "my.xml"), ConfigOutcome::kXmlWritten);
    EXPECT_NE(folder.Read("my.xml").find("svrip=\"10.1.1.1\""), std::string::npos);
    // The given XML name replaces the default one; no second document appears under the default
    // name.
    EXPECT_FALSE(folder.Exists("NEWHQSERVER.xml"));
}

TEST_F(ReadConfigTest, RemoteClientModeWhenAnIniFileIsMissing) {
    for (const char *present : {"bakdata.ini", "data_svr.ini"}) {
        folder.Remove("data_svr.ini");
        folder.Remove("bakdata.ini");
        folder.Remove("config.log");
        // Each round leaves one of the two files in place, with values that would show if they
        // were read: UseUHQ would turn true and the log level would drop from 3 to 0. The server
        // ini alone must not be used either.
        folder.Write(present, "[InfoServer]\r\nUseUHQ=1\r\nUseNewNEEQZS=1\r\n[log_content]\r\nLogLevel=0\r\n");
        gLogLevel = 3; // what an earlier provider read: kept
        switches.UseNewNEEQZS = true;
        EXPECT_EQ(Run(), ConfigOutcome::kRemoteClient);
        const std::string missing = std::string(present) == "bakdata.ini" ? "data_svr.ini" : "bakdata.ini";
        // LogText starts with the colon that ends a line's prefix. The text being found at the
        // position of the first colon in the log means that it belongs to the very first line.
        EXPECT_EQ(Log().find(LogText("读取ini配置文件,生成xml文件")), Log().find(':'));
        EXPECT_NE(Log().find(LogText("文件[" + folder.File(missing) + "]不存在!自动默认为远程客户端模式.")), std::string::npos)
            << missing;
        EXPECT_FALSE(settings.UseUHQ);
        EXPECT_EQ(gLogLevel, 3);
        EXPECT_TRUE(switches.UseNewNEEQZS);
        EXPECT_FALSE(folder.Exists("NEWHQSERVER.xml"));
    }
}

TEST_F(ReadConfigTest, TraceLinesAreFilteredByTheThresholdBeforeItIsRead) {
    folder.Write("data_svr.ini", "[log_content]\r\nLogLevel=5\r\n");
    folder.Write("bakdata.ini", "");
    Run();
    // ResetSwitches left the threshold at 0, and the opening line is written before LogLevel=5 has
    // been read, so it is dropped. In the remote client test the threshold is already 3 and the
    // same line appears.
    EXPECT_EQ(Log().find("读取ini配置文件"), std::string::npos);
    // With no server configured the first stock address is empty, and it still gets its conversion
    // line.
    EXPECT_NE(Log().find(LogText("转换域名=====>")), std::string::npos);
}

// Every address read gets its conversion line, the empty one that ends a list included.
TEST_F(ReadConfigTest, ConversionLinesForEveryAddressRead) {
    // Stock 0 and 1 are complete, stock 2 has an empty address and ends the list, so stock 3 must
    // not be read although it has an address. The name fut.invalid lies in a domain reserved for
    // names that do not resolve, which makes the failed lookup repeatable.
    folder.Write("data_svr.ini", "[StockServer]\r\nserverIP=localhost\r\nserverPort=7709\r\n"
                                 "serverIP1=10.0.0.5\r\nserverPort1=7001\r\nserverIP2=\r\nserverIP3=10.0.0.7\r\n"
                                 "[FutureServer]\r\nserverIP=fut.invalid\r\nserverPort=7710\r\nserverIP1=10.0.0.9\r\n");
    folder.Write("bakdata.ini", "");
    EXPECT_EQ(Run(), ConfigOutcome::kXmlWritten);
    const std::string log = Log();
    // The line of the first stock server has five equal signs before the arrow, those of the
    // further servers and of the futures servers have six. The texts are matched whole, so the
    // difference matters here.
    EXPECT_NE(log.find(LogText("转换域名localhost=====>127.0.0.1")), std::string::npos);
    EXPECT_NE(log.find(LogText("转换域名10.0.0.5======>10.0.0.5")), std::string::npos);
    EXPECT_NE(log.find(LogText("转换域名fut.invalid======>fut.invalid")), std::string::npos);
    // Futures 1 has an address but no port: it ends the list after its line.
    EXPECT_NE(log.find(LogText("转换域名10.0.0.9======>10.0.0.9")), std::string::npos);
    EXPECT_EQ(CountOf(log, LogText("转换域名======>")), 1u); // stock 2
    EXPECT_EQ(CountOf(log, "转换域名"), 5u);
    EXPECT_EQ(log.find("10.0.0.7"), std::string::npos);
    EXPECT_NE(Xml().find("<svraddr svrip=\"127.0.0.1\"  svrport=\"7709\"/>"), std::string::npos);
    // A name that cannot be resolved goes into the XML as it was given instead of being dropped.
    EXPECT_NE(Xml().find("<svraddr svrip=\"fut.invalid\"  svrport=\"7710\"/>"), std::string::npos);
}

// Which differences between the server ini and the backup ini rewrite the XML file, and what
// the backup takes.
TEST_F(ReadConfigTest, RewriteRules) {
    struct Case {
        const char *what;
        const char *server;
        const char *backup;
        bool xmlPresent;
        bool rewritten;
        const char *section, *key, *backupAfter; // a backup value to check afterwards
    };
    // The common starting point: one stock server that is the same in both files. Most cases
    // change one value against it.
    const char *const kBase = "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7709\r\n";
    const Case cases[] = {
        {"missing XML", kBase, kBase, false, true, "StockServer", "serverIP", "10.1.1.1"},
        {"equal files", kBase, kBase, true, false, "StockServer", "serverIP", "10.1.1.1"},
        {"serverIP changed", "[StockServer]\r\nserverIP=10.1.1.2\r\nserverPort=7709\r\n", kBase, true, true,
         "StockServer", "serverIP", "10.1.1.2"},
        {"serverIP differs only in case", "[StockServer]\r\nserverIP=Host\r\nserverPort=7709\r\n",
         "[StockServer]\r\nserverIP=host\r\nserverPort=7709\r\n", true, true, "StockServer", "serverIP", "Host"},
        {"backup without serverIP", kBase, "[StockServer]\r\nserverPort=7709\r\n", true, false, "StockServer",
         "serverIP", "<none>"},
        {"server without serverIP", "[StockServer]\r\nserverPort=7709\r\n", kBase, true, false, "StockServer",
         "serverIP", "10.1.1.1"},
        {"port changed", "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7800\r\n", kBase, true, true,
         "StockServer", "serverPort", "7800"},
        {"port changed to text", "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=0x10\r\n", kBase, true, true,
         "StockServer", "serverPort", "16"},
        {"backup without port", kBase, "[StockServer]\r\nserverIP=10.1.1.1\r\n", true, false, "StockServer",
         "serverPort", "<none>"},
        {"user changed alone", "[APISet]\r\nAPIUser=new\r\nAPIPwd=new\r\n[InfoServer]\r\nUseUHQ=1\r\n"
                               "CustomInitMaket=1\r\n[CustomInitMaket]\r\nMarket=1\r\n[StockServer]\r\n"
                               "serverIP=10.1.1.1\r\nserverPort=7709\r\n",
         kBase, true, false, "APISet", "APIUser", "<none>"},
        {"further address changed",
         "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7709\r\nserverIP1=10.0.0.2\r\nserverPort1=1\r\n",
         "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7709\r\nserverIP1=10.0.0.1\r\nserverPort1=1\r\n", true, true,
         "StockServer", "serverIP1", "10.0.0.2"},
        {"further port changed",
         "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7709\r\nserverIP1=10.0.0.1\r\nserverPort1= 2\r\n",
         "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7709\r\nserverIP1=10.0.0.1\r\nserverPort1=1\r\n", true, true,
         "StockServer", "serverPort1", "2"},
        {"port of the empty further server that ends the list",
         "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7709\r\nserverPort1=2\r\n",
         "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7709\r\nserverPort1=1\r\n", true, true, "StockServer",
         "serverPort1", "2"},
        {"further server after the end of the list",
         "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7709\r\nserverIP2=10.0.0.2\r\nserverPort2=2\r\n",
         "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7709\r\nserverIP2=10.0.0.1\r\nserverPort2=1\r\n", true, false,
         "StockServer", "serverIP2", "10.0.0.1"},
        {"futures address changed", "[FutureServer]\r\nserverIP=10.2.2.3\r\nserverPort=7710\r\n",
         "[FutureServer]\r\nserverIP=10.2.2.2\r\nserverPort=7710\r\n", true, true, "FutureServer", "serverIP",
         "10.2.2.3"},
    };
    for (const Case &c : cases) {
        // All three files are laid down again for each case, since a run that rewrites changes
        // both the XML and the backup.
        folder.Write("data_svr.ini", c.server);
        folder.Write("bakdata.ini", c.backup);
        // The old document must be a complete one. A file without the closing root element would
        // be rewritten whatever the ini files say, and the cases that expect no rewrite would
        // fail.
        if (c.xmlPresent)
            folder.Write("NEWHQSERVER.xml", kOldXml);
        else
            folder.Remove("NEWHQSERVER.xml");
        EXPECT_EQ(Run(), c.rewritten ? ConfigOutcome::kXmlWritten : ConfigOutcome::kXmlUnchanged) << c.what;
        // A written document starts with the XML declaration, while kOldXml starts directly with
        // its root element, so the first characters tell which of the two is in the folder.
        if (c.rewritten)
            EXPECT_EQ(Xml().rfind("<?xml", 0), 0u) << c.what;
        else
            EXPECT_EQ(Xml(), kOldXml) << c.what;
        EXPECT_EQ(BackupValue(c.section, c.key), c.backupAfter) << c.what;
    }
}

// A failed save is logged and leaves the backup ini as it was, so the next start still sees
// the change.
TEST_F(ReadConfigTest, FailedXmlSaveLeavesTheBackupUntouched) {
    class FailingWrites : public ForwardingEnv {
    public:
        FailingWrites() : ForwardingEnv(SystemEnv()) {}
        // Only the whole-file write fails. Everything else is forwarded to the system environment,
        // so the ini files are still read and the failure can still be logged.
        bool WriteWholeFile(const std::string &, const std::string &) override { return false; }
    } failing;
    folder.Write("data_svr.ini", "[StockServer]\r\nserverIP=10.1.1.2\r\nserverPort=7800\r\n");
    folder.Write("bakdata.ini", "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7709\r\n");
    folder.Write("NEWHQSERVER.xml", kOldXml);
    {
        // The failing environment is in force up to the closing brace; the later run in this test
        // needs the real one back. The object is declared outside the block so that it outlives
        // the scope that points to it.
        ScopedEnv scope(&failing);
        EXPECT_EQ(Run(), ConfigOutcome::kXmlWriteFailed);
    }
    EXPECT_EQ(Xml(), kOldXml);
    EXPECT_EQ(BackupValue("StockServer", "serverIP"), "10.1.1.1");
    EXPECT_EQ(BackupValue("StockServer", "serverPort"), "7709");
    EXPECT_NE(Log().find(LogText("生成XML配置文件失败，请检查Velo连接配置及XML文件属性")), std::string::npos);

    EXPECT_EQ(Run(), ConfigOutcome::kXmlWritten); // the next start
    EXPECT_EQ(BackupValue("StockServer", "serverIP"), "10.1.1.2");
    EXPECT_EQ(BackupValue("StockServer", "serverPort"), "7800");
}

// An ini file whose writes fail (a read-only or locked backup ini).
class ReadOnlyIniFile : public IniFile {
public:
    // Takes ownership of the real reader. Reads pass through to it, while WriteString reports
    // failure without touching the file.
    explicit ReadOnlyIniFile(std::unique_ptr<IniFile> inner) : inner_(std::move(inner)) {}
    std::string ReadString(const std::string &s, const std::string &k, const std::string &d) override {
        return inner_->ReadString(s, k, d);
    }
    std::vector<std::string> ReadKeyNames(const std::string &s) override { return inner_->ReadKeyNames(s); }
    bool WriteString(const std::string &, const std::string &, const std::string &) override { return false; }

private:
    std::unique_ptr<IniFile> inner_;
};

// Has the signature of IniOpener, so it can be handed to Run in place of OpenIniFile.
std::unique_ptr<IniFile> OpenReadOnly(const std::string &path) {
    return std::make_unique<ReadOnlyIniFile>(OpenIniFile(path));
}

TEST_F(ReadConfigTest, FailedBackupWriteDoesNotStopTheConfiguration) {
    folder.Write("data_svr.ini", "[InfoServer]\r\nUseUHQ=1\r\n[StockServer]\r\nserverIP=10.1.1.2\r\nserverPort=7709\r\n");
    folder.Write("bakdata.ini", "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7709\r\n");
    folder.Write("NEWHQSERVER.xml", kOldXml);
    // The outcome describes the XML alone: a backup that could not be updated does not turn it
    // into a failure.
    EXPECT_EQ(Run("", "", OpenReadOnly), ConfigOutcome::kXmlWritten);
    EXPECT_NE(Xml().find("svrip=\"10.1.1.2\""), std::string::npos);
    EXPECT_TRUE(settings.UseUHQ);
    // The backup keeps the old address, so the two files go on differing.
    EXPECT_EQ(BackupValue("StockServer", "serverIP"), "10.1.1.1");
}

// A file cut short by an earlier failed write is written anew even when the ini files agree.
TEST_F(ReadConfigTest, CutShortXmlIsWrittenAnew) {
    // The same text goes into both ini files, so no difference between them can be the reason for
    // the rewrite.
    const char *const kIni = "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7709\r\n";
    folder.Write("data_svr.ini", kIni);
    folder.Write("bakdata.ini", kIni);
    // The text breaks off inside an element and has no closing root element, which is what marks
    // it as incomplete.
    folder.Write("NEWHQSERVER.xml", "<?xml  version=\"1.0\" encoding=\"GBK\"?>\r\n\r\n<supportmkt  multibizthread=\"1\">\r\n"
                                    "    <connection user=\"\" password=\"\">\r\n      <mar");
    EXPECT_EQ(Run(), ConfigOutcome::kXmlWritten);
    EXPECT_NE(Xml().find("svrip=\"10.1.1.1\""), std::string::npos);
    // The closing element has 13 characters and the line break 2, hence the last 15.
    EXPECT_EQ(Xml().substr(Xml().size() - 15), "</supportmkt>\r\n");
    EXPECT_EQ(Run(), ConfigOutcome::kXmlUnchanged); // the next start keeps the whole file
}

#ifndef _WIN32
// The file holds the API password in clear: only its owner may read it.
TEST_F(ReadConfigTest, XmlIsReadableByItsOwnerOnly) {
    folder.Write("data_svr.ini", "[APISet]\r\nAPIPwd=secret\r\n");
    folder.Write("bakdata.ini", "");
    ASSERT_EQ(Run(), ConfigOutcome::kXmlWritten);
    struct stat st;
    // An assertion that ends the test, because st holds nothing to check when stat fails.
    ASSERT_EQ(stat(folder.File("NEWHQSERVER.xml").c_str(), &st), 0);
    // The mask removes the file type bits and leaves the permissions: read and write for the
    // owner, nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
#endif

// Saves that cannot finish: the old file stays whole, the failure line is logged, the backup
// keeps its values and no temporary file is left beside the XML.
TEST_F(ReadConfigTest, FailedSavesKeepTheOldFile) {
    // Ten further servers of each kind make a document far larger than the old one.
    std::string ini = "[StockServer]\r\nserverIP=10.1.1.2\r\nserverPort=7800\r\n";
    for (int i = 1; i <= 10; ++i)
        ini += "serverIP" + std::to_string(i) + "=10.1.1." + std::to_string(20 + i) + "\r\nserverPort" +
               std::to_string(i) + "=7800\r\n";
    const std::string xmlPath = folder.File("NEWHQSERVER.xml");
    const auto readOnly = [&] {
        std::filesystem::permissions(xmlPath, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                  std::filesystem::perms::others_read);
    };
    struct Case {
        const char *what;
        // Each case sets up its own obstacle, calls Run and clears the obstacle before it returns,
        // so that the checks after it and the next case can use the files freely.
        std::function<ConfigOutcome()> run;
    };
    std::vector<Case> cases = {
        {"read-only XML", [&] {
             readOnly();
             ConfigOutcome outcome = Run();
             // Write permission comes back before the outcome is returned; otherwise the next case
             // could not lay down its own XML file.
             std::filesystem::permissions(xmlPath, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
             return outcome;
         }},
#ifdef _WIN32
        {"XML locked by another handle", [&] {
             // Share mode 0 refuses every other open of the file while this handle exists, so the
             // save cannot replace it. The handle has to be closed before the test reads the XML
             // again.
             HANDLE lock = CreateFileA(xmlPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
             EXPECT_NE(lock, INVALID_HANDLE_VALUE);
             ConfigOutcome outcome = Run();
             CloseHandle(lock);
             return outcome;
         }},
#else
        {"write cut short by a file-size limit", [&] {
             // The limit applies to a whole process and an ordinary process cannot raise a lowered
             // hard limit again, so the run takes place in a child. Its settings are lost with it;
             // the checks below rest on the files and the outcome.
             pid_t child = fork();
             if (child == 0) {
                 // The document does not fit; the log lines do.
                 struct rlimit limit = {3000, 3000};
                 // By default this signal ends the process. Ignored, it lets the write that passes
                 // the limit fail with an error, which is the path under test.
                 signal(SIGXFSZ, SIG_IGN);
                 setrlimit(RLIMIT_FSIZE, &limit);
                 // The outcome travels to the parent as the exit status. _exit leaves at once,
                 // without running the exit handlers and stream flushes that the child inherited
                 // from the test program.
                 _exit(static_cast<int>(Run()));
             }
             int status = 0;
             waitpid(child, &status, 0);
             // A child ended by a signal has no exit status to turn into an outcome.
             EXPECT_TRUE(WIFEXITED(status));
             return static_cast<ConfigOutcome>(WEXITSTATUS(status));
         }},
#endif
    };
    for (const Case &c : cases) {
        folder.Write("data_svr.ini", ini);
        folder.Write("bakdata.ini", "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7709\r\n");
        folder.Write("NEWHQSERVER.xml", kOldXml);
        // The log starts empty for each case, so the failure line must appear exactly once per run
        // and not once in total.
        folder.Remove("config.log");
        EXPECT_EQ(c.run(), ConfigOutcome::kXmlWriteFailed) << c.what;
        EXPECT_EQ(Xml(), kOldXml) << c.what;
        EXPECT_EQ(BackupValue("StockServer", "serverIP"), "10.1.1.1") << c.what;
        EXPECT_EQ(CountOf(Log(), LogText("生成XML配置文件失败，请检查Velo连接配置及XML文件属性")), 1u) << c.what;
        for (const auto &entry : std::filesystem::directory_iterator(folder.Path()))
            EXPECT_NE(entry.path().extension().string(), ".tmp") << c.what << ": " << entry.path().filename().string();
        folder.Remove("config.log");
    }
    // The ini files are still those of the last case and differ in address and port, so this run
    // has a reason to write.
    EXPECT_EQ(Run(), ConfigOutcome::kXmlWritten); // once the file is writable again
    EXPECT_EQ(BackupValue("StockServer", "serverIP"), "10.1.1.2");
}

// A backup ini that is read-only on disk: the XML is still written, construction goes on and
// the backup keeps its values (so the next start rewrites the XML again).
TEST_F(ReadConfigTest, ReadOnlyBackupIniOnDisk) {
    folder.Write("data_svr.ini", "[StockServer]\r\nserverIP=10.1.1.2\r\nserverPort=7709\r\n");
    folder.Write("bakdata.ini", "[StockServer]\r\nserverIP=10.1.1.1\r\nserverPort=7709\r\n");
    folder.Write("NEWHQSERVER.xml", kOldXml);
    const std::string backupPath = folder.File("bakdata.ini");
    std::filesystem::permissions(backupPath, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
    // Both ini files differ, so the XML is rewritten, and the refused update of the backup does
    // not show in the outcome.
    EXPECT_EQ(Run(), ConfigOutcome::kXmlWritten);
    EXPECT_NE(Xml().find("svrip=\"10.1.1.2\""), std::string::npos);
    EXPECT_EQ(BackupValue("StockServer", "serverIP"), "10.1.1.1");
    // Write permission is restored because Windows refuses to delete a read-only file. The checks
    // above do not end the test when they fail, so this line is reached after a failed check too.
    std::filesystem::permissions(backupPath, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

} // namespace
} // namespace vs
