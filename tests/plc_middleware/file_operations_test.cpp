// The file interfaces of the communication object as a client meets them: the simulated PLC's
// drives listed, its files written, read, copied, deleted, their parts, headers and attributes, and
// the exact arguments against the recording communication library. The task memory handed out is
// freed here; leaks and double frees are the sanitizer build's to find.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/plcsim/plc_stores.h"
#include "recording_control.h"
#include "tesselpc_fixture.h"

namespace twr::plcmw::test {
namespace {

using com::ComPtr;

constexpr std::uint32_t kFilePlcType = 0x101;
constexpr WORD kDataFile = 3;

class FileOperationsTest : public TesselPcFixture {
protected:
    ComPtr<ICTlFile6> Files() { return As<ICTlFile6>(); }
    LONG Write(LONG drive, const char16_t* name, std::vector<BYTE> data) {
        LONG code = -1;
        Files()->FileWrite(drive, name, kDataFile, static_cast<LONG>(data.size()), data.data(), &code);
        return code;
    }
    std::vector<BYTE> Read(LONG drive, const char16_t* name) {
        LONG size = 0, code = -1;
        BYTE* data = nullptr;
        EXPECT_EQ(Files()->FileRead(drive, name, kDataFile, &size, &data, &code), S_OK) << std::hex << code;
        std::vector<BYTE> bytes;
        if (data) bytes.assign(data, data + size);
        CoTaskMemFree(data);
        return bytes;
    }
    // The listed names with their sizes ("NAME.EXT:size"), and the first title found.
    std::vector<std::string> Names(LONG drive, std::string* title = nullptr, USHORT* day = nullptr) {
        LONG count = -1, code = -1;
        tagSTIFILELIST* list = nullptr;
        EXPECT_EQ(Files()->Dir(drive, &count, &list, &code), S_OK) << std::hex << code;
        std::vector<std::string> names;
        for (LONG i = 0; i < count; ++i) {
            std::string name(list[i].wFileName,
                             list[i].wFileName + std::char_traits<char16_t>::length(list[i].wFileName));
            names.push_back(name + ":" + std::to_string(list[i].lFileSize));
            std::string t(list[i].wTitleData,
                          list[i].wTitleData + std::char_traits<char16_t>::length(list[i].wTitleData));
            if (title && !t.empty()) *title = t;
            if (day) *day = list[i].wLastDay;
            CoTaskMemFree(list[i].wFileName);
            CoTaskMemFree(list[i].wTitleData);
        }
        if (count == 0) {
            EXPECT_EQ(list, nullptr);
        }
        CoTaskMemFree(list);
        return names;
    }
};

TEST_F(FileOperationsTest, FilesAreListedWrittenCopiedAndDeletedWithTheirHeaders) {
    OpenPlc(kFilePlcType);
    EXPECT_TRUE(Names(3).empty());  // an empty drive: count 0, no list
    ASSERT_EQ(Write(1, u"A.DAT", {1, 2, 3}), 0);
    ASSERT_EQ(Write(1, u"B.DAT", std::vector<BYTE>(20, 7)), 0);
    ASSERT_EQ(Write(1, u"C", {5}), 0);
    tagSTICOMMONHEADER header{const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(u"LINE TWO")), 0x101, 1};
    LONG code = -1;
    ASSERT_EQ(Files()->HeaderWrite(1, u"B.DAT", kDataFile, &header, &code), S_OK) << std::hex << code;
    std::string title;
    USHORT day = 0;
    EXPECT_EQ(Names(1, &title, &day), (std::vector<std::string>{"A.DAT:3", "B.DAT:20", "C:1"}));
    EXPECT_EQ(title.substr(0, 8), "LINE TWO");
    EXPECT_GE(day >> 9, 2026 - 1980);  // the PLC's calendar dates the writes
    tagSTICOMMONHEADER read{};
    ASSERT_EQ(Files()->HeaderRead(1, u"B.DAT", kDataFile, &read, &code), S_OK) << std::hex << code;
    ASSERT_NE(read.wTitle, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(read.wTitle)).substr(0, 8), u"LINE TWO");
    EXPECT_EQ(read.lCpuType, 0x101);
    EXPECT_EQ(read.lProgramType, 1);
    CoTaskMemFree(read.wTitle);
    // Copied to another drive, the first deleted: the copy only, the same bytes.
    ASSERT_EQ(Files()->Copy(1, u"B.DAT", 2, u"B2.DAT", kDataFile, &code), S_OK) << std::hex << code;
    ASSERT_EQ(Files()->Delete(1, u"B.DAT", kDataFile, &code), S_OK);
    EXPECT_EQ(Names(1), (std::vector<std::string>{"A.DAT:3", "C:1"}));
    EXPECT_EQ(Names(2), (std::vector<std::string>{"B2.DAT:20"}));
    EXPECT_EQ(Read(2, u"B2.DAT"), std::vector<BYTE>(20, 7));
    // A part written at offset 10 of a 20-byte file, read back.
    BYTE part[4] = {9, 8, 7, 6};
    ASSERT_EQ(Files()->PartsWrite(2, u"B2.DAT", kDataFile, 10, 4, part, &code), S_OK) << std::hex << code;
    BYTE back[20] = {};
    LONG size = 0;
    ASSERT_EQ(Files()->PartsRead(2, u"B2.DAT", kDataFile, 0, 20, &size, back, &code), S_OK) << std::hex << code;
    std::vector<BYTE> expected(20, 7);
    std::copy(part, part + 4, expected.begin() + 10);
    EXPECT_EQ(std::vector<BYTE>(back, back + 20), expected);
}

