// The CPU system chain of the communication object as a client meets it: the simulated PLC's
// identity, calendar clock, error log and breakdown history in the common layout, status and scan
// times, memory clear, supported functions and power units, and the exact arguments against the
// recording libraries. Task memory handed out is freed here; leaks are the sanitizer build's.
#include <dlfcn.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/model/devices.h"
#include "outside/plc/model/protocol.h"
#include "recording_control.h"
#include "tesselpc_fixture.h"

namespace twr::plcmw::test {
namespace cpu_system_test {

using com::ComPtr;

std::uint32_t Get16(const BYTE* b) { return b[0] | static_cast<std::uint32_t>(b[1]) << 8; }
std::uint32_t Get32(const BYTE* b) { return Get16(b) | Get16(b + 2) << 16; }

class CpuSystemTest : public TesselPcFixture {
protected:
    ComPtr<ICTlCpuSystem6> Cpu() { return As<ICTlCpuSystem6>(); }
    std::vector<BYTE> Take(BYTE* data, LONG size) {
        std::vector<BYTE> bytes;
        if (data) bytes.assign(data, data + size);
        CoTaskMemFree(data);
        return bytes;
    }
    std::string Control(const std::string& line) { return simulator->Control(line); }
    tagSTICPUTIME Clock() {
        tagSTICPUTIME t{};
        LONG code = -1;
        EXPECT_EQ(Cpu()->GetClockData(&t, &code), S_OK) << std::hex << code;
        return t;
    }
};

TEST_F(CpuSystemTest, CheckCpuTypeGivesTheNameAndTheExtendedCode) {
    for (const std::uint32_t type : {0x41u, 0x101u}) {
        OpenPlc(type);
        LONG about = 0, size = -1, code = -1;
        WORD* words = reinterpret_cast<WORD*>(&size);
        LPWSTR name = nullptr;
        ASSERT_EQ(Cpu()->CheckCPUType(0, &about, &size, &words, &name, &code), S_OK) << std::hex << code;
        EXPECT_EQ(about, static_cast<LONG>(type));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(std::u16string(name), type == 0x41 ? u"SIM-A41" : u"SIM-B101");
        if (type == 0x41) {
            EXPECT_EQ(size, 0);
            EXPECT_EQ(words, nullptr);
        } else {
            ASSERT_EQ(size, 3);
            ASSERT_NE(words, nullptr);
            EXPECT_EQ(std::vector<WORD>(words, words + 3), (std::vector<WORD>{0x0101, 0x0002, 0x0010}));
        }
        CoTaskMemFree(words);
        CoTaskMemFree(name);
        comm.Reset();
    }
}

TEST_F(CpuSystemTest, TheClockSetReadsBackAndRunsOnAnImpossibleDateChangesNothing) {
    OpenPlc(0x101);
    tagSTICPUTIME set{2024, 2, 29, 0, 10, 20, 30};
    LONG code = -1;
    ASSERT_EQ(Cpu()->SetClockData(&set, 0, 0, &code), S_OK) << std::hex << code;
    tagSTICPUTIME t = Clock();
    EXPECT_EQ(t.wYear, 2024);
    EXPECT_EQ(t.wMonth, 2);
    EXPECT_EQ(t.wDay, 29);
    EXPECT_EQ(t.wDayOfWeek, 4);  // a Thursday
    EXPECT_EQ(t.wHour, 10);
    EXPECT_EQ(t.wMinute, 20);
    EXPECT_EQ(t.wSecond, 30);
    plc->StepClock(2000);
    EXPECT_EQ(Clock().wSecond, 32);
    for (tagSTICPUTIME bad : {tagSTICPUTIME{2024, 13, 1, 0, 0, 0, 0}, tagSTICPUTIME{2023, 2, 29, 0, 0, 0, 0},
                              tagSTICPUTIME{2024, 1, 1, 0, 24, 0, 0}}) {
        EXPECT_EQ(Cpu()->SetClockData(&bad, 0, 0, &code), E_FAIL);
        EXPECT_EQ(code, PLC_COMM_CLOCK_INVALID);
    }
    t = Clock();
    EXPECT_EQ(t.wMonth, 2);
    EXPECT_EQ(t.wSecond, 32);
}

TEST_F(CpuSystemTest, ErrorsOfTheControlAndOfPowerFailuresReachTheErrorHistory) {
    OpenPlc(0x101);
    tagSTICPUTIME set{2024, 2, 29, 0, 10, 20, 30};
    LONG code = -1, size = 0;
    BYTE* data = nullptr;
    ASSERT_EQ(Cpu()->SetClockData(&set, 0, 0, &code), S_OK);
    // No error yet: an empty entry.
    ASSERT_EQ(Cpu()->GetError(&size, &data, &code), S_OK) << std::hex << code;
    std::vector<BYTE> error = Take(data, size);
    ASSERT_GE(error.size(), 22u);
    EXPECT_EQ(Get32(error.data()), 0u);

    ASSERT_EQ(Control("error plc1 1234 56"), "ok");
    ASSERT_EQ(Control("powerfail plc1 0"), "ok");
    EXPECT_EQ(Control("powerfail plc1 5").rfind("error", 0), 0u);  // the PLC has one power unit
    // The latest error in the common layout: {u32 code, u32 detail, u32 step, u16 year, month, day,
    // hour, minute, second, 0}, {u16 length, text}.
    ASSERT_EQ(Cpu()->GetError(&size, &data, &code), S_OK) << std::hex << code;
    error = Take(data, size);
    ASSERT_GE(error.size(), 22u);
    EXPECT_EQ(Get32(error.data()), 1500u);
    EXPECT_EQ(Get16(error.data() + 12), 2024u);
    EXPECT_EQ(error[14], 2);
    EXPECT_EQ(error[15], 29);
    EXPECT_EQ(error[16], 10);
    EXPECT_EQ(std::string(error.begin() + 22, error.end()), "momentary power failure");
    // The history file: both entries, the control's first.
    ASSERT_EQ(Cpu()->GetBreakdown(0, u"ERRHIST", &size, &data, &code), S_OK) << std::hex << code;
    std::vector<BYTE> history = Take(data, size);
    ASSERT_EQ(history.size(), 4u + 2 * 20);
    EXPECT_EQ(Get32(history.data()), 2u);
    EXPECT_EQ(Get32(history.data() + 4), 1234u);
    EXPECT_EQ(Get32(history.data() + 12), 56u);
    EXPECT_EQ(Get32(history.data() + 24), 1500u);
    EXPECT_EQ(Cpu()->GetBreakdown(0, u"OTHER", &size, &data, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NO_FILE);
    EXPECT_EQ(data, nullptr);
    ASSERT_EQ(Cpu()->BreakdownReset(0, 0, &code), S_OK);
    ASSERT_EQ(Cpu()->GetBreakdown(0, u"ERRHIST", &size, &data, &code), S_OK);
    EXPECT_EQ(Take(data, size), (std::vector<BYTE>{0, 0, 0, 0}));

    // The power failure counted at its unit; eight power unit entries.
    WORD counts[16] = {};
    ASSERT_EQ(Cpu()->InstantaneousPowerFailureCountRead(counts, &code), S_OK) << std::hex << code;
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 0);
    LONG count = 0;
    ASSERT_EQ(Cpu()->PowerUnitInformationRead(&count, &data, &code), S_OK) << std::hex << code;
    const std::vector<BYTE> units = Take(data, 64);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(Get16(units.data()), 1u);      // unit 0 present
    EXPECT_EQ(Get32(units.data() + 4), 1u);  // its power failure
    EXPECT_EQ(Get16(units.data() + 8), 0u);  // unit 1 absent
}

TEST_F(CpuSystemTest, StatusScanTimesAndMemoryClear) {
    OpenPlc(0x101);
    plc->Set(plc::DeviceCode::D, 7, 99);
    plc->StepClock(50);  // five scans of 10 ms in RUN
    tagSTICPUSTATUS status{};
    LONG code = -1;
    ASSERT_EQ(Cpu()->GetStatus(&status, &code), S_OK) << std::hex << code;
    EXPECT_EQ(status.wCpuOperatingState, 0);
    EXPECT_EQ(status.wMinScanTime, 10);
    EXPECT_EQ(status.wScanTime, 10);
    EXPECT_EQ(status.wMaxScanTime, 10);
    plc->SetState(plc::PlcRunMode::Stop);
    ASSERT_EQ(Control("key plc1 stop"), "ok");
    ASSERT_EQ(Cpu()->GetStatus(&status, &code), S_OK);
    EXPECT_EQ(status.wCpuOperatingState, 1);
    EXPECT_EQ(status.wCpuKeySwitch, 1);
    EXPECT_EQ(status.wMaxScanTime, 10);
    // The device memory cleared; the program files stay.
    ASSERT_EQ(Cpu()->MemoryClear(1, &code), S_OK) << std::hex << code;
    EXPECT_EQ(plc->Get(plc::DeviceCode::D, 7), 0);
    LONG programs = 0;
    tagSTIPROGRAMINFORMATION* list = nullptr;
    ASSERT_EQ(As<ICTlFile6>()->GetProgramInformation(0, &programs, &list, &code), S_OK) << std::hex << code;
    ASSERT_EQ(programs, 1);
    EXPECT_EQ(std::u16string(list[0].wProgramName), u"MAIN");
    CoTaskMemFree(list[0].wProgramName);
    CoTaskMemFree(list);
    EXPECT_EQ(Cpu()->MemoryClear(7, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_ARGUMENT);
    // The program files cleared: a RUN then has none and logs it.
    ASSERT_EQ(Cpu()->MemoryClear(2, &code), S_OK);
    ASSERT_EQ(As<ICTlFile6>()->GetProgramInformation(0, &programs, &list, &code), S_OK);
    EXPECT_EQ(programs, 0);
    CoTaskMemFree(list);
    plc->SetState(plc::PlcRunMode::Run);
    LONG size = 0;
    BYTE* data = nullptr;
    ASSERT_EQ(Cpu()->GetError(&size, &data, &code), S_OK);
    const std::vector<BYTE> error = Take(data, size);
    ASSERT_GE(error.size(), 4u);
    EXPECT_EQ(Get32(error.data()), 2500u);
}

TEST_F(CpuSystemTest, SupportedFunctionsFollowTheCommandsThePlcAnswers) {
    OpenPlc(0x101);
    plc->Withdraw(plc::protocol::kClockRead, true);
    LONG size = 0, code = -1;
    WORD* words = nullptr;
    ASSERT_EQ(Cpu()->GetSupportFunction(&size, &words, &code), S_OK) << std::hex << code;
    ASSERT_EQ(size, 20);
    ASSERT_NE(words, nullptr);
    const auto bit = [&](int command) { return (words[command / 16] >> (command % 16)) & 1; };
    EXPECT_EQ(bit(plc::protocol::kClockRead), 0);
    EXPECT_EQ(bit(plc::protocol::kClockWrite), 1);
    EXPECT_EQ(bit(plc::protocol::kRead), 1);
    EXPECT_EQ(bit(plc::protocol::kBlocksRead), 1);
    CoTaskMemFree(words);
    // Withdrawn, the clock read answers "not supported".
    tagSTICPUTIME t{};
    EXPECT_EQ(Cpu()->GetClockData(&t, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NOT_SUPPORTED);
}

TEST_F(CpuSystemTest, TheConstructionShowsItsUnitsAsTheControlLeavesThem) {
    OpenPlc(0x101, [](plc::PlcConfig& c) { c.stores.specialUnits = {{32, 16}, {64, 16}, {96, 16}}; });
    ASSERT_EQ(Control("unit plc1 1 remove"), "ok");
    ASSERT_EQ(Control("unit plc1 2 fault"), "ok");
    EXPECT_EQ(Control("unit plc1 3 remove").rfind("error", 0), 0u);
    WORD baseCreated[8], basePresent[8], created[4], present[4], io[4], proper[4];
    LONG code = -1;
    ASSERT_EQ(Cpu()->GetSystemConstruction(0, 0, 4, baseCreated, basePresent, created, present, io, proper, &code),
              S_OK)
        << std::hex << code;
    EXPECT_EQ(baseCreated[0], 8);
    EXPECT_EQ(basePresent[0], 7);
    EXPECT_EQ(std::vector<WORD>(created, created + 4), (std::vector<WORD>{0x200, 0x200, 0x200, 0}));
    EXPECT_EQ(std::vector<WORD>(present, present + 4), (std::vector<WORD>{0x200, 0, 0x200, 0}));
    EXPECT_EQ(std::vector<WORD>(io, io + 4), (std::vector<WORD>{32, 64, 96, 0}));
    WORD baseStatus = 0, unitStatus[3] = {};
    ASSERT_EQ(Cpu()->GetSystemStatus(0, 0, 3, &baseStatus, unitStatus, &code), S_OK) << std::hex << code;
    EXPECT_EQ(baseStatus, 3);
    EXPECT_EQ(std::vector<WORD>(unitStatus, unitStatus + 3), (std::vector<WORD>{0, 1, 2}));
    // 42 bytes per unit and per CPU, all written (a CPU the PLC lacks as zeros).
    std::vector<BYTE> units(126, 0xEE), cpus(84, 0xEE);
    ASSERT_EQ(Cpu()->GetUnitInformation(0, 3, units.data(), 1, 2, cpus.data(), &code), S_OK) << std::hex << code;
    EXPECT_EQ(Get16(units.data() + 42 + 4), 64u);
    EXPECT_EQ(Get16(units.data() + 84 + 6), 2u);  // faulty
    EXPECT_EQ(Get16(cpus.data() + 2), 0x101u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cpus.data() + 8)), "SIM-B101");
    EXPECT_EQ(std::vector<BYTE>(cpus.begin() + 42, cpus.end()), std::vector<BYTE>(42, 0));
    // The faulty unit's status words and its error log entry.
    WORD parameter = 0, *words = nullptr;
    LONG size = 0;
    ASSERT_EQ(Cpu()->GetUnitStatus(3, 2, &parameter, &size, &words, &code), S_OK) << std::hex << code;
    EXPECT_EQ(parameter, 0x200);
    ASSERT_EQ(size, 4);
    EXPECT_EQ(std::vector<WORD>(words, words + 4), (std::vector<WORD>{2, 0x200, 96, 1}));
    CoTaskMemFree(words);
    LONG errorSize = 0;
    BYTE* error = nullptr;
    ASSERT_EQ(Cpu()->GetError(&errorSize, &error, &code), S_OK);
    const std::vector<BYTE> latest = Take(error, errorSize);
    ASSERT_GE(latest.size(), 8u);
    EXPECT_EQ(Get32(latest.data()), 1800u);
    EXPECT_EQ(Get32(latest.data() + 4), 2u);  // the slot
}

TEST_F(CpuSystemTest, CardsSystemDataRomTransferProductNumbersAndUnitErrorLogs) {
    OpenPlc(0x101, [](plc::PlcConfig& c) { c.stores.specialUnits = {{32, 16}, {64, 16}}; });
    LONG code = -1;
    std::vector<WORD> cards(512), proper(512), newProper(64, 7);
    ASSERT_EQ(Cpu()->GetCardInformation(cards.data(), proper.data(), newProper.data(), &code), S_OK)
        << std::hex << code;
    EXPECT_EQ(cards[0] + cards[1] + cards[2], 2);
    EXPECT_EQ(proper[1], 0x200);
    EXPECT_EQ(newProper[0], 0);
    LONG v[8] = {};
    ASSERT_EQ(Cpu()->GetSystemData(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &code), S_OK);
    EXPECT_EQ(v[0], 0x1000);
    EXPECT_EQ(v[7], 0x2800);
    tagSTIMULTIPLEINFORMATION multiple{-1, 9, {9, 9, 9, 9}};
    ASSERT_EQ(Cpu()->GetMultipleInformation(&multiple, &code), S_OK) << std::hex << code;
    EXPECT_EQ(multiple.lManagementMode, 0);
    EXPECT_EQ(multiple.wCPUStatus, 0);
    EXPECT_EQ(multiple.wUnitType[0], 0x101);
    EXPECT_EQ(multiple.wUnitType[1], 0);
    // The ROM transfer copies the drive's files to the ROM drive 3.
    BYTE bytes[] = {1, 2, 3};
    ASSERT_EQ(As<ICTlFile6>()->FileWrite(1, u"R.DAT", 3, 3, bytes, &code), S_OK) << std::hex << code;
    ASSERT_EQ(Cpu()->TransmitROM(1, &code), S_OK) << std::hex << code;
    LONG size = 0;
    BYTE* data = nullptr;
    ASSERT_EQ(As<ICTlFile6>()->FileRead(3, u"R.DAT", 3, &size, &data, &code), S_OK) << std::hex << code;
    EXPECT_EQ(Take(data, size), (std::vector<BYTE>{1, 2, 3}));
    ASSERT_EQ(Cpu()->ProductNumberInformationRead(0, &size, &data, &code), S_OK) << std::hex << code;
    const std::vector<BYTE> number = Take(data, size);
    EXPECT_EQ(std::string(number.begin(), number.end()), "TWR0101-CPU0001 ");
    EXPECT_EQ(Cpu()->ProductNumberInformationRead(9, &size, &data, &code), E_FAIL);
    EXPECT_EQ(data, nullptr);
    ASSERT_EQ(Cpu()->OptionUnitInformationRead(&size, &data, &code), S_OK);
    EXPECT_EQ(Take(data, size), (std::vector<BYTE>{0, 0}));
    // An intelligent unit's error log after its fault; the array the library allocated is the
    // client's to free.
    ASSERT_EQ(Control("unit plc1 1 fault"), "ok");
    LONG units = -1, entries = -1, most = -1;
    ASSERT_EQ(Cpu()->IntelligentUnitErrorLogCountRead(&units, &entries, &most, &code), S_OK) << std::hex << code;
    EXPECT_EQ(units, 1);
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(most, 16);
    LONG next = -1, returned = -1, left = -1, unitCode = -1, io = -1;
    ASSERT_EQ(
        Cpu()->IntelligentUnitErrorLogDataRead(1, 0, &size, &data, &next, &returned, &left, &unitCode, &io, &code),
        S_OK)
        << std::hex << code;
    EXPECT_EQ(next, 1);
    EXPECT_EQ(returned, 1);
    EXPECT_EQ(unitCode, 0x200);
    EXPECT_EQ(io, 64);
    ASSERT_EQ(size, 10);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Get16(data), 1800u);
    CoTaskMemFree(data);
    ASSERT_EQ(Cpu()->IntelligentUnitErrorLogDataClear(&code), S_OK);
    ASSERT_EQ(Cpu()->IntelligentUnitErrorLogCountRead(&units, &entries, &most, &code), S_OK);
    EXPECT_EQ(entries, 0);
}

TEST_F(CpuSystemTest, TheSamplePlcShowsItsUnitsAndPowerUnits) {
    ASSERT_NO_FATAL_FAILURE(StartSamplePlcs());
    Open(HostOf(plc), 0x41);
    WORD baseCreated[8], basePresent[8], created[2], present[2], io[2], proper[2];
    LONG code = -1;
    ASSERT_EQ(Cpu()->GetSystemConstruction(0, 0, 2, baseCreated, basePresent, created, present, io, proper, &code),
              S_OK)
        << std::hex << code;
    // The field-network master at start I/O 0, the special unit at 32.
    EXPECT_EQ(std::vector<WORD>(io, io + 2), (std::vector<WORD>{0, 32}));
    EXPECT_EQ(std::vector<WORD>(proper, proper + 2), (std::vector<WORD>{0x300, 0x200}));
    LONG count = 0;
    BYTE* data = nullptr;
    ASSERT_EQ(Cpu()->PowerUnitInformationRead(&count, &data, &code), S_OK) << std::hex << code;
    const std::vector<BYTE> units = Take(data, 64);
    EXPECT_EQ(Get16(units.data()), 1u);
    EXPECT_EQ(Get16(units.data() + 8), 1u);
    EXPECT_EQ(Get16(units.data() + 16), 0u);
}

class CpuSystemRecordingTest : public CpuSystemTest {
protected:
    void OpenRecording(bool converter) {
        UseRecordingLibraries(converter);
        Open("127.0.0.1", 0x101);
        recording.Clear();
    }
    std::size_t Count(const std::string& what) {
        const std::string calls = recording.Calls();
        std::size_t n = 0;
        for (std::size_t at = calls.find(what); at != std::string::npos; at = calls.find(what, at + 1)) ++n;
        return n;
    }
    Recording recording;
};

TEST_F(CpuSystemRecordingTest, TwoCallReadsAndTheirFailures) {
    OpenRecording(true);
    LONG code = -1, size = -1;
    // The extended code: the second call only for a size above 0.
    recording.SetOut("Confirmation2", 3, 2);
    LONG about = 0;
    WORD* words = nullptr;
    LPWSTR name = nullptr;
    ASSERT_EQ(Cpu()->CheckCPUType(1, &about, &size, &words, &name, &code), S_OK);
    EXPECT_EQ(Count("Confirmation2(81,1,"), 2u) << recording.Calls();
    EXPECT_EQ(size, 2);
    EXPECT_NE(words, nullptr);
    EXPECT_EQ(std::u16string(name), u"");
    CoTaskMemFree(words);
    CoTaskMemFree(name);
    // A raw history of size 0: out of memory, no conversion.
    void* module = dlopen(TWR_RECORDING_CONV, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr);
    auto calls = reinterpret_cast<const char* (*)()>(dlsym(module, "PlcRecConvCalls"));
    auto clear = reinterpret_cast<void (*)()>(dlsym(module, "PlcRecConvClear"));
    clear();
    BYTE* data = reinterpret_cast<BYTE*>(&size);
    EXPECT_EQ(Cpu()->GetBreakdown(0, u"H", &size, &data, &code), E_OUTOFMEMORY);
    EXPECT_EQ(code, 0x10000011);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(std::string(calls()).find("ChangeCPUBreakToCommon"), std::string::npos) << calls();
    dlclose(module);
    // The supported functions of a failing library: size 20, no array.
    recording.SetEntryResult("SupportFunctionRead", 0x01808099);
    words = reinterpret_cast<WORD*>(&size);
    EXPECT_EQ(Cpu()->GetSupportFunction(&size, &words, &code), E_FAIL);
    EXPECT_EQ(size, 20);
    EXPECT_EQ(words, nullptr);
    EXPECT_EQ(code, 0x01808099);
}

TEST_F(CpuSystemRecordingTest, UnitStatusCallsFollowTheDesignatedData) {
    OpenRecording(false);
    recording.RecordBytes("UnitStatusRead", 1, 20);
    struct Case {
        LONG designated;
        std::size_t calls;
        bool parameterToSecond;
    };
    for (const Case c : {Case{1, 1, false}, Case{3, 2, true}, Case{2, 2, false}}) {
        recording.Clear();
        recording.RecordBytes("UnitStatusRead", 1, 20);
        WORD parameter = 0, *status = reinterpret_cast<WORD*>(&parameter);
        LONG size = -1, code = -1;
        ASSERT_EQ(Cpu()->GetUnitStatus(c.designated, 4, &parameter, &size, &status, &code), S_OK) << c.designated;
        EXPECT_EQ(Count("UnitStatusRead("), c.calls) << recording.Calls();
        if (c.calls == 1) {
            EXPECT_EQ(size, 0);
            EXPECT_EQ(status, nullptr);
        } else {
            // The second request {designated, unit, unit parameter reference, count, array reference}.
            const std::string calls = recording.Calls();
            const std::size_t second = calls.rfind("UnitStatusRead(81,");
            const std::string hex = calls.substr(second + 18, 40);
            EXPECT_EQ(hex.substr(0, 8), c.designated == 3 ? "03000000" : "02000000");
            EXPECT_EQ(hex.substr(16, 8) != "00000000", c.parameterToSecond) << hex;
            EXPECT_EQ(calls.substr(calls.find("UnitStatusRead(81,") + 18, 8), "02000000");  // the count query
            EXPECT_NE(status, nullptr);
        }
        CoTaskMemFree(status);
    }
}

TEST_F(CpuSystemRecordingTest, AClosedObjectAnswersNotOpen) {
    OpenRecording(false);
    LONG code = -1;
    comm->Close(&code);
    recording.Clear();
    tagSTICPUTIME t{};
    tagSTICPUSTATUS s{};
    WORD counts[16];
    const std::vector<std::function<HRESULT()>> calls = {
        [&] { return Cpu()->GetClockData(&t, &code); },
        [&] { return Cpu()->SetClockData(&t, 0, 0, &code); },
        [&] { return Cpu()->GetStatus(&s, &code); },
        [&] { return Cpu()->MemoryClear(1, &code); },
        [&] { return Cpu()->BreakdownReset(0, 0, &code); },
        [&] { return Cpu()->InstantaneousPowerFailureCountRead(counts, &code); },
        [&] { return Cpu()->RegistRelease(&code); },
    };
    for (const auto& call : calls) {
        code = -1;
        EXPECT_EQ(call(), E_FAIL);
        EXPECT_EQ(code, 0x10000012);
    }
    EXPECT_EQ(recording.Calls(), "");
}

}  // namespace cpu_system_test
}  // namespace twr::plcmw::test
