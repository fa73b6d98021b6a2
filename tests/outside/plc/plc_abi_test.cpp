// The library interface: the twins' byte layouts, the twin references, the entry tables against
// the lists the middleware relies on, and the exports of "plccomm2.so".
#include <dlfcn.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/abi/plc_twin_ref.h"
#include "outside/plc/abi/plc_twins.h"
#include "support/twr_fixture.h"

namespace twr::plc {
namespace {

// "Name words, Name words, ..." -> name -> words.
std::map<std::string, int> ParseList(const std::string& text) {
    std::map<std::string, int> list;
    std::string flat = text;
    for (char& c : flat)
        if (c == ',' || c == '\n') c = ' ';
    std::istringstream in(flat);
    std::string name;
    int words;
    while (in >> name >> words) EXPECT_TRUE(list.emplace(name, words).second) << "twice: " << name;
    return list;
}

// The communication library's entries with their 32-bit argument words, the handle included (the
// transient path record passed by value: 302 bytes as 76 words).
const char* kCommList = R"(
ObjectNew 0, ObjectDelete 1, Open 2, OpenInitial 3, Close 1, RemotePasswordRegist 6, DllLoadUnload 2
BaudrateStatusRead 3, CpuListSearchOnEther 4, DirectConnectionConfirmationKCnUDE 4
SetCompulsionReconnectKCnUDE 1, PortStatusRead 2, RetryCountRead 2, RetryCountWrite 2
WaitingCountWrite 2, CommunicationResultRead 3, RedundantAttributeSet 3, RedundantAttributeSet2 4
TransientPathChange 2, TransientPathInformationRefresh 2, TransientPathInformationSet 77
TransientPathInformationGet 2, TracePatternGet 2, ParameterBlockRead 5, ProgramRandomRunWrite 5
ProgramRandomRunWriteKD 5, LeapYearAdjust 2, SetBackupFlag 3, DataSend 3, DataReceive 3
DataSendReceive 5, Confirmation2 6, ClockDataRead 2, ClockDataWrite 4, BreakdownHistoryRead 5
BreakdownHistoryClear 3, ErrorInformationRead 3, StatusInformationRead 2, CpuInitial 1
SystemDataRead 9, CardInformationEXRead 4, SystemConstructionRead 2, UnitInformationRead 3
SystemStatusRead 2, UnitStatusRead 2, TransmitROM 2, MultipleCpuInformationRead 2
SupportFunctionRead 2, CpuAllClear 2, PowerUnitInformationRead 2, RegistRelease 1
InstantaneousPowerFailureCountRead 2, ProductNumberInformationRead 4
IntelligentUnitErrorLogCountRead 4, IntelligentUnitErrorLogDataRead 9
IntelligentUnitErrorLogDataClear 1, OptionUnitInformationRead 3, KBSendExist 5, KBSendNone 5
KBRecv 7, LEDRead 2, VersionRead 2, BoardNumberRead 2, BoardReset 1, ModeSetting 3, BoardModeRead 3
BoardModeWrite 3, SwitchInformationRead 2, FieldNetBufferRead 6, FieldNetBufferWrite 6
ProgramRead 7, ProgramWrite 8, ProgramWrite2 9, ProgramRunWrite 10, ProgramRunWrite2 11
ProgramRunWrite3 14, ProgramBlockRunWrite2 8, SfcProgramReadEx 7, SfcProgramWriteEx 9
SfcProgramRunWriteEx 15, TCSetValueRead 7, TCSetValueWrite 7, ProgramSizeRead 4
ProgramRunSizeRead 4, MiconProgramRead 6, MiconProgramWrite 5, MiconProgramRunWrite 10
MemoryAddressGet 4, ProgramWriteSignal 14, ProgramRunWriteSignal 18, SfcProgramRunWriteExSignal 19
ProgramBlockRunWriteSignal 12, DeviceRead 5, DeviceWrite 5, DeviceRandomRead 7, DeviceRandomWrite 4
DeviceCheck 2, DeviceAllClear 4, DeviceSizeCheck 3, DeviceReadBlocks 3, DeviceWriteBlocks 3
DeviceMemoryRead 5, DeviceMemoryWrite 4, DeviceInitialRead 5, DeviceInitialWrite 5, WorkDeviceRead 6
WorkDeviceWrite 5, MemoryRead 4, MemoryWrite 4, DeviceCommentRead 5, DeviceCommentWrite 5
ProgramMonitorRegist 3, RandomReadConditionRegist 11, XYDeviceONOFFRegist 5
XYDeviceONOFFStatusRead 2, RemoteOfflineTestRegist 3, RemoteOfflineTestStatusRead 2
DeviceOperationRegist 5, DeviceOperationStatusRead 4, ParameterRead2 6, ParameterWrite2 6
BoardParameterRead 4, BoardParameterWrite 4, ParameterInformationRead 2, ParameterAddressRead 2
SamplingTraceDataRead 5, SamplingTraceDataWrite 5, SamplingTraceRun 2, SamplingTraceRegist 4
SamplingTraceResultRead 5, SamplingTraceStatusRead 2, SamplingTraceTriggerON 1
StatusLatchTraceDataRead 5, StatusLatchTraceDataWrite 5, StatusLatchTraceRun 2
StatusLatchTraceRegist 4, StatusLatchTraceResultRead 5, StatusLatchTraceStatusRead 2
StatusLatchTraceTriggerON 1, ProgramTraceDataRead 5, ProgramTraceDataWrite 5, ProgramTraceRun 2
ProgramTraceRegist 4, ProgramTraceResultRead 5, ProgramTraceStatusRead 2, ProgramTraceTriggerON 1
SfcTraceDataRead 5, SfcTraceDataWrite 5, SfcTraceRun 2, SfcTraceRegist 4, SfcTraceResultRead 5
SfcTraceStatusRead 2, TraceStatusRead 2, TraceRun 2, TraceTriggerON 1, TraceDataRead2 6
TraceDataWrite2 6, TraceResultRead2 6, TraceRegist2 5, SpecialUnitDataRead 5, SpecialUnitDataWrite 5
SpecialUnitDataSendReceive 7, GetAccessProcedureMaxCountFieldNet 2, AccessProcedureExecuteFieldNet 7
AccessProcedureResultReadFieldNet 8, RemoteRun 2, RemoteStop 2, RemotePause 2, RemoteReset 2
RemoteStepRun 2, RemoteLatchClear 2, RemoteProgramStop 4, RemoteProgramRun2 5, RemoteSystemReset 2
SfcActiveBlockRead 6, SfcActiveStepRead 7, SfcBlockRun 3, SfcStepRun 4, SfcOneStepRun 4
SfcBlockEnd 3, SfcStepEnd 4, SfcStepReset 4, SfcBlockBreakRegist 4, SfcStepBreakRegist 4
SfcDebugStatusRead 9, SfcBlockRunKD 3, SfcBlockEndKD 3, ScanTimeRegist 5, ScanTimeDataRead 3
ScanTimeDataDetailRead 7, ProgramListRegist 2, ProgramListDataRead 3, IntProgramListRegist 2
IntProgramListDataRead 3, KeywordRegist 6, KeywordRegist2 8, KeywordRegist32 12, KeywordSetting 4
KeywordSetting32 4, SimulationRegist 6, PartsRegist 4, PartsRun 2, PartsRunStatusRead 2
SkipRunRegist 5, DriveArrange 2, RunChangeRequest 4, RunChangeCancel 2, RunChangeEnd 2
RunChangeConfirmation 4, CpuBackupToMemoryCardPrepare 2, CpuBackupToMemoryCardStart 6
CpuRestoreFromMemoryCard 1, CpuBackupToMemoryCardDataSizeRead 3, UnitChangeRequest 4
UnitChangeRenew 4, UnitChangeRestart 4, UnitChangeConfirmation 2, SystemChange 4
SystemChangeResultRead 3, RemoteBackupDeviceData 1, RemoteBackupDeviceDataDelete 1, FileList 4
FileListRead 5, FileRead 6, FileWrite 6, FileInformationChange2 5, FileFormat2 4, FileCopy 6
FileDelete 4, FilePartsRead 8, FilePartsWrite 7, DriveErase 2, DriveInformationRead 3
DriveInformationLargeSizeRead 3, DriveCapacityInformationGet 3, CommonHeaderRead 6
CommonHeaderWrite 6, CommonFooterRead 6, BinaryRead 5, BinaryWrite 5, ProgramInformationRead 4
DirectoryMake 3, DirectoryDelete 3, DirectoryRemove 5, DirectoryCopy 5
DirectoryInformationChange2 4, RedundantDriveCopy 1, RedundantDriveCopyResultRead 4, BackupData 1
BackupDataResultRead 3, BackupDataCancel 2, DataLoggingParameterWrite 8, DataLoggingRegist 6
DataLoggingRun 3, DataLoggingTriggerOn 2, DataLoggingParameterDelete 8, NetworkTest 5, LoopTest 5
ConfigurationTest 5, StationOrderTest 5, CommunicationTest 9, EtherTurnTest 8, EtherPingTest 6
EtherPutoutErr 4, NetworkTestPnetG 6, NetworkMonitorPnetG 4, StationMonitorPnetG 5
ClearErrorCountPnetG 3, ConnectionInformationGetPnetG 4, ConnectionOrderInformationGetPnetG 5
StatusLogDataInformationReadFieldNet 4, StatusLogDataReadFieldNet 4
NetworkInformationGetFieldEnet 4, SelectStInformationGetFieldEnet 5
ConfigurationMonitorInformationGetFieldEnet 4, ConfigurationMonitorInformationGetFieldEnet2 4
EventHistoryClearFieldEnet 4, CountEventHistoryGetFieldEnet 5, EventHistoryContentsGetFieldEnet 7
EventHistorySettingSetFieldEnet 4, EventHistorySettingGetFieldEnet 4, NetworkCreationGetFieldEnet 4
NetworkCreationGetFieldEnet2 4, StationNumberSetFieldEnet 4, TempReserveStationReleaseSetFieldEnet 4
TempErrorInvalidStationSetFieldEnet 4, CableTestFieldEnet 5, NetworkTestFieldEnet 6
MotionDataSendReceive 5, GeneralControllerDataSendReceive 5, SetRequestType 3)";

// The other libraries' entries with the words after the instance handle.
const char* kConvList = R"(
Open 2, OpenTransLDR 3, Close 0, SetVersion 2, ChangePToMcode 5, ChangeMToPcode 9, ChangeILToPcode 8,
ChangePToILcode 4, ChangePToILcodeDev 4, ChangeLDToPcode2 7, ChangePToLDcode 6, ChangeSFCToPcode 5,
ChangePToSFCcode 5, ChangeMiconToPcode 12, ChangePcodeToMicon 6, GetErrorOffset 1, GetStepSize 3,
ChangeTextToDevcode 2, ChangeDevToTextcode 2, ChangeTextToEdevcode 2, ChangeEdevToTextcode 2,
ChangeTextToDevcodeDetailER 2, ChangeDevToTextcodeDetailER 2, ChangeTextToEdevcodeDetailER 2,
ChangeEdevToTextcodeDetailER 2, ChangePToDevcode 3, ChangeDevToPcode 3, ChangePToEdevcode 3,
ChangeEdevToPcode 3, CheckDeviceKind 2, CheckEDeviceKind 2, CheckDeviceRange 3, CheckEDeviceRange 3,
ReadDeviceRange 4, FindInstructionList 3, CheckInstructionCode2 4, ChangeLDRToTesselData 6,
ChangeTesselToLDRData 6, ChangeCADToTesselData 9, ChangeTesselToCADData 9, ChangeCommonProgToCPU 6,
ChangeCPUProgToCommon 12, ChangeCommonProgToCPURun 8, ChangeCommonSfcProgToCPU 7,
ChangeCommonSfcProgToCPURun 7, ChangeCPUSfcProgToCommon 12, ChangeCommonParamToCPU 5,
ChangeCPUParamToCommon 5, ChangeCommonComtToCPU 5, ChangeCPUComtToCommon 7, ChangeCommonDevmemToCPU 7,
ChangeCPUDevmemToCommon 9, ChangeCommonStraToCPU 5, ChangeCPUStraToCommon 5, ChangeCommonSltToCPU 5,
ChangeCPUSltToCommon 5, ChangeCommonSfcStraToCPU 4, ChangeCPUSfcStraToCommon 4, ChangeCPUFileToCommon 4,
ChangeCPUBreakToCommon 4, ChangeCPUErrorToCommon 4, GetSignalFlowTable 6
)";
const char* kProjDbList = R"(
DBProjectCreate 2, DBProjectOpen 2, DBProjectClose 0, DBProjectDelete 2, DBProjectRead 3, DBProjectWrite 3,
DBDataDelete 1, DBProjectCopy 6, DBApplicationProjectOpen 3, DBApplicationProjectClose 0,
DBApplicationProjectRead 5, DBApplicationProjectWrite 5, DBApplicationProjectFileListRead 2
)";
const char* kProDbList = R"(
DBOpen 3, DBClose 0, DBTerminate 0, DBExtract 3, DBFieldInformationRelease 1, DBSort 2, DBReadFirst 1,
DBReadNext 1
)";
const char* kCompilerList = R"(
ChangeInit 3, CompileStart 27, Compile 6, GetCompilePCodeSize 1, CompileEnd 0, Link 5, GetProgress 3,
GetPCode 6, GetPCodeInfo 4, Load 1, Save 1, Commit 1, GetDeviceAssignment 2, GetSystemAddress 4,
InitializeAddressConverter 24, IECToPLEXAAddress 6, CheckIECAddress 8, IECToStructure 2,
PLEXAToIECAddress 6, CheckPLEXAAddress 3, PLEXAToStructure 2, CheckAddress 6, IsBitDesignationAllowed 1,
StringToAddressType 4
)";

