// The offline project database object through the registry, against the own project database:
// projects opened, created, copied and deleted, and the data methods it shares with the
// communication object reading and writing the project's items.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "outside/plc/abi/plc_twins.h"
#include "tesselpc_fixture.h"

namespace twr::plcmw::test {
namespace database_test {

constexpr LONG kProjectMissing = 0x03010002;
constexpr LONG kNoProjectOpen = 0x03010005;
constexpr LONG kNameRefused = 0x03010004;
constexpr LONG kDataBaseMissing = 0x03000004;
constexpr LONG kNotSupported = 0x10000001;
constexpr LONG kAlreadyOpen = 0x10000004;
constexpr LONG kNotOpen = 0x10000012;
constexpr LONG kCreateFlagRefused = 0x1000001B;
constexpr LONG kUnknownKind = 0x1000001F;
constexpr LONG kUnknownSearchKind = 0x10000020;

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A task-memory block handed out by a read, as bytes (freed).
std::vector<BYTE> Take(BYTE* data, LONG size) {
    std::vector<BYTE> bytes(data, data + (data ? size : 0));
    CoTaskMemFree(data);
    return bytes;
}

// A condition whose offset word e points at its length word L: e + L bytes described, then
// `extra` bytes more.
std::vector<BYTE> Condition(std::uint16_t e, std::uint16_t length, std::size_t total) {
    std::vector<BYTE> c(total);
    for (std::size_t i = 0; i < total; ++i) c[i] = static_cast<BYTE>(0x40 + i);
    c[0] = static_cast<BYTE>(e);
    c[1] = static_cast<BYTE>(e >> 8);
    if (e + 2u <= total) {
        c[e] = static_cast<BYTE>(length);
        c[e + 1] = static_cast<BYTE>(length >> 8);
    }
    return c;
}

class DataBaseTest : public TesselPcFixture {
protected:
    void SetUp() override {
        TesselPcFixture::SetUp();
        folder = Wide((tempDir / "projects").string());
        Make();
    }
    void TearDown() override {
        db.Reset();
        TesselPcFixture::TearDown();
    }
    void Make() {
        db.Reset();
        ASSERT_EQ(CoCreateInstance(com::MakeGuid("{8FF152DE-FBEE-11D4-9D48-00E0292A4FBB}"), nullptr,
                                   CLSCTX_INPROC_SERVER, ICTlDataBase::kIid, db.OutVoid()),
                  S_OK);
    }
    template <typename I>
    com::ComPtr<I> Db() {
        com::ComPtr<I> p = db.As<I>();
        EXPECT_NE(p.Get(), nullptr);
        return p;
    }
    HRESULT OpenProject(const std::u16string& project, LONG flag, const std::u16string& title = u"Line 1",
                        LONG cpu = 0x41, const std::u16string* in = nullptr) {
        std::u16string f = in ? *in : folder;
        tagSTIEDBOPEN r{f.data(), 0, const_cast<char16_t*>(project.c_str()), flag, const_cast<char16_t*>(title.c_str()),
                        cpu};
        return db->Open(&r, &rc);
    }
    void Create(const std::u16string& project = u"p1") { ASSERT_EQ(OpenProject(project, 1), S_OK) << std::hex << rc; }
    std::vector<BYTE> ReadFile(const std::u16string& name, WORD kind) {
        LONG size = 0;
        BYTE* data = nullptr;
        EXPECT_EQ(Db<ICTlFile>()->FileRead(0, name.c_str(), kind, &size, &data, &rc), S_OK) << std::hex << rc;
        return Take(data, size);
    }
    void WriteFile(const std::u16string& name, WORD kind, std::vector<BYTE> bytes) {
        ASSERT_EQ(Db<ICTlFile>()->FileWrite(0, name.c_str(), kind, static_cast<LONG>(bytes.size()), bytes.data(), &rc),
                  S_OK)
            << std::hex << rc;
    }

