// The ladder project data of the sub-function object through the registry, against the own code
// converter and project database: a data file written into new and existing projects of each type
// with the project files the ladder software needs, read back in the common layout.
#include <strings.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "tesselpc_fixture.h"

namespace twr::plcmw::test {
namespace backyard_test {

namespace fs = std::filesystem;

constexpr LONG kServerArgument = 0x10000017;

class BackyardTest : public TesselPcFixture {
protected:
    void SetUp() override {
        TesselPcFixture::SetUp();
        ASSERT_EQ(CoCreateInstance(com::MakeGuid("{949F3EB4-206B-49C7-ABE5-8B9AE520D486}"), nullptr,
                                   CLSCTX_INPROC_SERVER, ICTlSubFunction2::kIid, sub.OutVoid()),
                  S_OK);
        projects = tempDir / "projects";
        fs::create_directories(projects);
    }
    void TearDown() override {
        sub.Reset();
        TesselPcFixture::TearDown();
    }
    void Init(LONG cpu) {
        LONG rc = -1;
        ASSERT_EQ(sub->ChangeInit(cpu, 0, nullptr, &rc), S_OK) << std::hex << rc;
    }
    // A data file: the 64-byte header (title "LINE A" padded with spaces) and `extra` bytes.
    static std::vector<BYTE> Data(std::size_t extra) {
        std::vector<BYTE> d(64 + extra, 0);
        d[0] = 64;
        d[2] = 0x22;
        d[3] = 1;
        const std::string title = "LINE A" + std::string(26, ' ');
        std::memcpy(d.data() + 4, title.data(), 32);
        for (std::size_t i = 64; i < d.size(); ++i) d[i] = static_cast<BYTE>(i * 3);
        return d;
    }
    HRESULT Write(LONG type, const fs::path& folder, const std::u16string& project, const std::u16string& file,
                  WORD fileType, std::vector<BYTE> data, LONG& rc) {
        const std::string f = folder.string();
        const std::u16string wide(f.begin(), f.end());
        return sub->WriteBackyardData(type, wide.c_str(), project.c_str(), file.c_str(), fileType, 0,
                                      static_cast<LONG>(data.size()), data.data(), &rc);
    }
    std::vector<BYTE> Read(LONG type, const fs::path& folder, const std::u16string& project, const std::u16string& file,
                           WORD fileType) {
        const std::string f = folder.string();
        const std::u16string wide(f.begin(), f.end());
        LONG size = 0, rc = -1;
        BYTE* data = nullptr;
        EXPECT_EQ(
            sub->ReadBackyardData(type, wide.c_str(), project.c_str(), file.c_str(), fileType, 0, &size, &data, &rc),
            S_OK)
            << std::hex << rc;
        std::vector<BYTE> bytes(data, data + (data ? size : 0));
        CoTaskMemFree(data);
        return bytes;
    }
    std::vector<std::u16string> Files(LONG type, const fs::path& folder, const std::u16string& project) {
        const std::string f = folder.string();
        const std::u16string wide(f.begin(), f.end());
        LONG count = -1, rc = -1;
        tagSTIFILELIST* list = nullptr;
        EXPECT_EQ(sub->ReadBackyardProject(type, wide.c_str(), project.c_str(), &count, &list, &rc), S_OK)
            << std::hex << rc;
        std::vector<std::u16string> names;
        for (LONG i = 0; i < count; ++i) {
            names.emplace_back(reinterpret_cast<const char16_t*>(list[i].wFileName));
            CoTaskMemFree(list[i].wFileName);
            CoTaskMemFree(list[i].wTitleData);
        }
        CoTaskMemFree(list);
        return names;
    }
    static std::string Text(const fs::path& file) { return twr::test::ReadBytes(file); }
    static std::vector<unsigned char> Bytes(const fs::path& file) {
        const std::string b = twr::test::ReadBytes(file);
        return std::vector<unsigned char>(b.begin(), b.end());
    }
    static std::string Golden(const char* name) { return Text(fs::path(TWR_PLC_GOLDEN_DIR) / name); }
    static std::vector<BYTE> Shipped(const char* name) {
        const std::string b = twr::test::ReadBytes(fs::path(TWR_SOURCE_PLC_DATA_DIR) / name);
        return std::vector<BYTE>(b.begin(), b.end());
    }