TEST_F(FileOperationsTest, AMissingFileAndASystemFileAreRefusedWithTheModelsCodes) {
    OpenPlc(kFilePlcType);
    LONG code = -1;
    EXPECT_EQ(Files()->FileSearch(1, u"NONE.DAT", kDataFile, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NO_FILE);
    LONG size = 5;
    BYTE* data = reinterpret_cast<BYTE*>(1);
    EXPECT_EQ(Files()->FileRead(1, u"NONE.DAT", kDataFile, &size, &data, &code), E_FAIL);
    EXPECT_EQ(data, nullptr);
    // The current file register is the ZR device, a system file the PLC keeps.
    plc->Set(plc::DeviceCode::ZR, 0, 77);
    EXPECT_EQ(Files()->Delete(0, u"ZR", 10, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_SYSTEM_FILE);
    EXPECT_EQ(Files()->ChangeAttribute(0, u"ZR", 0, 10, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_SYSTEM_FILE);
    EXPECT_EQ(plc->Get(plc::DeviceCode::ZR, 0), 77);
    EXPECT_EQ(Names(0), (std::vector<std::string>{"MAIN:18"}));  // the program END, without the system file
    // A file made a system file cannot be: the attribute is the PLC's.
    ASSERT_EQ(Write(1, u"A.DAT", {1}), 0);
    EXPECT_EQ(Files()->ChangeAttribute(1, u"A.DAT", 0x04, kDataFile, &code), E_FAIL);
    EXPECT_EQ(Files()->ChangeAttribute(1, u"A.DAT", 0x01, kDataFile, &code), S_OK);
}

TEST_F(FileOperationsTest, TheHeldListProgramsCapacityAndAnEraseFollowTheDrive) {
    OpenPlc(kFilePlcType);
    ASSERT_EQ(Write(1, u"A.DAT", {1, 2}), 0);
    LONG count = 0, code = -1;
    tagSTIFILELIST2* first = nullptr;
    ASSERT_EQ(Files()->FileListRead(1, u"", &count, &first, &code), S_OK) << std::hex << code;
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(first[0].wFileName)), u"A.DAT");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(first[0].lpwszExtra)), u"\\A.DAT");
    // The second list replaces the first (which the object freed; the client frees neither).
    ASSERT_EQ(Write(1, u"B.DAT", {3}), 0);
    tagSTIFILELIST2* second = nullptr;
    ASSERT_EQ(Files()->FileListRead(1, u"", &count, &second, &code), S_OK);
    EXPECT_EQ(count, 2);
    // Two programs: the one the PLC runs and its copy.
    ASSERT_EQ(Files()->Copy(0, u"MAIN", 0, u"SUB", 1, &code), S_OK) << std::hex << code;
    LONG programs = 0;
    tagSTIPROGRAMINFORMATION* information = nullptr;
    ASSERT_EQ(Files()->GetProgramInformation(0, &programs, &information, &code), S_OK) << std::hex << code;
    ASSERT_EQ(programs, 2);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(information[0].wProgramName)), u"MAIN");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(information[1].wProgramName)), u"SUB");
    EXPECT_EQ(information[1].cProgramType, 0);
    CoTaskMemFree(information[1].wProgramName);
    CoTaskMemFree(information[0].wProgramName);
    CoTaskMemFree(information);
    // The capacity: a write that would go beyond it changes nothing.
    tagSTIDRIVEINFORMATION drive{};
    ASSERT_EQ(Files()->GetDriveInformation(2, &drive, &code), S_OK) << std::hex << code;
    EXPECT_EQ(drive.dwDriveSize, drive.dwFreeSize);
    tagSTIDRIVEINFORMATIONLARGESIZE large{};
    ASSERT_EQ(Files()->DriveInformationLargeSizeRead(2, &large, &code), S_OK) << std::hex << code;
    EXPECT_EQ(large.llValue1, static_cast<LONGLONG>(drive.dwDriveSize));
    std::vector<BYTE> big(60000, 1);
    LONG last = 0;
    int written = 0;
    for (int i = 0; i < 20 && last == 0; ++i) {
        const std::u16string name = u"F" + std::u16string(1, static_cast<char16_t>(u'A' + i));
        Files()->FileWrite(2, name.c_str(), kDataFile, static_cast<LONG>(big.size()), big.data(), &last);
        if (last == 0) ++written;
    }
    EXPECT_EQ(last, PLC_COMM_DRIVE_FULL);
    EXPECT_EQ(written, static_cast<int>(drive.dwDriveSize / big.size()));
    EXPECT_EQ(Names(2).size(), static_cast<std::size_t>(written));
    // The erase leaves the drive empty.
    ASSERT_EQ(Files()->Erase(2, &code), S_OK);
    EXPECT_TRUE(Names(2).empty());
}

