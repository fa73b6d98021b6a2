// The monitoring object as a client meets it: TesselPc registered, CTlMonitoring created through
// CoCreateInstance, its channel served by the own monitoring logger "plcmonlog" (a process of its
// own) against a simulated PLC of this process, or against the recording stand-in of the
// communication library where the exact arguments matter. The slot table, the blocks and the
// helpers' user counts are looked at through the named objects themselves.
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "outside/plc/abi/monitoring_blocks.h"
#include "outside/plc/abi/plc_helper_programs.h"
#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/plcsim/simulator.h"
#include "platform/com/com_ptr.h"
#include "platform/named/named.h"
#include "platform/registry/registry.h"
#include "platform/winmsg/winmsg.h"
#include "plc_middleware/tesselpc_interfaces.h"
#include "recording_control.h"
#include "tesselpc_fixture.h"

namespace twr::plcmw::test {
namespace tl_monitoring_test {

using com::ComPtr;

bool WithinMs(int ms, const std::function<bool()>& done) {
    for (int waited = 0; waited < ms; waited += 2) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

class TlMonitoringTest : public TesselPcFixture {
protected:
    void TearDown() override {
        monitors.clear();
        for (winmsg::HWND w : winmsg::ListWindows()) {
            const std::string title = winmsg::GetWindowText(w);
            if (title == plc::kMonitoringLoggerTitle || title == plc::kSharedMemoryServerTitle)
                kill(winmsg::GetWindowProcessId(w), SIGKILL);
        }
        TesselPcFixture::TearDown();
    }

    static CLSID MonitoringClsid() { return com::MakeGuid("{64A315A5-9641-4ADC-945E-4BAE694728E2}"); }
    ComPtr<ICTlMonitoring5> CreateMonitor() {
        ComPtr<ICTlMonitoring5> made;
        EXPECT_EQ(
            CoCreateInstance(MonitoringClsid(), nullptr, CLSCTX_INPROC_SERVER, ICTlMonitoring5::kIid, made.OutVoid()),
            S_OK);
        return made;
    }
    ICTlMonitoring5& NewMonitor() {
        monitors.push_back(CreateMonitor());
        return *monitors.back().Get();
    }
    template <typename I>
    static ComPtr<I> Facet(ICTlMonitoring5& monitor) {
        ComPtr<I> p;
        EXPECT_EQ(monitor.QueryInterface(I::kIid, p.OutVoid()), S_OK);
        return p;
    }
    // `monitor` opened to the simulated PLC (cycle 10 ms).
    void OpenToPlc(ICTlMonitoring5& monitor) {
        tagSTIECMOPEN r = Record(HostOf(plc), 0x41);
        LONG code = -1;
        ASSERT_EQ(monitor.Open(&r, 10, &code), S_OK) << std::hex << code;
    }
    // The next MonitorRead that answers S_OK (its values freed here); empty after 10 s.
    static std::vector<DWORD> NextValues(ICTlDeviceMonitor& monitor,
                                         const std::function<bool(const std::vector<DWORD>&)>& wanted = {}) {
        std::vector<DWORD> values;
        WithinMs(10000, [&] {
            DWORD length = 0;
            LONG condition = -1, step = -1, code = -1;
            DWORD* data = nullptr;
            if (monitor.MonitorRead(&length, &condition, &step, &data, &code) != S_OK) {
                EXPECT_EQ(data, nullptr);
                return false;
            }
            values.assign(data, data + length);
            CoTaskMemFree(data);
            return !wanted || wanted(values);
        });
        return values;
    }

    // The named objects the monitoring shares, looked at from the test.
    static std::int32_t SlotWord(int slot) {
        named::NamedFileMapping table;
        if (!table.Open(plc::kMonitoringSlotTableName)) return -99;
        return plc::LoadAcquire(plc::SlotStateWord(table.View(), slot));
    }
    static std::string ChannelHostText(int slot) {
        named::NamedFileMapping block;
        if (!block.Open(plc::MonitoringBlockName(plc::kMonitoringOpenParametersPrefix, slot))) return "(none)";
        return static_cast<const char*>(block.View()) + offsetof(plc::MonitoringOpenParameters, hostText);
    }
    static std::int32_t UserCount(const char* suffix) {
        named::NamedFileMapping count;
        if (!count.Open(std::string("__PlexaTessel__MappedFile__") + suffix)) return 0;
        std::int32_t value = 0;
        std::memcpy(&value, count.View(), 4);
        return value;
    }

    std::vector<ComPtr<ICTlMonitoring5>> monitors;
};

TEST_F(TlMonitoringTest, OpenStatesRefuseASecondOpenAndCloseNeedsOne) {
    StartPlc(0x41);
    ICTlMonitoring5& monitor = NewMonitor();
    LONG code = -1;
    EXPECT_EQ(monitor.Close(&code), E_FAIL);
    EXPECT_EQ(code, 0x10000012);
    EXPECT_EQ(monitor.Close(nullptr), E_POINTER);
    OpenToPlc(monitor);
    EXPECT_EQ(SlotWord(0), plc::kSlotOpen);
    tagSTIECMOPEN r = Record(HostOf(plc), 0x41);
    EXPECT_EQ(monitor.Open(&r, 10, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000004);
    code = -1;
    EXPECT_EQ(monitor.SimpleOpen(&r, 10, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000004);
    EXPECT_EQ(monitor.Close(&code), S_OK);
    EXPECT_TRUE(SlotWord(0) == plc::kSlotClosed || SlotWord(0) == plc::kSlotFree);
    EXPECT_EQ(monitor.SimpleOpen(&r, 10, &code), S_OK);
    EXPECT_EQ(monitor.Open(&r, 10, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000004);
    EXPECT_EQ(monitor.Close(&code), S_OK);
    EXPECT_EQ(monitor.Close(&code), E_FAIL);
    EXPECT_EQ(code, 0x10000012);
}

TEST_F(TlMonitoringTest, ARandomListFollowsThePlcsDevices) {
    StartPlc(0x41);
    plc->Set(plc::DeviceCode::D, 0, 100);
    plc->Set(plc::DeviceCode::D, 1, 200);
    plc->Set(plc::DeviceCode::M, 5, 1);
    ICTlMonitoring5& monitor = NewMonitor();
    ComPtr<ICTlDeviceMonitor> devices = Facet<ICTlDeviceMonitor>(monitor);
    LONG code = -1;
    // Not open: the device methods refuse.
    EXPECT_EQ(devices->MonitorStart(&code), E_FAIL);
    EXPECT_EQ(code, 0x10000012);
    OpenToPlc(monitor);
    EXPECT_EQ(devices->MonitorStart(&code), E_FAIL);
    EXPECT_EQ(code, 0x02000005);
    LPCWSTR names[] = {u"D0", u"D1", u"M5"};
    ASSERT_EQ(devices->MonitorEntryDeviceRandom(3, names, &code), S_OK);
    DWORD length = 0;
    LONG condition = 0, step = 0;
    DWORD* data = reinterpret_cast<DWORD*>(1);
    EXPECT_EQ(devices->MonitorRead(&length, &condition, &step, &data, &code), E_FAIL);
    EXPECT_EQ(code, 0x02000010);
    EXPECT_EQ(data, nullptr);
    ASSERT_EQ(devices->MonitorStart(&code), S_OK);
    EXPECT_EQ(NextValues(*devices.Get()), (std::vector<DWORD>{100, 200, 1}));
    plc->Set(plc::DeviceCode::D, 1, 201);
    EXPECT_EQ(NextValues(*devices.Get(), [](const auto& v) { return v[1] == 201; }), (std::vector<DWORD>{100, 201, 1}));
    // Freed, there is nothing to read or start until the next entry.
    EXPECT_EQ(devices->MonitorStop(&code), S_OK);
    EXPECT_EQ(devices->MonitorFree(&code), S_OK);
    EXPECT_EQ(devices->MonitorRead(&length, &condition, &step, &data, &code), E_FAIL);
    EXPECT_EQ(code, 0x02000005);
    EXPECT_EQ(devices->MonitorStart(&code), E_FAIL);
    EXPECT_EQ(code, 0x02000005);
    // A block entry: its head device and length.
    ASSERT_EQ(devices->MonitorEntryDeviceBlock(2, u"D0", &code), S_OK);
    ASSERT_EQ(devices->MonitorStart(&code), S_OK);
    EXPECT_EQ(NextValues(*devices.Get()), (std::vector<DWORD>{100, 201}));
}

TEST_F(TlMonitoringTest, ReadsHandOutNoMoreThanTheRegisteredValues) {
    StartPlc(0x41);
    ICTlMonitoring5& monitor = NewMonitor();
    ComPtr<ICTlDeviceMonitor> devices = Facet<ICTlDeviceMonitor>(monitor);
    OpenToPlc(monitor);
    LONG code = -1;
    EXPECT_EQ(devices->MonitorEntryDeviceBlock(1025, u"D0", &code), E_FAIL);
    EXPECT_EQ(code, 0x02000001);
    EXPECT_EQ(devices->MonitorEntryDeviceBlock(0xFFFFFFFFu, u"D0", &code), E_FAIL);
    EXPECT_EQ(code, 0x02000001);
    LPCWSTR names[] = {u"D0", u"D1"};
    ASSERT_EQ(devices->MonitorEntryDeviceRandom(2, names, &code), S_OK);
    // Taken by the logger and not started: the test writes the result block as a logger that
    // reports more values than were registered would.
    named::NamedFileMapping table;
    ASSERT_TRUE(table.Open(plc::kMonitoringSlotTableName));
    ASSERT_TRUE(WithinMs(5000, [&] { return plc::LoadAcquire(plc::RequestFlagWord(table.View(), 0)) == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    named::NamedFileMapping result;
    ASSERT_TRUE(result.Open(plc::MonitoringBlockName(plc::kMonitoringResultBlockPrefix, 0)));
    auto* block = static_cast<plc::MonitoringResultBlock*>(result.View());
    block->valueCount = 1000;
    block->resultCode = 0;
    block->conditionResult = 1;
    block->stepResult = 7;
    for (std::uint32_t i = 0; i < 1000; ++i) block->values[i] = 40 + i;
    plc::StoreRelease(plc::DataValidWord(block), std::uint16_t{2});
    DWORD length = 0;
    LONG condition = 0, step = 0;
    DWORD* data = nullptr;
    ASSERT_EQ(devices->MonitorRead(&length, &condition, &step, &data, &code), S_OK);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(condition, 1);
    EXPECT_EQ(step, 7);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 40u);
    EXPECT_EQ(data[1], 41u);
    CoTaskMemFree(data);
    // The logger's own code is the client's.
    block->resultCode = PLC_COMM_DEVICE_INVALID;
    EXPECT_EQ(devices->MonitorRead(&length, &condition, &step, &data, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_DEVICE_INVALID);
    EXPECT_EQ(data, nullptr);
}

TEST_F(TlMonitoringTest, TheHostTextWithThePasswordReachesTheChannelAndTheLibrary) {
    UseRecordingLibraries(false);
    Recording recording;
    ICTlMonitoring5& monitor = NewMonitor();
    LONG code = -1;
    struct Case {
        const char* what;
        const char16_t* password;
        std::int32_t unitType, protocolType;
        const char* expected;
    } cases[] = {
        {"unit 44, a short password", u"ab", 44, kNetwork, "HOST;ab  "},
        {"unit 44, a long password", u"abcdef", 44, kNetwork, "HOST;abcd"},
        {"the telephone protocol", u"ab", 0, 10, "ab  "},
        {"the telephone protocol and unit 82", u"xy", 82, 14, "xy  ;xy  "},
        {"no unit that takes it", u"ab", 0, kNetwork, "HOST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(monitor.SetTELPassword(c.password, &code), S_OK);
        recording.Clear();
        recording.RecordTwinText("Open", 1, 64);
        tagSTIECMOPEN r = Record("HOST", 0xFFFF, c.unitType, c.protocolType);
        ASSERT_EQ(monitor.Open(&r, 10, &code), S_OK) << std::hex << code;
        EXPECT_EQ(ChannelHostText(0), c.expected);
        EXPECT_NE(recording.Calls().find("Open(81,\"" + std::string(c.expected) + "\")"), std::string::npos)
            << recording.Calls();
        EXPECT_NE(recording.Calls().find("OpenInitial(81,"), std::string::npos) << recording.Calls();
        ASSERT_EQ(monitor.Close(&code), S_OK);
        ASSERT_TRUE(WithinMs(5000, [] { return SlotWord(0) == plc::kSlotFree; }));
    }
    // A host of 250 bytes takes ";" and the password; one of 251 is refused before anything opens.
    ASSERT_EQ(monitor.SetTELPassword(u"ab", &code), S_OK);
    for (std::size_t length : {251u, 250u}) {
        SCOPED_TRACE(length);
        recording.Clear();
        tagSTIECMOPEN r = Record(std::string(length, 'h'), 0xFFFF, 44);
        const HRESULT hr = monitor.Open(&r, 10, &code);
        if (length == 251) {
            EXPECT_EQ(hr, E_FAIL);
            EXPECT_EQ(code, 0x10000017);
            EXPECT_EQ(SlotWord(0), plc::kSlotFree);
            EXPECT_EQ(recording.Calls().find("Open("), std::string::npos) << recording.Calls();
            EXPECT_EQ(monitor.SimpleOpen(&r, 10, &code), E_FAIL);
            EXPECT_EQ(code, 0x10000017);
        } else {
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(ChannelHostText(0), std::string(250, 'h') + ";ab  ");
            EXPECT_EQ(monitor.Close(&code), S_OK);
        }
    }
}

TEST_F(TlMonitoringTest, TheOpenPassesItsSettingsToTheLibraryAndAFailureClosesTheChannel) {
    UseRecordingLibraries(false);
    Recording recording;
    ICTlMonitoring5& monitor = NewMonitor();
    LONG code = -1;
    ASSERT_EQ(monitor.SetWaitingCount(6, &code), S_OK);
    recording.Clear();
    tagSTIECMOPEN r = Record("HOST", 0xFFFF);
    ASSERT_EQ(monitor.Open(&r, 10, &code), S_OK);
    const std::string calls = recording.Calls();
    const std::size_t waiting = calls.find("WaitingCountWrite(81,6)"), open = calls.find("Open(81,"),
                      initial = calls.find("OpenInitial(81,");
    ASSERT_NE(waiting, std::string::npos) << calls;
    ASSERT_NE(open, std::string::npos) << calls;
    ASSERT_NE(initial, std::string::npos) << calls;
    EXPECT_LT(waiting, open);
    EXPECT_LT(open, initial);
    EXPECT_NE(calls.find(",1)", initial), std::string::npos) << calls;  // mode 1
    ASSERT_EQ(monitor.Close(&code), S_OK);
    ASSERT_TRUE(WithinMs(5000, [] { return SlotWord(0) == plc::kSlotFree; }));

    for (const char* failing : {"Open", "OpenInitial"}) {
        SCOPED_TRACE(failing);
        recording.Clear();
        recording.SetEntryResult(failing, PLC_COMM_TIMEOUT);
        EXPECT_EQ(monitor.Open(&r, 10, &code), E_FAIL);
        EXPECT_EQ(code, PLC_COMM_TIMEOUT);
        // The slot was given back; after a failed initial exchange the session was closed.
        EXPECT_TRUE(SlotWord(0) == plc::kSlotClosed || SlotWord(0) == plc::kSlotFree);
        EXPECT_EQ(recording.Calls().find("Close(81)") != std::string::npos, std::string(failing) == "OpenInitial")
            << recording.Calls();
        EXPECT_EQ(monitor.Close(&code), E_FAIL);
        EXPECT_EQ(code, 0x10000012);
        recording.SetEntryResult(failing, 0);
    }
    // A library close that fails keeps the object open; the next Close repeats it.
    ASSERT_EQ(monitor.Open(&r, 10, &code), S_OK);
    recording.SetEntryResult("Close", PLC_COMM_LINK_LOST);
    EXPECT_EQ(monitor.Close(&code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_LINK_LOST);
    recording.SetEntryResult("Close", 0);
    EXPECT_EQ(monitor.Open(&r, 10, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000004);
    EXPECT_EQ(monitor.Close(&code), S_OK);
}

TEST_F(TlMonitoringTest, DeviceAccessControlNeedsTheLibrarySessionOfOpen) {
    UseRecordingLibraries(false);
    Recording recording;
    ICTlMonitoring5& monitor = NewMonitor();
    ComPtr<ICTlDeviceAccessCtrl> control = Facet<ICTlDeviceAccessCtrl>(monitor);
    LONG code = -1;
    tagSTIECMOPEN r = Record("HOST", 0xFFFF);
    ASSERT_EQ(monitor.SimpleOpen(&r, 10, &code), S_OK);
    EXPECT_EQ(control->ProgramRegist(0, u"MAIN", &code), E_FAIL);
    EXPECT_EQ(code, 0x10000012);
    EXPECT_EQ(control->ConditionFree(&code), E_FAIL);
    EXPECT_EQ(code, 0x10000012);
    ASSERT_EQ(monitor.Close(&code), S_OK);
    ASSERT_EQ(monitor.Open(&r, 10, &code), S_OK);
    recording.Clear();
    recording.RecordText("ProgramMonitorRegist", 2);
    EXPECT_EQ(control->ProgramRegist(3, u"MAIN", &code), S_OK);
    EXPECT_EQ(control->ProgramFree(&code), S_OK);
    EXPECT_EQ(control->ConditionRegist(1, 0, 0, u"MAIN", nullptr, u"D0", 0xFFFF, 5, u"M0", 1, &code), S_OK);
    EXPECT_EQ(control->ConditionFree(&code), S_OK);
    const std::string calls = recording.Calls();
    EXPECT_NE(calls.find("ProgramMonitorRegist(81,1,\"MAIN\")"), std::string::npos) << calls;
    EXPECT_NE(calls.find("ProgramMonitorRegist(81,0,null)"), std::string::npos) << calls;
    EXPECT_NE(calls.find("RandomReadConditionRegist(81,1,1,0,"), std::string::npos) << calls;
    EXPECT_NE(calls.find("RandomReadConditionRegist(81,0,0,0,0,0,0,0,0,0,0)"), std::string::npos) << calls;
    // The library's refusal is the client's.
    recording.SetEntryResult("ProgramMonitorRegist", PLC_COMM_NOT_SUPPORTED);
    EXPECT_EQ(control->ProgramRegist(0, u"MAIN", &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NOT_SUPPORTED);
    recording.SetEntryResult("ProgramMonitorRegist", 0);

    // The six operations this object does not support.
    LPCWSTR devices[] = {u"D0"};
    DWORD values[] = {0};
    tagSTIOFFLINETESTSTATUS status{};
    WORD remote = 0;
    const std::vector<std::function<HRESULT(LONG*)>> unsupported = {
        [&](LONG* c) { return control->OfflineTestRegist(1, devices, values, c); },
        [&](LONG* c) { return control->OfflineTestFree(0, 1, devices, c); },
        [&](LONG* c) { return control->GetOfflineTestStatus(&status, c); },
        [&](LONG* c) { return control->RemoteOfflineTestRegist(0, c); },
        [&](LONG* c) { return control->RemoteOfflineTestFree(0, c); },
        [&](LONG* c) { return control->GetRemoteOfflineTestStatus(&remote, c); },
    };
    for (std::size_t i = 0; i < unsupported.size(); ++i) {
        code = -1;
        EXPECT_EQ(unsupported[i](&code), E_FAIL) << i;
        EXPECT_EQ(code, 0x10000001) << i;
        EXPECT_EQ(unsupported[i](nullptr), E_POINTER) << i;
    }
    // This object has the first version of the interface only.
    void* newer = nullptr;
    EXPECT_EQ(monitor.QueryInterface(ICTlDeviceAccessCtrl2::kIid, &newer), E_NOINTERFACE);
    EXPECT_EQ(monitor.Close(&code), S_OK);
}

TEST_F(TlMonitoringTest, TheLoggerPassesOnTheConditionAndStepResultsTheLibraryReports) {
    // The recording library in the logger's process reports a met read condition and a step.
    setenv("TWR_RECORDING_OUTS", "DeviceRandomRead:4=1;DeviceRandomRead:5=3", 1);
    UseRecordingLibraries(false);
    ICTlMonitoring5& monitor = NewMonitor();
    unsetenv("TWR_RECORDING_OUTS");
    Recording here;  // this process's copy of the library keeps no out-values for later tests
    ComPtr<ICTlDeviceMonitor> devices = Facet<ICTlDeviceMonitor>(monitor);
    ComPtr<ICTlDeviceAccessCtrl> control = Facet<ICTlDeviceAccessCtrl>(monitor);
    LONG code = -1;
    tagSTIECMOPEN r = Record("HOST", 0xFFFF);
    ASSERT_EQ(monitor.Open(&r, 10, &code), S_OK);
    ASSERT_EQ(control->ConditionRegist(1, 0, 0, u"MAIN", nullptr, u"D0", 0xFFFF, 5, u"M0", 1, &code), S_OK);
    LPCWSTR names[] = {u"D0", u"M5"};
    ASSERT_EQ(devices->MonitorEntryDeviceRandom(2, names, &code), S_OK);
    ASSERT_EQ(devices->MonitorStart(&code), S_OK);
    DWORD length = 0;
    LONG condition = 0, step = 0;
    DWORD* data = nullptr;
    ASSERT_TRUE(
        WithinMs(10000, [&] { return devices->MonitorRead(&length, &condition, &step, &data, &code) == S_OK; }));
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(condition, 1);
    EXPECT_EQ(step, 3);
    CoTaskMemFree(data);
}

TEST_F(TlMonitoringTest, TheBaudRateQueryNeedsNoOpen) {
    StartPlc(0x41, [](plc::PlcConfig& c) { c.baudRate = 38400; });
    ICTlMonitoring5& monitor = NewMonitor();
    LONG rate = -1, status = -1, code = -1;
    EXPECT_EQ(monitor.GetBaudrateStatus(&rate, &status, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NOT_OPEN);  // the library's own answer for an instance without a session
    EXPECT_EQ(monitor.GetBaudrateStatus(nullptr, &status, &code), E_POINTER);
    OpenToPlc(monitor);
    EXPECT_EQ(monitor.GetBaudrateStatus(&rate, &status, &code), S_OK);
    EXPECT_EQ(rate, 38400);
    EXPECT_EQ(status, 0);
}

TEST_F(TlMonitoringTest, AnObjectReleasedWhileOpenGivesItsSlotAndTheHelpersBack) {
    StartPlc(0x41);
    {
        ComPtr<ICTlMonitoring5> monitor = CreateMonitor();
        EXPECT_EQ(UserCount("MonitoringLogger"), 1);
        EXPECT_EQ(UserCount("SharedMemory"), 1);
        OpenToPlc(*monitor.Get());
        ComPtr<ICTlMonitoring5> second = CreateMonitor();
        OpenToPlc(*second.Get());
        EXPECT_EQ(UserCount("MonitoringLogger"), 2);
        monitor.Reset();  // open, and the logger stays for the second object
        EXPECT_TRUE(WithinMs(5000, [] { return SlotWord(0) == plc::kSlotFree; }));
        EXPECT_EQ(SlotWord(1), plc::kSlotOpen);
    }
    EXPECT_EQ(UserCount("MonitoringLogger"), 0);
    EXPECT_EQ(UserCount("SharedMemory"), 0);
    // The last release waited for the logger's window: the logger has ended, presence and all,
    // so a new object starts a logger of its own.
    EXPECT_FALSE(named::NamedMutex::Exists(plc::kMonitoringLoggerPresenceMutex));
    // Twenty objects opened and released in a row leave every slot to be had.
    for (int i = 0; i < 20; ++i) {
        ComPtr<ICTlMonitoring5> monitor = CreateMonitor();
        ASSERT_NO_FATAL_FAILURE(OpenToPlc(*monitor.Get())) << i;
    }
    for (int i = 0; i < 20; ++i) ASSERT_NO_FATAL_FAILURE(OpenToPlc(NewMonitor())) << i;
    LONG code = -1;
    tagSTIECMOPEN r = Record(HostOf(plc), 0x41);
    EXPECT_EQ(NewMonitor().Open(&r, 10, &code), E_FAIL);
    EXPECT_EQ(code, 0x02000003);
}

TEST_F(TlMonitoringTest, WithoutItsLibraryTheObjectIsNotInitialisedAndStillLeavesTheHelpers) {
    ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, std::string(kBase) + "\\Communication", "CommunicationName",
                             "missing.so"),
              ERROR_SUCCESS);
    {
        ComPtr<ICTlMonitoring5> monitor = CreateMonitor();
        EXPECT_EQ(UserCount("MonitoringLogger"), 1);
        LONG code = -1;
        tagSTIECMOPEN r = Record("HOST", 0xFFFF);
        EXPECT_EQ(monitor->Open(&r, 10, &code), E_FAIL);
        EXPECT_EQ(code, 0x10000002);
        EXPECT_EQ(monitor->SimpleOpen(&r, 10, &code), E_FAIL);
        EXPECT_EQ(code, 0x10000002);
        EXPECT_EQ(monitor->Close(&code), E_FAIL);
        EXPECT_EQ(code, 0x10000012);
        // The setters need nothing.
        EXPECT_EQ(monitor->SetMonitorOptions(2, 3, &code), S_OK);
    }
    EXPECT_EQ(UserCount("MonitoringLogger"), 0);
    EXPECT_EQ(UserCount("SharedMemory"), 0);
}

TEST_F(TlMonitoringTest, TheOptionsAndTheTransientPathReachTheOpenParameters) {
    StartPlc(0x41);
    ICTlMonitoring5& monitor = NewMonitor();
    LONG code = -1;
    BYTE path[302];
    for (int i = 0; i < 302; ++i) path[i] = static_cast<BYTE>(i * 7);
    ASSERT_EQ(monitor.SetWaitingCount(4, &code), S_OK);
    ASSERT_EQ(monitor.SetMonitorOptions(5, 6, &code), S_OK);
    ASSERT_EQ(monitor.SetTransientPathInformation(path, &code), S_OK);
    EXPECT_EQ(monitor.SetTransientPathInformation(nullptr, &code), E_POINTER);
    tagSTIECMOPEN r = Record(HostOf(plc), 0x41);
    ASSERT_EQ(monitor.SimpleOpen(&r, 250, &code), S_OK);
    named::NamedFileMapping block;
    ASSERT_TRUE(block.Open(plc::MonitoringBlockName(plc::kMonitoringOpenParametersPrefix, 0)));
    plc::MonitoringOpenParameters parameters;
    std::memcpy(&parameters, block.View(), sizeof parameters);
    EXPECT_EQ(parameters.record.lCpuType, 0x41);
    EXPECT_EQ(std::string(parameters.hostText), HostOf(plc));
    EXPECT_EQ(parameters.cycleTime, 250);
    EXPECT_EQ(parameters.waitingCount, 4);
    EXPECT_EQ(parameters.firstOption, 5);
    EXPECT_EQ(parameters.secondOption, 6);
    EXPECT_EQ(std::memcmp(&parameters.pathKind, path, 302), 0);
    ASSERT_EQ(monitor.Close(&code), S_OK);
    // A new object starts from the first option 1 and a zero path.
    ICTlMonitoring5& fresh = NewMonitor();
    ASSERT_TRUE(WithinMs(5000, [] { return SlotWord(0) == plc::kSlotFree; }));
    ASSERT_EQ(fresh.SimpleOpen(&r, 10, &code), S_OK);
    std::memcpy(&parameters, block.View(), sizeof parameters);
    EXPECT_EQ(parameters.firstOption, 1);
    EXPECT_EQ(parameters.secondOption, 0);
    EXPECT_EQ(parameters.waitingCount, 0);
    EXPECT_EQ(parameters.pathKind, 0);
    // A simple-opened object reads as well: the logger makes the session of its own.
    ComPtr<ICTlDeviceMonitor> devices = Facet<ICTlDeviceMonitor>(fresh);
    plc->Set(plc::DeviceCode::D, 7, 4321);
    LPCWSTR names[] = {u"D7"};
    ASSERT_EQ(devices->MonitorEntryDeviceRandom(1, names, &code), S_OK);
    ASSERT_EQ(devices->MonitorStart(&code), S_OK);
    EXPECT_EQ(NextValues(*devices.Get()), (std::vector<DWORD>{4321}));
}

}  // namespace tl_monitoring_test
}  // namespace twr::plcmw::test