    com::ComPtr<ICTlSubFunction2> sub;
    fs::path projects;
};

TEST_F(BackyardTest, ANewProjectOfTypeOneGetsItsParameterFileProjectFileAndHeaderOnce) {
    struct Case {
        LONG cpu;
        const char* golden;
        const char* defaults;
        std::size_t size;
    };
    for (const Case c :
         {Case{0x101, "Ldrw_B101.gpj", "DefPrmKHnN", 116}, Case{0x201, "Ldrw_KD201.gpj", "DefPrmKD0", 198}}) {
        Init(c.cpu);
        const fs::path folder = projects / ("t" + std::to_string(c.cpu));
        const std::vector<BYTE> data = Data(100);
        LONG rc = -1;
        ASSERT_EQ(Write(1, folder, u"p1", u"MAIN", 3, data, rc), S_OK) << std::hex << rc;
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(Read(1, folder, u"p1", u"MAIN", 3), data);
        std::vector<BYTE> parameters(data.begin(), data.begin() + 64);
        const std::vector<BYTE> shipped = Shipped(c.defaults);
        ASSERT_EQ(shipped.size(), c.size);
        parameters.insert(parameters.end(), shipped.begin(), shipped.end());
        EXPECT_EQ(Read(1, folder, u"p1", u"param.wpa", 2), parameters);
        EXPECT_EQ(Text(folder / "p1" / "Ldrw.gpj"), Golden(c.golden)) << c.cpu;
        // The header item, kept as the marker file: 0xFF fill, length 64, 0x22, 1, a blank title, 4, 2,
        // the CPU type.
        std::vector<unsigned char> item(64, 0xFF);
        item[0] = 64;
        item[1] = 0;
        item[2] = 0x22;
        item[3] = 1;
        std::memset(item.data() + 4, ' ', 32);
        item[36] = 4;
        item[37] = 2;
        item[38] = static_cast<unsigned char>(c.cpu);
        item[39] = static_cast<unsigned char>(c.cpu >> 8);
        EXPECT_EQ(Bytes(folder / "p1" / "Project.inf"), item);
        // The project is there now: a second write stores the data only.
        const std::vector<BYTE> other = Data(10);
        ASSERT_EQ(Write(1, folder, u"p1", u"SUB", 3, other, rc), S_OK);
        EXPECT_EQ(Text(folder / "p1" / "Ldrw.gpj"), Golden(c.golden));
        const auto names = Files(1, folder, u"p1");
        EXPECT_EQ(names.size(), 3u);  // MAIN, SUB and the parameter file
    }
}

TEST_F(BackyardTest, ProjectsOfTypesTwoAndThreeGetTheirLadderFiles) {
    Init(0x101);
    LONG rc = -1;
    // Type 3: the header's record in LDRQ.DAT and, with the model record, in the project's LDR.DAT.
    const fs::path three = projects / "q";
    ASSERT_EQ(Write(3, three, u"p3", u"MAIN", 3, Data(8), rc), S_OK) << std::hex << rc;
    std::vector<BYTE> record(64, 0xFF);
    record[0] = 64;
    record[1] = 0;
    record[2] = 0x22;
    record[3] = 1;
    const std::string title = "LINE A" + std::string(26, ' ');
    std::memcpy(record.data() + 4, title.data(), 32);
    EXPECT_EQ(Bytes(three / "LDRQ.DAT"), std::vector<unsigned char>(record.begin(), record.end()));
    std::vector<unsigned char> dat(record.begin(), record.end());
    for (unsigned char b : std::string("\x08\x00\x00"
                                       "B101 ",
                                       8))
        dat.push_back(b);
    EXPECT_EQ(Bytes(three / "p3" / "LDR.DAT"), dat);
    EXPECT_EQ(Read(3, three, u"p3", u"param.gpa", 2).size(), 64u + 116u);
    // Type 2 in T/w/prj with a wFileType of 2: no parameter file, the project files all the same.
    const fs::path two = projects / "w" / "prj";
    ASSERT_EQ(Write(2, two, u"p2", u"PARAM", 2, Data(4), rc), S_OK) << std::hex << rc;
    const std::string parent = (projects / "w").string();
    EXPECT_EQ(Text(projects / "w" / "LDR.DAT"), parent.substr(0, 1) + "\r\nprj\r\np2\r\n0\r\n");
    EXPECT_EQ(Text(two / "LDRA.CNF"), "TITLE1=" + title + "\r\n");
    EXPECT_EQ(Text(two / "p2" / "LDRA.CNF"), "PCNAME=SIMB101\r\nPCFLAG=SIMB\r\nTITLE1=" + title + "\r\nTITLE2=" +
                                                 std::string(20, ' ') + "\r\nEX_COM=1111\r\nEXNAME=B1EX\r\n");
    EXPECT_EQ(Files(2, two, u"p2"), std::vector<std::u16string>{u"PARAM"});
    // One file per name: the marker the database writes and the file this object appends are one.
    std::size_t cnf = 0;
    for (const auto& e : fs::directory_iterator(two / "p2"))
        if (strcasecmp(e.path().filename().c_str(), "ldra.cnf") == 0) ++cnf;
    EXPECT_EQ(cnf, 1u);
}

TEST_F(BackyardTest, RefusedWritesLeaveNothingBehind) {
    Init(0x101);
    LONG rc = -1;
    EXPECT_EQ(Write(4, projects / "x", u"p", u"MAIN", 3, Data(8), rc), E_FAIL);
    EXPECT_EQ(rc, 0x04090001);
    // A new project takes its header from the data.
    EXPECT_EQ(Write(1, projects / "x", u"p", u"MAIN", 3, std::vector<BYTE>(20, 1), rc), E_FAIL);
    EXPECT_EQ(rc, kServerArgument);
    // A project name is one path component.
    for (const std::u16string& name : {std::u16string(u"../p"), std::u16string(u"a/b"), std::u16string(u"..")}) {
        EXPECT_EQ(Write(1, projects / "x", name, u"MAIN", 3, Data(8), rc), E_FAIL);
        EXPECT_EQ(rc, kServerArgument);
    }
    EXPECT_FALSE(fs::exists(projects / "x"));
    EXPECT_FALSE(fs::exists(projects / "p"));
    EXPECT_TRUE(Files(1, projects / "x", u"p").empty());  // an empty project lists nothing
}

TEST_F(BackyardTest, AMissingCpuNameOrDefaultParameterFileFailsTheWrite) {
    Init(0x101);
    const fs::path table = install / "ProductDataBase" / "Cputype.esp";
    fs::remove(table);
    std::ofstream(table) << "0 OTHER A 1 65 0 0\n";
    LONG rc = -1;
    EXPECT_EQ(Write(1, projects / "n", u"p", u"MAIN", 3, Data(8), rc), E_FAIL);
    EXPECT_EQ(rc, 0x10000005);
    // Without the default parameter file the method answers its read failure and writes no project files.
    fs::remove(install / "ProductDataBase" / "DefPrmKHnN");
    EXPECT_EQ(Write(3, projects / "m", u"p", u"MAIN", 3, Data(8), rc), E_FAIL);
    EXPECT_EQ(rc, 0x0180100F);
    EXPECT_FALSE(fs::exists(projects / "m" / "LDRQ.DAT"));
}

}  // namespace backyard_test
}  // namespace twr::plcmw::test