TEST_F(FileOperationsTest, ABackupCopiesAFileAScanAndACancelledOneStops) {
    OpenPlc(kFilePlcType);
    for (const char16_t* name : {u"A.DAT", u"B.DAT", u"C.DAT"}) ASSERT_EQ(Write(0, name, {1, 2, 3}), 0);
    auto files = Files();
    LONG state = -1, copied = -1, code = -1;
    ASSERT_EQ(files->BackupData(&code), S_OK) << std::hex << code;
    ASSERT_EQ(files->BackupDataResultRead(&state, &copied, &code), S_OK);
    EXPECT_EQ(state, 1);  // running, nothing copied before a scan
    EXPECT_EQ(copied, 0);
    plc->StepClock(20);  // two scans
    ASSERT_EQ(files->BackupDataResultRead(&state, &copied, &code), S_OK);
    EXPECT_EQ(copied, 2);
    plc->StepClock(100);
    ASSERT_EQ(files->BackupDataResultRead(&state, &copied, &code), S_OK);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(copied, 4);  // the three files and the program MAIN
    EXPECT_EQ(Read(4, u"B.DAT"), (std::vector<BYTE>{1, 2, 3}));
    // Another backup, cancelled after a scan: the file copied stays, nothing more follows.
    ASSERT_EQ(Files()->Erase(4, &code), S_OK);
    ASSERT_EQ(files->BackupData(&code), S_OK);
    EXPECT_EQ(files->BackupData(&code), E_FAIL);  // one runs already
    EXPECT_EQ(code, PLC_COMM_JOB_STATE);
    plc->StepClock(10);
    LONG kept = -1;
    ASSERT_EQ(files->BackupDataCancel(&kept, &code), S_OK);
    EXPECT_EQ(kept, 1);
    plc->StepClock(100);
    ASSERT_EQ(files->BackupDataResultRead(&state, &copied, &code), S_OK);
    EXPECT_EQ(state, 3);
    EXPECT_EQ(copied, 1);
    EXPECT_EQ(Names(4).size(), 1u);
    EXPECT_EQ(files->BackupDataCancel(&kept, &code), E_FAIL);  // none runs
}