// A table generated from an entry file, the handle's word taken off where `afterHandle`.
std::map<std::string, int> Table(const char* which, bool afterHandle) {
    std::map<std::string, int> table;
    const auto add = [&](const char* name, int words) {
        if (std::strcmp(name, "ObjectNew") == 0 || std::strcmp(name, "ObjectDelete") == 0) {
            if (afterHandle) return;
        }
        table[name] = afterHandle ? words - 1 : words;
    };
    const std::string w = which;
    if (w == "comm") {
#define PLC_COMM_ENTRY(name, words, args) add(#name, words);
#include "outside/plc/abi/plc_comm_entries.def"
#undef PLC_COMM_ENTRY
    } else if (w == "conv") {
#define PLC_CONV_ENTRY(name, words, args) add(#name, words);
#include "outside/plc/abi/plc_conv_entries.def"
#undef PLC_CONV_ENTRY
    } else if (w == "projdb") {
#define PLC_PROJDB_ENTRY(name, words, args) add(#name, words);
#include "outside/plc/abi/plc_projdb_entries.def"
#undef PLC_PROJDB_ENTRY
    } else if (w == "prodb") {
#define PLC_PRODB_ENTRY(name, words, args) add(#name, words);
#include "outside/plc/abi/plc_prodb_entries.def"
#undef PLC_PRODB_ENTRY
    } else {
#define PLC_COMPILER_ENTRY(name, words, args) add(#name, words);
#include "outside/plc/abi/plc_compiler_entries.def"
#undef PLC_COMPILER_ENTRY
    }
    return table;
}

