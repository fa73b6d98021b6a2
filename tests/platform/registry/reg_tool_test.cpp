// The reg tool run as a process against the test's registry.
#include <fstream>
#include <sstream>

#include "platform/registry/reg_file.h"
#include "platform/registry/registry.h"
#include "support/twr_fixture.h"

namespace twr::reg {
namespace {

std::string WithoutCr(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '\r') out += c;
    }
    return out;
}

class RegToolTest : public twr::test::TwrFixture {
protected:
    // The tool's output as it printed it (query lines end in CR LF).
    twr::test::ProgramResult RegRaw(const std::vector<std::string>& args) {
        return twr::test::RunProgram(twr::test::BuildDir() / "bin" / "reg", args);
    }
    // The same with plain line ends, for the cases about content.
    twr::test::ProgramResult Reg(const std::vector<std::string>& args) {
        auto r = RegRaw(args);
        r.out = WithoutCr(r.out);
        return r;
    }
    std::string ReadFile(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // An exported file (UTF-16 with its mark, CR LF) as UTF-8 text with plain line ends.
    std::string ReadExport(const std::filesystem::path& p) {
        const std::string bytes = ReadFile(p);
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << p;
        return WithoutCr(Utf16LeToUtf8(bytes.substr(2)));
    }
};

TEST_F(RegToolTest, AddQueryExportDeleteImportRoundTrip) {
    const std::string key = "HKLM\\Software\\RegTool";
    const std::vector<std::vector<std::string>> adds = {
        {"add", key, "/ve", "/d", "default text"},
        {"add", key, "/v", "Quoted", "/d", "say \"hi\" to C:\\dir\\"},
        {"add", key, "/v", "Empty", "/d", ""},
        {"add", key, "/v", "Hex", "/t", "REG_DWORD", "/d", "0x2A"},
        {"add", key, "/v", "Dec", "/t", "reg_dword", "/d", "4294967295"},
        {"add", key, "/v", "Bin", "/t", "REG_BINARY", "/d", "00ff0010"},
        {"add", key, "/v", "Multi", "/t", "REG_MULTI_SZ", "/d", "one,two words,\xE6\x97\xA5", "/s", ","},
        {"add", key, "/v", "Expand", "/t", "REG_EXPAND_SZ", "/d", "%HOME%/x"},
        {"add", key + "\\Sub\\Deeper", "/v", "Leaf", "/d", "leaf"},
        {"add", key + "\\EmptyKey"},
    };
    for (const auto& a : adds) {
        auto r = Reg(a);
        ASSERT_EQ(r.exitCode, 0) << a[2] << ": " << r.err;
    }
    // A value that cannot stand in a quoted string, written through the library.
    ASSERT_EQ(SetString(Hive::LocalMachine, "Software\\RegTool", "Lines", "first\r\nsecond"), ERROR_SUCCESS);

    auto q = Reg({"query", key, "/v", "hex"});
    ASSERT_EQ(q.exitCode, 0) << q.err;
    EXPECT_NE(q.out.find("HKEY_LOCAL_MACHINE\\Software\\RegTool\n    hex    REG_DWORD    0x2a\n"), std::string::npos)
        << q.out;
    q = Reg({"query", key});
    ASSERT_EQ(q.exitCode, 0);
    EXPECT_NE(q.out.find("    (Default)    REG_SZ    default text\n"), std::string::npos) << q.out;
    EXPECT_NE(q.out.find("    Bin    REG_BINARY    00FF0010\n"), std::string::npos) << q.out;
    EXPECT_NE(q.out.find("    Multi    REG_MULTI_SZ    one\\0two words\\0\xE6\x97\xA5\n"), std::string::npos) << q.out;
    EXPECT_NE(q.out.find("\nHKEY_LOCAL_MACHINE\\Software\\RegTool\\Sub\n"), std::string::npos) << q.out;
    q = Reg({"query", key, "/s"});
    EXPECT_NE(q.out.find("HKEY_LOCAL_MACHINE\\Software\\RegTool\\Sub\\Deeper\n    Leaf    REG_SZ    leaf\n"),
              std::string::npos)
        << q.out;

    // Everything before the export, to compare with after the import.
    auto snapshot = [] {
        std::string text;
        EXPECT_EQ(ExportRegText(Hive::LocalMachine, "Software\\RegTool", text), ERROR_SUCCESS);
        return text;
    };
    const std::string before = snapshot();
    std::filesystem::path file = tempDir / "out.reg";
    auto e = Reg({"export", key, file.string()});
    ASSERT_EQ(e.exitCode, 0) << e.err;
    std::string exported = ReadExport(file);
    EXPECT_EQ(exported.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
    EXPECT_NE(exported.find("\"Hex\"=dword:0000002a\n"), std::string::npos) << exported;
    EXPECT_NE(exported.find("\"Quoted\"=\"say \\\"hi\\\" to C:\\\\dir\\\\\"\n"), std::string::npos) << exported;
    EXPECT_NE(exported.find("[HKEY_LOCAL_MACHINE\\Software\\RegTool\\EmptyKey]\n"), std::string::npos) << exported;
    EXPECT_EQ(Reg({"export", key, file.string()}).exitCode, 1);  // exists, no /y
    EXPECT_EQ(Reg({"export", key, file.string(), "/y"}).exitCode, 0);

    auto d = Reg({"delete", key, "/f"});
    ASSERT_EQ(d.exitCode, 0) << d.err;
    auto missing = Reg({"query", key});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(missing.err.empty());

    auto i = Reg({"import", file.string()});
    ASSERT_EQ(i.exitCode, 0) << i.err;
    EXPECT_EQ(snapshot(), before);
    std::string text;
    ASSERT_EQ(GetString(Hive::LocalMachine, "Software\\RegTool", "Lines", text), ERROR_SUCCESS);
    EXPECT_EQ(text, "first\r\nsecond");
    Value v;
    ASSERT_EQ(GetValue(Hive::LocalMachine, "Software\\RegTool", "Bin", v), ERROR_SUCCESS);
    EXPECT_EQ(v.binary, (std::vector<BYTE>{0x00, 0xFF, 0x00, 0x10}));
    ASSERT_EQ(GetValue(Hive::LocalMachine, "Software\\RegTool", "Dec", v), ERROR_SUCCESS);
    EXPECT_EQ(v.dword, 0xFFFFFFFFu);
}

TEST_F(RegToolTest, DeletingValuesAndImportDeletions) {
    const std::string key = "HKCU\\Software\\Del";
    ASSERT_EQ(Reg({"add", key, "/v", "A", "/d", "1"}).exitCode, 0);
    ASSERT_EQ(Reg({"add", key, "/v", "B", "/d", "2"}).exitCode, 0);
    ASSERT_EQ(Reg({"add", key, "/ve", "/d", "0"}).exitCode, 0);
    ASSERT_EQ(Reg({"add", key + "\\Child", "/v", "C", "/d", "3"}).exitCode, 0);
    EXPECT_EQ(Reg({"delete", key, "/v", "A", "/f"}).exitCode, 0);
    EXPECT_EQ(Reg({"delete", key, "/ve", "/f"}).exitCode, 0);
    std::string text;
    EXPECT_EQ(GetString(Hive::CurrentUser, "Software\\Del", "A", text), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetString(Hive::CurrentUser, "Software\\Del", "", text), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Reg({"delete", key, "/va", "/f"}).exitCode, 0);
    EXPECT_EQ(GetString(Hive::CurrentUser, "Software\\Del", "B", text), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetString(Hive::CurrentUser, "Software\\Del\\Child", "C", text), ERROR_SUCCESS);  // /va keeps subkeys

    std::filesystem::path file = tempDir / "del.reg";
    std::ofstream(file) << "Windows Registry Editor Version 5.00\r\n\r\n"
                           "[HKEY_CURRENT_USER\\Software\\Del\\Child]\r\n\"C\"=-\r\n\"New\"=\"n\"\r\n\r\n"
                           "[-HKEY_CURRENT_USER\\Software\\Gone]\r\n";
    ASSERT_EQ(SetString(Hive::CurrentUser, "Software\\Gone\\Sub", "x", "y"), ERROR_SUCCESS);
    auto r = Reg({"import", file.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(GetString(Hive::CurrentUser, "Software\\Del\\Child", "C", text), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetString(Hive::CurrentUser, "Software\\Del\\Child", "New", text), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(Hive::CurrentUser, "Software\\Gone"));
}

TEST_F(RegToolTest, ImportReadsUtf16FilesWithWrappedHexLines) {
    std::string body =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CLASSES_ROOT\\Wide]\r\n"
        "\"Name\"=\"\xE6\x97\xA5\xE6\x9C\xAC\"\r\n"
        "\"Long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
        "  16,17\r\n";
    std::filesystem::path file = tempDir / "wide.reg";
    std::ofstream(file, std::ios::binary) << std::string("\xFF\xFE") + Utf8ToUtf16Le(body);
    auto r = Reg({"import", file.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string text;
    EXPECT_EQ(GetString(Hive::ClassesRoot, "Wide", "Name", text), ERROR_SUCCESS);
    EXPECT_EQ(text, "\xE6\x97\xA5\xE6\x9C\xAC");
    Value v;
    ASSERT_EQ(GetValue(Hive::ClassesRoot, "Wide", "Long", v), ERROR_SUCCESS);
    ASSERT_EQ(v.binary.size(), 24u);
    EXPECT_EQ(v.binary[23], 0x17);
}

TEST_F(RegToolTest, FailuresExitWithOneAndAMessage) {
    ASSERT_EQ(Reg({"add", "HKLM\\Software\\F", "/v", "X", "/d", "1"}).exitCode, 0);
    std::filesystem::path bad = tempDir / "bad.reg";
    std::ofstream(bad)
        << "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\F]\n\"Y\"=dword:xyz\n";
    std::filesystem::path noHeader = tempDir / "noheader.reg";
    std::ofstream(noHeader) << "[HKEY_LOCAL_MACHINE\\Software\\F]\n";
    const std::vector<std::vector<std::string>> cases = {
        {"query", "HKXX\\Software"},
        {"query", "HKLM\\Software\\F", "/v", "Missing"},
        {"add", "HKLM\\Software\\F", "/v", "X", "/d", "2"},  // exists, no /f
        {"add", "HKLM\\Software\\F", "/v", "D", "/t", "REG_DWORD", "/d", "12abc"},
        {"add", "HKLM\\Software\\F", "/v", "D", "/t", "REG_DWORD", "/d", "4294967296"},
        {"add", "HKLM\\Software\\F", "/v", "B", "/t", "REG_BINARY", "/d", "0g"},
        {"add", "HKLM\\Software\\F", "/v", "M", "/t", "REG_MULTI_SZ", "/d", "a\\0\\0b"},
        {"add", "HKLM\\Software\\F", "/v", "T", "/t", "REG_FOO", "/d", "1"},
        {"add", "HKLM\\Software\\F", "/v", "D", "/t", "REG_DWORD"},  // a number needs its /d
        {"add", "HKLM\\Software\\F", "/v", "Q", "/t", "REG_QWORD", "/d", "18446744073709551616"},
        // a switch given twice is refused, whichever it is
        {"add", "HKLM\\Software\\F", "/v", "a", "/v", "b", "/d", "x", "/f"},
        {"delete", "HKLM\\Software\\F", "/v", "a", "/v", "X", "/f"},
        {"delete", "HKLM\\Software\\F", "/ve", "/ve", "/f"},
        {"delete", "HKLM\\Software\\F", "/va", "/va", "/f"},
        {"query", "HKLM\\Software\\F", "/v", "X", "/ve"},
        {"query", "HKLM\\Software\\F", "/v", "Nowhere", "/s"},
        {"delete", "HKLM\\Software\\F"},  // no /f
        {"delete", "HKLM\\Software\\Nothing", "/f"},
        {"import", bad.string()},
        {"import", noHeader.string()},
        {"import", (tempDir / "absent.reg").string()},
        {"frobnicate", "HKLM\\Software"},
    };
    for (const auto& c : cases) {
        auto r = Reg(c);
        std::string shown;
        for (const auto& a : c) shown += a + " ";
        EXPECT_EQ(r.exitCode, 1) << shown;
        EXPECT_FALSE(r.err.empty()) << shown;
    }
    auto r = Reg({"import", bad.string()});
    EXPECT_NE(r.err.find("line 4"), std::string::npos) << r.err;
    std::string text;
    EXPECT_EQ(GetString(Hive::LocalMachine, "Software\\F", "X", text), ERROR_SUCCESS);
    EXPECT_EQ(text, "1");  // nothing above was applied: the repeated /v deleted nothing
    EXPECT_FALSE(KeyExists(Hive::LocalMachine, "Software\\F\\a"));
}

// Without /v or /ve, /d and /t set the key's default value; the key alone gets none, with /f an
// empty one.
TEST_F(RegToolTest, AddWithoutValueNameSetsTheDefaultValue) {
    struct Case {
        std::vector<std::string> args;
        bool hasDefault;
        DWORD type;
        std::string shown;  // the default value as "reg query /ve" lists it
    };
    const std::vector<Case> cases = {
        {{"add", "HKCU\\Software\\A1", "/d", "text", "/f"}, true, REG_SZ, "text"},
        {{"add", "HKCU\\Software\\A2", "/t", "REG_DWORD", "/d", "0x10", "/f"}, true, REG_DWORD, "0x10"},
        {{"add", "HKCU\\Software\\A3", "/t", "REG_SZ", "/f"}, true, REG_SZ, ""},
        {{"add", "HKCU\\Software\\A4", "/f"}, true, REG_SZ, ""},  // /f alone: an empty default
        {{"add", "HKCU\\Software\\A5"}, false, REG_NONE, "(value not set)"},
    };
    for (const Case& c : cases) {
        auto r = Reg(c.args);
        ASSERT_EQ(r.exitCode, 0) << c.args[1] << ": " << r.err;
        Value v;
        std::string key = c.args[1].substr(5);
        ASSERT_TRUE(KeyExists(Hive::CurrentUser, key)) << key;
        EXPECT_EQ(GetValue(Hive::CurrentUser, key, "", v) == ERROR_SUCCESS, c.hasDefault) << key;
        if (c.hasDefault) {
            EXPECT_EQ(v.type, c.type) << key;
        }
        auto q = Reg({"query", c.args[1], "/ve"});
        ASSERT_EQ(q.exitCode, 0) << key << ": " << q.err;
        EXPECT_NE(q.out.find("    (Default)    " + std::string(c.hasDefault ? TypeName(c.type) : "REG_SZ") + "    " +
                             c.shown + "\n"),
                  std::string::npos)
            << q.out;
    }
    EXPECT_EQ(Reg({"query", "HKCU\\Software\\Absent", "/ve"}).exitCode, 1);
}

TEST_F(RegToolTest, QueryOfAValueSearchesTheSubkeysWithS) {
    ASSERT_EQ(SetString(Hive::CurrentUser, "Software\\S", "Port", "1"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(Hive::CurrentUser, "Software\\S\\A\\B", "port", "2"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(Hive::CurrentUser, "Software\\S\\C", "Other", "3"), ERROR_SUCCESS);
    auto q = Reg({"query", "HKCU\\Software\\S", "/v", "Port", "/s"});
    ASSERT_EQ(q.exitCode, 0) << q.err;
    EXPECT_NE(q.out.find("HKEY_CURRENT_USER\\Software\\S\n    Port    REG_SZ    1\n"), std::string::npos) << q.out;
    EXPECT_NE(q.out.find("HKEY_CURRENT_USER\\Software\\S\\A\\B\n    port    REG_SZ    2\n"), std::string::npos)
        << q.out;
    EXPECT_EQ(q.out.find("Other"), std::string::npos) << q.out;
    EXPECT_NE(q.out.find("End of search: 2 match(es) found."), std::string::npos) << q.out;
}

// Hand-written files of both versions with every value form, comments and malformed lines: the
// good lines are applied, each bad one is named, and the result says something was skipped.
TEST_F(RegToolTest, ImportOfBothFileVersions) {
    const std::string v5 =
        "Windows Registry Editor Version 5.00\r\n"
        "; a comment line\r\n"
        "# another comment\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\V5]\r\n"
        "@=\"default\"\r\n"
        "\"Text\"=\"semi;colon \\\"quoted\\\"\" ; a comment after the data\r\n"
        "\"Nul\"=\"a\\0b\"\r\n"  // "\\0" is no escape: the line is malformed
        "\"Dword\"=dword:0000002a ; answer\r\n"
        "\"Bin\"=hex:00,ff,\\\r\n"
        "  10,20\r\n"
        "\"Expand\"=hex(2):25,00,48,00,00,00\r\n"
        "\"Multi\"=hex(7):61,00,00,00,62,00,63,00,00,00,00,00\r\n"
        "\"Qword\"=hex(b):01,00,00,00,00,00,00,80\r\n"
        "\"Big\"=hex(5):00,00,01,00\r\n"
        "\"Bad\"=dword:nothex\r\n"
        "\"After\"=\"still applied\"\r\n"
        "[HKEY_NOWHERE\\X]\r\n"
        "\"Lost\"=\"skipped with its key\"\r\n"
        "[HKEY_CURRENT_USER\\Software\\V5\\Sub]\r\n"
        "\"Last\"=\"yes\"\r\n";
    // REGEDIT4: text in the code page (windows-1252 here), string data single-byte.
    const std::string v4 =
        "REGEDIT4\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\V4]\r\n"
        "\"Text\"=\"caf\xE9\"\r\n"
        "\"Expand\"=hex(2):25,48,4f,4d,45,25,5c,e9,00\r\n"
        "\"Multi\"=hex(7):61,00,e9,62,00,00\r\n"
        "\"Dword\"=dword:00000001\r\n"
        "this line is not a value\r\n"
        "\"Tail\"=\"t\"\r\n";
    struct FileCase {
        std::string name;
        std::string text;
        std::vector<int> badLines;
    };
    for (const FileCase& f : std::vector<FileCase>{{"v5.reg", v5, {8, 16, 18}}, {"v4.reg", v4, {8}}}) {
        std::filesystem::path file = tempDir / f.name;
        std::ofstream(file, std::ios::binary) << f.text;
        auto r = Reg({"import", file.string()});
        EXPECT_EQ(r.exitCode, 1) << f.name;
        for (int line : f.badLines) {
            EXPECT_NE(r.err.find("line " + std::to_string(line) + ":"), std::string::npos) << f.name << ": " << r.err;
        }
    }
    struct Expect {
        std::string key, name;
        DWORD type;
        std::string shown;  // QueryDataText
    };
    const std::vector<Expect> expects = {
        {"Software\\V5", "", REG_SZ, "default"},
        {"Software\\V5", "Text", REG_SZ, "semi;colon \"quoted\""},
        {"Software\\V5", "Dword", REG_DWORD, "0x2a"},
        {"Software\\V5", "Bin", REG_BINARY, "00FF1020"},
        {"Software\\V5", "Expand", REG_EXPAND_SZ, "%H"},
        {"Software\\V5", "Multi", REG_MULTI_SZ, "a\\0bc"},
        {"Software\\V5", "Qword", REG_QWORD, "0x8000000000000001"},
        {"Software\\V5", "Big", REG_DWORD_BIG_ENDIAN, "0x10000"},  // kept little-endian
        {"Software\\V5", "After", REG_SZ, "still applied"},
        {"Software\\V5\\Sub", "Last", REG_SZ, "yes"},
        {"Software\\V4", "Text", REG_SZ, "caf\xC3\xA9"},
        {"Software\\V4", "Expand", REG_EXPAND_SZ, "%HOME%\\\xC3\xA9"},
        {"Software\\V4", "Multi", REG_MULTI_SZ,
         "a\\0\xC3\xA9"
         "b"},
        {"Software\\V4", "Dword", REG_DWORD, "0x1"},
        {"Software\\V4", "Tail", REG_SZ, "t"},
    };
    for (const Expect& e : expects) {
        Value v;
        ASSERT_EQ(GetValue(Hive::CurrentUser, e.key, e.name, v), ERROR_SUCCESS) << e.key << " " << e.name;
        EXPECT_EQ(v.type, e.type) << e.name;
        EXPECT_EQ(QueryDataText(v), e.shown) << e.key << " " << e.name;
    }
    Value v;
    EXPECT_EQ(GetValue(Hive::CurrentUser, "Software\\V5", "Bad", v), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetValue(Hive::CurrentUser, "Software\\V5", "Nul", v), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetValue(Hive::CurrentUser, "Software\\V5", "Lost", v), ERROR_FILE_NOT_FOUND);

    // What this tool exports imports back unchanged, the new types included.
    std::string before;
    ASSERT_EQ(ExportRegText(Hive::CurrentUser, "Software\\V5", before), ERROR_SUCCESS);
    ASSERT_EQ(DeleteTree(Hive::CurrentUser, "Software\\V5"), ERROR_SUCCESS);
    std::string message;
    ASSERT_EQ(ImportRegText(before, message), ERROR_SUCCESS) << message;
    std::string after;
    ASSERT_EQ(ExportRegText(Hive::CurrentUser, "Software\\V5", after), ERROR_SUCCESS);
    EXPECT_EQ(after, before);
}

TEST_F(RegToolTest, NumberTypesOfAdd) {
    const std::string key = "HKCU\\Software\\N";
    ASSERT_EQ(Reg({"add", key, "/v", "Q", "/t", "REG_QWORD", "/d", "0x100000000"}).exitCode, 0);
    ASSERT_EQ(Reg({"add", key, "/v", "L", "/t", "REG_DWORD_LITTLE_ENDIAN", "/d", "7"}).exitCode, 0);
    ASSERT_EQ(Reg({"add", key, "/v", "B", "/t", "REG_DWORD_BIG_ENDIAN", "/d", "0x01020304"}).exitCode, 0);
    auto q = Reg({"query", key});
    ASSERT_EQ(q.exitCode, 0) << q.err;
    EXPECT_NE(q.out.find("    Q    REG_QWORD    0x100000000\n"), std::string::npos) << q.out;
    EXPECT_NE(q.out.find("    L    REG_DWORD    0x7\n"), std::string::npos) << q.out;
    EXPECT_NE(q.out.find("    B    REG_DWORD_BIG_ENDIAN    0x1020304\n"), std::string::npos) << q.out;
    Value v;
    ASSERT_EQ(GetValue(Hive::CurrentUser, "Software\\N", "B", v), ERROR_SUCCESS);
    EXPECT_EQ(v.binary, (std::vector<BYTE>{4, 3, 2, 1}));  // kept little-endian, as the system keeps it
}

TEST_F(RegToolTest, HelpOfEveryVerbSucceeds) {
    for (const std::string verb : {"add", "query", "delete", "export", "import"}) {
        std::string upper = "REG ";
        for (char c : verb) upper += static_cast<char>(c - 'a' + 'A');
        for (const std::string help : {"/?", "/h", "-H", "-?"}) {
            auto r = Reg({verb, help});
            EXPECT_EQ(r.exitCode, 0) << verb << " " << help << ": " << r.err;
            EXPECT_EQ(r.out.rfind(upper, 0), 0u) << verb << " " << help << ": " << r.out;
        }
    }
    auto r = Reg({"/?"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("reg query"), std::string::npos) << r.out;
    // With anything else on the line the switch is a syntax error, and nothing is done.
    r = Reg({"add", "HKCU\\Software\\H", "/?"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(KeyExists(Hive::CurrentUser, "Software\\H"));
}

TEST_F(RegToolTest, AddEdgeSyntax) {
    const std::string key = "HKCU\\Software\\E";
    // /f on a key that has values and subkeys: an empty default value, the rest kept.
    ASSERT_EQ(SetString(Hive::CurrentUser, "Software\\E", "Kept", "k"), ERROR_SUCCESS);
    ASSERT_EQ(CreateKey(Hive::CurrentUser, "Software\\E\\Child"), ERROR_SUCCESS);
    ASSERT_EQ(Reg({"add", key, "/f"}).exitCode, 0);
    Value v;
    ASSERT_EQ(GetValue(Hive::CurrentUser, "Software\\E", "", v), ERROR_SUCCESS);
    EXPECT_EQ(v.type, REG_SZ);
    EXPECT_EQ(v.text, "");
    EXPECT_EQ(GetValue(Hive::CurrentUser, "Software\\E", "Kept", v), ERROR_SUCCESS);
    EXPECT_TRUE(KeyExists(Hive::CurrentUser, "Software\\E\\Child"));

    // REG_NONE data is text, kept as UTF-16 with its terminator.
    ASSERT_EQ(Reg({"add", key, "/v", "None", "/t", "REG_NONE", "/d", "hi"}).exitCode, 0);
    ASSERT_EQ(GetValue(Hive::CurrentUser, "Software\\E", "None", v), ERROR_SUCCESS);
    EXPECT_EQ(v.type, REG_NONE);
    EXPECT_EQ(v.binary, (std::vector<BYTE>{'h', 0, 'i', 0, 0, 0}));

    // Multi-string separators.
    const struct {
        std::vector<std::string> args;  // after "/v NAME /t REG_MULTI_SZ"
        bool ok;
        std::vector<std::string> strings;
    } multis[] = {
        {{"/s", "#", "/d", "a#b"}, true, {"a", "b"}},
        {{"/s", "#", "/d", "a#b#"}, true, {"a", "b"}},  // a separator at the end is dropped
        {{"/s", "#", "/d", "#"}, true, {""}},           // the separator alone: one empty string
        {{"/d", "a\\0b\\0"}, true, {"a", "b"}},
        {{"/d", ""}, true, {}},
        {{"/s", "##", "/d", "a##b"}, false, {}},  // longer than one character
        {{"/s", "#", "/d", "a##b"}, false, {}},
        {{"/s", "#", "/d", "#a"}, false, {}},
        {{"/s", "#", "/d", "a#b##"}, false, {}},
    };
    int n = 0;
    for (const auto& m : multis) {
        const std::string name = "M" + std::to_string(n++);
        std::vector<std::string> args = {"add", key, "/v", name, "/t", "REG_MULTI_SZ"};
        args.insert(args.end(), m.args.begin(), m.args.end());
        auto r = Reg(args);
        EXPECT_EQ(r.exitCode, m.ok ? 0 : 1) << name << ": " << r.err;
        if (!m.ok) continue;
        ASSERT_EQ(GetValue(Hive::CurrentUser, "Software\\E", name, v), ERROR_SUCCESS) << name;
        EXPECT_EQ(v.multi, m.strings) << name;
    }
    // The list of one empty string goes out and comes back as itself, not as an empty list.
    std::string text;
    ASSERT_EQ(ExportRegText(Hive::CurrentUser, "Software\\E", text), ERROR_SUCCESS);
    EXPECT_NE(text.find("\"M2\"=hex(7):00,00,00,00\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"M4\"=hex(7):00,00\n"), std::string::npos) << text;

    // Key names: a root with a trailing backslash is the root and takes no value; a doubled
    // trailing backslash or a leading one is no key name.
    const struct {
        std::vector<std::string> args;
        int exitCode;
    } keys[] = {
        {{"add", "HKCU\\", "/v", "RootValue", "/d", "x", "/f"}, 1},
        {{"add", "HKCU\\", "/ve", "/d", "x", "/f"}, 1},
        {{"delete", "HKCU\\", "/v", "RootValue", "/f"}, 1},
        {{"delete", "HKCU\\", "/va", "/f"}, 1},
        {{"add", key + "\\Trail\\", "/v", "X", "/d", "1"}, 0},
        {{"add", key + "\\Twice\\\\", "/f"}, 1},
        {{"add", "\\" + key, "/f"}, 1},
        {{"query", "HKCU\\"}, 0},
    };
    for (const auto& k : keys) EXPECT_EQ(Reg(k.args).exitCode, k.exitCode) << k.args[0] << " " << k.args[1];
    EXPECT_EQ(GetValue(Hive::CurrentUser, "", "RootValue", v), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetValue(Hive::CurrentUser, "Software\\E\\Trail", "X", v), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(Hive::CurrentUser, "Software\\E\\Twice"));
}

TEST_F(RegToolTest, QueryWithSListsEveryKeyOnce) {
    ASSERT_EQ(SetString(Hive::CurrentUser, "Software\\T", "v1", "1"), ERROR_SUCCESS);
    ASSERT_EQ(CreateKey(Hive::CurrentUser, "Software\\T\\A"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(Hive::CurrentUser, "Software\\T\\B", "w", "2"), ERROR_SUCCESS);
    auto q = Reg({"query", "HKCU\\Software\\T", "/s"});
    ASSERT_EQ(q.exitCode, 0) << q.err;
    EXPECT_EQ(q.out,
              "\nHKEY_CURRENT_USER\\Software\\T\n    v1    REG_SZ    1\n\n"
              "HKEY_CURRENT_USER\\Software\\T\\A\n\n"
              "HKEY_CURRENT_USER\\Software\\T\\B\n    w    REG_SZ    2\n\n");
}

// Continuations, comments and short data as the platform's importer reads them.
TEST_F(RegToolTest, ImportEdgeSyntax) {
    const std::string file =
        "Windows Registry Editor Version 5.00\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software\\I]\n"
        "\"Commented\"=hex:01,\\\n"
        "; a comment inside the continuation\n"
        "\n"
        "  02\n"
        "\"Dword0\"=hex(4):\n"
        "\"Qword0\"=hex(b):\n"
        "\"Big0\"=hex(5):\n"
        "\"None0\"=hex(0):\n"
        "\"Bin0\"=hex:\n"
        "\"Odd0\"=hex(1234):\n"
        "\"AtTheEnd\"=hex:0a,0b,\\\n";
    std::string message;
    ASSERT_EQ(ImportRegText(file, message), ERROR_SUCCESS) << message;
    const struct {
        const char* name;
        DWORD type;
        std::vector<BYTE> binary;  // for the types kept as bytes
    } expects[] = {
        {"Commented", REG_BINARY, {1, 2}},  {"Qword0", REG_QWORD, {}},
        {"Big0", REG_DWORD_BIG_ENDIAN, {}}, {"None0", REG_NONE, {}},
        {"Bin0", REG_BINARY, {}},           {"Odd0", 0x1234, {}},
        {"AtTheEnd", REG_BINARY, {10, 11}},
    };
    Value v;
    for (const auto& e : expects) {
        ASSERT_EQ(GetValue(Hive::CurrentUser, "Software\\I", e.name, v), ERROR_SUCCESS) << e.name;
        EXPECT_EQ(v.type, e.type) << e.name;
        EXPECT_EQ(v.binary, e.binary) << e.name;
    }
    ASSERT_EQ(GetValue(Hive::CurrentUser, "Software\\I", "Dword0", v), ERROR_SUCCESS);
    EXPECT_EQ(v.type, REG_DWORD);
    EXPECT_TRUE(v.noData);
    DWORD d;
    EXPECT_EQ(GetDword(Hive::CurrentUser, "Software\\I", "Dword0", d), ERROR_INVALID_DATA);

    // The header must be the first line.
    ASSERT_EQ(DeleteTree(Hive::CurrentUser, "Software\\I"), ERROR_SUCCESS);
    EXPECT_EQ(ImportRegText("\n" + file, message), ERROR_INVALID_DATA);
    EXPECT_NE(message.find("line 1"), std::string::npos) << message;
    EXPECT_FALSE(KeyExists(Hive::CurrentUser, "Software\\I"));
}

// Values go out in the order they were made (a rewrite keeps the place), zero-length ones of every
// type as their type's empty hex form, and come back the same.
TEST_F(RegToolTest, ExportKeepsCreationOrderAndZeroLengthValues) {
    const std::string key = "Software\\O";
    ASSERT_EQ(SetString(Hive::CurrentUser, key, "Zulu", "z"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(Hive::CurrentUser, key, "Alpha", "a"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(Hive::CurrentUser, key, "Mike", "m"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(Hive::CurrentUser, key, "zulu", "z2"), ERROR_SUCCESS);  // rewritten in place
    Value dword0;
    dword0.type = REG_DWORD;
    dword0.noData = true;
    for (DWORD type : {REG_BINARY, REG_NONE, REG_QWORD, REG_DWORD_BIG_ENDIAN, DWORD(0x1234)}) {
        Value v;
        v.type = type;
        ASSERT_EQ(SetValue(Hive::CurrentUser, key, "Empty" + std::to_string(type), v), ERROR_SUCCESS);
    }
    ASSERT_EQ(SetValue(Hive::CurrentUser, key, "EmptyDword", dword0), ERROR_SUCCESS);
    std::string text;
    ASSERT_EQ(ExportRegText(Hive::CurrentUser, key, text), ERROR_SUCCESS);
    EXPECT_EQ(text,
              "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\O]\n"
              "\"Zulu\"=\"z2\"\n\"Alpha\"=\"a\"\n\"Mike\"=\"m\"\n"
              "\"Empty3\"=hex:\n\"Empty0\"=hex(0):\n\"Empty11\"=hex(b):\n\"Empty5\"=hex(5):\n"
              "\"Empty4660\"=hex(1234):\n\"EmptyDword\"=hex(4):\n\n");
    ASSERT_EQ(DeleteTree(Hive::CurrentUser, key), ERROR_SUCCESS);
    std::string message;
    ASSERT_EQ(ImportRegText(text, message), ERROR_SUCCESS) << message;
    std::string again;
    ASSERT_EQ(ExportRegText(Hive::CurrentUser, key, again), ERROR_SUCCESS);
    EXPECT_EQ(again, text);
}

// Where hex data goes on to the next line, as the system's editor reads it: only after a backslash
// that stands where the next byte would (after a comma or the "hex:" itself). Each file is read as
// UTF-8 and UTF-16 version-5 text and as REGEDIT4; the lines named are the ones reported.
TEST_F(RegToolTest, ContinuationsAndShortDataAsTheSystemsEditorReadsThem) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;  // under the key line (line 3)
        bool exists;
        DWORD type;
        std::vector<BYTE> bytes;  // binary data, or the string's own bytes
        std::vector<int> badLines;
    };
    const std::vector<Case> cases = {
        {"continued after a comma", {"\"V\"=hex:01,02,\\", "  03"}, true, REG_BINARY, {1, 2, 3}, {}},
        {"continued after the prefix", {"\"V\"=hex:\\", "  01,02"}, true, REG_BINARY, {1, 2}, {}},
        {"a comment where the data starts",
         {"\"V\"=hex:\\", "; the bytes follow", "", "  01,02"},
         true,
         REG_BINARY,
         {1, 2},
         {}},
        {"a backslash before a comment", {"\"V\"=hex:01,\\;note", "  02"}, true, REG_BINARY, {1, 2}, {}},
        {"comma moved to the next line", {"\"V\"=hex:01,02\\", "  ,03"}, false, 0, {}, {4, 5}},
        {"comma moved, not indented", {"\"V\"=hex:01,02\\", ",03"}, false, 0, {}, {4, 5}},
        {"a byte split over two lines", {"\"V\"=hex:01,7\\", "5,03"}, false, 0, {}, {4, 5}},
        {"a lone backslash inside", {"\"V\"=hex:01,\\", "\\", "  02"}, false, 0, {}, {4, 6}},
        {"a hash line inside", {"\"V\"=hex:01,\\", "  #not a comment here", "  02"}, false, 0, {}, {4, 6}},
        {"a trailing comma ends the data", {"\"V\"=hex:01,02,", "  03"}, true, REG_BINARY, {1, 2}, {5}},
        {"a trailing comma before a comment", {"\"V\"=hex:01,02, ;note", "  03"}, true, REG_BINARY, {1, 2}, {5}},
        {"a value name over two lines", {"\"Va\\", "lue\"=\"x\""}, false, 0, {}, {4, 5}},
        {"a lone \\0 in string data", {"\"V\"=\"a\\0b\""}, false, 0, {}, {4}},
        {"an escaped backslash before 0", {"\"V\"=\"a\\\\0b\""}, true, REG_SZ, {'a', '\\', '0', 'b'}, {}},
        {"half a byte at the end of the file", {"\"V\"=hex:01,20\\"}, false, 0, {}, {4}},
        {"zero-length string", {"\"V\"=hex(1):"}, true, REG_SZ, {}, {}},
        {"zero-length expandable string", {"\"V\"=hex(2):"}, true, REG_EXPAND_SZ, {}, {}},
        {"zero-length multi-string", {"\"V\"=hex(7):"}, true, REG_MULTI_SZ, {}, {}},
    };
    for (const char* header : {"Windows Registry Editor Version 5.00", "REGEDIT4"}) {
        for (bool wide : {false, true}) {
            if (wide && std::string(header) == "REGEDIT4") continue;
            for (const Case& c : cases) {
                std::string text = std::string(header) + "\r\n\r\n[HKEY_CURRENT_USER\\Software\\C]\r\n";
                for (const std::string& l : c.lines) text += l + "\r\n";
                if (std::string(c.name) == "half a byte at the end of the file") text.resize(text.size() - 2);
                if (wide) text = "\xFF\xFE" + Utf8ToUtf16Le(text);
                const std::string what = std::string(c.name) + " (" + header + (wide ? ", UTF-16)" : ")");
                DeleteTree(Hive::CurrentUser, "Software\\C");
                ASSERT_FALSE(KeyExists(Hive::CurrentUser, "Software\\C"));
                std::string message;
                const LONG r = ImportRegText(text, message);
                EXPECT_EQ(r, c.badLines.empty() ? ERROR_SUCCESS : ERROR_INVALID_DATA) << what << ": " << message;
                for (int line : c.badLines)
                    EXPECT_NE(message.find("line " + std::to_string(line) + ":"), std::string::npos)
                        << what << ": " << message;
                std::vector<std::pair<std::string, Value>> values;
                ASSERT_EQ(EnumValues(Hive::CurrentUser, "Software\\C", values), ERROR_SUCCESS) << what;
                ASSERT_EQ(values.size(), c.exists ? 1u : 0u) << what;
                if (!c.exists) continue;
                const Value& v = values[0].second;
                EXPECT_EQ(values[0].first, "V") << what;
                EXPECT_EQ(v.type, c.type) << what;
                if (c.type == REG_BINARY) {
                    EXPECT_EQ(v.binary, c.bytes) << what;
                } else if (c.type == REG_SZ && !c.bytes.empty()) {
                    EXPECT_EQ(v.text, std::string(c.bytes.begin(), c.bytes.end())) << what;
                } else {
                    EXPECT_TRUE(v.noData) << what;  // no bytes at all, not even a terminator
                    EXPECT_TRUE(v.text.empty() && v.multi.empty()) << what;
                }
            }
        }
    }
}

// The exported file is what the system's editor writes: UTF-16 with its mark, CR LF, strings up to
// their first NUL, zero-length data of each type in its empty form; it imports back to the same
// types with no bytes (a zero-length string comes back as an empty string, as "" reads there).
TEST_F(RegToolTest, ExportWritesTheSystemsFileForm) {
    const std::string key = "Software\\X";
    auto put = [&](const std::string& name, Value v) {
        ASSERT_EQ(SetValue(Hive::CurrentUser, key, name, v), ERROR_SUCCESS) << name;
    };
    Value nul;
    nul.type = REG_SZ;
    nul.text = std::string("cut\0here", 8);
    put("Nul", nul);
    for (DWORD type : {REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD}) {
        Value none;
        none.type = type;
        none.noData = true;
        put("None" + std::to_string(type), none);
    }
    Value bin;
    bin.type = REG_BINARY;
    put("Bin", bin);
    const std::filesystem::path file = tempDir / "x.reg";
    auto e = Reg({"export", "HKCU\\" + key, file.string()});
    ASSERT_EQ(e.exitCode, 0) << e.err;
    const std::string expected =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\X]\r\n"
        "\"Nul\"=\"cut\"\r\n\"None1\"=\"\"\r\n\"None2\"=hex(2):\r\n\"None7\"=hex(7):\r\n\"None4\"=hex(4):\r\n"
        "\"Bin\"=hex:\r\n\r\n";
    EXPECT_EQ(ReadFile(file), "\xFF\xFE" + Utf8ToUtf16Le(expected));

    ASSERT_EQ(DeleteTree(Hive::CurrentUser, key), ERROR_SUCCESS);
    auto i = Reg({"import", file.string()});
    ASSERT_EQ(i.exitCode, 0) << i.err;
    const struct {
        const char* name;
        DWORD type;
        bool noData;
    } back[] = {{"None1", REG_SZ, false},
                {"None2", REG_EXPAND_SZ, true},
                {"None7", REG_MULTI_SZ, true},
                {"None4", REG_DWORD, true},
                {"Bin", REG_BINARY, false}};
    for (const auto& b : back) {
        Value v;
        ASSERT_EQ(GetValue(Hive::CurrentUser, key, b.name, v), ERROR_SUCCESS) << b.name;
        EXPECT_EQ(v.type, b.type) << b.name;
        EXPECT_EQ(v.noData, b.noData) << b.name;
        EXPECT_TRUE(v.text.empty() && v.multi.empty() && v.binary.empty()) << b.name;
    }
    std::string text;
    ASSERT_EQ(GetString(Hive::CurrentUser, key, "Nul", text), ERROR_SUCCESS);
    EXPECT_EQ(text, "cut");
}

// Query listings as the system's tool prints them: CR LF, and a key of subkeys only not named
// itself (its subkeys are, and with /s each of them with its blank line).
TEST_F(RegToolTest, QueryOfAKeyWithSubkeysOnly) {
    for (const char* sub : {"One", "Two"})
        ASSERT_EQ(CreateKey(Hive::CurrentUser, std::string("Software\\Q\\") + sub), ERROR_SUCCESS);
    auto q = RegRaw({"query", "HKCU\\Software\\Q"});
    ASSERT_EQ(q.exitCode, 0) << q.err;
    EXPECT_EQ(q.out, "\r\nHKEY_CURRENT_USER\\Software\\Q\\One\r\nHKEY_CURRENT_USER\\Software\\Q\\Two\r\n");
    q = RegRaw({"query", "HKCU\\Software\\Q", "/s"});
    ASSERT_EQ(q.exitCode, 0) << q.err;
    EXPECT_EQ(q.out, "\r\nHKEY_CURRENT_USER\\Software\\Q\\One\r\n\r\nHKEY_CURRENT_USER\\Software\\Q\\Two\r\n\r\n");
    ASSERT_EQ(SetString(Hive::CurrentUser, "Software\\Q", "v", "1"), ERROR_SUCCESS);
    q = RegRaw({"query", "HKCU\\Software\\Q"});
    EXPECT_EQ(q.out,
              "\r\nHKEY_CURRENT_USER\\Software\\Q\r\n    v    REG_SZ    1\r\n\r\n"
              "HKEY_CURRENT_USER\\Software\\Q\\One\r\nHKEY_CURRENT_USER\\Software\\Q\\Two\r\n");
}

TEST_F(RegToolTest, AddAsTheSystemsToolStores) {
    // An existing key without /f gets an empty default value; one already set is not replaced.
    ASSERT_EQ(SetString(Hive::CurrentUser, "Software\\A", "kept", "k"), ERROR_SUCCESS);
    ASSERT_EQ(Reg({"add", "HKCU\\Software\\A"}).exitCode, 0);
    std::string text = "unset";
    ASSERT_EQ(GetString(Hive::CurrentUser, "Software\\A", "", text), ERROR_SUCCESS);
    EXPECT_EQ(text, "");
    ASSERT_EQ(SetString(Hive::CurrentUser, "Software\\A", "", "set"), ERROR_SUCCESS);
    EXPECT_EQ(Reg({"add", "HKCU\\Software\\A"}).exitCode, 1);
    ASSERT_EQ(GetString(Hive::CurrentUser, "Software\\A", "", text), ERROR_SUCCESS);
    EXPECT_EQ(text, "set");
    EXPECT_EQ(GetString(Hive::CurrentUser, "Software\\A", "kept", text), ERROR_SUCCESS);

    const struct {
        std::vector<std::string> args;  // after "add HKCU\Software\A /v V"
        DWORD type;
        std::vector<BYTE> bytes;
        const char* shown;  // as "reg query" lists it
    } adds[] = {
        {{"/t", "REG_BINARY", "/d", "abc"}, REG_BINARY, {0x0A, 0xBC}, "0ABC"},  // the odd first digit alone
        {{"/t", "REG_BINARY", "/d", "f"}, REG_BINARY, {0x0F}, "0F"},
        {{"/t", "REG_DWORD_BIG_ENDIAN", "/d", "0x01020304"}, REG_DWORD_BIG_ENDIAN, {4, 3, 2, 1}, "0x1020304"},
    };
    for (const auto& a : adds) {
        std::vector<std::string> args = {"add", "HKCU\\Software\\A", "/v", "V", "/f"};
        args.insert(args.end(), a.args.begin(), a.args.end());
        auto r = Reg(args);
        ASSERT_EQ(r.exitCode, 0) << a.args[3] << ": " << r.err;
        Value v;
        ASSERT_EQ(GetValue(Hive::CurrentUser, "Software\\A", "V", v), ERROR_SUCCESS);
        EXPECT_EQ(v.type, a.type) << a.args[3];
        EXPECT_EQ(v.binary, a.bytes) << a.args[3];
        auto q = Reg({"query", "HKCU\\Software\\A", "/v", "V"});
        EXPECT_NE(q.out.find(std::string("    ") + a.shown + "\n"), std::string::npos) << q.out;
    }
    EXPECT_EQ(Reg({"add", "HKCU\\Software\\A", "/v", "W", "/t", "REG_BINARY", "/d", "0g1"}).exitCode, 1);
}

}  // namespace
}  // namespace twr::reg