TEST_F(FileOperationsTest, AFolderKeepsItsFilesAndMovesWithThem) {
    OpenPlc(kFilePlcType);
    auto files = Files();
    LONG code = -1;
    EXPECT_EQ(Write(1, u"LOG\\A.DAT", {1}), PLC_COMM_FOLDER_STATE);  // no such folder yet
    ASSERT_EQ(files->DirectoryMake(1, u"LOG", &code), S_OK) << std::hex << code;
    ASSERT_EQ(Write(1, u"LOG\\A.DAT", {4, 5}), 0);
    EXPECT_TRUE(Names(1).empty());                                // the root lists no file of a folder
    EXPECT_EQ(files->DirectoryDelete(1, u"LOG", &code), E_FAIL);  // not empty
    EXPECT_EQ(code, PLC_COMM_FOLDER_STATE);
    // Removed to a new name on drive 2 (the value is the destination drive).
    ASSERT_EQ(files->DirectoryRemove(1, u"LOG", 2, u"OLD", &code), S_OK) << std::hex << code;
    LONG count = 0;
    tagSTIFILELIST2* list = nullptr;
    EXPECT_EQ(files->FileListRead(1, u"LOG", &count, &list, &code), E_FAIL);
    ASSERT_EQ(files->FileListRead(2, u"\\OLD", &count, &list, &code), S_OK) << std::hex << code;
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(list[0].lpwszExtra)), u"\\OLD\\A.DAT");
    EXPECT_EQ(Read(2, u"OLD\\A.DAT"), (std::vector<BYTE>{4, 5}));
    ASSERT_EQ(files->Delete(2, u"OLD\\A.DAT", kDataFile, &code), S_OK);
    EXPECT_EQ(files->DirectoryDelete(2, u"OLD", &code), S_OK);
}