TEST(PlcEntryTables, MatchTheListsTheMiddlewareCalls) {
    const auto comm = ParseList(kCommList);
    EXPECT_EQ(comm.size(), 291u);
    EXPECT_EQ(Table("comm", false), comm);
    const auto conv = ParseList(kConvList);
    EXPECT_EQ(conv.size(), 62u);
    EXPECT_EQ(Table("conv", true), conv);
    EXPECT_EQ(Table("projdb", true), ParseList(kProjDbList));
    EXPECT_EQ(Table("prodb", true), ParseList(kProDbList));
    EXPECT_EQ(Table("compiler", true), ParseList(kCompilerList));
}

// Writes `value` into `bytes` at `offset` little-endian over `width` bytes.
void Put(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint64_t value, int width) {
    for (int k = 0; k < width; ++k) bytes[offset + k] = static_cast<std::uint8_t>(value >> (8 * k));
}

TEST(PlcTwins, FieldsLandAtTheirOffsets) {
    PlcOpenRecord open{};
    open.length = 128;
    open.lNetworkNumber = 1;
    open.lControl = 15;
    open.hostAddress = 0xA1A2A3A4;
    open.lCpuTimeOut = 17;
    open.lTimeOut = 18;
    open.lSumCheck = 19;
    open.deviceRangeTable = 0xB1B2B3B4;
    open.lSourceNetworkNumber = 20;
    open.lDsidPropertyBit = 29;
    std::vector<std::uint8_t> expected(128, 0);
    Put(expected, 0, 128, 4);
    Put(expected, 4, 1, 4);
    Put(expected, 60, 15, 4);
    Put(expected, 64, 0xA1A2A3A4, 4);
    Put(expected, 68, 17, 4);
    Put(expected, 72, 18, 4);
    Put(expected, 80, 19, 4);
    Put(expected, 84, 0xB1B2B3B4, 4);
    Put(expected, 88, 20, 4);
    Put(expected, 124, 29, 4);
    EXPECT_EQ(
        std::vector<std::uint8_t>(reinterpret_cast<std::uint8_t*>(&open), reinterpret_cast<std::uint8_t*>(&open) + 128),
        expected);

    PlcDeviceCheckRecord check{0x11, -1, 1, 0x22, 3, 4, 5};
    expected.assign(28, 0);
    Put(expected, 0, 0x11, 4);
    Put(expected, 4, 0xFFFFFFFF, 4);
    Put(expected, 8, 1, 4);
    Put(expected, 12, 0x22, 4);
    Put(expected, 16, 3, 4);
    Put(expected, 20, 4, 4);
    Put(expected, 24, 5, 4);
    EXPECT_EQ(0, std::memcmp(&check, expected.data(), 28));

    PlcBlockEntry block{7, 0x33, 0x44};
    expected.assign(12, 0);
    Put(expected, 0, 7, 4);
    Put(expected, 4, 0x33, 4);
    Put(expected, 8, 0x44, 4);
    EXPECT_EQ(0, std::memcmp(&block, expected.data(), 12));

    PlcRunWriteBlock run{{1, 2, 3, 0x04050607}, 8, 0x99, 10, 0x88, 12};
    expected.assign(30, 0);
    Put(expected, 0, 1, 2);
    Put(expected, 2, 2, 2);
    Put(expected, 4, 3, 2);
    Put(expected, 6, 0x04050607, 4);
    Put(expected, 10, 8, 4);
    Put(expected, 14, 0x99, 4);
    Put(expected, 18, 10, 4);
    Put(expected, 22, 0x88, 4);
    Put(expected, 26, 12, 4);
    EXPECT_EQ(0, std::memcmp(&run, expected.data(), 30));

    PlcRemoteStatus remote{22, 1, 2, 3, 4, 5};
    expected.assign(22, 0);
    Put(expected, 0, 22, 4);
    Put(expected, 4, 1, 2);
    Put(expected, 6, 2, 4);
    Put(expected, 10, 3, 4);
    Put(expected, 14, 4, 4);
    Put(expected, 18, 5, 4);
    EXPECT_EQ(0, std::memcmp(&remote, expected.data(), 22));
}

