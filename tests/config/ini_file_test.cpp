// The two ini readers against the answers of kernel32's profile functions (taken from Wine's
// GetPrivateProfileStringA and WritePrivateProfileStringA): the portable reader on every
// lane, and on Windows the Win32 reader too, on the same files.
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vs {
namespace {

using testkit::ScratchFolder;

const char kDefault[] = "<DEF>";

struct ReadCase {
    const char *section;
    const char *key;
    const char *expected; // kDefault: the key is not found or has no value
};

struct KeyListCase {
    const char *section;
    std::vector<std::string> names;
};

struct IniFixture {
    const char *name;
    std::string bytes;
    std::vector<ReadCase> reads;
    std::vector<KeyListCase> keyLists;
    bool needsGbkCodePage; // the answers of a process whose code page is GBK (936)
};

// Blanks, quotes, comments, '#', duplicates, lines without '=', CR LF, LF and a lone CR,
// broken and odd section headers, and a duplicate section.
const IniFixture kRules = {
    "rules",
    "[Sec]\r\n"
    "  key1  =  value one  \r\n"
    "KEY2=v2\n"
    "dq=\"quoted\"\r\n"
    "sq='single'\r\n"
    "dqin=\" spaced \"\r\n"
    "unbal=\"open\r\n"
    "mixed=\"a'\r\n"
    "onlyq=\"\r\n"
    "twoq=\"\"\r\n"
    "threeq=\"\"\"\r\n"
    "inner=a\"b\"\r\n"
    "qtrail=\"x\"  \r\n"
    "semi=value ; comment\r\n"
    "hash=value # c\r\n"
    ";commented=yes\r\n"
    "; spaced = yes\r\n"
    "#hashkey=yes\r\n"
    "noequals line\r\n"
    "\r\n\r\n"
    "dup=first\r\n"
    "DUP=second\r\n"
    "empty=\r\n"
    "spaces=    \r\n"
    "tab\t=\tx\t\r\n"
    " = novalue-name\r\n"
    "a=b=c\r\n"
    "vt\x0b=\x0bv\x0b\r\n"
    "ff\x0c=\x0c"
    "f\r\n"
    "sub\x1a=\x1az\x1a\r\n"
    "lonecr=1\rafter=2\r\n"
    "k e y=sp ace\r\n"
    "[sec]\r\n"
    "later=1\r\n"
    "dup=third\r\n"
    "[ Spaced ]\r\n"
    "k=1\r\n"
    "[Broken\r\n"
    "k2=2\r\n"
    "[Other] trailing\r\n"
    "x=1\r\n"
    "[In]ner]\r\n"
    "y=2\r\n"
    "  [Lead]\r\n"
    "z=3\r\n"
    "[]\r\n"
    "emptysec=4\r\n",
    {
        {"Sec", "key1", "value one"},
        {"Sec", "KEY1", "value one"},
        {"sec", "key2", "v2"},
        {" Sec ", "  key1  ", "value one"},
        {"Sec", "dq", "quoted"},
        {"Sec", "sq", "single"},
        {"Sec", "dqin", " spaced "},
        {"Sec", "unbal", "\"open"},
        {"Sec", "mixed", "\"a'"},
        {"Sec", "onlyq", "\""},
        {"Sec", "twoq", ""},
        {"Sec", "threeq", "\""},
        {"Sec", "inner", "a\"b\""},
        {"Sec", "qtrail", "x"},
        {"Sec", "semi", "value ; comment"},
        {"Sec", "hash", "value # c"},
        {"Sec", ";commented", "yes"},
        {"Sec", "commented", kDefault},
        {"Sec", "; spaced", "yes"},
        {"Sec", "#hashkey", "yes"},
        {"Sec", "noequals line", kDefault},
        {"Sec", "dup", "first"},
        {"Sec", "empty", ""},
        {"Sec", "spaces", ""},
        {"Sec", "tab", "x"},
        {"Sec", "a", "b=c"},
        {"Sec", "vt", "v"},
        {"Sec", "ff", "f"},
        {"Sec", "sub", "z"},
        {"Sec", "lonecr", "1"},
        {"Sec", "after", "2"},
        {"Sec", "k e y", "sp ace"},
        {"Sec", "later", kDefault},
        {"sec", "later", kDefault},
        {"Spaced", "k", "1"},
        {" Spaced ", "k", "1"},
        {"Spaced", "k2", "2"},
        {"Broken", "k2", kDefault},
        {"Sec", "k2", kDefault},
        {"Sec", "[Broken", kDefault},
        {"Other", "x", "1"},
        {"Other] trailing", "x", kDefault},
        {"In]ner", "y", "2"},
        {"In", "y", kDefault},
        {"Lead", "z", "3"},
        {"", "emptysec", kDefault},
        {"Sec", "emptysec", kDefault},
        {"Missing", "x", kDefault},
    },
    {
        {"Sec", {"key1", "KEY2", "dq", "sq", "dqin", "unbal", "mixed", "onlyq", "twoq", "threeq", "inner", "qtrail",
                 "semi", "hash", "#hashkey", "dup", "DUP", "empty", "spaces", "tab", "a", "vt", "ff", "sub", "lonecr",
                 "after", "k e y"}},
        {"SEC", {"key1", "KEY2", "dq", "sq", "dqin", "unbal", "mixed", "onlyq", "twoq", "threeq", "inner", "qtrail",
                 "semi", "hash", "#hashkey", "dup", "DUP", "empty", "spaces", "tab", "a", "vt", "ff", "sub", "lonecr",
                 "after", "k e y"}},
        {"Spaced", {"k", "k2"}},
        {"Lead", {"z"}},
        {"Other", {"x"}},
        {"", {}},
        {"Missing", {}},
    },
    false,
};

// Lines before the first section, a key without '=' before the same key with one, and GBK
// names and values (an ideographic blank A1A1 is not a blank).
const IniFixture kGbk = {
    "gbk",
    "top=1\r\n"
    "[S]\r\n"
    "ne\r\n"
    "ne=x\r\n"
    "gbk=\xc9\xcf\xba\xa3\r\n"
    "\xc9\xcf=cn\r\n"
    "sp3=\xa1\xa1x\xa1\xa1\r\n",
    {
        {"", "top", "1"},
        {"S", "ne", kDefault},
        {"S", "gbk", "\xc9\xcf\xba\xa3"},
        {"S", "\xc9\xcf", "cn"},
        {"S", "sp3", "\xa1\xa1x\xa1\xa1"},
    },
    {
        {"S", {"ne", "gbk", "\xc9\xcf", "sp3"}},
        {"", {"top"}},
    },
    false,
};

// Where the second byte of a GBK character looks like ']' or an ASCII letter.
const IniFixture kGbkTrailBytes = {
    "gbk-trail-bytes",
    "[AB]x\x81\x5d\r\n"
    "k=1\r\n"
    "[S]\r\n"
    "\x81\x41=up\r\n"
    "\xa3\xc1=fw\r\n",
    {
        {"AB", "k", "1"},
        {"AB]x\x81", "k", kDefault},
        {"S", "\x81\x41", "up"},
        {"S", "\x81\x61", kDefault},
        {"S", "\xa3\xc1", "fw"},
        {"S", "\xa3\xe1", kDefault}, // full-width letters are not folded
    },
    {
        {"S", {"\x81\x41", "\xa3\xc1"}},
    },
    true,
};

struct Reader {
    const char *name;
    IniOpener open;
    bool gbkCodePage; // reads as a process whose code page is GBK
};

std::vector<Reader> Readers() {
    std::vector<Reader> readers = {{"portable", OpenPortableIniFile, true}};
#ifdef _WIN32
    readers.push_back({"win32", OpenIniFile, GetACP() == 936});
#endif
    return readers;
}

TEST(IniFileTest, ReadersAnswerAsTheProfileFunctions) {
    ScratchFolder folder;
    for (const IniFixture *fixture : {&kRules, &kGbk, &kGbkTrailBytes}) {
        folder.Write("case.ini", fixture->bytes);
        for (const Reader &reader : Readers()) {
            if (fixture->needsGbkCodePage && !reader.gbkCodePage) continue;
            std::unique_ptr<IniFile> ini = reader.open(folder.File("case.ini"));
            for (const ReadCase &c : fixture->reads)
                EXPECT_EQ(ini->ReadString(c.section, c.key, kDefault), c.expected)
                    << reader.name << " " << fixture->name << " [" << c.section << "] " << c.key;
            for (const KeyListCase &c : fixture->keyLists)
                EXPECT_EQ(ini->ReadKeyNames(c.section), c.names)
                    << reader.name << " " << fixture->name << " [" << c.section << "]";
        }
    }
}

TEST(IniFileTest, DefaultLosesTrailingSpacesAndOnePairOfQuotes) {
    struct DefaultCase {
        const char *given, *expected;
    };
    const DefaultCase cases[] = {
        {"  dflt  ", "  dflt"}, {"\"qd\"", "qd"}, {"'q'", "q"}, {"x\t", "x\t"}, {"\"", "\""}, {"'a\"", "'a\""},
    };
    ScratchFolder folder;
    folder.Write("present.ini", "[S]\r\nother=1\r\n");
    for (const Reader &reader : Readers()) {
        for (const char *file : {"present.ini", "missing.ini"}) {
            std::unique_ptr<IniFile> ini = reader.open(folder.File(file));
            for (const DefaultCase &c : cases)
                EXPECT_EQ(ini->ReadString("S", "nokey", c.given), c.expected) << reader.name << " " << file;
        }
    }
}

TEST(IniFileTest, MissingFileReadsEmpty) {
    ScratchFolder folder;
    for (const Reader &reader : Readers()) {
        std::unique_ptr<IniFile> ini = reader.open(folder.File("missing.ini"));
        EXPECT_EQ(ini->ReadString("S", "k", ""), "") << reader.name;
        EXPECT_TRUE(ini->ReadKeyNames("S").empty()) << reader.name;
        EXPECT_FALSE(folder.Exists("missing.ini")) << reader.name; // reading creates nothing
    }
}

// A clean CR LF file comes out byte for byte as the profile functions write it.
TEST(IniFileTest, WritesIntoCleanFileAsTheProfileFunctions) {
    ScratchFolder folder;
    for (const Reader &reader : Readers()) {
        folder.Write("w.ini", "[S]\r\nk=1\r\n[T]\r\nx=1\r\n");
        std::unique_ptr<IniFile> ini = reader.open(folder.File("w.ini"));
        EXPECT_TRUE(ini->WriteString("S", "K", "2"));           // existing key keeps its spelling
        EXPECT_TRUE(ini->WriteString("S", "new", "3"));         // new key at the end of its section
        EXPECT_TRUE(ini->WriteString("U", "z", "  9  "));       // new section at the end, value trimmed
        EXPECT_TRUE(ini->WriteString("t", "x", "\"q\""));       // quotes are stored as given
        EXPECT_EQ(folder.Read("w.ini"), "[S]\r\nk=2\r\nnew=3\r\n[T]\r\nx=\"q\"\r\n[U]\r\nz=9\r\n") << reader.name;
        EXPECT_EQ(ini->ReadString("T", "x", ""), "q") << reader.name;

        folder.Remove("new.ini");
        std::unique_ptr<IniFile> created = reader.open(folder.File("new.ini"));
        EXPECT_TRUE(created->WriteString("S", "k", "v"));
        EXPECT_EQ(folder.Read("new.ini"), "[S]\r\nk=v\r\n") << reader.name;
    }
}

// An untidy file: after the writes every reader reads what the profile functions read.
TEST(IniFileTest, WritesIntoUntidyFileReadBackAsTheProfileFunctions) {
    ScratchFolder folder;
    for (const Reader &reader : Readers()) {
        folder.Write("w.ini", "; head comment\r\n[StockServer]\r\n  serverIP = 1.1.1.1  \r\nnoeq\r\n\r\n[sec2]\r\na=1\r\n"
                              "\r\n[stockserver]\r\nserverIP=9\r\n");
        std::unique_ptr<IniFile> ini = reader.open(folder.File("w.ini"));
        EXPECT_TRUE(ini->WriteString("StockServer", "SERVERIP", "  2.2.2.2 "));
        EXPECT_TRUE(ini->WriteString("StockServer", "serverPort", "1234"));
        EXPECT_TRUE(ini->WriteString("StockServer", "noeq", "now"));
        EXPECT_TRUE(ini->WriteString("FutureServer", "serverIP", "3.3.3.3"));
        EXPECT_EQ(ini->ReadString("StockServer", "serverIP", kDefault), "2.2.2.2") << reader.name;
        EXPECT_EQ(ini->ReadString("stockserver", "serverport", kDefault), "1234") << reader.name;
        EXPECT_EQ(ini->ReadString("StockServer", "noeq", kDefault), "now") << reader.name;
        EXPECT_EQ(ini->ReadString("FutureServer", "serverIP", kDefault), "3.3.3.3") << reader.name;
        EXPECT_EQ(ini->ReadString("sec2", "a", kDefault), "1") << reader.name;
        EXPECT_EQ(ini->ReadKeyNames("StockServer"), (std::vector<std::string>{"serverIP", "noeq", "serverPort"}))
            << reader.name;

        // Byte for byte as Wine's WritePrivateProfileStringA leaves the file: written anew,
        // blank lines gone, the new key right after the section's last key.
        folder.Write("u.ini", "[StockServer]\r\n serverIP = 1.1.1.1 \r\n\r\n\r\n[sec2]\r\na=1\r\n\r\n");
        EXPECT_TRUE(reader.open(folder.File("u.ini"))->WriteString("StockServer", "serverPort", "1234"));
        EXPECT_EQ(folder.Read("u.ini"), "[StockServer]\r\nserverIP=1.1.1.1\r\nserverPort=1234\r\n[sec2]\r\na=1\r\n")
            << reader.name;

        folder.Write("lf.ini", "[S]\nk=1"); // LF lines, no line break at the end
        std::unique_ptr<IniFile> lf = reader.open(folder.File("lf.ini"));
        EXPECT_TRUE(lf->WriteString("S", "j", "2"));
        EXPECT_EQ(lf->ReadString("S", "k", kDefault), "1") << reader.name;
        EXPECT_EQ(lf->ReadString("S", "j", kDefault), "2") << reader.name;
        EXPECT_EQ(lf->ReadKeyNames("S"), (std::vector<std::string>{"k", "j"})) << reader.name;
    }
}

} // namespace
} // namespace vs