    com::ComPtr<ICTlDataBase> db;
    std::u16string folder;
    LONG rc = -1;
};

TEST_F(DataBaseTest, OpenCreatesOnFlagOneAndRefusesOtherwise) {
    EXPECT_EQ(OpenProject(u"p1", 0), E_FAIL);
    EXPECT_EQ(rc, kProjectMissing);
    EXPECT_EQ(OpenProject(u"p1", 3), E_FAIL);
    EXPECT_EQ(rc, kCreateFlagRefused);
    EXPECT_EQ(OpenProject(u"p1", -1), E_FAIL);
    EXPECT_EQ(rc, kCreateFlagRefused);
    EXPECT_EQ(db->Close(&rc), E_FAIL);
    EXPECT_EQ(rc, kNotOpen);
    Create();
    EXPECT_EQ(OpenProject(u"p1", 1), E_FAIL);
    EXPECT_EQ(rc, kAlreadyOpen);

    tagSTIINFORMATION info{0, nullptr};
    ASSERT_EQ(db->GetProject(&info, &rc), S_OK);
    EXPECT_EQ(std::u16string(info.lpwszTitle), u"Line 1" + std::u16string(26, u' '));
    EXPECT_EQ(info.lCpuType, 0x41);
    CoTaskMemFree(info.lpwszTitle);

    // Opened again after a close, with flag 0 now that it is there.
    ASSERT_EQ(db->Close(&rc), S_OK);
    EXPECT_EQ(db->GetProject(&info, &rc), E_FAIL);
    EXPECT_EQ(rc, kNotOpen);
    EXPECT_EQ(OpenProject(u"p1", 0), S_OK) << std::hex << rc;
}

TEST_F(DataBaseTest, ALongTitleIsCutToItsFieldAndLeavesTheCpuTypeIntact) {
    Create();
    const std::u16string forty = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    tagSTIINFORMATION change{0x1234, const_cast<char16_t*>(forty.c_str())};
    ASSERT_EQ(db->ChangeProject(&change, &rc), S_OK);
    tagSTIINFORMATION info{0, nullptr};
    ASSERT_EQ(db->GetProject(&info, &rc), S_OK);
    EXPECT_EQ(std::u16string(info.lpwszTitle), forty.substr(0, 32));
    EXPECT_EQ(info.lCpuType, 0x1234);
    CoTaskMemFree(info.lpwszTitle);
    // The header is also the project's marker file, 64 bytes.
    EXPECT_EQ(std::filesystem::file_size(tempDir / "projects" / "p1" / "Project.inf"), 64u);
}

TEST_F(DataBaseTest, DataMethodsShareTheItemsOfTheirKind) {
    Create();
    const std::vector<BYTE> comment{1, 2, 3, 4, 5};
    WriteFile(u"COMMENT", 3, comment);
    LONG size = 0;
    BYTE* data = nullptr;
    ASSERT_EQ(Db<ICTlComment>()->CommentRead(0, u"COMMENT", &size, &data, &rc), S_OK);
    EXPECT_EQ(Take(data, size), comment);
    EXPECT_EQ(Db<ICTlComment>()->CommentSearch(0, u"COMMENT", &rc), S_OK);
    EXPECT_EQ(Db<ICTlComment>()->CommentSearch(0, u"OTHER", &rc), E_FAIL);
    EXPECT_NE(rc, 0);

    const std::vector<BYTE> parameters{9, 8, 7};
    auto param = Db<ICTlParameter>();
    ASSERT_EQ(param->ParameterWrite(0, 0, u"PARAM", 3, const_cast<BYTE*>(parameters.data()), &rc), S_OK);
    ASSERT_EQ(param->BoardParameterRead(5, 0, u"PARAM", &size, &data, &rc), S_OK);
    EXPECT_EQ(Take(data, size), parameters);
    EXPECT_EQ(param->BoardParameterSearch(0, 0, u"PARAM", &rc), S_OK);

    const std::vector<BYTE> program{0x10, 0x20, 0x30, 0x40};
    auto prog = Db<ICTlProgram>();
    ASSERT_EQ(prog->ProgramWrite(0, u"MAIN", 0, 0, 4, const_cast<BYTE*>(program.data()), 0, 0, &rc), S_OK);
    EXPECT_EQ(ReadFile(u"MAIN", 1), program);
    EXPECT_EQ(prog->ProgramSearch(0, u"MAIN", &rc), S_OK);

    auto memory = Db<ICTlDeviceMemory>();
    const std::vector<BYTE> initial{5, 6};
    ASSERT_EQ(memory->DeviceInitialWrite(0, u"INIT", 2, const_cast<BYTE*>(initial.data()), &rc), S_OK);
    EXPECT_EQ(memory->DeviceMemorySearch(2, 0, u"INIT", &rc), S_OK);
    EXPECT_EQ(memory->DeviceMemorySearch(1, 0, u"INIT", &rc), E_FAIL);
    EXPECT_EQ(memory->DeviceMemorySearch(3, 0, u"INIT", &rc), E_FAIL);
    EXPECT_EQ(rc, kNotSupported);
    EXPECT_EQ(memory->DeviceMemorySearch(7, 0, u"INIT", &rc), E_FAIL);
    EXPECT_EQ(rc, kUnknownSearchKind);
    ASSERT_EQ(memory->DeviceMemoryRead(0, u"MEM", 0, nullptr, &size, &data, &rc), E_FAIL);
    EXPECT_EQ(data, nullptr);

    // Deleted through the file interface.
    ASSERT_EQ(Db<ICTlFile>()->Delete(0, u"COMMENT", 3, &rc), S_OK);
    EXPECT_EQ(Db<ICTlComment>()->CommentSearch(0, u"COMMENT", &rc), E_FAIL);
}

TEST_F(DataBaseTest, KindsOutsideTheTableAreRefusedBeforeTheLibrary) {
    Create();
    const std::vector<BYTE> bytes{1};
    for (WORD kind : {WORD{0}, WORD{9}, WORD{13}, WORD{0xFFFF}}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(Db<ICTlFile>()->FileWrite(0, u"F", kind, 1, const_cast<BYTE*>(bytes.data()), &rc), E_FAIL);
        EXPECT_EQ(rc, kUnknownKind);
        EXPECT_EQ(Db<ICTlFile>()->FileSearch(0, u"F", kind, &rc), E_FAIL);
        EXPECT_EQ(rc, kUnknownKind);
    }
    LONG size = 0;
    BYTE* data = reinterpret_cast<BYTE*>(1);
    EXPECT_EQ(Db<ICTlFile>()->FileRead(0, u"F", 9, &size, &data, &rc), E_FAIL);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(Db<ICTlFile>()->FileRead(0, nullptr, 1, &size, &data, &rc), E_POINTER);
}

TEST_F(DataBaseTest, ConditionsAreReadAndWrittenAtTheLengthTheyDescribe) {
    Create();
    auto sampling = Db<ICTlSamplingTrace>();
    LONG size = 0;
    BYTE* data = nullptr;
    // Stored longer than described (through the file interface, which writes what it is given).
    const std::vector<BYTE> stored = Condition(4, 6, 16);
    WriteFile(u"ST", 6, stored);
    ASSERT_EQ(sampling->SamplingTraceConditionRead(0, u"ST", &size, &data, &rc), S_OK);
    EXPECT_EQ(Take(data, size), std::vector<BYTE>(stored.begin(), stored.begin() + 10));

    // Written longer than described: stored cut.
    std::vector<BYTE> longer = Condition(2, 4, 12);
    ASSERT_EQ(Db<ICTlTrace>()->TraceConditionWrite(0, u"TR", 3, 12, longer.data(), &rc), S_OK);
    EXPECT_EQ(ReadFile(u"TR", 12), std::vector<BYTE>(longer.begin(), longer.begin() + 6));
    EXPECT_EQ(Db<ICTlTrace>()->TraceSearch(0, u"TR", 3, &rc), S_OK);

    // Descriptions outside the data: the offset word past the data, and a length past its end.
    for (const std::vector<BYTE>& outside : {Condition(0x7FF0, 2, 8), Condition(2, 40, 8)}) {
        WriteFile(u"SL", 7, outside);
        ASSERT_EQ(Db<ICTlStatusLatch>()->StatusLatchConditionRead(0, u"SL", &size, &data, &rc), S_OK);
        EXPECT_EQ(Take(data, size), outside);
        std::vector<BYTE> copy = outside;
        ASSERT_EQ(Db<ICTlProgramTrace>()->ProgramTraceConditionWrite(0, u"PT", 8, copy.data(), &rc), S_OK);
        EXPECT_EQ(ReadFile(u"PT", 8), outside);
    }
}

TEST_F(DataBaseTest, DirListsTheProjectsFilesWithTheirTitles) {
    Create();
    auto file = Db<ICTlFile>();
    LONG count = -1;
    tagSTIFILELIST* list = reinterpret_cast<tagSTIFILELIST*>(1);
    ASSERT_EQ(file->Dir(0, &count, &list, &rc), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);

    WriteFile(u"MAIN", 1, std::vector<BYTE>(12, 1));
    WriteFile(u"PARAM", 2, std::vector<BYTE>(7, 2));
    std::u16string title = u"Conveyor";
    tagSTICOMMONHEADER header{title.data(), 0x41, 3};
    ASSERT_EQ(file->HeaderWrite(0, u"MAIN", 1, &header, &rc), S_OK);
    ASSERT_EQ(file->Dir(0, &count, &list, &rc), S_OK);
    ASSERT_EQ(count, 2);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0].wFileType, 1);
    EXPECT_EQ(std::u16string(list[0].wFileName), u"MAIN");
    EXPECT_EQ(list[0].lFileSize, 12);
    EXPECT_EQ(std::u16string(list[0].wTitleData).substr(0, 8), u"Conveyor");
    EXPECT_EQ(list[1].wFileType, 2);
    EXPECT_EQ(std::u16string(list[1].wFileName), u"PARAM");
    EXPECT_EQ(list[1].lFileSize, 7);
    for (LONG i = 0; i < count; ++i) {
        CoTaskMemFree(list[i].wFileName);
        CoTaskMemFree(list[i].wTitleData);
    }
    CoTaskMemFree(list);

