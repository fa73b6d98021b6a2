// The periphery interfaces of the communication object as a client meets them, against the sample
// PLC of scripts/run --devices: the loop network's tests and monitors with a station the control
// takes off, the Ethernet unit, the field Ethernet view of the field-network master's stations, the
// PC interface board and the general controller; the exact arguments and the bounds of what the
// library reports against the recording library.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "outside/plc/model/protocol.h"
#include "recording_control.h"
#include "tesselpc_fixture.h"

namespace twr::plcmw::test {
namespace periphery_test {

using com::ComPtr;

constexpr LONG kBoardUnitType = 35;  // the sample's PC interface board

std::vector<BYTE> TakeBytes(BYTE* data, LONG size) {
    std::vector<BYTE> bytes;
    if (data) bytes.assign(data, data + size);
    CoTaskMemFree(data);
    return bytes;
}

class PeripheryTest : public TesselPcFixture {
protected:
    // The sample PLCs, "plc1" opened by a session of `unitType` (the board's reaches the board).
    void OpenSample(LONG unitType = kBoardUnitType) {
        ASSERT_NO_FATAL_FAILURE(StartSamplePlcs());
        comm = Create();
        tagSTIECMOPEN r = Record(HostOf(plc), 0x41, unitType);
        LONG code = -1;
        ASSERT_EQ(comm->Open(&r, &code), S_OK) << std::hex << code;
    }
    std::string Control(const std::string& line) { return simulator->Control(line); }
    std::uint64_t Requests(plc::protocol::Command command) { return plc->Requests(command); }
    ComPtr<ICTlDiagnosis5> Diagnosis() { return As<ICTlDiagnosis5>(); }
    ComPtr<ICTlBoardSystem> Board() { return As<ICTlBoardSystem>(); }
    ComPtr<ICTlGeneralController> Controller() { return As<ICTlGeneralController>(); }
    // A loop test of the network unit 1: per station {station, kind, loop 1, loop 2}.
    std::vector<BYTE> Loop(HRESULT (ICTlDiagnosis::*test)(LONG, LONG, LONG*, BYTE**, LONG*)) {
        LONG size = -1, code = -1;
        BYTE* result = nullptr;
        auto diagnosis = Diagnosis();
        EXPECT_EQ(((*diagnosis.Get()).*test)(1, 0, &size, &result, &code), S_OK) << std::hex << code;
        return TakeBytes(result, size);
    }
    std::vector<BYTE> StationMonitor(LONG station) {
        LONG size = -1, code = -1;
        BYTE* result = nullptr;
        EXPECT_EQ(Diagnosis()->StationMonitorPnetG2(1, station, &size, &result, &code), S_OK) << std::hex << code;
        return TakeBytes(result, size);
    }
};

TEST_F(PeripheryTest, TheLoopNetworkSeesAStationTheControlTookOff) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    EXPECT_EQ(Loop(&ICTlDiagnosis::PnetLoopTest),
              (std::vector<BYTE>{4, 0, 1, 0, 0, 0, 2, 1, 0, 0, 3, 1, 0, 0, 4, 2, 0, 0}));
    ASSERT_EQ(Control("loop plc1 3 off"), "ok");
    EXPECT_EQ(Loop(&ICTlDiagnosis::PnetLoopTest),
              (std::vector<BYTE>{4, 0, 1, 0, 0, 0, 2, 1, 0, 0, 3, 1, 1, 1, 4, 2, 0, 0}));
    EXPECT_EQ(Loop(&ICTlDiagnosis::PnetConfigurationTest),
              (std::vector<BYTE>{4, 0, 1, 0, 1, 0, 2, 1, 1, 0, 3, 1, 0, 0, 4, 2, 1, 0}));
    EXPECT_EQ(Loop(&ICTlDiagnosis::PnetStationOrderTest), (std::vector<BYTE>{3, 0, 1, 2, 4}));
    // The monitors: the station off the network (state 1), the network not all in link.
    EXPECT_EQ(StationMonitor(3), (std::vector<BYTE>{1, 1, 3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(StationMonitor(2)[0], 0);
    LONG value = -1, code = -1;
    BYTE state = 0xEE;
    ASSERT_EQ(Diagnosis()->NetworkMonitorPnetG(1, &value, &state, &code), S_OK) << std::hex << code;
    EXPECT_EQ(state, 1);
    EXPECT_EQ(value, 4 + 2 * 4);  // the monitor's whole size, of which the one byte came
    ASSERT_EQ(Diagnosis()->StationMonitorPnetG(1, 3, &value, &state, &code), S_OK);
    EXPECT_EQ(state, 1);
    // A station the network test names must be there; one off the network cannot be started.
    EXPECT_EQ(Diagnosis()->PnetNetworkTest(1, 1, 9, 1, &code), E_FAIL);
    EXPECT_EQ(code, 0x0180800D);
    EXPECT_EQ(Diagnosis()->PnetNetworkTest(1, 1, 3, 1, &code), E_FAIL);
    EXPECT_EQ(code, 0x01808071);
    ASSERT_EQ(Control("loop plc1 3 on"), "ok");
    EXPECT_EQ(Loop(&ICTlDiagnosis::PnetStationOrderTest), (std::vector<BYTE>{4, 0, 1, 2, 3, 4}));
    // The network unit is a unit of the construction, after the master and the special unit.
    WORD baseCreated[8], basePresent[8], created[3], present[3], io[3], proper[3];
    ASSERT_EQ(As<ICTlCpuSystem6>()->GetSystemConstruction(0, 0, 3, baseCreated, basePresent, created, present, io,
                                                          proper, &code),
              S_OK)
        << std::hex << code;
    EXPECT_EQ(io[2], 64);
    EXPECT_EQ(proper[2], 0x0400);
    // Another unit number has no network.
    BYTE* result = nullptr;
    LONG size = -1;
    EXPECT_EQ(Diagnosis()->PnetLoopTest(2, 0, &size, &result, &code), E_FAIL);
    EXPECT_EQ(code, 0x01808070);
    EXPECT_EQ(result, nullptr);
}

TEST_F(PeripheryTest, TheCommunicationTestAndTheErrorCounters) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    std::vector<BYTE> data(16);
    for (std::size_t k = 0; k < data.size(); ++k) data[k] = static_cast<BYTE>(0xA0 + k);
    const auto test = [&](LONG station) {
        LONG size = -1, code = -1;
        BYTE* result = nullptr;
        EXPECT_EQ(Diagnosis()->PnetCommunicationTest(1, station, 16, data.data(), 3, 100, &size, &result, &code), S_OK)
            << std::hex << code;
        return TakeBytes(result, size);
    };
    std::vector<BYTE> expected = {3, 0, 3, 0, 16, 0};
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(test(2), expected);
    // A stopped data link answers none of them, and each counts as an error.
    LONG code = -1;
    ASSERT_EQ(Diagnosis()->PnetNetworkTest(1, 1, 2, 0, &code), S_OK) << std::hex << code;
    EXPECT_EQ(test(2), (std::vector<BYTE>{3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(StationMonitor(2), (std::vector<BYTE>{2, 1, 2, 0, 3, 0, 0, 0}));
    ASSERT_EQ(Diagnosis()->PnetNetworkTest(1, 1, 2, 1, &code), S_OK);
    // Failures the control injects are counted until the counter is cleared.
    ASSERT_EQ(Control("loop plc1 4 errors 2"), "ok");
    EXPECT_EQ(StationMonitor(4)[4], 2);
    ASSERT_EQ(Diagnosis()->ClearErrorCountPnetG(1, 4, &code), S_OK);
    EXPECT_EQ(StationMonitor(4)[4], 0);
    EXPECT_EQ(StationMonitor(2)[4], 3);  // the other station keeps its count
}

TEST_F(PeripheryTest, TheEthernetUnitTurnsDataAroundAndPingsItsAddresses) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    std::vector<BYTE> data(961);
    for (std::size_t k = 0; k < data.size(); ++k) data[k] = static_cast<BYTE>(k * 7);
    LONG size = -1, code = -1;
    BYTE* back = nullptr;
    LPWSTR address = nullptr;
    ASSERT_EQ(Diagnosis()->EtherTurnTest(0, 1, 1, 960, data.data(), &size, &back, &address, &code), S_OK)
        << std::hex << code;
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(address)), u"192.168.3.39");
    CoTaskMemFree(address);
    EXPECT_EQ(TakeBytes(back, size), std::vector<BYTE>(data.begin(), data.begin() + 960));
    const std::uint64_t turns = Requests(plc::protocol::kEtherTurn);
    EXPECT_EQ(Diagnosis()->EtherTurnTest(0, 1, 1, 961, data.data(), &size, &back, &address, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000017);
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(address, nullptr);
    EXPECT_EQ(Requests(plc::protocol::kEtherTurn), turns);  // nothing was sent
    // The unit answers for its own and the configured addresses; a failed ping is its error until
    // the error output.
    for (const char16_t* reached : {u"192.168.3.39", u"192.168.3.40"}) {
        EXPECT_EQ(Diagnosis()->EtherPingTest(0, 1, 1, reinterpret_cast<LPCWSTR>(reached), 1000, &code), S_OK);
        EXPECT_EQ(code, 0);
    }
    EXPECT_EQ(Diagnosis()->EtherPingTest(0, 1, 1, reinterpret_cast<LPCWSTR>(u"10.0.0.9"), 1000, &code), E_FAIL);
    EXPECT_EQ(code, 0x01808073);
    EXPECT_EQ(Control("ether plc1"), "ok address 192.168.3.39 error 0x01808073");
    ASSERT_EQ(Diagnosis()->EtherPutoutErr(0, 1, 1, &code), S_OK);
    EXPECT_EQ(Control("ether plc1"), "ok address 192.168.3.39 error 0x00000000");
}

TEST_F(PeripheryTest, TheFieldEthernetViewIsTheMastersStations) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    auto diagnosis = Diagnosis();
    LONG size = -1, code = -1;
    BYTE* result = nullptr;
    // Station 1 the inverter, 2 the generic station; station 2 reserved through its map.
    std::array<BYTE, 15> reserved{};
    reserved[0] = 0x02;
    ASSERT_EQ(diagnosis->TempReserveStationReleaseSetFieldEnet(0, 0, reserved.data(), &code), S_OK) << std::hex << code;
    BYTE setting[6] = {5, 0, 1, 0, 0, 0};
    ASSERT_EQ(diagnosis->StationNumberSetFieldEnet(0, setting, 0, &code), S_OK);
    ASSERT_EQ(Control("field plc1 2 freeze on"), "ok");
    ASSERT_EQ(diagnosis->NetworkInformationGetFieldEnet(0, &size, &result, &code), S_OK) << std::hex << code;
    EXPECT_EQ(TakeBytes(result, size), (std::vector<BYTE>{5, 0, 1, 0, 0, 0, 2, 0, 1, 1, 0, 0, 0, 0, 2, 2, 1, 1, 0, 0}));
    ASSERT_EQ(diagnosis->CableTestFieldEnet(0, 2, &size, &result, &code), S_OK);
    EXPECT_EQ(TakeBytes(result, size), (std::vector<BYTE>{2, 1, 0, 0}));
    EXPECT_EQ(diagnosis->NetworkTestFieldEnet(0, 0, 2, 0, 0, &code), E_FAIL);
    EXPECT_EQ(code, 0x01808071);
    // The station's events in the status log and the event history.
    ASSERT_EQ(Control("field plc1 2 freeze off"), "ok");
    ASSERT_EQ(diagnosis->StatusLogDataInformationReadFieldNet(0, &size, &result, &code), S_OK) << std::hex << code;
    const std::vector<BYTE> information = TakeBytes(result, size);
    ASSERT_EQ(information.size(), 8u);
    EXPECT_EQ(information[0], 2);  // two entries
    ASSERT_EQ(diagnosis->StatusLogDataReadFieldNet(0, &size, &result, &code), S_OK) << std::hex << code;
    const std::vector<BYTE> log = TakeBytes(result, size);
    ASSERT_EQ(log.size(), 16u);
    EXPECT_EQ(std::vector<BYTE>(log.begin(), log.begin() + 4), (std::vector<BYTE>{2, 0, 1, 0}));
    EXPECT_EQ(std::vector<BYTE>(log.begin() + 8, log.begin() + 12), (std::vector<BYTE>{2, 0, 2, 0}));
    LONG count = -1, capacity = -1;
    ASSERT_EQ(diagnosis->CountEventHistoryGetFieldEnet(0, 0, &count, &capacity, &code), S_OK);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(diagnosis->EventHistoryClearFieldEnet(0, 0, 0, &code), S_OK);
    ASSERT_EQ(diagnosis->CountEventHistoryGetFieldEnet(0, 0, &count, &capacity, &code), S_OK);
    EXPECT_EQ(count, 0);
    // Settings read back; a start I/O without a master has no stations.
    BYTE history[6] = {1, 2, 3, 4, 5, 6}, read[6] = {};
    ASSERT_EQ(diagnosis->EventHistorySettingSetFieldEnet(0, 0, history, &code), S_OK);
    ASSERT_EQ(diagnosis->EventHistorySettingGetFieldEnet(0, 0, read, &code), S_OK);
    EXPECT_EQ(std::vector<BYTE>(read, read + 6), std::vector<BYTE>(history, history + 6));
    EXPECT_EQ(diagnosis->NetworkCreationGetFieldEnet(16, &size, &result, &code), E_FAIL);
    EXPECT_EQ(code, 0x0180800D);
    EXPECT_EQ(result, nullptr);
}

TEST_F(PeripheryTest, NetworkTestFieldEnetRefusesAThirdValueOfZeroFirst) {
    comm = Create();  // never opened
    LONG code = 0x1234;
    EXPECT_EQ(Diagnosis()->NetworkTestFieldEnet(0, 0, 0, 0, 0, &code), E_POINTER);
    EXPECT_EQ(code, 0x1234);
    EXPECT_EQ(Diagnosis()->NetworkTestFieldEnet(0, 0, 2, 0, 0, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000012);
}

TEST_F(PeripheryTest, TheBoardsModesLedsAndKbFrames) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    auto board = Board();
    LONG size = -1, code = -1;
    BYTE* leds = nullptr;
    ASSERT_EQ(board->LEDRead(&size, &leds, &code), S_OK) << std::hex << code;
    EXPECT_EQ(size, 16);
    std::vector<BYTE> expected(16, 0);
    expected[0] = 1, expected[1] = 1, expected[3] = 1;  // RUN, mode 1, the field network in link
    EXPECT_EQ(TakeBytes(leds, size), expected);
    LONG a = -1, b = -1;
    ASSERT_EQ(board->BoardModeWrite(2, 1, &code), S_OK);
    ASSERT_EQ(board->BoardModeRead(&a, &b, &code), S_OK);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    // A KB frame writing D10, then one reading it back: their answers in order, then none.
    WORD write[4] = {0x1401, 10, 1, 0x55AA}, read[3] = {0x0401, 10, 1};
    ASSERT_EQ(board->KBSendExist(7, 8, 4, write, &code), S_OK) << std::hex << code;
    ASSERT_EQ(board->KBSendNone(0, 0, 3, read, &code), S_OK);  // no answer kept
    ASSERT_EQ(board->KBSendExist(9, 0, 3, read, &code), S_OK);
    EXPECT_EQ(plc->Get(plc::DeviceCode::D, 10), 0x55AA);
    const auto receive = [&](LONG expectedFirst, std::vector<WORD> expectedWords) {
        LONG first = -1, second = -1, status = -1, count = -1;
        WORD* words = nullptr;
        ASSERT_EQ(board->KBRecv(0, &first, &second, &status, &count, &words, &code), S_OK) << std::hex << code;
        ASSERT_NE(words, nullptr);  // an empty array for none
        EXPECT_EQ(first, expectedFirst);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(std::vector<WORD>(words, words + count), expectedWords);
        CoTaskMemFree(words);
    };
    receive(7, {0x1481});
    receive(9, {0x0481, 0x55AA});
    receive(0, {});
    // The reset: the described mode, no answers kept.
    ASSERT_EQ(board->KBSendExist(1, 0, 4, write, &code), S_OK);
    ASSERT_EQ(board->BoardReset(&code), S_OK);
    ASSERT_EQ(board->BoardModeRead(&a, &b, &code), S_OK);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    receive(0, {});
    // The texts and switches of the description.
    BYTE version[64];
    ASSERT_EQ(board->VersionRead(version, &code), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(version)), "BOARD-SIM 1.00");
    BYTE* switches = nullptr;
    ASSERT_EQ(board->SwitchInformationRead(&size, &switches, &code), S_OK);
    EXPECT_EQ(TakeBytes(switches, size), (std::vector<BYTE>{1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
    BYTE* number = nullptr;
    ASSERT_EQ(board->BoardNumberRead(&size, &number, &code), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(TakeBytes(number, size).data()), 11), "SIM-BD-0001");
}

TEST_F(PeripheryTest, ASessionOfAnotherUnitTypeReachesNoBoard) {
    ASSERT_NO_FATAL_FAILURE(OpenSample(0));
    LONG size = -1, code = -1;
    BYTE* leds = reinterpret_cast<BYTE*>(&size);
    EXPECT_EQ(Board()->LEDRead(&size, &leds, &code), E_FAIL);
    EXPECT_EQ(code, 0x01808074);
    EXPECT_EQ(size, 16);  // also on failure
    EXPECT_EQ(leds, nullptr);
}

TEST_F(PeripheryTest, TheFieldNetworkBufferByDeviceName) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    auto board = Board();
    LONG code = -1;
    DWORD values[2] = {0x12345678, 0x0000BEEF};
    ASSERT_EQ(board->FieldNetBufferWrite(2, 2, reinterpret_cast<LPCWSTR>(u"RWw0"), values, &code), S_OK)
        << std::hex << code;
    {
        std::lock_guard<std::mutex> hold(plc->FieldLock());
        EXPECT_EQ(plc->Field()->Generic(2)->Read(2, 0), 0x5678);  // the upper half dropped
        EXPECT_EQ(plc->Field()->Generic(2)->Read(2, 1), 0xBEEF);
    }
    DWORD back[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    ASSERT_EQ(board->FieldNetBufferRead(2, 2, reinterpret_cast<LPCWSTR>(u"RWw0"), back, &code), S_OK);
    EXPECT_EQ(back[0], 0x00005678u);
    EXPECT_EQ(back[1], 0x0000BEEFu);
    // The generic station mirrors its outputs at the next scan: the inputs, bits as words.
    DWORD bits = 0x8001;
    ASSERT_EQ(board->FieldNetBufferWrite(2, 1, reinterpret_cast<LPCWSTR>(u"RY16"), &bits, &code), S_OK);
    plc->StepClock(20);
    ASSERT_EQ(board->FieldNetBufferRead(2, 1, reinterpret_cast<LPCWSTR>(u"RWr0"), back, &code), S_OK);
    EXPECT_EQ(back[0], 0x5678u);
    ASSERT_EQ(board->FieldNetBufferRead(2, 1, reinterpret_cast<LPCWSTR>(u"RX16"), back, &code), S_OK);
    EXPECT_EQ(back[0], 0x8001u);
    // The inputs are the station's own; a device outside the station's range.
    EXPECT_EQ(board->FieldNetBufferWrite(2, 1, reinterpret_cast<LPCWSTR>(u"RX0"), &bits, &code), E_FAIL);
    EXPECT_EQ(code, 0x01808007);
    EXPECT_EQ(board->FieldNetBufferRead(2, 2, reinterpret_cast<LPCWSTR>(u"RWw31"), back, &code), E_FAIL);
    EXPECT_EQ(code, 0x01808008);
}

TEST_F(PeripheryTest, TheGeneralControllersRegisters) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    auto controller = Controller();
    LONG received = -1, code = -1;
    BYTE answer[100] = {};
    const std::uint64_t before = Requests(plc::protocol::kGeneralController);
    EXPECT_EQ(controller->GeneralControllerDataReceive(0, &received, answer, &code), E_OUTOFMEMORY);
    EXPECT_EQ(code, 0x10000011);
    EXPECT_EQ(Requests(plc::protocol::kGeneralController), before);
    // Three registers written from address 5, then read back in one exchange.
    BYTE write[] = {2, 0, 5, 0, 3, 0, 0x11, 0x00, 0x22, 0x00, 0x33, 0x44};
    ASSERT_EQ(controller->GeneralControllerDataSend(sizeof write, write, &code), S_OK) << std::hex << code;
    EXPECT_EQ(Control("controller plc1 5 3"), "ok 17 34 17459");
    BYTE read[] = {1, 0, 5, 0, 3, 0};
    ASSERT_EQ(controller->GeneralControllerDataSendReceive(sizeof read, read, 100, &received, answer, &code), S_OK)
        << std::hex << code;
    ASSERT_EQ(received, 10);
    EXPECT_EQ(std::vector<BYTE>(answer, answer + 10),
              (std::vector<BYTE>{0x81, 0, 3, 0, 0x11, 0x00, 0x22, 0x00, 0x33, 0x44}));
    // The request type 2 takes its words high byte first; a malformed request is refused and
    // leaves the client's size alone.
    ASSERT_EQ(controller->SetRequestType(2, 0, &code), S_OK);
    BYTE readBig[] = {1, 0, 0, 5, 0, 1};
    ASSERT_EQ(controller->GeneralControllerDataSendReceive(sizeof readBig, readBig, 100, &received, answer, &code),
              S_OK);
    EXPECT_EQ(std::vector<BYTE>(answer, answer + received), (std::vector<BYTE>{0x81, 0, 0, 1, 0, 0x11}));
    received = -7;
    EXPECT_EQ(controller->GeneralControllerDataSendReceive(3, readBig, 100, &received, answer, &code), E_FAIL);
    EXPECT_EQ(code, 0x01808076);
    EXPECT_EQ(received, -7);
    // An answer longer than the room: refused, nothing copied.
    ASSERT_EQ(controller->GeneralControllerDataSend(sizeof readBig, readBig, &code), S_OK);
    BYTE small[4] = {9, 9, 9, 9};
    EXPECT_EQ(controller->GeneralControllerDataReceive(4, &received, small, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000017);
    EXPECT_EQ(received, -7);
    EXPECT_EQ(std::vector<BYTE>(small, small + 4), (std::vector<BYTE>{9, 9, 9, 9}));
}

class PeripheryRecordingTest : public PeripheryTest {
protected:
    void OpenRecording() {
        UseRecordingLibraries(false);
        Open("127.0.0.1", 0x41);
        recording.Clear();
    }
    Recording recording;
};

TEST_F(PeripheryRecordingTest, WhatTheLibraryReportsIsBoundedByItsBuffer) {
    OpenRecording();
    LONG size = -1, code = -1;
    BYTE* result = nullptr;
    // A buffered read reported beyond its 2048-byte buffer hands out the buffer; the size
    // variable holds the room when the entry is called.
    recording.RecordBytes("LoopTest", 3, 4);
    recording.SetOut("LoopTest", 3, 2049);
    ASSERT_EQ(Diagnosis()->PnetLoopTest(1, 0, &size, &result, &code), S_OK) << std::hex << code;
    EXPECT_EQ(size, 2048);
    CoTaskMemFree(result);
    EXPECT_NE(recording.Calls().find("LoopTest(81,1,0,00080000,"), std::string::npos) << recording.Calls();
    // The turn-around's received size and the KB receive count beyond their buffers.
    BYTE data[4] = {1, 2, 3, 4};
    BYTE* back = nullptr;
    LPWSTR address = nullptr;
    recording.SetOut("EtherTurnTest", 6, 961);
    EXPECT_EQ(Diagnosis()->EtherTurnTest(0, 1, 1, 4, data, &size, &back, &address, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000017);
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(address, nullptr);
    LONG a = 0, b = 0, c = 0, count = 0;
    WORD* words = nullptr;
    recording.SetOut("KBRecv", 5, 481);
    EXPECT_EQ(Board()->KBRecv(0, &a, &b, &c, &count, &words, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000017);
    EXPECT_EQ(words, nullptr);
    recording.SetOut("KBRecv", 5, 480);
    ASSERT_EQ(Board()->KBRecv(0, &a, &b, &c, &count, &words, &code), S_OK);
    EXPECT_NE(words, nullptr);
    CoTaskMemFree(words);
}

TEST_F(PeripheryRecordingTest, TheStatusLogInformationIsASizedRead) {
    OpenRecording();
    recording.SetOut("StatusLogDataInformationReadFieldNet", 2, 5);
    LONG size = -1, code = -1;
    BYTE* result = nullptr;
    ASSERT_EQ(Diagnosis()->StatusLogDataInformationReadFieldNet(3, &size, &result, &code), S_OK) << std::hex << code;
    EXPECT_EQ(size, 5);
    EXPECT_NE(result, nullptr);
    CoTaskMemFree(result);
    const std::string calls = recording.Calls();
    const std::size_t first = calls.find("StatusLogDataInformationReadFieldNet(81,3,");
    ASSERT_NE(first, std::string::npos) << calls;
    const std::size_t second = calls.find("StatusLogDataInformationReadFieldNet(81,3,", first + 1);
    ASSERT_NE(second, std::string::npos) << calls;
    EXPECT_EQ(calls.substr(calls.find('\n', first) - 3, 3), ",0)");  // the first without a buffer
    EXPECT_NE(calls.substr(calls.find('\n', second) - 3, 3), ",0)");
    // A failing library: its code, no array.
    recording.SetEntryResult("StatusLogDataInformationReadFieldNet", 0x01808099);
    EXPECT_EQ(Diagnosis()->StatusLogDataInformationReadFieldNet(3, &size, &result, &code), E_FAIL);
    EXPECT_EQ(code, 0x01808099);
    EXPECT_EQ(result, nullptr);
}

}  // namespace periphery_test
}  // namespace twr::plcmw::test
