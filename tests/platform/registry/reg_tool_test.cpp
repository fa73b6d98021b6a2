// The reg tool run as a process against the test's registry.
#include <fstream>
#include <sstream>

#include "platform/registry/reg_file.h"
#include "platform/registry/registry.h"
#include "support/twr_fixture.h"

namespace twr::reg {
namespace {

class RegToolTest : public twr::test::TwrFixture {
protected:
    twr::test::ProgramResult Reg(const std::vector<std::string>& args) {
        return twr::test::RunProgram(twr::test::BuildDir() / "bin" / "reg", args);
    }
    std::string ReadFile(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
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
    EXPECT_NE(q.out.find("HKEY_LOCAL_MACHINE\\Software\\RegTool\n    hex    REG_DWORD    0x2a\n"), std::string::npos) << q.out;
    q = Reg({"query", key});
    ASSERT_EQ(q.exitCode, 0);
    EXPECT_NE(q.out.find("    (Default)    REG_SZ    default text\n"), std::string::npos) << q.out;
    EXPECT_NE(q.out.find("    Bin    REG_BINARY    00FF0010\n"), std::string::npos) << q.out;
    EXPECT_NE(q.out.find("    Multi    REG_MULTI_SZ    one\\0two words\\0\xE6\x97\xA5\n"), std::string::npos) << q.out;
    EXPECT_NE(q.out.find("\nHKEY_LOCAL_MACHINE\\Software\\RegTool\\Sub\n"), std::string::npos) << q.out;
    q = Reg({"query", key, "/s"});
    EXPECT_NE(q.out.find("HKEY_LOCAL_MACHINE\\Software\\RegTool\\Sub\\Deeper\n    Leaf    REG_SZ    leaf\n"), std::string::npos)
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
    std::string exported = ReadFile(file);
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
    std::ofstream(bad) << "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\F]\n\"Y\"=dword:xyz\n";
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
        {"add", "HKLM\\Software\\F", "/v", "T", "/t", "REG_QWORD", "/d", "1"},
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
    EXPECT_EQ(text, "1");
}

}  // namespace
}  // namespace twr::reg