    tagSTICOMMONHEADER read{nullptr, 0, 0};
    ASSERT_EQ(file->HeaderRead(0, u"MAIN", 1, &read, &rc), S_OK);
    EXPECT_EQ(std::u16string(read.wTitle), u"Conveyor" + std::u16string(24, u' '));
    EXPECT_EQ(read.lCpuType, 0x41);
    EXPECT_EQ(read.lProgramType, 3);
    CoTaskMemFree(read.wTitle);
}

TEST_F(DataBaseTest, ADeletedProjectLeavesTheObjectOpenOnNothing) {
    Create();
    WriteFile(u"MAIN", 1, {1, 2});
    ASSERT_EQ(db->DeleteProject(&rc), S_OK) << std::hex << rc;
    EXPECT_FALSE(std::filesystem::exists(tempDir / "projects" / "p1" / "project.tpdb"));
    LONG size = 0;
    BYTE* data = nullptr;
    EXPECT_EQ(Db<ICTlFile>()->FileRead(0, u"MAIN", 1, &size, &data, &rc), E_FAIL);
    EXPECT_EQ(rc, kNoProjectOpen);
    // Still open for the object: a second Open is refused until Close.
    EXPECT_EQ(OpenProject(u"p1", 1), E_FAIL);
    EXPECT_EQ(rc, kAlreadyOpen);
}

