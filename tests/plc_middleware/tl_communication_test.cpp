// The communication object's session as a client meets it: TesselPc registered with regsvr, the
// own PLC libraries installed in the test's folder, CTlCommunication created through
// CoCreateInstance and opened against the PLC simulator, or against the recording stand-ins of the
// communication library and the code converter where the exact arguments matter. The test does
// not link the middleware: the server's own copy is the one in the process.
#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "outside/invsim/description.h"
#include "outside/plc/abi/plc_helper_programs.h"
#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/install.h"
#include "outside/plc/plcsim/simulator.h"
#include "platform/com/com_ptr.h"
#include "platform/registry/registry.h"
#include "platform/winmsg/winmsg.h"
#include "plc_middleware/tesselpc_interfaces.h"
#include "recording_control.h"
#include "tesselpc_fixture.h"

namespace twr::plcmw::test {
namespace {

using com::ComPtr;
namespace fs = std::filesystem;

// Drives a communication object through its COM interfaces and judges calls by the HRESULT and by
// the code written through the last argument. Calls pass from the object to the communication
// library, and from there either to a simulated PLC, whose memory and request counters the tests
// read, or into a text log of the recording library. A session runs from Open to Close, and many
// methods are refused outside it. One derived fixture keeps a closed object on the recording
// libraries, another an object already open against a PLC. Arrays and texts handed out belong to
// the test, which releases them with CoTaskMemFree.
constexpr const char* kBase = "SOFTWARE\\KORVANE\\PlexaTessel";

// The recording converter's controls (its general module).
class RecordingConverter {
public:
    // The loader keeps one copy of a library file in a process, so the log and the results set
    // here are those of the converter the server calls. They outlive this object, which is why the
    // constructor clears them before use.
    RecordingConverter() {
        module_ = dlopen(TWR_RECORDING_CONV, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(module_, nullptr) << dlerror();
        calls_ = reinterpret_cast<const char* (*)()>(dlsym(module_, "PlcRecConvCalls"));
        clear_ = reinterpret_cast<void (*)()>(dlsym(module_, "PlcRecConvClear"));
        setOpen_ = reinterpret_cast<void (*)(std::int32_t)>(dlsym(module_, "PlcRecConvSetOpenResult"));
        setClose_ = reinterpret_cast<void (*)(std::int32_t)>(dlsym(module_, "PlcRecConvSetCloseResult"));
        clear_();
        setOpen_(0);
        setClose_(0);
    }
    // The results go back to 0 while the library is still held: a close failure left behind would
    // reach a later test, and the function pointers must not be used after dlclose.
    ~RecordingConverter() {
        setOpen_(0);
        setClose_(0);
        dlclose(module_);
    }
    // Returns a copy, so the text stays valid when the log is cleared or grows.
    std::string Calls() const { return calls_(); }
    void Clear() { clear_(); }
    void SetCloseResult(std::int32_t r) { setClose_(r); }

private:
    void* module_ = nullptr;
    const char* (*calls_)() = nullptr;
    void (*clear_)() = nullptr;
    void (*setOpen_)(std::int32_t) = nullptr;
    void (*setClose_)(std::int32_t) = nullptr;
};

class TlCommunicationTest : public TesselPcFixture {
protected:
    // The password is given as the PLC stores it, four characters with the padding: a test that
    // registers "ab" starts its PLC with "ab" and two spaces.
    plc::SimulatedPlc* StartPlc(std::uint32_t cpuType, const std::string& password = "") {
        return TesselPcFixture::StartPlc(cpuType, [&](plc::PlcConfig& c) { c.password = password; });
    }
};

TEST_F(TlCommunicationTest, OpensAgainstTheSimulatorKeepsTheRangeTableAndCloses) {
    plc::SimulatedPlc* p = StartPlc(0x101);
    ComPtr<ICTlCommunication10> comm = Create();
    tagSTIECMOPEN r = Record(HostOf(p), 0x101);
    LONG code = -1;
    ASSERT_EQ(comm->Open(&r, &code), S_OK);
    EXPECT_EQ(code, 0);
    // the second open is refused and the first session stays usable
    EXPECT_EQ(comm->Open(&r, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000004);
    WORD count = 0;
    tagSTIDEVICESET* entries = nullptr;
    ASSERT_EQ(comm->GetDeviceRangeTable(&count, &entries, &code), S_OK);
    EXPECT_GT(count, 0);
    ASSERT_NE(entries, nullptr);
    CoTaskMemFree(entries);
    EXPECT_EQ(comm->Close(&code), S_OK);
    EXPECT_EQ(code, 0);
    // 0x10000012 is the answer of an object that is not open. A second Close gets it, and so does
    // the range table below.
    EXPECT_EQ(comm->Close(&code), E_FAIL);
    EXPECT_EQ(code, 0x10000012);
    EXPECT_EQ(comm->GetDeviceRangeTable(&count, &entries, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000012);
    // The variable still held the address freed above, so null shows that the failing call clears
    // its out pointer. A caller can then free it without a double free.
    EXPECT_EQ(entries, nullptr);
    // A null record is answered with E_POINTER although the object is closed and could be opened.
    EXPECT_EQ(comm->Open(nullptr, &code), E_POINTER);
}

TEST_F(TlCommunicationTest, AFieldNetworkProcedureRunsOnTheScansOfThePlc) {
    simulator = std::make_unique<plc::Simulator>();
    plc::PlcConfig c;
    c.name = "plc1";
    // A stepped PLC runs its scans when the test calls StepClock. That makes the states before and
    // after the procedure certain, without waiting in real time.
    c.stepped = true;
    c.fieldStartIo = 0x10;
    c.fieldStations.push_back({2, invsim::SourceInverterDescriptionDir() + "/small.json", 0, 100});
    std::string error;
    ASSERT_TRUE(simulator->Add(c, error)) << error;
    plc::SimulatedPlc* p = simulator->Find("plc1");
    ComPtr<ICTlCommunication10> comm = Create();
    tagSTIECMOPEN r = Record(HostOf(p), 0xFFFF);
    LONG code = -1;
    ASSERT_EQ(comm->Open(&r, &code), S_OK);
    ComPtr<ICTlSpecialUnit2> unit = comm.As<ICTlSpecialUnit2>();
    ASSERT_NE(unit.Get(), nullptr);
    // The monitor handshake for the set frequency (type 5): RY12 := 1, wait RX12 = 1, read RWr0.
    tagSTIDEVNAME steps[3] = {{1, 1, 12, 1}, {2, 0, 12, 1}, {0, 3, 0, 0}};
    {
        // The field state is shared with the simulator, so it is changed under its lock. The inner
        // scope gives the lock back before the client calls begin.
        std::lock_guard<std::mutex> hold(p->FieldLock());
        p->Field()->Station(2)->Write(2, 0, 5);
        p->Field()->Inverter(2)->SetFrequency(12.5);
    }
    LONG maximum = 0;
    ASSERT_EQ(unit->GetAccessProcedureMaxCountFieldNet(&maximum, &code), S_OK);
    EXPECT_EQ(maximum, 256);
    // The first two arguments name the station set up above, start I/O 0x10 and station 2; the 3
    // is the length of steps. The call only starts the procedure, and its outcome is fetched by a
    // separate read.
    ASSERT_EQ(unit->AccessProcedureExecuteFieldNet(0x10, 2, 0, 100, 3, steps, &code), S_OK);
    EXPECT_EQ(unit->AccessProcedureExecuteFieldNet(0x10, 2, 0, 100, 3, steps, &code), E_FAIL);  // one at a time
    EXPECT_EQ(code, PLC_COMM_PROCEDURE_BUSY);
    LONG state = 0, value = 0, count = 0;
    // Starts as a non-null value, so the null checked below must have been written by the call.
    tagSTIACCESSPROCEDURERESULT* results = reinterpret_cast<tagSTIACCESSPROCEDURERESULT*>(1);
    // Before the scans ran: running, no list.
    ASSERT_EQ(unit->AccessProcedureResultReadFieldNet(0x10, 2, 0, &state, &value, &count, &results, &code), S_OK);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(results, nullptr);
    // Moves the clock far enough for all three steps. The state then changes from 0, running, to
    // -1, finished.
    p->StepClock(50);
    ASSERT_EQ(unit->AccessProcedureResultReadFieldNet(0x10, 2, 0, &state, &value, &count, &results, &code), S_OK);
    EXPECT_EQ(state, -1);
    ASSERT_EQ(count, 1);
    ASSERT_NE(results, nullptr);
    // Of the three steps one reads a value, hence one result. The frequency 12.5 arrives in
    // hundredths: 12.5 * 100 = 1250.
    EXPECT_EQ(results[0].wValue2, 1250);
    CoTaskMemFree(results);
    // A wait that never comes true fails after the station's time-out; a missing station is refused.
    tagSTIDEVNAME never[1] = {{2, 0, 12, 0}};  // RX12 stays 1 while RY12 is 1
    // The procedure is accepted with S_OK, as nothing is known yet of the wait. Its failure
    // appears when the result is read after the clock has moved.
    ASSERT_EQ(unit->AccessProcedureExecuteFieldNet(0x10, 2, 0, 100, 1, never, &code), S_OK);
    p->StepClock(200);
    EXPECT_EQ(unit->AccessProcedureResultReadFieldNet(0x10, 2, 0, &state, &value, &count, &results, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_PROCEDURE_FAILED);
    EXPECT_EQ(results, nullptr);
    // An unknown station is refused when the procedure is started, not when its result is read.
    // Station 3 at the right start I/O and station 2 at the wrong one get the same code.
    EXPECT_EQ(unit->AccessProcedureExecuteFieldNet(0x10, 3, 0, 100, 1, never, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NO_STATION);
    EXPECT_EQ(unit->AccessProcedureExecuteFieldNet(0x11, 2, 0, 100, 1, never, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NO_STATION);
}

TEST_F(TlCommunicationTest, InitialExchangeAnswersOfThePlc) {
    plc::SimulatedPlc* p = StartPlc(0x101);
    ComPtr<ICTlCommunication10> comm = Create();
    tagSTIECMOPEN r = Record(HostOf(p), 0x101);
    LONG code = -1;
    // a PLC without the initial exchange: still opened
    ASSERT_EQ(simulator->Control("initial plc1 no"), "ok");
    ASSERT_EQ(comm->Open(&r, &code), S_OK);
    ASSERT_EQ(comm->Close(&code), S_OK);
    // another refusal: its code, the library closed again, the object closed
    ASSERT_EQ(simulator->Control("initial plc1 yes"), "ok");
    ASSERT_EQ(simulator->Control("fail plc1 initial 6 1"), "ok");
    // Request 3 is the close. The Close above has already counted, so the number is taken first
    // and the failed Open must add exactly one: the object undoes the library open itself.
    const std::uint64_t closes = p->Requests(3);
    EXPECT_EQ(comm->Open(&r, &code), E_FAIL);
    EXPECT_EQ(code, 0x0180800A);
    EXPECT_EQ(p->Requests(3), closes + 1);
    // After a failed Open there is no session left to close, so the client needs no clean-up call.
    EXPECT_EQ(comm->Close(&code), E_FAIL);
    EXPECT_EQ(code, 0x10000012);
    // a refused library open: its code; the next open works
    ASSERT_EQ(simulator->Control("fail plc1 open 3 1"), "ok");
    EXPECT_EQ(comm->Open(&r, &code), E_FAIL);
    EXPECT_EQ(code, 0x01808006);
    // The refusal held for one open. The same record is accepted now without another control
    // command, so the failed attempt left nothing behind in the object.
    EXPECT_EQ(comm->Open(&r, &code), S_OK);
}

TEST_F(TlCommunicationTest, UnitType44TakesThePasswordAfterTheHostAtTheSimulator) {
    plc::SimulatedPlc* p = StartPlc(0x101, "ab  ");
    ComPtr<ICTlCommunication10> comm = Create();
    LONG code = -1;
    // The password has to be set before Open, because Open joins it to the host text. "ab" is
    // padded to the four characters the PLC expects.
    ASSERT_EQ(comm->SetTELPassword(u"ab", &code), S_OK);
    tagSTIECMOPEN r = Record(HostOf(p), 0x101, 44);
    ASSERT_EQ(comm->Open(&r, &code), S_OK) << std::hex << code;
    const std::string shown = simulator->Control("last-open plc1");
    // The simulator shows the password as four stars. The next check makes sure that the plain
    // characters appear nowhere else in its answer.
    EXPECT_NE(shown.find("host \"" + HostOf(p) + ";****\""), std::string::npos) << shown;
    EXPECT_EQ(shown.find("ab"), std::string::npos) << shown;
}

TEST_F(TlCommunicationTest, TheHostAddressRulesHandTheLibraryThePasswordBytes) {
    UseRecordingLibraries();
    Recording recording;
    recording.RecordTwinText("Open", 1, 64);
    ComPtr<ICTlCommunication10> comm = Create();
    LONG code = -1;
    struct Case {
        const char16_t* password;
        const char* expected;
    } cases[] = {{u"ab", "ab  "}, {u"", "    "}, {u"abcdef", "abcd"}};
    for (const Case& c : cases) {
        ASSERT_EQ(comm->SetTELPassword(c.password, &code), S_OK);
        recording.Clear();
        recording.RecordTwinText("Open", 1, 64);
        tagSTIECMOPEN r = Record("127.0.0.1:4000", 0xFFFF, 44);
        ASSERT_EQ(comm->Open(&r, &code), S_OK);
        // 81 is the handle the recording library gives out, the first argument of the calls in its
        // log. The host text is the address, a semicolon and the four password bytes.
        EXPECT_NE(recording.Calls().find("Open(81,\"127.0.0.1:4000;" + std::string(c.expected) + "\")"),
                  std::string::npos)
            << recording.Calls();
        ASSERT_EQ(comm->Close(&code), S_OK);
    }
    // the telephone protocol: the 4 password bytes and a zero as the host
    ASSERT_EQ(comm->SetTELPassword(u"ab", &code), S_OK);
    recording.Clear();
    recording.RecordTwinBytes("Open", 1, 64, 5);
    tagSTIECMOPEN tel = Record("ignored", 0xFFFF, 0, 10);
    ASSERT_EQ(comm->Open(&tel, &code), S_OK);
    // In hexadecimal, 61 62 are "ab", 20 20 the two padding spaces and 00 the end. The host
    // "ignored" from the record does not reach the library.
    EXPECT_NE(recording.Calls().find("Open(81,6162202000)"), std::string::npos) << recording.Calls();
    ASSERT_EQ(comm->Close(&code), S_OK);
    // a host of 250 bytes fits with ";" and the password, one of 251 is refused before the library
    for (std::size_t length : {250u, 251u}) {
        recording.Clear();
        tagSTIECMOPEN r = Record(std::string(length, 'h'), 0xFFFF, 44);
        const HRESULT hr = comm->Open(&r, &code);
        if (length == 250) {
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(comm->Close(&code), S_OK);
        } else {
            EXPECT_EQ(hr, E_FAIL);
            EXPECT_EQ(code, 0x10000017);
            EXPECT_EQ(recording.Calls().find("Open("), std::string::npos) << recording.Calls();
        }
    }
}

TEST_F(TlCommunicationTest, TheConverterFollowsTheSessionAndItsCloseFailureStillClosesTheObject) {
    UseRecordingLibraries();
    Recording recording;
    RecordingConverter converter;
    ComPtr<ICTlCommunication10> comm = Create();
    LONG code = -1;
    // lCpuType 0xFFFF: the converter untouched, also by Close
    converter.Clear();
    tagSTIECMOPEN none = Record("127.0.0.1", 0xFFFF);
    ASSERT_EQ(comm->Open(&none, &code), S_OK);
    ASSERT_EQ(comm->Close(&code), S_OK);
    // An empty log covers Close as well: a converter that was not opened must not be closed.
    EXPECT_EQ(converter.Calls(), "");
    // a failed library open closes the converter again
    tagSTIECMOPEN r = Record("127.0.0.1", 0x101);
    recording.SetEntryResult("Open", 0x01808001);
    EXPECT_EQ(comm->Open(&r, &code), E_FAIL);
    EXPECT_EQ(code, 0x01808001);
    // 257 is the record's 0x101 in decimal. The converter is opened before the library, so a
    // refusal by the library leaves it open unless Open closes it again, which is the last entry
    // here.
    EXPECT_EQ(converter.Calls(), "G:Open(4096,257);G:SetVersion;G:Close;");
    // the converter's close fails after the library's: E_FAIL with its code, and the object closed
    recording.SetEntryResult("Open", 0);
    ASSERT_EQ(comm->Open(&r, &code), S_OK);
    converter.SetCloseResult(0x04001111);
    // The library is already closed when the converter reports its failure, so the session cannot
    // be kept. The code is passed on once, and the next Close finds the object not open.
    EXPECT_EQ(comm->Close(&code), E_FAIL);
    EXPECT_EQ(code, 0x04001111);
    EXPECT_EQ(comm->Close(&code), E_FAIL);
    EXPECT_EQ(code, 0x10000012);
    // the open record for the preload, without a connection
    recording.Clear();
    // The object is closed at this point, and the preload is still accepted.
    EXPECT_EQ(comm->AdvanceDllLoad(&r, &code), S_OK);
    EXPECT_NE(recording.Calls().find("DllLoadUnload(81,"), std::string::npos) << recording.Calls();
}

TEST_F(TlCommunicationTest, AnObjectWithoutItsLibraryIsNotReadyAndReleasesNormally) {
    // The library's file name is read from this value. A name that cannot be loaded does not stop
    // the object from being created; the opens report it.
    ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, std::string(kBase) + "\\Communication", "CommunicationName",
                             "missing.so"),
              ERROR_SUCCESS);
    ComPtr<ICTlCommunication10> comm = Create();
    tagSTIECMOPEN r = Record("127.0.0.1", 0x101);
    LONG code = -1;
    EXPECT_EQ(comm->Open(&r, &code), E_FAIL);
    // 0x10000002 stands for the absent library and differs from the 0x10000012 of a closed object,
    // which Close still answers below. Setting the password needs neither library nor session.
    EXPECT_EQ(code, 0x10000002);
    EXPECT_EQ(comm->SimpleOpen(&r, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000002);
    EXPECT_EQ(comm->Close(&code), E_FAIL);
    EXPECT_EQ(code, 0x10000012);
    EXPECT_EQ(comm->SetTELPassword(u"ab", &code), S_OK);
}

TEST_F(TlCommunicationTest, TheSharedMemoryServerRunsWhileCommunicationObjectsExist) {
    // Finds the server by its window title and gives its process id, or 0 when there is no such
    // window. An equal id later means the same process, not a restarted one.
    const auto serverPid = [] {
        const winmsg::HWND window = winmsg::FindWindow(plc::kSharedMemoryServerTitle);
        return window == 0 ? 0 : winmsg::GetWindowProcessId(window);
    };
    ComPtr<ICTlCommunication10> first = Create();
    const auto pid = serverPid();
    ASSERT_NE(pid, 0);
    ComPtr<ICTlCommunication10> second = Create();
    EXPECT_EQ(serverPid(), pid);  // started once
    first.Reset();
    EXPECT_EQ(serverPid(), pid);
    second.Reset();
    // The server ends some time after the last object is released, so the test polls every 10 ms
    // for up to about 5 seconds. The check after the loop decides, whether it ended by success or
    // by time-out.
    for (int waited = 0; serverPid() != 0 && waited < 5000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(serverPid(), 0);
}

// ---- the communication interfaces, their arguments as the recording library receives them

class CommunicationMethodsTest : public TlCommunicationTest {
protected:
    // The recording libraries are put in place before Create, so that the object works with them
    // and not with the real ones. The object is left closed; tests that need a session call
    // OpenSession.
    void SetUp() override {
        TlCommunicationTest::SetUp();
        UseRecordingLibraries();
        recording = std::make_unique<Recording>();
        comm = Create();
    }
    // Undoes SetUp in reverse: the object is released while the recorder and the libraries it may
    // still call are there.
    void TearDown() override {
        comm.Reset();
        recording.reset();
        TlCommunicationTest::TearDown();
    }
    // Uses CPU type 0xFFFF, which leaves the converter out, and clears the log at the end so that
    // a test compares its own calls and not the Open.
    void OpenSession() {
        tagSTIECMOPEN r = Record("127.0.0.1", 0xFFFF);
        LONG code = -1;
        ASSERT_EQ(comm->Open(&r, &code), S_OK);
        recording->Clear();
    }
    // The calls since the last Clear, without the handle's line breaks at the end.
    std::string Calls() { return recording->Calls(); }
    std::unique_ptr<Recording> recording;
    ComPtr<ICTlCommunication10> comm;
};

TEST_F(CommunicationMethodsTest, ClosedObjectsRefuseTheMethodsThatNeedTheLink) {
    LONG code = -1;
    DWORD count = 0;
    EXPECT_EQ(comm->GetRetryCount(&count, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000012);
    tagSTIDEVNAME t{1, 0, 2, 0}, c{3, 0, 4, 0};
    EXPECT_EQ(comm->SetExtendTCDevice(&t, &c, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000012);
    WORD n = 0;
    tagSTIDEVICESET* set = reinterpret_cast<tagSTIDEVICESET*>(1);
    EXPECT_EQ(comm->GetDeviceRangeTable(&n, &set, &code), E_FAIL);
    EXPECT_EQ(set, nullptr);
    // the ones that need none reach the library
    recording->Clear();
    recording->RecordBytes("RemotePasswordRegist", 1, 4);  // 4 bytes, not terminated
    // The password reaches the library padded to four bytes. The numbers keep their places, but
    // the mode goes through the password map: 1, 2, 2, 4 arrives as 1, 2, 3, 4.
    EXPECT_EQ(comm->RegistPassword(u"ab", 1, 2, 2, 4, &code), S_OK);
    EXPECT_EQ(comm->SetWaitingCount(7, &code), S_OK);
    EXPECT_EQ(comm->RedundantAttributeSet2(1, -2, 3, &code), S_OK);
    EXPECT_EQ(Calls(),
              "RemotePasswordRegist(81,61622020,1,2,3,4)\nWaitingCountWrite(81,7)\n"
              "RedundantAttributeSet2(81,1,-2,3)\n");
    // not supported, open or not
    tagSTICALLBACKINF callback{};
    // The object is closed, yet the code is 0x10000001 and not 0x10000012: an unsupported method
    // answers the same in both states.
    EXPECT_EQ(comm->SetCallBack(&callback, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000001);
    EXPECT_EQ(comm->StartPollingReceive(5, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000001);
    LONG status = 0, size = 0;
    BYTE* data = reinterpret_cast<BYTE*>(1);
    EXPECT_EQ(comm->CheckPollingReceive(0, 0, &status, &size, &data, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000001);
    // The pointer was preset to a non-null value, so an unsupported method clears its out pointer
    // too.
    EXPECT_EQ(data, nullptr);
}

TEST_F(CommunicationMethodsTest, TheMappedValuesReachTheLibrary) {
    OpenSession();
    recording->RecordBytes("RemotePasswordRegist", 1, 4);
    LONG code = -1;
    EXPECT_EQ(comm->ClearRetryCount(&code), S_OK);
    // Values are translated on the way: the refresh turns 1 into -1 and 2 into 3, the leap year
    // turns 1 into 0, 2 into -1 and 0 into 1. A -1 is handed on, not refused by the object.
    EXPECT_EQ(comm->TransientPathInformationRefresh(1, &code), S_OK);
    EXPECT_EQ(comm->TransientPathInformationRefresh(2, &code), S_OK);
    EXPECT_EQ(comm->LeapYearAdjust(1, &code), S_OK);
    EXPECT_EQ(comm->LeapYearAdjust(2, &code), S_OK);
    EXPECT_EQ(comm->LeapYearAdjust(0, &code), S_OK);
    // Mode 1 becomes 0 in the log, and the password is cut after "abcd" (61 62 63 64).
    EXPECT_EQ(comm->RegistPassword(u"abcdef", 0, 0, 1, 0, &code), S_OK);
    EXPECT_EQ(Calls(),
              "RetryCountWrite(81,1)\nTransientPathInformationRefresh(81,-1)\n"
              "TransientPathInformationRefresh(81,3)\nLeapYearAdjust(81,0)\nLeapYearAdjust(81,-1)\n"
              "LeapYearAdjust(81,1)\nRemotePasswordRegist(81,61626364,0,0,0,0)\n");
    // a library code passes through with E_FAIL
    recording->SetEntryResult("TransientPathChange", 0x01808003);
    EXPECT_EQ(comm->TransientPathChange(4, &code), E_FAIL);
    EXPECT_EQ(code, 0x01808003);
}

TEST_F(CommunicationMethodsTest, ParameterBlockReadNotSupportedKeepsTheTable) {
    OpenSession();
    LONG code = -1;
    tagSTIDEVICESET entries[2] = {{0x10, 2, 100}, {0x03, 1, 50}};
    ASSERT_EQ(comm->SetDeviceRangeTable(2, entries, &code), S_OK);
    // This one library code counts as success: the call answers S_OK with code 0, and the two
    // entries set by the client stay in force. Other library codes come back with E_FAIL.
    recording->SetEntryResult("ParameterBlockRead", PLC_COMM_NOT_SUPPORTED);
    EXPECT_EQ(comm->ParameterBlockRead(&code), S_OK);
    EXPECT_EQ(code, 0);
    WORD n = 0;
    tagSTIDEVICESET* got = nullptr;
    ASSERT_EQ(comm->GetDeviceRangeTable(&n, &got, &code), S_OK);
    EXPECT_EQ(n, 2);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got[1].PCode, 0x03);
    CoTaskMemFree(got);
    EXPECT_NE(Calls().find("ParameterBlockRead(81,0,8192,"), std::string::npos) << Calls();
    // a count of 0 empties the table
    ASSERT_EQ(comm->SetDeviceRangeTable(0, entries, &code), S_OK);
    EXPECT_EQ(comm->GetDeviceRangeTable(&n, &got, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000018);
    // the extended set-value devices stay over Close and Open
    tagSTIDEVNAME t{1, 0, 2, 0}, c{3, 0, 4, 0};
    EXPECT_EQ(comm->SetExtendTCDevice(&t, &c, &code), S_OK);
}

TEST_F(CommunicationMethodsTest, TheTimeOutSettingIsBoundedAndKeptInTheRegistry) {
    const std::string key = std::string(kBase) + "\\Communication";
    LONG code = -1;
    DWORD value = 77;
    // Without a stored value the setting reads as 0 and the call succeeds. The value is deleted
    // first, as an earlier one would hide this, and the 77 shows that the 0 was written.
    reg::DeleteValue(reg::Hive::LocalMachine, key, "IniCommTimeOutValue");
    ASSERT_EQ(comm->GetIniCommTimeOutValue(&value, &code), S_OK);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(code, 0);
    // Values above 999 are stored as 999. 0xFFFFFFFF checks that the comparison is unsigned: as a
    // signed -1 it would pass under the limit. Both the registry and the getter must show the
    // bounded value.
    for (auto [given, kept] : {std::pair<DWORD, DWORD>{5000, 999}, {0, 0}, {999, 999}, {0xFFFFFFFF, 999}}) {
        ASSERT_EQ(comm->SetIniCommTimeOutValue(given, &code), S_OK);
        DWORD stored = 1;
        ASSERT_EQ(reg::GetDword(reg::Hive::LocalMachine, key, "IniCommTimeOutValue", stored), ERROR_SUCCESS);
        EXPECT_EQ(stored, kept) << given;
        ASSERT_EQ(comm->GetIniCommTimeOutValue(&value, &code), S_OK);
        EXPECT_EQ(value, kept);
    }
}

TEST_F(CommunicationMethodsTest, DataExchangesHandBackTheSizeWhateverTheResult) {
    OpenSession();
    LONG code = -1, size = 0;
    BYTE send[10] = {1, 2, 3}, receive[64] = {};
    // The size must come back on failure as well. It goes in as the room in the receive buffer,
    // 64, and a caller reads it before looking at the code.
    recording->SetEntryResult("DataSendReceive", 0x01808004);
    EXPECT_EQ(comm->DataSendReceive(10, send, 64, &size, receive, &code), E_FAIL);
    EXPECT_EQ(code, 0x01808004);
    EXPECT_EQ(size, 64);  // the recording library leaves the size variable as it was given
    EXPECT_EQ(comm->DataReceive(32, &size, receive, &code), S_OK);
    EXPECT_EQ(size, 32);
    EXPECT_EQ(comm->DataSend(10, nullptr, &code), E_POINTER);
}

TEST_F(CommunicationMethodsTest, TheCpuSearchRunsOnAnInstanceOfItsOwnWithoutALink) {
    LONG code = -1, count = 5;
    tagSTICPULISTONETHER* list = reinterpret_cast<tagSTICPULISTONETHER*>(1);
    recording->Clear();
    // A second handle, 0x77 or 119, tells the search's own instance apart from the object's 81 in
    // the log.
    recording->SetHandle(0x77);
    ASSERT_EQ(comm->CpuListSearchOnEther(3, &count, &list, &code), S_OK);
    EXPECT_EQ(count, 0);  // the library found none
    EXPECT_EQ(list, nullptr);
    const std::string calls = Calls();
    // rfind with position 0 tests the beginning of the log: a new instance is made, and the search
    // runs on its handle. The next check looks for its deletion, without which each search would
    // leave an instance behind.
    EXPECT_EQ(calls.rfind("ObjectNew()\nCpuListSearchOnEther(119,3,", 0), 0u) << calls;
    EXPECT_NE(calls.find("\nObjectDelete(119)\n"), std::string::npos) << calls;
    EXPECT_EQ(comm->CpuListSearchOnEther(3, nullptr, &list, &code), E_POINTER);
}

TEST_F(TlCommunicationTest, ARegisteredPasswordOpensAPlcThatHasOne) {
    plc::SimulatedPlc* p = StartPlc(0x101, "ab  ");
    tagSTIECMOPEN r = Record(HostOf(p), 0x101);
    LONG code = -1;
    ComPtr<ICTlCommunication10> comm = Create();
    // The PLC wants a password and none is registered, so the first open fails. This is the
    // comparison for the same record being accepted below.
    EXPECT_EQ(comm->Open(&r, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_PASSWORD_MISMATCH);
    // mode 0 registers "ab" (space padded) on the closed object; the open carries it
    ASSERT_EQ(comm->RegistPassword(u"ab", 0, 0, 0, 0, &code), S_OK);
    ASSERT_EQ(comm->Open(&r, &code), S_OK) << std::hex << code;
    // mode 2 has the PLC check a password on the open link; mode 1 releases the registered one
    EXPECT_EQ(comm->RegistPassword(u"xy", 0, 0, 2, 0, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_PASSWORD_MISMATCH);
    EXPECT_EQ(comm->RegistPassword(u"ab", 0, 0, 2, 0, &code), S_OK);
    // Releasing the password does not end the open session: Close still succeeds. The effect shows
    // at the next Open, which is refused as it was at the start.
    ASSERT_EQ(comm->RegistPassword(u"", 0, 0, 1, 0, &code), S_OK);
    ASSERT_EQ(comm->Close(&code), S_OK);
    EXPECT_EQ(comm->Open(&r, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_PASSWORD_MISMATCH);
    EXPECT_EQ(comm->RegistPassword(u"ab", 0, 0, 7, 0, &code), E_FAIL);  // no such mode
    EXPECT_EQ(code, PLC_COMM_ARGUMENT);
}

TEST_F(TlCommunicationTest, TheCpuSearchAndTheDirectCheckFindTheSimulatedPlcsOnEthernet) {
    simulator = std::make_unique<plc::Simulator>();
    const char* names[] = {"press", "welder", "oven", "no_port"};
    // Four PLCs, three of them with an Ethernet address: the last must be missing from the list.
    // The second has the other CPU type, and the third alone is marked as directly connected.
    for (int k = 0; k < 4; ++k) {
        plc::PlcConfig c;
        c.name = names[k];
        c.cpuType = k == 1 ? 0x201 : 0x101;
        c.stepped = true;
        if (k < 3) c.ethernetAddress = "10.0.0." + std::to_string(11 + k);
        c.ethernetComment = std::string("line ") + names[k];
        c.directConnection = k == 2;
        std::string error;
        ASSERT_TRUE(simulator->Add(c, error)) << error;
    }
    std::string error;
    winmsg::ResetWindowMessages();  // this test's window folder, not an earlier test's
    // The searches are answered by this thread. When it is stopped further down, the same PLCs
    // still exist but none is found.
    ASSERT_TRUE(simulator->StartWindowThread(error)) << error;
    ComPtr<ICTlCommunication10> comm = Create();  // never opened: each call makes its own instance
    LONG count = -1, code = -1;
    tagSTICPULISTONETHER* list = nullptr;
    ASSERT_EQ(comm->CpuListSearchOnEther(2, &count, &list, &code), S_OK) << std::hex << code;
    ASSERT_EQ(count, 3);
    ASSERT_NE(list, nullptr);
    // The entries come in the order in which the PLCs were added, so k picks the expected values:
    // the last address byte runs 11, 12, 13, and entry 1 shows the different type name.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(list[k].cData1[0], 10) << k;
        EXPECT_EQ(list[k].cData1[3], 11 + k) << k;
        EXPECT_EQ(list[k].cData2[0], 255) << k;
        EXPECT_EQ(std::u16string(list[k].lpwszText1), k == 1 ? u"SIM-KD201" : u"SIM-B101");
        const std::string name = names[k];
        EXPECT_EQ(std::u16string(list[k].lpwszText2), std::u16string(name.begin(), name.end()));
        EXPECT_EQ(std::u16string(list[k].lpwszText3), u"line " + std::u16string(name.begin(), name.end()));
        // The three texts are allocations of their own in each entry. They are freed before the
        // array, since afterwards their pointers are out of reach.
        CoTaskMemFree(list[k].lpwszText1);
        CoTaskMemFree(list[k].lpwszText2);
        CoTaskMemFree(list[k].lpwszText3);
    }
    CoTaskMemFree(list);
    LONG direct = -1;
    BYTE address[4] = {}, mask[4] = {};
    ASSERT_EQ(comm->DirectConnectionConfirmationKCnUDE(&direct, address, mask, &code), S_OK);
    EXPECT_EQ(direct, 1);
    EXPECT_EQ(address[3], 13);  // the oven
    EXPECT_EQ(mask[3], 0);
    // no PLC answers: a count of 0 and no array
    simulator->StopWindowThread();
    // A non-null start value makes the empty search prove that it writes null, and not just that
    // it leaves the variable alone.
    list = reinterpret_cast<tagSTICPULISTONETHER*>(1);
    ASSERT_EQ(comm->CpuListSearchOnEther(1, &count, &list, &code), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
}

// ---- device access against the simulated PLC

class DeviceAccessTest : public TlCommunicationTest {
protected:
    // Starts the PLC before the object is opened against it. devices is a second interface of the
    // same object as comm, so both work on one session, and closing through comm also closes it
    // for devices.
    void SetUp() override {
        TlCommunicationTest::SetUp();
        plc = StartPlc(0x101);
        comm = Create();
        tagSTIECMOPEN r = Record(HostOf(plc), 0x101);
        LONG code = -1;
        ASSERT_EQ(comm->Open(&r, &code), S_OK) << std::hex << code;
        devices = comm.As<ICTlDeviceAccess2>();
        ASSERT_NE(devices.Get(), nullptr);
    }
    // Both pointers refer to one object, so it goes away with the second Reset, before the base
    // fixture cleans up.
    void TearDown() override {
        devices.Reset();
        comm.Reset();
        TlCommunicationTest::TearDown();
    }
    // The member has the name of the namespace. Writing plc::DeviceCode still works, because the
    // lookup before :: skips variables.
    plc::SimulatedPlc* plc = nullptr;
    ComPtr<ICTlCommunication10> comm;
    ComPtr<ICTlDeviceAccess2> devices;
};

TEST_F(DeviceAccessTest, RandomReadChecksEveryDeviceFirstAndUnpacksByWidth) {
    plc->Set(plc::DeviceCode::D, 0, 0x1234);
    plc->Set(plc::DeviceCode::LZ, 0, 0x12345678);
    LONG code = -1, index = 0, condition = 0, step = 0;
    DWORD data[3] = {7, 7, 7};
    // Q5, in the middle, is a device this PLC lacks. The valid D0 before it is not read either, so
    // data keeps its 7, and the error offset names index 1.
    LPCWSTR bad[] = {u"D0", u"Q5", u"D1"};
    EXPECT_EQ(devices->DeviceRandomRead(3, bad, 0, &condition, &step, data, &code), E_FAIL);
    EXPECT_EQ(code, 0x01808007);
    EXPECT_EQ(data[0], 7u);  // nothing read
    ASSERT_EQ(devices->GetDeviceAccessErrorOffset(&index, &code), S_OK);
    EXPECT_EQ(index, 1);
    LPCWSTR good[] = {u"D0", u"LZ0"};
    ASSERT_EQ(devices->DeviceRandomRead(2, good, 0, &condition, &step, data, &code), S_OK);
    EXPECT_EQ(data[0], 0x1234u);
    EXPECT_EQ(data[1], 0x12345678u);
    ASSERT_EQ(devices->GetDeviceAccessErrorOffset(&index, &code), S_OK);
    // A successful access puts the offset back to -1, so an old index does not look like a new
    // error.
    EXPECT_EQ(index, -1);
    // a random write packs the same way; a length of 0 is out of memory
    DWORD values[2] = {0xABCD, 0x0BADBEEF};
    // The devices have different widths: D0 takes one word and LZ0 two, 0x0BADBEEF whole. One
    // value of the array belongs to one device whatever its width.
    ASSERT_EQ(devices->DeviceRandomWrite(2, good, values, &code), S_OK);
    EXPECT_EQ(plc->Get(plc::DeviceCode::D, 0), 0xABCD);
    EXPECT_EQ(plc->Get(plc::DeviceCode::LZ, 0), 0x0BADBEEF);
    EXPECT_EQ(devices->DeviceRandomRead(0, good, 0, &condition, &step, data, &code), E_OUTOFMEMORY);
    EXPECT_EQ(code, 0x10000011);
}

TEST_F(DeviceAccessTest, BlocksMoveWordsAndAreCheckedFirst) {
    LONG code = -1;
    // A block moves one word a device, so 0x12345 is cut to 0x2345. The read of D11 must give 0:
    // the upper part does not spill into the next device.
    DWORD value = 0x00012345;
    ASSERT_EQ(devices->DeviceBlockWrite(1, u"D10", &value, &code), S_OK);
    EXPECT_EQ(plc->Get(plc::DeviceCode::D, 10), 0x2345);
    DWORD read[2] = {9, 9};
    ASSERT_EQ(devices->DeviceBlockRead(2, u"D10", read, &code), S_OK);
    EXPECT_EQ(read[0], 0x2345u);
    EXPECT_EQ(read[1], 0u);
    // Request 6 is the device check. Its count rises by one although the length is 0, so the name
    // is checked before the length is refused.
    const std::uint64_t checks = plc->Requests(6);
    EXPECT_EQ(devices->DeviceBlockRead(0, u"D10", read, &code), E_OUTOFMEMORY);
    EXPECT_EQ(code, 0x10000011);
    EXPECT_EQ(plc->Requests(6), checks + 1);  // after the check
    EXPECT_EQ(devices->DeviceBlockRead(2, u"Q1", read, &code), E_FAIL);
    EXPECT_EQ(code, 0x01808007);
    LONG size = 0;
    ASSERT_EQ(devices->CheckDeviceSize(u"D0", &size, &code), S_OK);
    EXPECT_EQ(size, 32768);
}

TEST_F(DeviceAccessTest, MultiBlocksInBlockOrderAndBoundedByTheValueArray) {
    for (std::uint32_t k = 0; k < 3; ++k) plc->Set(plc::DeviceCode::W, k, 0x100 + k);
    plc->Set(plc::DeviceCode::D, 5, 0x55);
    plc->Set(plc::DeviceCode::D, 6, 0x66);
    LONG code = -1;
    DWORD lengths[2] = {2, 3};
    LPCWSTR names[2] = {u"D5", u"W0"};
    DWORD values[5] = {};
    // The values follow the order of the blocks, not of the devices: the two words from D5 fill 0
    // and 1, the three from W0 fill 2 to 4.
    ASSERT_EQ(devices->MultiDeviceBlockRead(2, 5, lengths, names, values, &code), S_OK) << std::hex << code;
    const DWORD expected[5] = {0x55, 0x66, 0x100, 0x101, 0x102};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(values[k], expected[k]) << k;
    // the blocks would overrun an array of 4: refused before any library call
    const std::uint64_t checks = plc->Requests(6), reads = plc->Requests(11);
    EXPECT_EQ(devices->MultiDeviceBlockRead(2, 4, lengths, names, values, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000017);
    EXPECT_EQ(plc->Requests(6), checks);
    EXPECT_EQ(plc->Requests(11), reads);
    // The last value lands in W2, the third of the second block, and keeps its low word: 0x10005
    // becomes 5.
    DWORD writes[5] = {1, 2, 3, 4, 0x10005};
    ASSERT_EQ(devices->MultiDeviceBlockWrite(2, 5, lengths, names, writes, &code), S_OK);
    EXPECT_EQ(plc->Get(plc::DeviceCode::D, 6), 2);
    EXPECT_EQ(plc->Get(plc::DeviceCode::W, 2), 5);
}

TEST_F(DeviceAccessTest, TheLinkSettingsAndCountsFollowTheSession) {
    LONG code = -1;
    WORD before = 0, after = 0;
    tagSTIDEVICESET* table = nullptr;
    ASSERT_EQ(comm->GetDeviceRangeTable(&before, &table, &code), S_OK);
    CoTaskMemFree(table);
    // A count of 0 accepts a null table. The table is emptied first, so that the entries found
    // afterwards must come from the PLC and not from the open.
    ASSERT_EQ(comm->SetDeviceRangeTable(0, nullptr, &code), S_OK);
    ASSERT_EQ(comm->ParameterBlockRead(&code), S_OK) << std::hex << code;  // the PLC's table again
    ASSERT_EQ(comm->GetDeviceRangeTable(&after, &table, &code), S_OK);
    CoTaskMemFree(table);
    EXPECT_EQ(after, before);
    // the transient path record is kept by the session
    BYTE path[302], back[302] = {};
    // The product wraps at 256, so 37 * 7 = 259 is stored as 3. A record that is shifted or cut
    // short on its way would not match this pattern.
    for (int k = 0; k < 302; ++k) path[k] = static_cast<BYTE>(k * 7);
    ASSERT_EQ(comm->TransientPathInformationSet(path, &code), S_OK);
    ASSERT_EQ(comm->TransientPathInformationGet(back, &code), S_OK);
    EXPECT_EQ(std::memcmp(path, back, sizeof path), 0);
    // a lost link: the request goes again over a new connection, counted as a retry
    DWORD word = 0, retries = 9;
    ASSERT_EQ(simulator->Control("drop plc1"), "ok");
    // Gives the broken connection time to take effect, so that the next request meets it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(devices->DeviceBlockRead(1, u"D0", &word, &code), S_OK);
    ASSERT_EQ(comm->GetRetryCount(&retries, &code), S_OK);
    EXPECT_EQ(retries, 1u);
    LONG command = 0, result = -1;
    // The retry count was asked for in between, and the result still names the block read: that
    // query does not replace the last command.
    ASSERT_EQ(comm->CommunicationResultRead(&command, &result, &code), S_OK);
    EXPECT_EQ(command, 7);  // the block read
    EXPECT_EQ(result, 0);
    ASSERT_EQ(comm->ClearRetryCount(&code), S_OK);
    ASSERT_EQ(comm->GetRetryCount(&retries, &code), S_OK);
    EXPECT_EQ(retries, 0u);
    DWORD port = 0;
    ASSERT_EQ(comm->GetPortStatus(&port, &code), S_OK);
    EXPECT_EQ(port, 1u);
}

TEST_F(DeviceAccessTest, RetriesAgainstALossyPlcReachTheAnswers) {
    LONG code = -1;
    // Request 1 is the open at the PLC. SetUp has already made one, so the later comparison uses
    // the difference.
    const std::uint64_t opens = plc->Requests(1);
    ASSERT_EQ(simulator->Control("lose plc1 3"), "ok");  // one request in three is lost
    for (DWORD k = 0; k < 8; ++k) {
        // A single digit is appended, which is enough for D0 to D7.
        const std::u16string name = u"D" + std::u16string(1, static_cast<char16_t>(u'0' + k));
        DWORD value = 0x100 + k;
        ASSERT_EQ(devices->DeviceBlockWrite(1, name.c_str(), &value, &code), S_OK) << std::hex << code;
    }
    DWORD lengths[2] = {4, 4}, values[8] = {};
    LPCWSTR names[2] = {u"D0", u"D4"};
    ASSERT_EQ(devices->MultiDeviceBlockRead(2, 8, lengths, names, values, &code), S_OK) << std::hex << code;
    for (DWORD k = 0; k < 8; ++k) EXPECT_EQ(values[k], 0x100 + k) << k;
    DWORD retries = 0;
    ASSERT_EQ(comm->GetRetryCount(&retries, &code), S_OK);
    EXPECT_GT(retries, 0u);
    EXPECT_EQ(retries, plc->Requests(1) - opens);  // each lost request sent again over a new connection
    // The loss is switched off before the count is cleared, so that no further retry can disturb
    // the zero.
    ASSERT_EQ(simulator->Control("lose plc1 0"), "ok");
    ASSERT_EQ(comm->ClearRetryCount(&code), S_OK);
    ASSERT_EQ(comm->GetRetryCount(&retries, &code), S_OK);
    EXPECT_EQ(retries, 0u);
}

TEST_F(DeviceAccessTest, TheBaudRateStatusIsThePlcsSetting) {
    LONG rate = 0, status = -1, code = -1;
    ASSERT_EQ(comm->GetBaudrateStatus(&rate, &status, &code), S_OK) << std::hex << code;
    EXPECT_EQ(rate, 115200);
    EXPECT_EQ(status, 0);  // the open record left the rate to the PLC
    // The second query must show the new rate, so it is asked of the PLC again and not kept from
    // the open.
    ASSERT_EQ(simulator->Control("baud plc1 9600"), "ok");
    ASSERT_EQ(comm->GetBaudrateStatus(&rate, &status, &code), S_OK);
    EXPECT_EQ(rate, 9600);
    // no open check: a closed object reaches the library, which has no session
    ASSERT_EQ(comm->Close(&code), S_OK);
    EXPECT_EQ(comm->GetBaudrateStatus(&rate, &status, &code), E_FAIL);
    // The code is the library's own and not the object's 0x10000012, which shows that the call
    // went through.
    EXPECT_EQ(code, PLC_COMM_NOT_OPEN);
}

TEST_F(DeviceAccessTest, ValuesWrittenInOneProcessAreReadByAClientInAnother) {
    LONG code = -1;
    DWORD words[3] = {0x1111, 0x2222, 0x12345};
    ASSERT_EQ(devices->DeviceBlockWrite(3, u"D20", words, &code), S_OK);
    LPCWSTR bits[2] = {u"M5", u"LZ1"};
    DWORD bitValues[2] = {1, 0x89ABCDEF};
    ASSERT_EQ(devices->DeviceRandomWrite(2, bits, bitValues, &code), S_OK);
    const std::string host = HostOf(plc);
    // The client has a session of its own in another process, while this one stays open. The
    // values can meet only in the PLC.
    auto run = twr::test::RunProgram(TWR_DEVICE_CLIENT, {host, "0x101", "read", "D20", "3"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // In decimal, 0x1111 is 4369, 0x2222 is 8738 and 0x2345 is 9029.
    EXPECT_EQ(run.out, "ok 4369 8738 9029\n");  // 0x12345 kept its low word
    run = twr::test::RunProgram(TWR_DEVICE_CLIENT, {host, "0x101", "random-read", "M5", "M6", "LZ1"});
    // M6 was not written and reads 0. The two-word LZ1 comes back whole: 0x89ABCDEF is 2309737967.
    EXPECT_EQ(run.out, "ok 1 0 2309737967\n") << run.err;
    // and back: what the other process writes, this one reads
    run = twr::test::RunProgram(TWR_DEVICE_CLIENT, {host, "0x101", "write", "W10", "7", "8"});
    EXPECT_EQ(run.out, "ok\n") << run.err;
    run = twr::test::RunProgram(TWR_DEVICE_CLIENT, {host, "0x101", "random-write", "D30=65535", "Y3=1"});
    EXPECT_EQ(run.out, "ok\n") << run.err;
    // One read takes both results of the other process: two words from W10 and one from D30, where
    // 65535 is the largest a word can hold.
    DWORD lengths[2] = {2, 1}, values[3] = {};
    LPCWSTR names[2] = {u"W10", u"D30"};
    ASSERT_EQ(devices->MultiDeviceBlockRead(2, 3, lengths, names, values, &code), S_OK);
    EXPECT_EQ(values[0], 7u);
    EXPECT_EQ(values[1], 8u);
    EXPECT_EQ(values[2], 65535u);
    EXPECT_EQ(plc->Get(plc::DeviceCode::Y, 3), 1);
    // a device the PLC lacks fails in the other process with the library's code
    run = twr::test::RunProgram(TWR_DEVICE_CLIENT, {host, "0x101", "read", "Q1", "1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "error read 0x01808007\n");
}

TEST_F(DeviceAccessTest, TheRawPortOfASimulatedPlcLoopsBack) {
    LONG code = -1, size = 0;
    BYTE send[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, receive[64] = {};
    ASSERT_EQ(comm->DataSendReceive(10, send, 64, &size, receive, &code), S_OK) << std::hex << code;
    // The size goes from the room offered, 64, to the number of bytes that came back, 10.
    EXPECT_EQ(size, 10);
    EXPECT_EQ(std::memcmp(send, receive, 10), 0);
    // sent now, read in two parts later
    ASSERT_EQ(comm->DataSend(10, send, &code), S_OK);
    BYTE part[6] = {};
    ASSERT_EQ(comm->DataReceive(6, &size, part, &code), S_OK);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(part[5], 6);
    // Ten bytes wait and six were taken, so four are left. The same room of 6 is offered and the
    // size tells how much of it is filled; the last byte, 10, is at index 3.
    ASSERT_EQ(comm->DataReceive(6, &size, part, &code), S_OK);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(part[3], 10);
}

TEST_F(DeviceAccessTest, DeviceCheckAnswersTheNormalisedTextAndTheValues) {
    LONG code = -1, kind = 0, width = 0, number = 0;
    LPWSTR text = nullptr;
    // The lower-case name is accepted and comes back as "D100". The text is allocated by the call,
    // so the test frees it.
    ASSERT_EQ(devices->DeviceCheck(u"d100", &text, &kind, &width, &number, &code), S_OK);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"D100");
    CoTaskMemFree(text);
    EXPECT_EQ(kind, 0x10);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(number, 100);
    // a closed object checks nothing
    ASSERT_EQ(comm->Close(&code), S_OK);
    EXPECT_EQ(devices->DeviceCheck(u"d100", &text, &kind, &width, &number, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000012);
    // text still held the freed address from the first check; the refused call overwrites it with
    // null.
    EXPECT_EQ(text, nullptr);
}

}  // namespace
}  // namespace twr::plcmw::test
