// The operation interfaces of the communication object as a client meets them: the simulated PLC
// run, stopped, paused and reset remotely, its scan time measured, a stored program joining its
// scans, its files protected by keywords, a parts run registered and read back, SFC blocks and steps
// debugged and a unit changed; and the exact bytes of the keyword forms and the arguments of the
// remaining slots against the recording communication library. The task memory handed out is
// freed here; leaks and double frees are the sanitizer build's to find.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/model/common_layout.h"
#include "outside/plc/model/program.h"
#include "recording_control.h"
#include "tesselpc_fixture.h"

namespace twr::plcmw::test {
namespace operation_test {

using com::ComPtr;
using plc::DeviceCode;
using plc::PlcRunMode;
namespace protocol = plc::protocol;

constexpr LONG kNotSupported = PLC_COMM_NOT_SUPPORTED;
constexpr std::uint32_t kType = 0x101;

class OperationTest : public TesselPcFixture {
protected:
    void TearDown() override {
        operation.Reset();  // before the server goes
        TesselPcFixture::TearDown();
    }
    // A stepped PLC of `cpu` running `text`, the session open.
    void OpenRunning(const std::string& text, std::uint32_t cpu = kType) {
        OpenPlc(cpu);
        std::string error;
        ASSERT_TRUE(plc->LoadProgram(text, error)) << error;
        plc->SetState(PlcRunMode::Run);
        operation = As<ICTlOperation8>();
    }
    // A remote operation with the status `status`: its code.
    template <typename Method>
    LONG Remote(Method method, LONG status = 0) {
        tagSTIREMOTESTATUS s{};
        s.lStatus = status;
        LONG code = -1;
        (operation.Get()->*method)(&s, &code);
        return code;
    }
    // A stored file of drive 0 written through the file interface.
    void WriteFile(const char16_t* name, WORD type, std::vector<BYTE> bytes) {
        LONG code = -1;
        ASSERT_EQ(As<ICTlFile6>()->FileWrite(0, name, type, static_cast<LONG>(bytes.size()), bytes.data(), &code), S_OK)
            << std::hex << code;
    }
    // Reads "MAIN" of drive 0 through the file interface: the code (the data freed).
    LONG ReadMain() {
        LONG size = 0, code = -1;
        BYTE* data = nullptr;
        As<ICTlFile6>()->FileRead(0, u"MAIN", plc::kProgramFileType, &size, &data, &code);
        CoTaskMemFree(data);
        return code;
    }
    void Steps(std::uint32_t ms) { plc->StepClock(ms); }
    ComPtr<ICTlOperation8> operation;
};

TEST_F(OperationTest, TheRemoteOperationsChangeTheRunState) {
    OpenRunning("LD SM400\nINC D0\nEND\n");
    EXPECT_EQ(Remote(&ICTlOperation8::RemoteStop), 0);
    EXPECT_EQ(plc->State(), PlcRunMode::Stop);
    EXPECT_EQ(Remote(&ICTlOperation8::RemotePause), 0);
    EXPECT_EQ(plc->State(), PlcRunMode::Pause);
    // Status 1 is no status the library takes: -1 reaches the PLC, which refuses it.
    EXPECT_EQ(Remote(&ICTlOperation8::RemoteRun, 1), PLC_COMM_STATUS_INVALID);
    EXPECT_EQ(plc->State(), PlcRunMode::Pause);
    EXPECT_EQ(Remote(&ICTlOperation8::RemoteRun, 2), 0);
    EXPECT_EQ(plc->State(), PlcRunMode::Run);
    // A reset in RUN is refused; from STOP it powers the PLC off and on (D cleared, RUN again).
    Steps(50);
    EXPECT_GT(plc->Get(DeviceCode::D, 0), 0);
    EXPECT_EQ(Remote(&ICTlOperation8::RemoteReset), PLC_COMM_RUN_STATE);
    EXPECT_EQ(Remote(&ICTlOperation8::RemoteStop), 0);
    EXPECT_EQ(Remote(&ICTlOperation8::RemoteReset), 0);
    EXPECT_EQ(plc->Get(DeviceCode::D, 0), 0);
    EXPECT_EQ(plc->State(), PlcRunMode::Run);
    // A step run: one scan, then PAUSE.
    EXPECT_EQ(Remote(&ICTlOperation8::RemotePause), 0);
    const auto before = plc->Get(DeviceCode::D, 0);
    EXPECT_EQ(Remote(&ICTlOperation8::RemoteStepRun), 0);
    EXPECT_EQ(plc->Get(DeviceCode::D, 0), before + 1);
    EXPECT_EQ(plc->State(), PlcRunMode::Pause);
    // The latch clear only in STOP.
    plc->Set(DeviceCode::L, 5, 1);
    EXPECT_EQ(Remote(&ICTlOperation8::RemoteLatchClear), PLC_COMM_RUN_STATE);
    EXPECT_EQ(Remote(&ICTlOperation8::RemoteStop), 0);
    EXPECT_EQ(Remote(&ICTlOperation8::RemoteLatchClear), 0);
    EXPECT_EQ(plc->Get(DeviceCode::L, 5), 0);
    EXPECT_EQ(Remote(&ICTlOperation8::RemoteSystemReset), 0);
    EXPECT_EQ(plc->State(), PlcRunMode::Run);
    // The control withdraws the command by its name.
    EXPECT_EQ(simulator->Control("withdraw plc1 remote-operation").rfind("ok", 0), 0u);
    EXPECT_EQ(Remote(&ICTlOperation8::RemoteStop), kNotSupported);
    EXPECT_EQ(plc->State(), PlcRunMode::Run);
}

TEST_F(OperationTest, TheScanTimeFollowsTheScansBetweenTheRegisteredSteps) {
    // Five steps; the interval from step 0 to step 2 takes two fifths of the 10 ms scan.
    OpenRunning("LD X0\nOUT Y0\nLD X1\nOUT Y1\nEND\n");
    LONG unit = -1, first = -1, now = -1, max = -1, min = -1, code = -1;
    EXPECT_EQ(operation->GetScanTime(&unit, &first, &now, &max, &min, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NOT_REGISTERED);
    EXPECT_EQ(first, -1);  // the outs are written only on success
    tagSTISTEPNAME start{}, end{};
    end.dwSequenceStepNumber = 2;
    ASSERT_EQ(operation->ScanTimeRegist(u"MAIN", &start, &end, 0, &code), S_OK) << std::hex << code;
    Steps(100);
    ASSERT_EQ(operation->GetScanTime(&unit, &first, &now, &max, &min, &code), S_OK) << std::hex << code;
    EXPECT_EQ(unit, 100);  // microseconds a count
    EXPECT_EQ(now, 40);
    EXPECT_EQ(first, 40);
    EXPECT_LE(min, max);
    LONG detail[6] = {-1, -1, -1, -1, -1, -1};
    ASSERT_EQ(operation->ScanTimeDataDetailRead(&detail[0], &detail[1], &detail[2], &detail[3], &detail[4], &detail[5],
                                                &code),
              S_OK);
    EXPECT_EQ(detail[0], 100);  // the whole scan
    EXPECT_EQ(detail[3], 40);
    // A failing read leaves the outs as they were.
    plc->Fail(protocol::kScanTime, protocol::kNotRegistered, 1);
    now = -7;
    EXPECT_EQ(operation->GetScanTime(&unit, &first, &now, &max, &min, &code), E_FAIL);
    EXPECT_EQ(now, -7);
    // A null out: the others zeroed, E_POINTER, no request.
    const auto requests = plc->Requests(protocol::kScanTime);
    detail[0] = detail[1] = 9;
    EXPECT_EQ(
        operation->ScanTimeDataDetailRead(&detail[0], &detail[1], nullptr, &detail[3], &detail[4], &detail[5], &code),
        E_POINTER);
    EXPECT_EQ(detail[0], 0);
    EXPECT_EQ(detail[1], 0);
    EXPECT_EQ(plc->Requests(protocol::kScanTime), requests);
    ASSERT_EQ(operation->ScanTimeFree(0, &code), S_OK);
    EXPECT_EQ(operation->ScanTimeFree(0, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NOT_REGISTERED);
}

TEST_F(OperationTest, AStoredProgramJoinsTheScansAndTheListsNameIt) {
    OpenRunning("LD X0\nOUT Y0\nEND\n");
    plc::Program sub;
    std::string error;
    ASSERT_TRUE(plc::ParseProgram("LD X1\nOUT Y1\nEND\n", sub, error)) << error;
    WriteFile(u"SUB", plc::kProgramFileType, plc::EncodeProgram(sub));
    LONG code = -1, size = 0;
    WORD* list = nullptr;
    EXPECT_EQ(operation->GetProgramList(&size, &list, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NOT_REGISTERED);
    EXPECT_EQ(list, nullptr);
    ASSERT_EQ(operation->ProgramListRegist(0, &code), S_OK);
    ASSERT_EQ(operation->GetProgramList(&size, &list, &code), S_OK) << std::hex << code;
    ASSERT_EQ(size, 11);  // {u16 2, 2 x 10 bytes} in words
    EXPECT_EQ(list[0], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(list + 1), 8), "MAIN    ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(list + 6), 8), "SUB     ");
    CoTaskMemFree(list);

    ASSERT_EQ(operation->RemoteProgramRun(0, u"SUB", 0, 0, &code), S_OK) << std::hex << code;
    plc->Set(DeviceCode::X, 1, 1);
    Steps(20);
    EXPECT_EQ(plc->Get(DeviceCode::Y, 1), 1);  // SUB runs after MAIN in each scan
    ASSERT_EQ(operation->IntProgramListRegist(0, &code), S_OK);
    ASSERT_EQ(operation->GetIntProgramList(&size, &list, &code), S_OK);
    EXPECT_EQ(list[0], 2);
    CoTaskMemFree(list);
    ASSERT_EQ(operation->RemoteProgramStop(0, u"SUB", 0, &code), S_OK);
    ASSERT_EQ(operation->GetIntProgramList(&size, &list, &code), S_OK);
    EXPECT_EQ(list[0], 1);
    CoTaskMemFree(list);
    EXPECT_EQ(operation->RemoteProgramRun(0, u"NONE", 0, 0, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_RUN_STATE);
}

TEST_F(OperationTest, AKeywordProtectsItsFileUntilTheConnectionSetsIt) {
    OpenRunning("LD X0\nOUT Y0\nEND\n");
    LONG code = -1;
    ASSERT_EQ(ReadMain(), 0);
    // The file form takes the raised keywords (the bytes 0xC1 0xC2); a plain one it gets as null.
    EXPECT_EQ(operation->KeywordRegist(0, u"MAIN", plc::kProgramFileType, nullptr, u"key1", 0, 0, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_ARGUMENT);
    const char16_t* key = u"\u00C1\u00C2";
    ASSERT_EQ(operation->KeywordRegist(0, u"MAIN", plc::kProgramFileType, nullptr, key, 0, 0, &code), S_OK)
        << std::hex << code;
    EXPECT_EQ(ReadMain(), PLC_COMM_KEYWORD_PROTECTED);
    EXPECT_EQ(operation->KeywordSet(0, u"\u00C1\u00C3", &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_KEYWORD_OTHER_FORM);
    EXPECT_EQ(ReadMain(), PLC_COMM_KEYWORD_PROTECTED);
    // The plain form first (null here), then the raised one after the library's code.
    ASSERT_EQ(operation->KeywordSet(0, key, &code), S_OK) << std::hex << code;
    EXPECT_EQ(plc->Requests(protocol::kKeyword), 4u);
    EXPECT_EQ(ReadMain(), 0);
    ASSERT_EQ(operation->KeywordReset(0, &code), S_OK);
    EXPECT_EQ(ReadMain(), PLC_COMM_KEYWORD_PROTECTED);
    EXPECT_EQ(operation->KeywordFree(0, u"MAIN", plc::kProgramFileType, u"\u00C1", 0, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_KEYWORD_MISMATCH);
    ASSERT_EQ(operation->KeywordFree(0, u"MAIN", plc::kProgramFileType, key, 0, &code), S_OK);
    EXPECT_EQ(ReadMain(), 0);
    // The 32-byte forms: a keyword of raised characters travels as its raw bytes in both.
    ASSERT_EQ(operation->KeywordRegist32(0, u"MAIN", plc::kProgramFileType, 0, nullptr, u"\u00C1\u00C2", 0, nullptr,
                                         nullptr, 0, &code),
              S_OK)
        << std::hex << code;
    EXPECT_EQ(ReadMain(), PLC_COMM_KEYWORD_PROTECTED);
    ASSERT_EQ(operation->KeywordSet32(u"\u00C1\u00C2", nullptr, &code), S_OK);
    EXPECT_EQ(ReadMain(), 0);
    ASSERT_EQ(operation->KeywordReset32(&code), S_OK);
    EXPECT_EQ(ReadMain(), PLC_COMM_KEYWORD_PROTECTED);
}

TEST_F(OperationTest, ACpuTypeWithoutTheFileKeywordFallsBackToTheDrivesKeyword) {
    OpenRunning("LD X0\nOUT Y0\nEND\n", 0x41);
    LONG code = -1;
    ASSERT_EQ(operation->KeywordRegist(0, u"MAIN", plc::kProgramFileType, nullptr, u"key1", 0, 0, &code), S_OK)
        << std::hex << code;
    EXPECT_EQ(plc->Requests(protocol::kKeywordFile), 1u);  // answered "not supported"
    EXPECT_EQ(plc->Requests(protocol::kKeyword), 1u);
    EXPECT_EQ(ReadMain(), PLC_COMM_KEYWORD_PROTECTED);  // the whole drive
    ASSERT_EQ(operation->KeywordSet(0, u"key1", &code), S_OK);
    EXPECT_EQ(ReadMain(), 0);
    EXPECT_EQ(operation->KeywordRegist32(0, u"MAIN", 1, 0, nullptr, u"k", 0, nullptr, nullptr, 0, &code), E_FAIL);
    EXPECT_EQ(code, kNotSupported);
}

TEST_F(OperationTest, APartsRunNamesItsFileAndCountsItsLoops) {
    OpenRunning("LD X0\nOUT Y0\nEND\n");
    WORD data[46] = {3, 5};
    LONG code = -1;
    tagSTIPARTSRUNSTATUS status{};
    EXPECT_EQ(operation->GetPartsRunStatus(&status, &code), E_FAIL);
    EXPECT_EQ(status.wFileName, nullptr);
    ASSERT_EQ(operation->PartsRunRegist(u"MAIN", data, 0, &code), S_OK) << std::hex << code;
    ASSERT_EQ(operation->PartsRun(1, &code), S_OK);
    Steps(30);  // three scans
    ASSERT_EQ(operation->GetPartsRunStatus(&status, &code), S_OK) << std::hex << code;
    ASSERT_NE(status.wFileName, nullptr);
    EXPECT_EQ(std::u16string(status.wFileName), u"MAIN");
    EXPECT_EQ(status.lFlag, 1);
    EXPECT_EQ(status.lBreakStepNo, 3);
    EXPECT_EQ(status.lRestLoop, 2);
    CoTaskMemFree(status.wFileName);
    ASSERT_EQ(operation->PartsRunFree(0, &code), S_OK);
    EXPECT_EQ(operation->PartsRunRegist(u"NONE", data, 0, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NO_FILE);
}

TEST_F(OperationTest, SfcBlocksAndStepsRunEndAndBreakAndAreReadBackActive) {
    OpenRunning("LD X0\nOUT Y0\nEND\n");
    plc::Program program;
    std::string error;
    ASSERT_TRUE(plc::ParseProgram("LD X0\nOUT Y0\nEND\n", program, error));
    WriteFile(u"SFC1", plc::kProgramFileType, plc::EncodeSfcProgram(program, {1, 2, 3}, 0));
    LONG code = -1;
    ASSERT_EQ(operation->SfcBlockRun(1, 0, &code), S_OK) << std::hex << code;
    ASSERT_EQ(operation->SfcStepRun(1, 7, 0, &code), S_OK);
    WORD* blocks = nullptr;
    ASSERT_EQ(operation->GetSfcActiveBlock(0, u"SFC1", 0, 3, &blocks, &code), S_OK) << std::hex << code;
    EXPECT_EQ(std::vector<WORD>(blocks, blocks + 3), (std::vector<WORD>{0, 1, 0}));
    CoTaskMemFree(blocks);
    LONG count = 0;
    WORD* steps = nullptr;
    ASSERT_EQ(operation->GetSfcActiveStep(0, u"SFC1", 1, 0, &count, &steps, &code), S_OK);
    EXPECT_EQ(std::vector<WORD>(steps, steps + count), (std::vector<WORD>{0, 7}));
    CoTaskMemFree(steps);
    ASSERT_EQ(operation->SfcStepEnd(1, 0, 0, &code), S_OK);
    ASSERT_EQ(operation->GetSfcActiveStep(0, u"SFC1", 1, 0, &count, &steps, &code), S_OK);
    EXPECT_EQ(std::vector<WORD>(steps, steps + count), (std::vector<WORD>{7}));
    CoTaskMemFree(steps);
    ASSERT_EQ(operation->SfcBlockEnd(1, 0, &code), S_OK);
    ASSERT_EQ(operation->GetSfcActiveStep(0, u"SFC1", 1, 0, &count, &steps, &code), S_OK);
    EXPECT_EQ(count, 0);
    CoTaskMemFree(steps);
    // Breaks show in the debug status: block 5 in the bit map, the step break as a pair.
    LONG breakBlocks[1] = {0x00010005};
    ASSERT_EQ(operation->SfcBlockBreakRegist(1, breakBlocks, 0, 0, &code), S_OK);
    tagSTISFCSTEPBREAK stepBreak{2, 4, 1};
    ASSERT_EQ(operation->SfcStepBreakRegist(1, &stepBreak, 0, 0, &code), S_OK);
    std::vector<WORD> blockBreak(130), stepBreaks(321), blockRun(3), stepRun(3), oneStep(3), end(5), reset(3);
    ASSERT_EQ(operation->GetSfcDebugStatus(0, blockBreak.data(), stepBreaks.data(), blockRun.data(), stepRun.data(),
                                           oneStep.data(), end.data(), reset.data(), &code),
              S_OK);
    EXPECT_EQ(blockBreak[0], 1u << 5);
    EXPECT_EQ(stepBreaks[0], 1);
    EXPECT_EQ(stepBreaks[1], 2);
    EXPECT_EQ(stepBreaks[2], 4);
    EXPECT_EQ(blockRun[0], 1);
    EXPECT_EQ(stepRun[1], 7);
    // A file holding no SFC program.
    EXPECT_EQ(operation->GetSfcActiveBlock(0, u"MAIN", 0, 3, &blocks, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NOT_SFC);
    EXPECT_EQ(blocks, nullptr);
}

TEST_F(OperationTest, AUnitChangeGoesThroughItsSequence) {
    OpenRunning("LD X0\nOUT Y0\nEND\n");
    LONG code = -1, cycle = -1, status = -1;
    EXPECT_EQ(operation->UnitChangeRequest(0x20, 1, 0, &code), E_FAIL);  // status 1: -1 passed
    EXPECT_EQ(code, PLC_COMM_STATUS_INVALID);
    ASSERT_EQ(operation->UnitChangeRequest2(0x20, 2, &cycle, &code), S_OK) << std::hex << code;
    EXPECT_EQ(cycle, 1);
    EXPECT_EQ(operation->UnitChangeRestart(0x20, 0, &cycle, &code), E_FAIL);  // not renewed yet
    EXPECT_EQ(code, PLC_COMM_UNIT_STATE);
    ASSERT_EQ(operation->UnitChangeRenew(0x20, 0, &cycle, &code), S_OK);
    ASSERT_EQ(operation->UnitChangeRestart(0x20, 0, &cycle, &code), S_OK);
    ASSERT_EQ(operation->UnitChangeConfirm(0x20, &status, &cycle, &code), S_OK);
    EXPECT_EQ(status, 3);
    ASSERT_EQ(operation->UnitChangeConfirm2(&cycle, &code), S_OK);
    EXPECT_EQ(cycle, 3);
    EXPECT_EQ(operation->UnitChangeCancel(0x20, &code), E_FAIL);
    ASSERT_EQ(operation->UnitChangeEnd(0x20, &code), S_OK);
    ASSERT_EQ(operation->UnitChangeConfirm(0x20, &status, &cycle, &code), S_OK);
    EXPECT_EQ(status, 0);
}

TEST_F(OperationTest, SystemChangeBackupAndMemoryCardFollowThePlc) {
    OpenRunning("LD X0\nOUT Y0\nEND\n");
    LONG code = -1, a = 0, b = 0;
    EXPECT_EQ(operation->SystemChange(1, 2, 1, &code), E_FAIL);  // flag 1: -1 passed
    EXPECT_EQ(code, PLC_COMM_STATUS_INVALID);
    ASSERT_EQ(operation->SystemChange(4, 5, 2, &code), S_OK) << std::hex << code;
    ASSERT_EQ(operation->SystemChangeResultRead(&a, &b, &code), S_OK);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 5);
    // Simulation and skip run of a stored program, and the drive arrange.
    ASSERT_EQ(operation->SimulationRegist(0, u"MAIN", 1, 0, 0, &code), S_OK) << std::hex << code;
    ASSERT_EQ(operation->SimulationFree(0, &code), S_OK);
    EXPECT_EQ(operation->SimulationFree(0, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NOT_REGISTERED);
    WORD skip[2] = {1, 2};
    EXPECT_EQ(operation->SkipRunRegist(u"NONE", 2, skip, 0, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NO_FILE);
    ASSERT_EQ(operation->SkipRunRegist(u"MAIN", 2, skip, 0, &code), S_OK);
    ASSERT_EQ(operation->SkipRunFree(0, &code), S_OK);
    ASSERT_EQ(operation->MemoryArrange(0, &code), S_OK);
    EXPECT_EQ(operation->RemoteBackupDeviceDataDelete(&code), E_FAIL);
    ASSERT_EQ(operation->RemoteBackupDeviceData(&code), S_OK);
    ASSERT_EQ(operation->RemoteBackupDeviceDataDelete(&code), S_OK);
    // The memory card: a title of more than 32 ANSI bytes is refused before any request.
    const auto requests = plc->Requests(protocol::kMemoryCard);
    EXPECT_EQ(operation->CpuBackupToMemoryCardStart(0, 0, 0, 0, u"123456789012345678901234567890123", &code), E_FAIL);
    EXPECT_EQ(code, 0x10000025);
    EXPECT_EQ(plc->Requests(protocol::kMemoryCard), requests);
    EXPECT_EQ(operation->CpuBackupToMemoryCardStart(0, 0, 0, 0, u"title", &code), E_FAIL);  // not prepared
    EXPECT_EQ(code, PLC_COMM_CARD_STATE);
    ASSERT_EQ(operation->CpuBackupToMemoryCardPrepare(0, &code), S_OK);
    ASSERT_EQ(operation->CpuBackupToMemoryCardStart(0, 0, 0, 0, u"12345678901234567890123456789012", &code), S_OK);
    LONG bytes = -1;
    ASSERT_EQ(operation->CpuBackupToMemoryCardDataSizeRead(0, &bytes, &code), S_OK);
    EXPECT_GT(bytes, 0);  // what drive 0 holds: MAIN at least
    ASSERT_EQ(operation->CpuRestoreFromMemoryCard(&code), S_OK);
}

TEST_F(OperationTest, ANullPointerComesBeforeTheClosedSessionAndLeavesTheCode) {
    comm = Create();
    operation = As<ICTlOperation8>();
    LONG code = 5;
    EXPECT_EQ(operation->RemoteRun(nullptr, &code), E_POINTER);
    EXPECT_EQ(operation->KeywordFree32(0, u"F", 1, 0, u"k", nullptr, 0, &code), E_POINTER);
    EXPECT_EQ(operation->GetSfcDebugStatus(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &code),
              E_POINTER);
    EXPECT_EQ(code, 5);
    tagSTIREMOTESTATUS status{};
    WORD* list = reinterpret_cast<WORD*>(1);
    LONG size = 0, cycle = 0;
    const std::vector<std::function<HRESULT()>> calls = {
        [&] { return operation->RemoteRun(&status, &code); },
        [&] { return operation->KeywordSet(0, u"k", &code); },
        [&] { return operation->GetProgramList(&size, &list, &code); },
        [&] { return operation->SfcBlockRun(1, 0, &code); },
        [&] { return operation->UnitChangeConfirm2(&cycle, &code); },
        [&] { return operation->CpuRestoreFromMemoryCard(&code); },
        [&] { return operation->KeywordReset32(&code); },
    };
    for (std::size_t k = 0; k < calls.size(); ++k) {
        code = 0;
        EXPECT_EQ(calls[k](), E_FAIL) << k;
        EXPECT_EQ(code, 0x10000012) << k;
    }
    EXPECT_EQ(list, nullptr);  // the out pointer nulled before the session check
}

// The exact arguments against the recording communication library.
class OperationArgumentsTest : public TesselPcFixture {
protected:
    void SetUp() override {
        TesselPcFixture::SetUp();
        UseRecordingLibraries(false);
        recording = std::make_unique<Recording>();
        Open("127.0.0.1", static_cast<std::int32_t>(kType));
        recording->Clear();
        operation = As<ICTlOperation8>();
    }
    void TearDown() override {
        operation.Reset();
        comm.Reset();
        recording.reset();
        TesselPcFixture::TearDown();
    }
    std::string Calls() const { return recording->Calls(); }
    std::unique_ptr<Recording> recording;
    ComPtr<ICTlOperation8> operation;
};

TEST_F(OperationArgumentsTest, KeywordRegistTriesTheFileFormFirstAndFallsBackOnlyOnNotSupported) {
    recording->RecordText("KeywordRegist2", 3);
    recording->RecordText("KeywordRegist", 3);
    recording->RecordText("KeywordRegist", 5);
    LONG code = -1;
    recording->SetEntryResult("KeywordRegist2", kNotSupported);
    ASSERT_EQ(operation->KeywordRegist(0, u"MAIN", 1, u"old", u"new", 7, 2, &code), S_OK);
    EXPECT_EQ(Calls(), "KeywordRegist2(81,3,0,\"MAIN\",1,null,7,null)\nKeywordRegist(81,3,0,\"old\",7,\"new\")\n");
    // Any other first answer is final.
    recording->Clear();
    recording->SetEntryResult("KeywordRegist2", PLC_COMM_KEYWORD_MISMATCH);
    EXPECT_EQ(operation->KeywordRegist(0, u"MAIN", 1, u"old", u"new", 0, 0, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_KEYWORD_MISMATCH);
    EXPECT_EQ(Calls().find("KeywordRegist("), std::string::npos) << Calls();
    // Raised characters: the raw bytes in the file form, no plain form after it.
    recording->Clear();
    recording->RecordBytes("KeywordRegist2", 5, 3);
    recording->SetEntryResult("KeywordRegist2", kNotSupported);
    ASSERT_EQ(operation->KeywordRegist(0, u"MAIN", 1, u"\u0080\u00C0\u00DF", nullptr, 0, 0, &code), S_OK);
    EXPECT_NE(Calls().find(",1,80c0df,0,null)"), std::string::npos) << Calls();
    EXPECT_NE(Calls().find("KeywordRegist(81,1,0,null,0,null)"), std::string::npos) << Calls();
}

TEST_F(OperationArgumentsTest, KeywordSetSendsFourFfBytesOrTriesTheRaisedFormOnItsCode) {
    LONG code = -1;
    recording->RecordBytes("KeywordSetting", 3, 5);
    ASSERT_EQ(operation->KeywordSet(2, u"\u00FF\u00FF\u00FF\u00FF", &code), S_OK);
    EXPECT_EQ(Calls(), "KeywordSetting(81,4,2,ffffffff00)\n");
    recording->Clear();
    recording->RecordText("KeywordSetting", 3);
    recording->SetEntryResult("KeywordSetting", 0x01802017);
    EXPECT_EQ(operation->KeywordSet(2, u"abc", &code), E_FAIL);
    EXPECT_EQ(Calls(), "KeywordSetting(81,4,2,\"abc\")\nKeywordSetting(81,4,2,null)\n");
    recording->Clear();
    recording->RecordText("KeywordSetting", 3);
    recording->SetEntryResult("KeywordSetting", 0x01802017);
    EXPECT_EQ(operation->KeywordSet(2, u"\u0081\u0082", &code), E_FAIL);
    EXPECT_EQ(Calls(), "KeywordSetting(81,4,2,null)\nKeywordSetting(81,4,2,\"\x81\x82\")\n");
}

TEST_F(OperationArgumentsTest, TheThirtyTwoByteFormsCutAndPassNull) {
    LONG code = -1;
    recording->RecordBytes("KeywordRegist32", 6, 33);
    recording->RecordText("KeywordRegist32", 9);
    const std::u16string forty(40, u'!');
    ASSERT_EQ(operation->KeywordRegist32(0, u"F", 1, 0, forty.c_str(), nullptr, 0, nullptr, nullptr, 0, &code), S_OK);
    // The first 32 characters, every byte raised (0x21 + 0x60), and its terminator; B1 null: "".
    std::string expected;
    for (int k = 0; k < 32; ++k) expected += "81";
    EXPECT_NE(Calls().find("," + expected + "00,"), std::string::npos) << Calls();
    EXPECT_NE(Calls().find(",\"\","), std::string::npos) << Calls();
    recording->Clear();
    recording->RecordText("KeywordSetting32", 2);
    ASSERT_EQ(operation->KeywordSet32(u"a\u0081", nullptr, &code), S_OK);
    EXPECT_EQ(Calls(), "KeywordSetting32(81,4,\"a\x81\",null)\n");
}

TEST_F(OperationArgumentsTest, TheRemainingSlotsPassTheirArguments) {
    LONG code = -1;
    recording->RecordBytes("RemoteRun", 1, 22);
    tagSTIREMOTESTATUS status{1, 2, 3, 4, 5};
    ASSERT_EQ(operation->RemoteRun(&status, &code), S_OK);
    // {u32 22, u16 all stations, the status 2 as 3, the modes and the target}.
    EXPECT_EQ(Calls(),
              "RemoteRun(81,16000000"
              "0100"
              "03000000"
              "03000000"
              "04000000"
              "05000000)\n");
    recording->Clear();
    recording->RecordBytes("SfcBlockBreakRegist", 3, 4);
    LONG blocks[2] = {0x00010005, 3};
    ASSERT_EQ(operation->SfcBlockBreakRegist(2, blocks, 0, 0, &code), S_OK);
    ASSERT_EQ(operation->SfcBlockBreakFree(0, blocks, 0, 2, &code), S_OK);
    EXPECT_EQ(Calls(), "SfcBlockBreakRegist(81,1,2,05000300)\nSfcBlockBreakRegist(81,2,0,null)\n");
    recording->Clear();
    ASSERT_EQ(operation->SystemChange(1, 2, 1, &code), S_OK);
    ASSERT_EQ(operation->SystemChange(1, 2, 2, &code), S_OK);
    ASSERT_EQ(operation->UnitChangeRequest(3, 2, 1, &code), S_OK);
    ASSERT_EQ(operation->UnitChangeRequest(3, 1, 1, &code), S_OK);
    EXPECT_EQ(Calls(),
              "SystemChange(81,1,2,-1)\nSystemChange(81,1,2,128)\nRunChangeRequest(81,3,3,1)\n"
              "RunChangeRequest(81,3,-1,1)\n");
    // The memory card's title in a zero-filled 33-byte buffer.
    recording->Clear();
    recording->RecordBytes("CpuBackupToMemoryCardStart", 5, 33);
    ASSERT_EQ(operation->CpuBackupToMemoryCardStart(1, 2, 3, 4, u"AB", &code), S_OK);
    EXPECT_EQ(Calls(), "CpuBackupToMemoryCardStart(81,1,2,3,4,4142" + std::string(62, '0') + ")\n");
    // A program list of 12 bytes is 6 words.
    recording->Clear();
    recording->SetOut("ProgramListDataRead", 1, 12);
    LONG size = 0;
    WORD* list = nullptr;
    ASSERT_EQ(operation->GetProgramList(&size, &list, &code), S_OK);
    EXPECT_EQ(size, 6);
    CoTaskMemFree(list);
}

TEST_F(OperationArgumentsTest, AnActiveStepListBeyondTheBufferIsRefused) {
    LONG code = -1, count = 5;
    WORD* steps = reinterpret_cast<WORD*>(1);
    recording->SetOut("SfcActiveStepRead", 5, 0);
    ASSERT_EQ(operation->GetSfcActiveStep(0, u"S", 1, 0, &count, &steps, &code), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_NE(steps, nullptr);  // a zero-length array
    CoTaskMemFree(steps);
    recording->SetOut("SfcActiveStepRead", 5, 600);
    EXPECT_EQ(operation->GetSfcActiveStep(0, u"S", 1, 0, &count, &steps, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000017);
    EXPECT_EQ(steps, nullptr);
}

TEST_F(OperationArgumentsTest, EveryVersionOfTheChainIsOneObjectAndSlot57IsSlot31) {
    ComPtr<ICTlOperation3> three = comm.As<ICTlOperation3>();
    ComPtr<ICTlOperation8> eight = comm.As<ICTlOperation8>();
    ASSERT_NE(three.Get(), nullptr);
    EXPECT_EQ(static_cast<void*>(static_cast<ICTlOperation*>(three.Get())),
              static_cast<void*>(static_cast<ICTlOperation*>(eight.Get())));
    LONG code = -1;
    WORD data[2] = {1, 2};
    recording->RecordText("SkipRunRegist", 2);
    recording->RecordBytes("SkipRunRegist", 4, 4);
    ASSERT_EQ(three->SkipRunRegist2(u"F", 2, data, 0, &code), S_OK);
    ASSERT_EQ(eight->SkipRunRegist(u"F", 2, data, 0, &code), S_OK);
    const std::string calls = Calls();
    EXPECT_EQ(calls, "SkipRunRegist(81,1,\"F\",2,01000200)\nSkipRunRegist(81,1,\"F\",2,01000200)\n");
}

}  // namespace operation_test
}  // namespace twr::plcmw::test