TEST_F(DataBaseTest, ACopiedProjectHoldsEveryItem) {
    Create();
    WriteFile(u"MAIN", 1, {1, 2, 3});
    WriteFile(u"COMMENT", 3, {4, 5});
    ASSERT_EQ(db->Close(&rc), S_OK);
    std::u16string other = Wide((tempDir / "other").string());
    // The copy needs no open project; a missing destination needs the create flag.
    EXPECT_EQ(db->CopyProject(folder.c_str(), u"p1", other.c_str(), u"copy", 0, &rc), E_FAIL);
    EXPECT_EQ(rc, kProjectMissing);
    ASSERT_EQ(db->CopyProject(folder.c_str(), u"p1", other.c_str(), u"copy", 1, &rc), S_OK) << std::hex << rc;
    ASSERT_EQ(OpenProject(u"copy", 0, u"", 0, &other), S_OK) << std::hex << rc;
    EXPECT_EQ(ReadFile(u"MAIN", 1), (std::vector<BYTE>{1, 2, 3}));
    EXPECT_EQ(ReadFile(u"COMMENT", 3), (std::vector<BYTE>{4, 5}));
    tagSTIINFORMATION info{0, nullptr};
    ASSERT_EQ(db->GetProject(&info, &rc), S_OK);
    EXPECT_EQ(info.lCpuType, 0x41);
    CoTaskMemFree(info.lpwszTitle);
    EXPECT_EQ(db->CopyProject(nullptr, u"p1", other.c_str(), u"copy", 1, &rc), E_POINTER);
}

