// Program and parameter transfer of the communication object as a client meets it: programs and
// parameters written in the common layout to a simulated PLC, read back, run, run-written and given
// new timer set values, the newer library entries withdrawn so the older ones take over; and the
// exact arguments against the recording communication library (with the own code converter, or the
// recording one where only the calls matter). The task memory handed out is freed here; leaks and
// double frees are the sanitizer build's to find.
#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/model/common_layout.h"
#include "outside/plc/model/layouts.h"
#include "outside/plc/model/program.h"
#include "recording_control.h"
#include "tesselpc_fixture.h"

namespace twr::plcmw::test {
namespace {

using com::ComPtr;
using plc::DeviceCode;
namespace protocol = plc::protocol;

constexpr LONG kNotSupported = PLC_COMM_NOT_SUPPORTED;
constexpr LONG kOutOfRange = 0x10000017;
constexpr std::uint32_t kType = 0x101;

// A program in the common layout from instruction-list text; with `first` and `steps` a part
// whose header names that step range.
std::vector<BYTE> Common(const std::string& text, bool whole = true, std::uint32_t first = 0, std::uint32_t steps = 0) {
    plc::CommonProgram program;
    std::string error;
    EXPECT_TRUE(plc::ParseProgram(text, program.program, error)) << error;
    if (!whole) {
        program.program.instructions.pop_back();  // the END the parser adds
        program.hasRange = first != 0 || steps != 0;
        program.firstStep = first;
        program.stepCount = steps;
    }
    program.form = 3;  // a list the ladder can draw, as the converter gives it back
    std::vector<BYTE> bytes;
    EXPECT_TRUE(plc::EncodeLayout(kType, program, bytes));
    return bytes;
}

std::string ProgramTextOf(const std::vector<std::uint8_t>& layout) {
    plc::Program p;
    return plc::DecodeProgram(layout, p) ? plc::ProgramText(p) : "(not a program)";
}

class ProgramTransferTest : public TesselPcFixture {
protected:
    // A running stepped PLC of type 0x101 with `text` loaded, and the session open.
    void OpenRunning(const std::string& text) {
        OpenPlc(kType);
        std::string error;
        ASSERT_TRUE(plc->LoadProgram(text, error)) << error;
        plc->SetState(plc::PlcRunMode::Run);
    }
    LONG Write(LONG start, LONG steps, std::vector<BYTE> common, LONG status = 0) {
        LONG code = -1;
        As<ICTlProgram3>()->ProgramWrite(0, u"MAIN", start, steps, static_cast<LONG>(common.size()), common.data(), 0,
                                         status, &code);
        return code;
    }
    std::vector<BYTE> Read(LONG start = 0, LONG steps = -1) {
        LONG size = 0, code = -1;
        BYTE* data = nullptr;
        EXPECT_EQ(As<ICTlProgram3>()->ProgramRead(0, u"MAIN", start, steps, &size, &data, &code), S_OK)
            << std::hex << code;
        std::vector<BYTE> bytes;
        if (data) bytes.assign(data, data + size);
        CoTaskMemFree(data);
        return bytes;
    }
    std::int64_t After(std::uint32_t ms, DeviceCode code, std::uint32_t number) {
        plc->StepClock(ms);
        return plc->Get(code, number);
    }
    std::string Stored() {
        std::vector<std::uint8_t> bytes;
        std::lock_guard<std::mutex> hold(plc->FieldLock());
        return plc->Stores().File(0, "MAIN", plc::kProgramFileType, bytes) ? ProgramTextOf(bytes) : "(none)";
    }
};

TEST_F(ProgramTransferTest, AWrittenProgramReadsBackAndRunsFromTheNextRun) {
    OpenRunning("LD X0\nOUT Y0\nEND\n");
    const std::vector<BYTE> program = Common("LD X1\nOUT Y0\nEND\n");
    ASSERT_EQ(Write(0, -1, program), 0);
    EXPECT_EQ(Read(), program);                   // the same common bytes
    EXPECT_EQ(Stored(), "LD X1\nOUT Y0\nEND\n");  // the PLC holds its own layout
    plc->Set(DeviceCode::X, 0, 1);
    EXPECT_EQ(After(20, DeviceCode::Y, 0), 1);  // still the old program in this RUN
    plc->SetState(plc::PlcRunMode::Stop);
    plc->SetState(plc::PlcRunMode::Run);
    EXPECT_EQ(After(20, DeviceCode::Y, 0), 0);
    plc->Set(DeviceCode::X, 1, 1);
    EXPECT_EQ(After(20, DeviceCode::Y, 0), 1);
    // A person's load through the control is what a client reads back.
    std::string error;
    ASSERT_TRUE(plc->LoadProgram("LD X2\nOUT Y1\nEND\n", error)) << error;
    EXPECT_EQ(Read(), Common("LD X2\nOUT Y1\nEND\n"));
    // A part by its step range: the common header names the steps.
    const std::vector<BYTE> part = Read(1, 1);
    plc::CommonProgram decoded;
    ASSERT_TRUE(plc::DecodeLayout(part.data(), static_cast<std::int64_t>(part.size()), decoded));
    EXPECT_TRUE(decoded.hasRange);
    EXPECT_EQ(decoded.firstStep, 1u);
    EXPECT_EQ(plc::ProgramText(decoded.program), "OUT Y1\n");
}

TEST_F(ProgramTransferTest, AWholeWriteTakesTheNewerEntryAndFallsBackWhenItIsWithdrawn) {
    OpenRunning("LD X0\nOUT Y0\nLD X1\nOUT Y1\nLD X2\nOUT Y2\nEND\n");
    ASSERT_EQ(Write(0, -1, Common("LD X0\nOUT Y3\nEND\n")), 0);
    EXPECT_EQ(plc->Requests(protocol::kProgramWriteStatus), 1u);
    EXPECT_EQ(plc->Requests(protocol::kProgramWrite), 0u);
    // A part: the older entry at once; it replaces the steps it names.
    ASSERT_EQ(Write(0, -1, Common("LD X0\nOUT Y0\nLD X1\nOUT Y1\nLD X2\nOUT Y2\nEND\n")), 0);
    ASSERT_EQ(Write(5, 1, Common("OUT Y7\n", false, 5, 1)), 0);
    EXPECT_EQ(plc->Requests(protocol::kProgramWriteStatus), 2u);
    EXPECT_EQ(plc->Requests(protocol::kProgramWrite), 1u);
    EXPECT_EQ(Stored(), "LD X0\nOUT Y0\nLD X1\nOUT Y1\nLD X2\nOUT Y7\nEND\n");
    // The newer entry withdrawn: the older one after it, and the program runs at the next RUN.
    plc->Withdraw(protocol::kProgramWriteStatus, true);
    ASSERT_EQ(Write(0, -1, Common("LD X4\nOUT Y4\nEND\n")), 0);
    EXPECT_EQ(plc->Requests(protocol::kProgramWrite), 2u);
    plc->SetState(plc::PlcRunMode::Stop);
    plc->SetState(plc::PlcRunMode::Run);
    plc->Set(DeviceCode::X, 4, 1);
    EXPECT_EQ(After(20, DeviceCode::Y, 4), 1);
}

TEST_F(ProgramTransferTest, ARunWriteFallsBackToTheOldestEntryAndTakesEffectInTheNextScans) {
    OpenRunning("LD X0\nOUT Y0\nEND\n");
    plc->Withdraw(protocol::kRunWriteStatus, true);
    plc->Withdraw(protocol::kRunWriteTable, true);
    auto program = As<ICTlProgram3>();
    std::vector<BYTE> before = Common("LD X0\n", false), after = Common("LD X1\n", false);
    tagSTITCSETSTATUSTABLE table{};
    LONG code = -1;
    ASSERT_EQ(program->ProgramRunWrite(0, u"MAIN", 0, static_cast<LONG>(before.size()), before.data(),
                                       static_cast<LONG>(after.size()), after.data(), 0, 0, 0, &table, 0, 0, 0, &code),
              S_OK)
        << std::hex << code;
    EXPECT_EQ(plc->Requests(protocol::kRunWriteStatus), 1u);
    EXPECT_EQ(plc->Requests(protocol::kRunWriteTable), 1u);
    EXPECT_EQ(plc->Requests(protocol::kRunWrite), 1u);
    EXPECT_EQ(plc->State(), plc::PlcRunMode::Run);
    plc->Set(DeviceCode::X, 1, 1);
    EXPECT_EQ(After(20, DeviceCode::Y, 0), 1);  // without a STOP
    EXPECT_EQ(Stored(), "LD X1\nOUT Y0\nEND\n");
    // A pre-change code the program does not hold there changes nothing.
    EXPECT_EQ(program->ProgramRunWrite(0, u"MAIN", 0, static_cast<LONG>(before.size()), before.data(),
                                       static_cast<LONG>(after.size()), after.data(), 0, 0, 0, &table, 0, 0, 0, &code),
              E_FAIL);
    EXPECT_EQ(code, PLC_COMM_PROGRAM_MISMATCH);
    EXPECT_EQ(Stored(), "LD X1\nOUT Y0\nEND\n");
}

TEST_F(ProgramTransferTest, ATimerSetValueWrittenIsReadBackAndTimesTheContact) {
    OpenRunning("LD X0\nOUT T0 K10\nLD T0\nOUT Y0\nEND\n");
    auto program = As<ICTlProgram3>();
    constexpr LONG kTimer = static_cast<LONG>(DeviceCode::TN);
    WORD value = 20, read[1] = {0xFFFF};
    LONG code = -1;
    ASSERT_EQ(program->TCSetValueWrite(kTimer, 0, 0, 1, &value, &code), S_OK) << std::hex << code;
    ASSERT_EQ(program->TCSetValueRead(kTimer, 0, 0, 1, read, &code), S_OK) << std::hex << code;
    EXPECT_EQ(read[0], 20);
    plc->Set(DeviceCode::X, 0, 1);
    EXPECT_EQ(After(1900, DeviceCode::Y, 0), 0);
    EXPECT_EQ(After(200, DeviceCode::Y, 0), 1);
    // A timer no OUT drives: the model's code, and the read's first word is cleared.
    read[0] = 7;
    EXPECT_EQ(program->TCSetValueRead(kTimer, 5, 0, 1, read, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NO_SET_VALUE);
    EXPECT_EQ(read[0], 0);
}

// The random set-value write names each coil by its step and sends the first M-code bytes of its
// set-value codes: the general module's form on 0x101, the KD form after "not supported" on 0x201.
TEST_F(ProgramTransferTest, ARandomSetValueWriteChangesTheCoilItNamesInTheRunningProgram) {
    for (const std::uint32_t cpu : {0x101u, 0x201u}) {
        SCOPED_TRACE(cpu);
        OpenPlc(cpu);
        std::string error;
        ASSERT_TRUE(plc->LoadProgram("LD X0\nOUT T0 K10\nLD T0\nOUT Y0\nEND\n", error)) << error;
        plc->SetState(plc::PlcRunMode::Run);
        const auto code = [&](const std::string& text) {
            plc::CommonProgram p;
            std::string e;
            EXPECT_TRUE(plc::ParseProgram(text, p.program, e)) << e;
            std::vector<BYTE> bytes;
            EXPECT_TRUE(plc::EncodeLayout(cpu, p, bytes));
            return bytes;
        };
        std::vector<BYTE> before = code("OUT T0 K10\n"), after = code("OUT T0 K20\n");
        tagSTITCSETVALUENAME entry{};
        entry.stIStepName.dwSequenceStepNumber = 0;
        entry.lOffsetStep = 1;  // the coil is the instruction after LD X0
        entry.lpcPreTCCode = before.data();
        entry.lPreSize = static_cast<LONG>(before.size());
        entry.lpcChgTCCode = after.data();
        entry.lChgSize = static_cast<LONG>(after.size());
        auto program = As<ICTlProgram3>();
        LONG result = -1;
        ASSERT_EQ(program->TCSetValueRandomWrite(0, u"MAIN", 1, &entry, &result), S_OK) << std::hex << result;
        EXPECT_EQ(plc->Requests(protocol::kRandomRunWrite), 1u);  // 0x201 lacks it: "not supported"
        EXPECT_EQ(plc->Requests(protocol::kRandomRunWriteKD), cpu == 0x201 ? 1u : 0u);
        EXPECT_EQ(Stored(), "LD X0\nOUT T0 K20\nLD T0\nOUT Y0\nEND\n");
        plc->Set(DeviceCode::X, 0, 1);
        EXPECT_EQ(After(1900, DeviceCode::Y, 0), 0);  // without a STOP: the new set value times it
        EXPECT_EQ(After(200, DeviceCode::Y, 0), 1);
        // The same write again: the pre-change code is no longer what the coil holds.
        EXPECT_EQ(program->TCSetValueRandomWrite(0, u"MAIN", 1, &entry, &result), E_FAIL);
        EXPECT_EQ(result, PLC_COMM_PROGRAM_MISMATCH);
        // A step that holds no coil.
        entry.lOffsetStep = 0;
        EXPECT_EQ(program->TCSetValueRandomWrite(0, u"MAIN", 1, &entry, &result), E_FAIL);
        EXPECT_EQ(result, PLC_COMM_NO_SET_VALUE);
        EXPECT_EQ(Stored(), "LD X0\nOUT T0 K20\nLD T0\nOUT Y0\nEND\n");
        comm.Reset();
    }
}

TEST_F(ProgramTransferTest, TheMicroCodeAreaIsReadToItsEndAndAStartBeyondItIsRefused) {
    OpenPlc(kType);
    auto program = As<ICTlProgram3>();
    std::vector<BYTE> area(100);
    for (std::size_t i = 0; i < area.size(); ++i) area[i] = static_cast<BYTE>(i * 3);
    LONG code = -1, size = 0;
    ASSERT_EQ(program->MiconProgramWrite(0, 0, 100, area.data(), &code), S_OK) << std::hex << code;
    BYTE* data = nullptr;
    ASSERT_EQ(program->MiconProgramRead(0, 16, -1, &size, &data, &code), S_OK) << std::hex << code;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<BYTE>(data, data + size), std::vector<BYTE>(area.begin() + 16, area.end()));
    CoTaskMemFree(data);
    data = reinterpret_cast<BYTE*>(1);
    EXPECT_EQ(program->MiconProgramRead(0, 120, -1, &size, &data, &code), E_FAIL);
    EXPECT_EQ(code, kOutOfRange);
    EXPECT_EQ(data, nullptr);
}

TEST_F(ProgramTransferTest, ASignalWriteSendsTheTableOfTheCodeTheLibraryChecks) {
    OpenRunning("LD X0\nOUT Y0\nEND\n");
    auto program = As<ICTlProgram3>();
    std::vector<BYTE> common = Common("LD X3\nOUT Y3\nLD X4\nOUT Y4\nEND\n");
    LONG code = -1;
    ASSERT_EQ(
        program->ProgramWriteSignal(0, u"MAIN", 0, -1, static_cast<LONG>(common.size()), common.data(), 0, 2, 9, &code),
        S_OK)
        << std::hex << code;
    EXPECT_EQ(Stored(), "LD X3\nOUT Y3\nLD X4\nOUT Y4\nEND\n");
}

TEST_F(ProgramTransferTest, AnSfcProgramReadsBackWithItsChartAndTakesARunWriteOfItsCode) {
    OpenPlc(kType);
    auto program = As<ICTlProgram3>();
    plc::CommonProgram sfc;
    std::string error;
    ASSERT_TRUE(plc::ParseProgram("LD X0\nOUT Y0\nLD X1\nOUT Y1\nEND\n", sfc.program, error)) << error;
    sfc.form = plc::kFormSfc;
    sfc.programType = 1;
    sfc.section = {9, 8, 7, 6};
    std::vector<BYTE> common;
    ASSERT_TRUE(plc::EncodeLayout(kType, sfc, common));
    LONG code = -1, size = 0;
    ASSERT_EQ(program->SfcProgramWrite(0, u"SFC1", 0, -1, static_cast<LONG>(common.size()), common.data(), 0, 0, &code),
              S_OK)
        << std::hex << code;
    // The run-write of the sequence at step 2: LD X1 becomes LD X2.
    std::vector<BYTE> before = Common("LD X1\n", false), after = Common("LD X2\n", false);
    tagSTITCSETSTATUSTABLE table{};
    ASSERT_EQ(
        program->SfcProgramRunWrite(0, u"SFC1", 0, 0, 2, static_cast<LONG>(before.size()), before.data(),
                                    static_cast<LONG>(after.size()), after.data(), 0, 0, 0, &table, 0, 0, 0, &code),
        S_OK)
        << std::hex << code;
    BYTE* data = nullptr;
    ASSERT_EQ(program->SfcProgramRead(0, u"SFC1", 0, -1, &size, &data, &code), S_OK) << std::hex << code;
    ASSERT_NE(data, nullptr);
    plc::CommonProgram back;
    ASSERT_TRUE(plc::DecodeLayout(data, size, back));
    CoTaskMemFree(data);
    EXPECT_EQ(back.form, plc::kFormSfc);
    EXPECT_EQ(back.section, sfc.section);
    EXPECT_EQ(plc::ProgramText(back.program), "LD X0\nOUT Y0\nLD X2\nOUT Y1\nEND\n");
}

TEST_F(ProgramTransferTest, TheSignalRunWritesCarryTheTablesOfTheirCodes) {
    OpenRunning("LD X0\nOUT Y0\nLD X1\nOUT Y1\nEND\n");
    auto program = As<ICTlProgram3>();
    std::vector<BYTE> before = Common("LD X0\n", false), after = Common("LD X5\n", false);
    tagSTITCSETSTATUSTABLE table{};
    LONG code = -1;
    ASSERT_EQ(program->ProgramRunWriteSignal(0, u"MAIN", 0, static_cast<LONG>(before.size()), before.data(),
                                             static_cast<LONG>(after.size()), after.data(), 0, 0, 0, &table, 0, 0, 0, 4,
                                             &code),
              S_OK)
        << std::hex << code;
    // Two blocks, their changed codes' table joined: X1's rung and X5's back to X0.
    std::vector<BYTE> pre1 = Common("LD X1\n", false), chg1 = Common("LD X6\n", false);
    std::vector<BYTE> pre2 = Common("LD X5\n", false), chg2 = Common("LD X0\nAND X7\n", false);
    tagSTIRUNWRITEBLOCKS blocks[2] = {};
    blocks[0].stStepName.dwSequenceStepNumber = 2;
    blocks[0].lPreSize = static_cast<LONG>(pre1.size());
    blocks[0].lpcPreCode = pre1.data();
    blocks[0].lChgSize = static_cast<LONG>(chg1.size());
    blocks[0].lpcChgCode = chg1.data();
    blocks[1].lPreSize = static_cast<LONG>(pre2.size());
    blocks[1].lpcPreCode = pre2.data();
    blocks[1].lChgSize = static_cast<LONG>(chg2.size());
    blocks[1].lpcChgCode = chg2.data();
    ASSERT_EQ(program->ProgramBlockRunWriteSignal(0, u"MAIN", 2, blocks, 0, 0, 0, 4, &code), S_OK) << std::hex << code;
    EXPECT_EQ(Stored(), "LD X0\nAND X7\nOUT Y0\nLD X6\nOUT Y1\nEND\n");
}

TEST_F(ProgramTransferTest, ParametersWrittenTakeEffectAtThePowerCycle) {
    OpenRunning("LD X0\nOUT Y0\nEND\n");
    auto parameter = As<ICTlParameter>();
    // Common items {u16 kind, u16 length, data}: the PLC name and RUN at power-on 0.
    std::vector<BYTE> items = {1, 0, 16, 0, 'L', 'I', 'N', 'E', '2'};
    items.resize(4 + 16);
    for (BYTE b : {4, 0, 1, 0, 0}) items.push_back(b);
    LONG code = -1;
    ASSERT_EQ(parameter->ParameterWrite(5, 0, u"PARAM", static_cast<LONG>(items.size()), items.data(), &code), S_OK)
        << std::hex << code;
    LONG size = 0;
    BYTE* data = nullptr;
    ASSERT_EQ(parameter->ParameterRead(5, 0, u"PARAM", &size, &data, &code), S_OK) << std::hex << code;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<BYTE>(data, data + size), items);
    CoTaskMemFree(data);
    // A parameter block by its kind: the PLC name's 16 bytes.
    ASSERT_EQ(parameter->GetBlockData(0, u"PARAM", 1, &size, &data, &code), S_OK) << std::hex << code;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), static_cast<std::size_t>(size)),
              std::string("LINE2", 5) + std::string(11, '\0'));
    CoTaskMemFree(data);
    EXPECT_EQ(parameter->ParameterSearch(0, 0, u"PARAM", &code), S_OK);
    EXPECT_EQ(parameter->ParameterSearch(0, 0, u"OTHER", &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NO_FILE);
    EXPECT_EQ(plc->State(), plc::PlcRunMode::Run);  // nothing before the power cycle
    EXPECT_EQ(simulator->Control("power plc1"), "ok STOP");
    EXPECT_EQ(plc->State(), plc::PlcRunMode::Stop);
    tagSTIPARAMETERINFORMATION information{};
    ASSERT_EQ(parameter->GetParameterInformation(&information, &code), S_OK) << std::hex << code;
    EXPECT_EQ(information.lDeviceRSize, 2 * 32768);
    EXPECT_GT(information.lMainProgramSize, 16);
    // The parameters in effect are in the PLC's memory where the address reply says.
    tagSTIPARAMETERADDRESS address{};
    ASSERT_EQ(parameter->GetParameterAddress(&address, &code), S_OK) << std::hex << code;
    ASSERT_NE(address.lParameterAddress, 0);
    BYTE header[8] = {};
    ASSERT_EQ(As<ICTlMemory>()->MemoryRead(address.lParameterAddress, 8, &size, header, &code), S_OK);
    EXPECT_EQ(header[2], 2);  // two items
}