TEST(PlcTwinRefs, ResolveAcrossThreadsAndDroppedOnesStayDead) {
    std::vector<int> values(2000);
    std::vector<std::uint32_t> refs(values.size());
    const auto put = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) refs[k] = PlcTwinRefPut(&values[k]);
    };
    std::thread a(put, 0, 1000), b(put, 1000, 2000);
    a.join();
    b.join();
    bool allResolve = true;
    std::thread check([&] {
        for (std::size_t k = 0; k < values.size(); ++k) allResolve = allResolve && PlcTwinRefGet(refs[k]) == &values[k];
    });
    check.join();
    EXPECT_TRUE(allResolve);
    EXPECT_EQ(PlcTwinRefPut(nullptr), 0u);
    EXPECT_EQ(PlcTwinRefGet(0), nullptr);

    // Dropped references resolve to null, also after every slot was handed out again.
    for (auto r : refs) PlcTwinRefDrop(r);
    int other = 0;
    std::vector<std::uint32_t> again;
    for (std::size_t k = 0; k < values.size(); ++k) again.push_back(PlcTwinRefPut(&other));
    for (auto r : refs) EXPECT_EQ(PlcTwinRefGet(r), nullptr);
    for (auto r : again) {
        EXPECT_EQ(PlcTwinRefGet(r), &other);
        PlcTwinRefDrop(r);
    }
    PlcTwinRefDrop(refs[0]);  // a second drop of a dead reference changes nothing
    EXPECT_EQ(PlcTwinRefGet(refs[0]), nullptr);
}