TEST_F(DataBaseTest, AProjectNameThatIsNoFolderNameIsRefusedByTheDataBase) {
    const std::filesystem::path outside = tempDir / "p";
    EXPECT_EQ(OpenProject(u"../p", 1), E_FAIL);
    EXPECT_EQ(rc, kNameRefused);
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::exists(tempDir / "projects"));
    EXPECT_EQ(db->CopyProject(folder.c_str(), u"p1", folder.c_str(), u"../p", 1, &rc), E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(outside));
}

TEST_F(DataBaseTest, WithoutTheLibraryOpenAndCopyAnswerItsNotLoadedCode) {
    ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, std::string(kBase) + "\\ProjectDataBase", "ProjectDataBaseName",
                             "absent.so"),
              ERROR_SUCCESS);
    Make();
    EXPECT_EQ(OpenProject(u"p1", 1), E_FAIL);
    EXPECT_EQ(rc, kDataBaseMissing);
    EXPECT_EQ(db->CopyProject(folder.c_str(), u"p1", folder.c_str(), u"p2", 1, &rc), E_FAIL);
    EXPECT_EQ(rc, kDataBaseMissing);
}

TEST_F(DataBaseTest, WhatOnlyARunningPlcDoesIsNotSupported) {
    Create();
    LONG code = -1;
    const auto notSupported = [&](HRESULT hr) {
        EXPECT_EQ(hr, E_FAIL);
        EXPECT_EQ(code, kNotSupported);
        code = -1;
    };
    notSupported(Db<ICTlSamplingTrace>()->SamplingTraceRun(&code));
    notSupported(Db<ICTlTrace>()->TraceTriggerOn(&code));
    notSupported(Db<ICTlSfcTrace>()->SfcTraceRun(&code));
    notSupported(Db<ICTlFile>()->Format(0, 0, 0, &code));
    notSupported(Db<ICTlProgram>()->GetProgramSize(0, u"MAIN", &rc, &code));
    notSupported(Db<ICTlParameter>()->GetBlockData(0, u"P", 0, &rc, nullptr, &code));
    EXPECT_EQ(Db<ICTlSamplingTrace>()->SamplingTraceRun(nullptr), E_POINTER);
    // Later versions of the shared chains are the communication object's alone.
    com::ComPtr<ICTlProgram2> newer = db.As<ICTlProgram2>();
    EXPECT_EQ(newer.Get(), nullptr);
}