TEST_F(ProgramTransferTest, AnItemOfAnUnknownKindIsReadWithTheConvertersWarning) {
    OpenPlc(kType);
    auto parameter = As<ICTlParameter>();
    const std::vector<BYTE> items = {0x40, 0, 2, 0, 7, 9};  // kind 0x40 the model does not know
    LONG code = -1, size = 0;
    ASSERT_EQ(parameter->BoardParameterWrite(4, 3, u"ANY", static_cast<LONG>(items.size()),
                                             const_cast<BYTE*>(items.data()), &code),
              S_OK)
        << std::hex << code;
    BYTE* data = nullptr;
    // Type 4 is the board's type 1, whatever drive and name are given.
    ASSERT_EQ(parameter->BoardParameterRead(1, 7, u"OTHER", &size, &data, &code), S_OK);
    EXPECT_EQ(code, 0x04074112);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<BYTE>(data, data + size), items);
    CoTaskMemFree(data);
    EXPECT_EQ(parameter->GetBlockData(0, nullptr, 0x2000, &size, &data, &code), E_POINTER);
}

TEST_F(ProgramTransferTest, TheMethodsNeedTheOpenSessionButTheMicroCodeOnesAndSetVersion) {
    comm = Create();
    auto program = As<ICTlProgram3>();
    LONG code = -1, size = 0, offset = 0;
    BYTE* data = nullptr;
    EXPECT_EQ(program->ProgramRead(0, u"MAIN", 0, -1, &size, &data, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000012);
    EXPECT_EQ(program->GetProgramErrorOffset(&offset, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000012);
    EXPECT_EQ(program->ProgramSearch(0, nullptr, &code), E_POINTER);
    LONG versions[2] = {3, 4};
    EXPECT_EQ(program->SetVersion(2, versions, &code), S_OK);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(program->SetVersion(0, versions, &code), E_FAIL);
    EXPECT_EQ(code, kOutOfRange);
}

// ---- the exact arguments, against the recording communication library

class ProgramArgumentsTest : public TesselPcFixture {
protected:
    // The recording library, with the own converter opened for `kType` (or the recording one).
    void OpenRecording(bool recordingConverter = false) {
        UseRecordingLibraries(recordingConverter);
        recording = std::make_unique<Recording>();
        Open("127.0.0.1", static_cast<std::int32_t>(kType));
        recording->Clear();
    }
    void TearDown() override {
        comm.Reset();
        recording.reset();
        TesselPcFixture::TearDown();
    }
    bool Called(const std::string& what) const { return recording->Calls().find(what) != std::string::npos; }
    std::unique_ptr<Recording> recording;
};

TEST_F(ProgramArgumentsTest, TheWriteEntriesAndTheirFallbacks) {
    OpenRecording();
    auto program = As<ICTlProgram3>();
    std::vector<BYTE> whole = Common("LD X0\nOUT Y0\nEND\n"), rung = Common("LD X0\n", false);
    LONG code = -1;
    // A whole write with status 2: ProgramWrite2 with the mapped status 3 and no fallback.
    ASSERT_EQ(program->ProgramWrite(2, u"MAIN", 0, -1, static_cast<LONG>(whole.size()), whole.data(), 7, 2, &code),
              S_OK);
    EXPECT_TRUE(Called(",0,-1,7,3)")) << recording->Calls();
    EXPECT_FALSE(Called("ProgramWrite(")) << recording->Calls();
    // The run-write: each generation only after "not supported"; the last one's answer.
    recording->Clear();
    recording->SetEntryResult("ProgramRunWrite3", kNotSupported);
    recording->SetEntryResult("ProgramRunWrite2", kNotSupported);
    recording->SetEntryResult("ProgramRunWrite", 0x01808099);
    recording->RecordBytes("ProgramRunWrite2", 10, 4 + 12);
    tagSTITCSETSTATUSTABLE table{0x15, 3, 1};
    EXPECT_EQ(program->ProgramRunWrite(0, u"MAIN", 4, static_cast<LONG>(rung.size()), rung.data(),
                                       static_cast<LONG>(rung.size()), rung.data(), 1, 9, 1, &table, 0, 0, 0, &code),
              E_FAIL);
    EXPECT_EQ(code, 0x01808099);
    const std::string calls = recording->Calls();
    EXPECT_NE(calls.find("ProgramRunWrite3("), std::string::npos) << calls;
    EXPECT_NE(calls.find(",1,9,01000000150000000300000001000000)"), std::string::npos) << calls;
    EXPECT_NE(calls.find("ProgramRunWrite(81,0,"), std::string::npos) << calls;
    // A table count whose bytes do not fit is refused before any call.
    recording->Clear();
    EXPECT_EQ(
        program->ProgramRunWrite(0, u"MAIN", 0, static_cast<LONG>(rung.size()), rung.data(),
                                 static_cast<LONG>(rung.size()), rung.data(), 0, 0, 0x7FFFFFFF, &table, 0, 0, 0, &code),
        E_OUTOFMEMORY);
    EXPECT_EQ(code, 0x10000011);
    EXPECT_FALSE(Called("ProgramRunWrite")) << recording->Calls();
}

TEST_F(ProgramArgumentsTest, TheRandomSetValueWriteTriesTheKdFormOnlyAfterNotSupported) {
    OpenRecording();
    auto program = As<ICTlProgram3>();
    std::vector<BYTE> before = Common("LD X0\nOUT T0 K10\nEND\n"), after = Common("LD X0\nOUT T0 K20\nEND\n");
    tagSTITCSETVALUENAME entry{};
    entry.lpcPreTCCode = before.data();
    entry.lPreSize = static_cast<LONG>(before.size());
    entry.lpcChgTCCode = after.data();
    entry.lChgSize = static_cast<LONG>(after.size());
    LONG code = -1;
    recording->SetEntryResult("ProgramRandomRunWrite", kNotSupported);
    recording->RecordBytes("ProgramRandomRunWriteKD", 4, 34);
    EXPECT_EQ(program->TCSetValueRandomWrite(0, u"MAIN", 1, &entry, &code), S_OK) << std::hex << code;
    EXPECT_TRUE(Called("ProgramRandomRunWrite(")) << recording->Calls();
    EXPECT_TRUE(Called("ProgramRandomRunWriteKD(")) << recording->Calls();
    // A code the converter refuses ends the write with its code, without the KD form.
    recording->Clear();
    recording->SetEntryResult("ProgramRandomRunWrite", kNotSupported);
    BYTE broken[4] = {1, 2, 3, 4};
    entry.lpcChgTCCode = broken;
    entry.lChgSize = 4;
    EXPECT_EQ(program->TCSetValueRandomWrite(0, u"MAIN", 1, &entry, &code), E_FAIL);
    EXPECT_EQ(static_cast<std::uint32_t>(code) >> 16, 0x0401u);  // the converter's
    EXPECT_EQ(recording->Calls(), "");
}

TEST_F(ProgramArgumentsTest, SignalTablesAndTheMicroCodeSizeOfAnSfcWrite) {
    OpenRecording();
    auto program = As<ICTlProgram3>();
    std::vector<BYTE> whole = Common("LD X0\nOUT Y0\nEND\n");
    LONG code = -1;
    // Status 0: an empty table and both values 0.
    ASSERT_EQ(
        program->ProgramWriteSignal(0, u"MAIN", 0, -1, static_cast<LONG>(whole.size()), whole.data(), 0, 0, 5, &code),
        S_OK);
    EXPECT_TRUE(Called(",0,-1,0,1,5,0,null,0,0)")) << recording->Calls();
    // Status 2: the table of the code after the header and its block (one chunk here).
    recording->Clear();
    recording->RecordBytes("ProgramWriteSignal", 11, 2);
    ASSERT_EQ(
        program->ProgramWriteSignal(0, u"MAIN", 0, -1, static_cast<LONG>(whole.size()), whole.data(), 0, 2, 5, &code),
        S_OK);
    plc::CommonProgram decoded;
    ASSERT_TRUE(plc::DecodeLayout(whole.data(), static_cast<std::int64_t>(whole.size()), decoded));
    std::uint16_t sum = 0;
    for (std::uint8_t b : plc::EncodeStream(decoded.program)) sum = static_cast<std::uint16_t>(sum + b);
    char expected[16];
    std::snprintf(expected, sizeof expected, ",1,%02x%02x,1,", sum & 0xFF, sum >> 8);
    EXPECT_TRUE(Called(expected)) << recording->Calls() << " " << expected;
    // The SFC write: a micro-code read answering "not supported" gives the size 0, not the drive.
    recording->Clear();
    recording->SetEntryResult("MiconProgramRead", kNotSupported);
    recording->RecordBytes("SfcProgramWriteEx", 4, 20);
    plc::CommonProgram sfc;
    std::string error;
    ASSERT_TRUE(plc::ParseProgram("LD X0\nOUT Y0\nEND\n", sfc.program, error));
    sfc.form = plc::kFormSfc;
    sfc.programType = 1;
    sfc.section = {1, 2, 3};
    std::vector<BYTE> sfcBytes;
    ASSERT_TRUE(plc::EncodeLayout(kType, sfc, sfcBytes));
    ASSERT_EQ(
        program->SfcProgramWrite(3, u"SFC", 0, -1, static_cast<LONG>(sfcBytes.size()), sfcBytes.data(), 0, 0, &code),
        S_OK)
        << std::hex << code;
    const std::string calls = recording->Calls();
    const auto at = calls.find("SfcProgramWriteEx(81,3,");
    ASSERT_NE(at, std::string::npos) << calls;
    EXPECT_NE(calls.find("00000000,0,-1,0,1)", at), std::string::npos) << calls;  // the last u32: size 0
    // A micro-code block shorter than its own item count says: refused before the library.
    recording->Clear();
    BYTE block[20] = {2, 0, 0, 0};
    tagSTITCSETSTATUSTABLE table{};
    EXPECT_EQ(program->MiconProgramRunWrite(1, 2, 3, 4, 20, block, 20, block, 0, &table, &code), E_FAIL);
    EXPECT_EQ(code, kOutOfRange);
    EXPECT_EQ(recording->Calls(), "");
}

TEST_F(ProgramArgumentsTest, TheParameterTypesAreRemappedBeforeTheLibrary) {
    OpenRecording();
    auto parameter = As<ICTlParameter>();
    recording->RecordText("ParameterWrite2", 2);
    recording->RecordBytes("ParameterWrite2", 5, 2);
    const std::vector<BYTE> items = {3, 0, 2, 0, 200, 0};  // the watchdog, 200 ms
    LONG code = -1;
    ASSERT_EQ(parameter->ParameterWrite(5, 1, u"PARAM", static_cast<LONG>(items.size()),
                                        const_cast<BYTE*>(items.data()), &code),
              S_OK);
    // Converted with 5 (the block of the PLC's type 0), written with 0.
    EXPECT_TRUE(Called("ParameterWrite2(81,1,\"PARAM\",0,14,0000)")) << recording->Calls();
    recording->Clear();
    recording->RecordText("ParameterRead2", 2);
    LONG size = 0;
    BYTE* data = nullptr;
    // The reads: with 0 and 1; the recording library has no data, so nothing is handed out.
    EXPECT_EQ(parameter->ParameterRead(5, 1, u"PARAM", &size, &data, &code), E_OUTOFMEMORY);
    EXPECT_EQ(parameter->BoardParameterRead(4, 1, u"PARAM", &size, &data, &code), E_OUTOFMEMORY);
    EXPECT_EQ(data, nullptr);
    EXPECT_TRUE(Called("ParameterRead2(81,1,\"PARAM\",0,")) << recording->Calls();
    EXPECT_TRUE(Called("BoardParameterRead(81,1,")) << recording->Calls();
}

TEST_F(ProgramArgumentsTest, SetVersionIsAppliedAtOnceToASetUpConverterElseAtTheNextOpen) {
    UseRecordingLibraries(true);
    recording = std::make_unique<Recording>();
    void* module = dlopen(TWR_RECORDING_CONV, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr);
    auto calls = reinterpret_cast<const char* (*)()>(dlsym(module, "PlcRecConvCalls"));
    auto clear = reinterpret_cast<void (*)()>(dlsym(module, "PlcRecConvClear"));
    comm = Create();
    auto program = As<ICTlProgram3>();
    clear();
    LONG versions[2] = {1, 2}, code = -1;
    ASSERT_EQ(program->SetVersion(2, versions, &code), S_OK);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(std::string(calls()).find("SetVersion"), std::string::npos) << calls();
    tagSTIECMOPEN r = Record("127.0.0.1", static_cast<std::int32_t>(kType));
    ASSERT_EQ(comm->Open(&r, &code), S_OK);
    EXPECT_NE(std::string(calls()).find("SetVersion"), std::string::npos) << calls();
    clear();
    ASSERT_EQ(program->SetVersion(1, versions, &code), S_OK);
    EXPECT_NE(std::string(calls()).find("SetVersion"), std::string::npos) << calls();
    clear();
    dlclose(module);
}

}  // namespace
}  // namespace twr::plcmw::test