class PlcCommExports : public test::TwrFixture {
protected:
    void SetUp() override {
        test::TwrFixture::SetUp();
        library = dlopen((test::BuildDir() / "lib/plccomm2.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
    }
    void TearDown() override {
        if (library) dlclose(library);
        test::TwrFixture::TearDown();
    }
    void* library = nullptr;
};

TEST_F(PlcCommExports, EveryEntryResolvesByName) {
    int missing = 0;
#define PLC_COMM_ENTRY(name, words, args) \
    if (!dlsym(library, #name)) ADD_FAILURE() << #name << " missing", ++missing;
#include "outside/plc/abi/plc_comm_entries.def"
#undef PLC_COMM_ENTRY
    EXPECT_EQ(missing, 0);
}

TEST_F(PlcCommExports, UncoveredEntriesRefuseAndLeaveTheirBuffersAlone) {
    auto objectNew = reinterpret_cast<PlcComm_ObjectNew_Fn>(dlsym(library, "ObjectNew"));
    auto objectDelete = reinterpret_cast<PlcComm_ObjectDelete_Fn>(dlsym(library, "ObjectDelete"));
    const PLC_H handle = static_cast<PLC_H>(objectNew());
    ASSERT_NE(handle, 0u);
    std::vector<std::uint8_t> buffer(64, 0x5A);
    const auto untouched = buffer;
    auto refresh =
        reinterpret_cast<PlcComm_TransientPathInformationRefresh_Fn>(dlsym(library, "TransientPathInformationRefresh"));
    EXPECT_EQ(refresh(handle, reinterpret_cast<PLC_X>(buffer.data())), PLC_COMM_NOT_SUPPORTED);
    auto leapYear = reinterpret_cast<PlcComm_LeapYearAdjust_Fn>(dlsym(library, "LeapYearAdjust"));
    EXPECT_EQ(leapYear(handle, reinterpret_cast<PLC_X>(buffer.data())), PLC_COMM_NOT_SUPPORTED);
    EXPECT_EQ(buffer, untouched);
    EXPECT_EQ(objectDelete(handle), 0);
}

// Calls an entry with the handle first and every other argument zero.
template <typename T>
T Arg([[maybe_unused]] PLC_H handle, [[maybe_unused]] std::size_t index) {
    if constexpr (std::is_same_v<T, PLC_H>)
        return index == 0 ? handle : T{};
    else
        return T{};
}
template <typename... A, std::size_t... I>
int32_t CallWithZeros(int32_t (*entry)(A...), [[maybe_unused]] PLC_H handle, std::index_sequence<I...>) {
    return entry(Arg<A>(handle, I)...);
}
template <typename... A>
int32_t CallWithZeros(int32_t (*entry)(A...), PLC_H handle) {
    return CallWithZeros(entry, handle, std::index_sequence_for<A...>{});
}

TEST_F(PlcCommExports, EveryEntryTheModelDoesNotCoverAnswersNotSupported) {
    const std::set<std::string> covered = {
        "ObjectNew", "ObjectDelete", "Open", "OpenInitial", "Close", "DllLoadUnload", "BaudrateStatusRead",
        "CpuListSearchOnEther", "DirectConnectionConfirmationKCnUDE", "RemotePasswordRegist", "TracePatternGet",
        "DeviceCheck", "DeviceRead", "DeviceWrite", "DeviceRandomRead", "DeviceRandomWrite", "DeviceReadBlocks",
        "DeviceWriteBlocks", "DeviceSizeCheck", "DeviceAllClear", "CommunicationResultRead", "DataReceive", "DataSend",
        "DataSendReceive", "DeviceMemoryRead", "DeviceMemoryWrite", "DeviceInitialRead", "DeviceInitialWrite",
        "FilePartsRead", "FilePartsWrite", "DeviceCommentRead", "DeviceCommentWrite", "MemoryRead", "MemoryWrite",
        "WorkDeviceRead", "WorkDeviceWrite", "MotionDataSendReceive", "SpecialUnitDataRead", "SpecialUnitDataWrite",
        "SpecialUnitDataSendReceive", "GetAccessProcedureMaxCountFieldNet", "AccessProcedureExecuteFieldNet",
        "AccessProcedureResultReadFieldNet", "ParameterBlockRead", "PortStatusRead", "RedundantAttributeSet",
        "RedundantAttributeSet2", "RetryCountRead", "RetryCountWrite", "SetBackupFlag", "TransientPathInformationGet",
        "TransientPathInformationSet", "WaitingCountWrite", "ProgramRead", "SfcProgramReadEx", "ProgramWrite",
        "ProgramWrite2", "SfcProgramWriteEx", "ProgramWriteSignal", "ProgramRunWrite", "ProgramRunWrite2",
        "ProgramRunWrite3", "ProgramRunWriteSignal", "ProgramBlockRunWrite2", "ProgramBlockRunWriteSignal",
        "TCSetValueRead", "TCSetValueWrite", "ProgramSizeRead", "ProgramRunSizeRead", "MemoryAddressGet",
        "MiconProgramRead", "MiconProgramWrite", "MiconProgramRunWrite", "ParameterRead2", "ParameterWrite2",
        "BoardParameterRead", "BoardParameterWrite", "ParameterInformationRead", "ParameterAddressRead",
        "SfcProgramRunWriteEx", "SfcProgramRunWriteExSignal", "FileList", "FileRead", "FileWrite", "FileCopy",
        "FileDelete", "FileInformationChange2", "CommonHeaderRead", "CommonHeaderWrite", "FileFormat2", "DriveErase",
        "DriveInformationRead", "ProgramInformationRead", "FileListRead", "BackupData", "BackupDataResultRead",
        "BackupDataCancel", "RedundantDriveCopy", "RedundantDriveCopyResultRead", "DirectoryMake", "DirectoryDelete",
        "DirectoryRemove", "DirectoryCopy", "DirectoryInformationChange2", "DriveInformationLargeSizeRead",
        "DriveCapacityInformationGet", "CommonFooterRead", "BinaryRead", "BinaryWrite",
        // The traces and the data logging.
        "SamplingTraceDataRead", "SamplingTraceDataWrite", "SamplingTraceRun", "SamplingTraceRegist",
        "SamplingTraceResultRead", "SamplingTraceStatusRead", "SamplingTraceTriggerON", "StatusLatchTraceDataRead",
        "StatusLatchTraceDataWrite", "StatusLatchTraceRun", "StatusLatchTraceRegist", "StatusLatchTraceResultRead",
        "StatusLatchTraceStatusRead", "StatusLatchTraceTriggerON", "ProgramTraceDataRead", "ProgramTraceDataWrite",
        "ProgramTraceRun", "ProgramTraceRegist", "ProgramTraceResultRead", "ProgramTraceStatusRead",
        "ProgramTraceTriggerON", "SfcTraceDataRead", "SfcTraceDataWrite", "SfcTraceRun", "SfcTraceRegist",
        "SfcTraceResultRead", "SfcTraceStatusRead", "TraceStatusRead", "TraceRun", "TraceTriggerON", "TraceDataRead2",
        "TraceDataWrite2", "TraceResultRead2", "TraceRegist2", "DataLoggingParameterWrite", "DataLoggingRegist",
        "DataLoggingRun", "DataLoggingTriggerOn", "DataLoggingParameterDelete",
        // The CPU system.
        "Confirmation2", "ClockDataRead", "ClockDataWrite", "BreakdownHistoryRead", "BreakdownHistoryClear",
        "ErrorInformationRead", "StatusInformationRead", "CpuInitial", "CpuAllClear", "SupportFunctionRead",
        "PowerUnitInformationRead", "InstantaneousPowerFailureCountRead", "RegistRelease",
        // The device access control.
        "ProgramMonitorRegist", "XYDeviceONOFFRegist", "XYDeviceONOFFStatusRead", "RemoteOfflineTestRegist",
        "RemoteOfflineTestStatusRead", "DeviceOperationRegist", "DeviceOperationStatusRead", "SystemConstructionRead",
        "UnitInformationRead", "SystemStatusRead", "UnitStatusRead", "RandomReadConditionRegist",
        "CardInformationEXRead", "SystemDataRead", "MultipleCpuInformationRead", "TransmitROM",
        "ProductNumberInformationRead", "OptionUnitInformationRead", "IntelligentUnitErrorLogCountRead",
        "IntelligentUnitErrorLogDataRead", "IntelligentUnitErrorLogDataClear",
        // The networks, the Ethernet unit, the board and the general controller.
        "NetworkTest", "LoopTest", "ConfigurationTest", "StationOrderTest", "CommunicationTest", "EtherTurnTest",
        "EtherPingTest", "EtherPutoutErr", "NetworkTestPnetG", "NetworkMonitorPnetG", "StationMonitorPnetG",
        "ClearErrorCountPnetG", "ConnectionInformationGetPnetG", "ConnectionOrderInformationGetPnetG",
        "StatusLogDataInformationReadFieldNet", "StatusLogDataReadFieldNet", "NetworkInformationGetFieldEnet",
        "SelectStInformationGetFieldEnet", "ConfigurationMonitorInformationGetFieldEnet",
        "ConfigurationMonitorInformationGetFieldEnet2", "EventHistoryClearFieldEnet", "CountEventHistoryGetFieldEnet",
        "EventHistoryContentsGetFieldEnet", "EventHistorySettingSetFieldEnet", "EventHistorySettingGetFieldEnet",
        "NetworkCreationGetFieldEnet", "NetworkCreationGetFieldEnet2", "StationNumberSetFieldEnet",
        "TempReserveStationReleaseSetFieldEnet", "TempErrorInvalidStationSetFieldEnet", "CableTestFieldEnet",
        "NetworkTestFieldEnet", "KBSendExist", "KBSendNone", "KBRecv", "LEDRead", "VersionRead", "BoardNumberRead",
        "BoardReset", "ModeSetting", "BoardModeRead", "BoardModeWrite", "SwitchInformationRead", "FieldNetBufferRead",
        "FieldNetBufferWrite", "GeneralControllerDataSendReceive", "SetRequestType"};
    // The remote operations and the random set-value writes.
    const std::set<std::string> coveredOperations = {"ProgramRandomRunWrite",
                                                     "ProgramRandomRunWriteKD",
                                                     "RemoteRun",
                                                     "RemoteStop",
                                                     "RemotePause",
                                                     "RemoteReset",
                                                     "RemoteStepRun",
                                                     "RemoteLatchClear",
                                                     "RemoteSystemReset",
                                                     "RemoteProgramRun2",
                                                     "RemoteProgramStop",
                                                     "ScanTimeRegist",
                                                     "ScanTimeDataRead",
                                                     "ScanTimeDataDetailRead",
                                                     "ProgramListRegist",
                                                     "ProgramListDataRead",
                                                     "IntProgramListRegist",
                                                     "IntProgramListDataRead",
                                                     "KeywordRegist",
                                                     "KeywordRegist2",
                                                     "KeywordRegist32",
                                                     "KeywordSetting",
                                                     "KeywordSetting32",
                                                     "SimulationRegist",
                                                     "PartsRegist",
                                                     "PartsRun",
                                                     "PartsRunStatusRead",
                                                     "SkipRunRegist",
                                                     "DriveArrange",
                                                     "SystemChange",
                                                     "SystemChangeResultRead",
                                                     "RemoteBackupDeviceData",
                                                     "RemoteBackupDeviceDataDelete",
                                                     "CpuBackupToMemoryCardPrepare",
                                                     "CpuBackupToMemoryCardStart",
                                                     "CpuRestoreFromMemoryCard",
                                                     "CpuBackupToMemoryCardDataSizeRead",
                                                     "SfcBlockRun",
                                                     "SfcStepRun",
                                                     "SfcOneStepRun",
                                                     "SfcBlockEnd",
                                                     "SfcStepEnd",
                                                     "SfcStepReset",
                                                     "SfcBlockRunKD",
                                                     "SfcBlockEndKD",
                                                     "SfcBlockBreakRegist",
                                                     "SfcStepBreakRegist",
                                                     "SfcDebugStatusRead",
                                                     "SfcActiveBlockRead",
                                                     "SfcActiveStepRead",
                                                     "RunChangeRequest",
                                                     "RunChangeConfirmation",
                                                     "RunChangeCancel",
                                                     "RunChangeEnd",
                                                     "UnitChangeRequest",
                                                     "UnitChangeRenew",
                                                     "UnitChangeRestart",
                                                     "UnitChangeConfirmation"};
    const auto handle = static_cast<PLC_H>(reinterpret_cast<PlcComm_ObjectNew_Fn>(dlsym(library, "ObjectNew"))());
    int called = 0;
#define PLC_COMM_ENTRY(name, words, args)                                          \
    if (!covered.count(#name) && !coveredOperations.count(#name)) {                \
        auto entry = reinterpret_cast<PlcComm_##name##_Fn>(dlsym(library, #name)); \
        ASSERT_NE(entry, nullptr) << #name;                                        \
        EXPECT_EQ(CallWithZeros(entry, handle), PLC_COMM_NOT_SUPPORTED) << #name;  \
        ++called;                                                                  \
    }
#include "outside/plc/abi/plc_comm_entries.def"
#undef PLC_COMM_ENTRY
    EXPECT_EQ(called, 291 - static_cast<int>(covered.size() + coveredOperations.size()));
    reinterpret_cast<PlcComm_ObjectDelete_Fn>(dlsym(library, "ObjectDelete"))(handle);
}

}  // namespace
}  // namespace twr::plc