// Against the recording stand-in, which holds what a test puts into it.
class RecordedDataBaseTest : public DataBaseTest {
protected:
    void SetUp() override {
        TesselPcFixture::SetUp();
        std::error_code ec;
        std::filesystem::create_symlink(TWR_RECORDING_PROJDB, install / "ProjectDataBase" / "recprojdb.so", ec);
        ASSERT_FALSE(ec) << ec.message();
        ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, std::string(kBase) + "\\ProjectDataBase",
                                 "ProjectDataBaseName", "recprojdb.so"),
                  ERROR_SUCCESS);
        module = dlopen(TWR_RECORDING_PROJDB, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        calls = reinterpret_cast<const char* (*)()>(dlsym(module, "PlcRecProjDbCalls"));
        put = reinterpret_cast<void (*)(const char*, const BYTE*, std::int32_t)>(dlsym(module, "PlcRecProjDbPut"));
        reinterpret_cast<void (*)()>(dlsym(module, "PlcRecProjDbClear"))();
        folder = u"/nowhere";
        Make();
        ASSERT_EQ(OpenProject(u"p1", 0), S_OK) << std::hex << rc;
    }
    void TearDown() override {
        DataBaseTest::TearDown();
        if (module) dlclose(module);
    }
    void Put(const char* item, const std::vector<BYTE>& bytes) {
        put(item, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }
    std::string Calls() const { return calls(); }

    void* module = nullptr;
    const char* (*calls)() = nullptr;
    void (*put)(const char*, const BYTE*, std::int32_t) = nullptr;
};

TEST_F(RecordedDataBaseTest, ACountBeyondTheListIsCutToTheEntriesItHolds) {
    std::vector<BYTE> list(2 * sizeof(PlcFileListEntry));
    for (int k = 0; k < 2; ++k) {
        PlcFileListEntry e{};
        e.fileType = 1;
        std::snprintf(e.name, sizeof e.name, "UNIT%d", k);
        e.size = static_cast<std::uint32_t>(10 + k);
        std::memset(e.title, ' ', sizeof e.title - 1);
        std::memcpy(list.data() + k * sizeof e, &e, sizeof e);
    }
    Put("Project!List", list);
    const LONG thousand = 1000;
    Put("Project!Count", std::vector<BYTE>(reinterpret_cast<const BYTE*>(&thousand),
                                           reinterpret_cast<const BYTE*>(&thousand) + sizeof thousand));
    LONG count = 0;
    tagSTIFILELIST* files = nullptr;
    ASSERT_EQ(Db<ICTlFile>()->Dir(0, &count, &files, &rc), S_OK) << std::hex << rc;
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::u16string(files[1].wFileName), u"UNIT1");
    EXPECT_EQ(files[1].lFileSize, 11);
    for (LONG i = 0; i < count; ++i) {
        CoTaskMemFree(files[i].wFileName);
        CoTaskMemFree(files[i].wTitleData);
    }
    CoTaskMemFree(files);
    EXPECT_NE(Calls().find("DBProjectRead:Project!List:114:buffer;"), std::string::npos) << Calls();
}

TEST_F(RecordedDataBaseTest, AHeaderWhoseTitleLengthPointsOutsideIsRefused) {
    std::vector<BYTE> header(64, 0xFF);
    header[0] = 64;
    header[1] = 0;
    header[2] = 200;
    Put("Project!Header!Project.inf", header);
    tagSTIINFORMATION info{-1, reinterpret_cast<LPWSTR>(1)};
    EXPECT_EQ(db->GetProject(&info, &rc), E_FAIL);
    EXPECT_EQ(rc, 0x10000017);
    EXPECT_EQ(info.lpwszTitle, nullptr);
}

TEST_F(RecordedDataBaseTest, AnItemIsReadAtTheSizeTheDataBaseReports) {
    Put("Program!All!MAIN", {1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(ReadFile(u"MAIN", 1), (std::vector<BYTE>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_NE(Calls().find("DBProjectRead:Program!All!MAIN:7:buffer;"), std::string::npos) << Calls();
    ASSERT_EQ(db->CopyProject(u"a", u"b", u"c", u"d", 2, &rc), S_OK);
    EXPECT_NE(Calls().find("DBProjectCopy:Project!All:2;"), std::string::npos) << Calls();
}

}  // namespace database_test
}  // namespace twr::plcmw::test