TEST_F(FileOperationsTest, TheBinaryAreaFooterAndCapacityFollowWhatTheDriveHolds) {
    OpenPlc(kFilePlcType);
    auto files = Files();
    LONG code = -1, size = -1;
    // A binary written is what a later read returns; it may grow the area but not start beyond it.
    BYTE data[6] = {10, 11, 12, 13, 14, 15};
    ASSERT_EQ(files->BinaryWrite(3, 0, 6, data, &code), S_OK) << std::hex << code;
    BYTE more[2] = {20, 21};
    ASSERT_EQ(files->BinaryWrite(3, 5, 2, more, &code), S_OK) << std::hex << code;
    EXPECT_EQ(files->BinaryWrite(3, 9, 2, more, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_RANGE_EXCEEDED);
    BYTE back[4] = {};
    ASSERT_EQ(files->BinaryRead(3, 3, 4, &size, back, &code), S_OK) << std::hex << code;
    EXPECT_EQ(size, 4);
    EXPECT_EQ(std::vector<BYTE>(back, back + 4), (std::vector<BYTE>{13, 14, 20, 21}));
    EXPECT_EQ(files->BinaryRead(3, 4, 4, &size, back, &code), E_FAIL);  // past the area's end
    EXPECT_EQ(code, PLC_COMM_RANGE_EXCEEDED);
    // The footer is reckoned from the file as the drive holds it: its bytes and their sum.
    ASSERT_EQ(Write(3, u"A.DAT", {1, 2, 3, 250}), 0);
    BYTE* footer = nullptr;
    ASSERT_EQ(files->CommonFooterRead(3, u"A.DAT", kDataFile, &size, &footer, &code), S_OK) << std::hex << code;
    ASSERT_EQ(size, 8);
    EXPECT_EQ(std::vector<BYTE>(footer, footer + 8), (std::vector<BYTE>{4, 0, 0, 0, 0, 1, 0, 0}));
    CoTaskMemFree(footer);
    footer = reinterpret_cast<BYTE*>(1);
    EXPECT_EQ(files->CommonFooterRead(3, u"NONE.DAT", kDataFile, &size, &footer, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NO_FILE);
    EXPECT_EQ(footer, nullptr);
    // The capacity: the file, the folder and the bytes of the file and the binary area.
    ASSERT_EQ(files->DirectoryMake(3, u"LOG", &code), S_OK);
    tagSTIDRIVECAPACITYINFORMATION capacity{};
    ASSERT_EQ(files->DriveCapacityInformationGet(3, &capacity, &code), S_OK) << std::hex << code;
    EXPECT_EQ(capacity.wValue1, 1);
    EXPECT_EQ(capacity.wValue2, 1);
    EXPECT_EQ(capacity.lValue4, 1 << 20);
    EXPECT_EQ(capacity.lValue5, (1 << 20) - 4 - 7);
    // An erase empties the binary area with the files.
    ASSERT_EQ(files->Erase(3, &code), S_OK);
    EXPECT_EQ(files->BinaryRead(3, 0, 1, &size, back, &code), E_FAIL);
    ASSERT_EQ(files->DriveCapacityInformationGet(3, &capacity, &code), S_OK);
    EXPECT_EQ(capacity.lValue5, 1 << 20);
}

TEST_F(FileOperationsTest, TheSamplePlcsDrivesHaveTheCapacitiesOfItsDescription) {
    ASSERT_NO_FATAL_FAILURE(StartSamplePlcs());
    Open(HostOf(plc), 0x41);
    auto files = Files();
    LONG code = -1;
    // Drives 1 and 2 are sized by the description, drive 3 holds the default.
    for (const auto& [drive, bytes] : {std::pair{1, 65536}, {2, 2 << 20}, {3, 1 << 20}}) {
        tagSTIDRIVEINFORMATION information{};
        ASSERT_EQ(files->GetDriveInformation(drive, &information, &code), S_OK) << std::hex << code;
        EXPECT_EQ(information.dwDriveSize, static_cast<DWORD>(bytes)) << drive;
    }
    std::vector<BYTE> half(40000, 1);
    ASSERT_EQ(Write(1, u"A.DAT", half), 0);
    EXPECT_EQ(Write(1, u"B.DAT", half), PLC_COMM_DRIVE_FULL);
    EXPECT_EQ(Names(1), (std::vector<std::string>{"A.DAT:40000"}));
    ASSERT_EQ(Write(3, u"B.DAT", half), 0);  // the same file fits another drive
    // A folder copied within the full drive is refused; moved within it, it takes no room.
    ASSERT_EQ(files->DirectoryMake(1, u"LOG", &code), S_OK);
    ASSERT_EQ(Write(1, u"LOG\\C.DAT", std::vector<BYTE>(20000, 2)), 0);
    EXPECT_EQ(files->DirectoryCopy(1, u"LOG", 1, u"LOG2", &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_DRIVE_FULL);
    EXPECT_EQ(files->DirectoryRemove(1, u"LOG", 1, u"LOG2", &code), S_OK) << std::hex << code;
}

TEST(PlcDriveDescription, ADriveIsSizedOnceWithBytesAboveZero) {
    plc::StoreConfig config;
    plc::ReadStoreConfig(nlohmann::json::parse(R"({"drives": [{"drive": 2, "bytes": 4096}, {"drive": 3}]})"), config);
    EXPECT_EQ(config.driveBytes, (std::map<std::uint32_t, std::uint32_t>{{2, 4096}, {3, plc::kDriveCapacity}}));
    for (const char* bad :
         {R"({"drives": {"drive": 2}})", R"({"drives": [{"bytes": 10}]})", R"({"drives": [{"drive": 2, "bytes": 0}]})",
          R"({"drives": [{"drive": 2}, {"drive": 2}]})", R"({"drives": [{"drive": 2, "bytes": -1}]})"}) {
        plc::StoreConfig c;
        EXPECT_ANY_THROW(plc::ReadStoreConfig(nlohmann::json::parse(bad), c)) << bad;
    }
}

TEST_F(FileOperationsTest, TheStateFileKeepsTheDriveStoreOverARestart) {
    const auto path = std::filesystem::temp_directory_path() / ("plc_drives_" + std::to_string(::getpid()) + ".json");
    std::filesystem::remove(path);
    const auto withState = [&](plc::PlcConfig& c) { c.stateFile = path.string(); };
    OpenPlc(kFilePlcType, withState);
    auto files = Files();
    LONG code = -1;
    ASSERT_EQ(files->DirectoryMake(1, u"LOG", &code), S_OK);
    ASSERT_EQ(Write(1, u"LOG\\A.DAT", {4, 5, 0, 255}), 0);
    ASSERT_EQ(Write(2, u"B.DAT", {7}), 0);
    ASSERT_EQ(files->ChangeAttribute(2, u"B.DAT", 0x01, kDataFile, &code), S_OK);
    tagSTICOMMONHEADER header{const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(u"KEPT")), 0x101, 1};
    ASSERT_EQ(files->HeaderWrite(2, u"B.DAT", kDataFile, &header, &code), S_OK) << std::hex << code;
    BYTE binary[3] = {9, 8, 7};
    ASSERT_EQ(files->BinaryWrite(3, 0, 3, binary, &code), S_OK);
    plc->Set(plc::DeviceCode::ZR, 3, 44);
    std::string title;
    USHORT day = 0;
    const auto listed = Names(2, &title, &day);
    files.Reset();
    comm.Reset();
    // A restart of the simulator on the same state file.
    OpenPlc(kFilePlcType, withState);
    files = Files();
    EXPECT_EQ(Read(1, u"LOG\\A.DAT"), (std::vector<BYTE>{4, 5, 0, 255}));
    std::string titleAfter;
    USHORT dayAfter = 0;
    EXPECT_EQ(Names(2, &titleAfter, &dayAfter), listed);
    EXPECT_EQ(titleAfter, title);
    EXPECT_EQ(dayAfter, day);
    EXPECT_EQ(files->ChangeAttribute(2, u"B.DAT", 0x04, kDataFile, &code), E_FAIL);  // still the PLC's rules
    LONG count = 0;
    tagSTIFILELIST2* list = nullptr;
    ASSERT_EQ(files->FileListRead(2, u"", &count, &list, &code), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].cAttribute, 0x01);
    BYTE back[3] = {};
    LONG size = 0;
    ASSERT_EQ(files->BinaryRead(3, 0, 3, &size, back, &code), S_OK) << std::hex << code;
    EXPECT_EQ(std::vector<BYTE>(back, back + 3), (std::vector<BYTE>{9, 8, 7}));
    EXPECT_EQ(plc->Get(plc::DeviceCode::ZR, 3), 44);
    files.Reset();
    comm.Reset();
    simulator.reset();
    // A drive store that does not hold refuses the start and is left as it was in the file.
    std::string text;
    {
        std::ifstream in(path);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto at = text.find("\"bytes\": \"");
    ASSERT_NE(at, std::string::npos);
    std::string broken = text;
    broken.insert(at + 10, "x");
    std::ofstream(path) << broken;
    simulator = std::make_unique<plc::Simulator>();
    plc::PlcConfig c;
    c.name = "plc1";
    c.cpuType = kFilePlcType;
    c.stepped = true;
    c.stateFile = path.string();
    std::string error;
    EXPECT_FALSE(simulator->Add(c, error));
    EXPECT_NE(error.find("drive store"), std::string::npos) << error;
    simulator.reset();
    std::filesystem::remove(path);
}

TEST_F(FileOperationsTest, TheHeldListIsReleasedByTheObjectAndTheAttributeGoesAfterTheType) {
    UseRecordingLibraries(false);
    Recording recording;
    Open("127.0.0.1", static_cast<std::int32_t>(kFilePlcType));
    recording.Clear();
    recording.RecordText("FileInformationChange2", 2);
    LONG code = -1;
    ASSERT_EQ(Files()->ChangeAttribute(4, u"A", 3, 2, &code), S_OK);
    EXPECT_NE(recording.Calls().find("FileInformationChange2(81,4,\"A\",2,3)"), std::string::npos) << recording.Calls();
    // A count from the library too large to size the entries, or below 0: refused before a
    // buffer is made or a second call reads into one.
    for (const std::int32_t bad : {0x05000000, -1}) {
        recording.Clear();
        recording.SetOut("FileList", 2, bad);
        LONG count = 0;
        tagSTIFILELIST* list = reinterpret_cast<tagSTIFILELIST*>(1);
        EXPECT_EQ(Files()->Dir(0, &count, &list, &code), E_OUTOFMEMORY) << bad;
        EXPECT_EQ(code, 0x10000011);
        EXPECT_EQ(list, nullptr);
        const std::string calls = recording.Calls();
        ASSERT_NE(calls.find("FileList("), std::string::npos);
        EXPECT_EQ(calls.find("FileList("), calls.rfind("FileList(")) << calls;  // no second call with a buffer
    }
    // Nothing held: the release is S_OK; the result code is not written.
    code = 12345;
    EXPECT_EQ(Files()->FileListRelease(&code), S_OK);
    EXPECT_EQ(code, 12345);
    EXPECT_EQ(Files()->FileListRelease(nullptr), E_POINTER);
    // A closed object releases too.
    comm = Create();
    EXPECT_EQ(Files()->FileListRelease(&code), S_OK);
    LONG count = 0;
    tagSTIFILELIST* list = nullptr;
    EXPECT_EQ(Files()->Dir(0, &count, &list, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000012);
}

}  // namespace
}  // namespace twr::plcmw::test
