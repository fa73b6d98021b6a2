// The device access control chain of the communication object as a client meets it: the program
// monitor, the offline test of X and Y that the simulated PLC holds over its scans, the remote
// offline test, the device operations read back with their status, and the exact arguments and the
// bounds of the replies against the recording library. Task memory handed out is freed here.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/model/devices.h"
#include "recording_control.h"
#include "tesselpc_fixture.h"

namespace twr::plcmw::test {
namespace access_control_test {

using com::ComPtr;

class AccessControlTest : public TesselPcFixture {
protected:
    ComPtr<ICTlDeviceAccessCtrl2> Ctrl() { return As<ICTlDeviceAccessCtrl2>(); }
    void Scan() { plc->StepClock(plc->Config().scanMs); }
    // A device operation record with its two texts (kept alive by the fixture).
    tagSTIDEVICEOPERATION Operation(const std::u16string& first, const std::u16string& second, USHORT value) {
        texts.push_back(std::make_unique<std::u16string>(first));
        LPWSTR a = texts.back()->data();
        texts.push_back(std::make_unique<std::u16string>(second));
        LPWSTR b = texts.back()->data();
        tagSTIDEVICEOPERATION op{};
        op.lpwszText1 = a;
        op.wValue1 = value;
        op.lpwszText2 = b;
        return op;
    }
    std::vector<std::unique_ptr<std::u16string>> texts;
};

TEST_F(AccessControlTest, TheOfflineTestHoldsTheForcedInputsAndOutputs) {
    OpenPlc(0x101);
    std::string error;
    ASSERT_TRUE(plc->LoadProgram("LD SM400\nOUT Y1\nEND\n", error)) << error;
    LONG code = -1;
    LPCWSTR devices[] = {u"X0", u"X1", u"X2", u"Y1", u"Y2"};
    DWORD values[] = {0x00010001, 1, 0, 0, 1};  // the low 16 bits count
    ASSERT_EQ(Ctrl()->OfflineTestRegist(5, devices, values, &code), S_OK) << std::hex << code;
    EXPECT_EQ(plc->Get(plc::DeviceCode::X, 0), 1);
    for (int i = 0; i < 3; ++i) Scan();
    EXPECT_EQ(plc->Get(plc::DeviceCode::X, 0), 1);
    EXPECT_EQ(plc->Get(plc::DeviceCode::Y, 1), 0);  // held against the program's OUT Y1
    EXPECT_EQ(plc->Get(plc::DeviceCode::Y, 2), 1);
    tagSTIOFFLINETESTSTATUS status{};
    ASSERT_EQ(Ctrl()->GetOfflineTestStatus(&status, &code), S_OK) << std::hex << code;
    EXPECT_EQ(status.wStatus, 1);
    EXPECT_EQ(status.wDeviceXSize, 3);
    EXPECT_EQ(status.wDeviceYSize, 2);
    ASSERT_NE(status.lpwDeviceNo, nullptr);
    EXPECT_EQ(std::vector<USHORT>(status.lpwDeviceNo, status.lpwDeviceNo + 5), (std::vector<USHORT>{1, 1, 0, 0, 1}));
    CoTaskMemFree(status.lpwDeviceNo);
    // The listed ones released: the program drives Y1 again.
    LPCWSTR y1[] = {u"Y1"};
    ASSERT_EQ(Ctrl()->OfflineTestFree(1, 1, y1, &code), S_OK) << std::hex << code;
    Scan();
    EXPECT_EQ(plc->Get(plc::DeviceCode::Y, 1), 1);
    ASSERT_EQ(Ctrl()->OfflineTestFree(2, 0, nullptr, &code), S_OK);
    ASSERT_EQ(Ctrl()->GetOfflineTestStatus(&status, &code), S_OK);
    EXPECT_EQ(status.wStatus, 0);
    EXPECT_EQ(status.wDeviceXSize + status.wDeviceYSize, 0);
    CoTaskMemFree(status.lpwDeviceNo);
    EXPECT_EQ(Ctrl()->OfflineTestFree(5, 0, nullptr, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_ARGUMENT);
    LPCWSTR d0[] = {u"D0"};
    EXPECT_EQ(Ctrl()->OfflineTestRegist(1, d0, values, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_DEVICE_INVALID);
}

TEST_F(AccessControlTest, RemoteOfflineTestProgramMonitorAndDeviceOperations) {
    OpenPlc(0x101);
    LONG code = -1;
    WORD bits = 0xFFFF;
    ASSERT_EQ(Ctrl()->RemoteOfflineTestRegist(2, &code), S_OK) << std::hex << code;
    ASSERT_EQ(Ctrl()->GetRemoteOfflineTestStatus(&bits, &code), S_OK);
    EXPECT_EQ(bits, 1u << 2);
    ASSERT_EQ(Ctrl()->RemoteOfflineTestFree(2, &code), S_OK);
    ASSERT_EQ(Ctrl()->GetRemoteOfflineTestStatus(&bits, &code), S_OK);
    EXPECT_EQ(bits, 0);

    EXPECT_EQ(Ctrl()->ProgramRegist(0, u"NONE", &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NO_FILE);
    EXPECT_EQ(Ctrl()->ProgramRegist(0, u"MAIN", &code), S_OK) << std::hex << code;
    EXPECT_EQ(Ctrl()->ProgramFree(&code), S_OK);

    tagSTIDEVICEOPERATION ops[] = {Operation(u"D100", u"first", 7), Operation(u"M5", u"second", 9)};
    LONG index = 5;
    ASSERT_EQ(Ctrl()->DeviceOperationRegist(2, ops, &index, &code), S_OK) << std::hex << code;
    EXPECT_EQ(index, -1);
    LONG count = 0, value = 0;
    tagSTIDEVICEOPERATION* read = nullptr;
    ASSERT_EQ(Ctrl()->DeviceOperationStatusRead(&count, &value, &read, &code), S_OK) << std::hex << code;
    ASSERT_EQ(count, 2);
    EXPECT_EQ(value, 1);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::u16string(read[0].lpwszText1), u"D100");
    EXPECT_EQ(std::u16string(read[0].lpwszText2), u"first");
    EXPECT_EQ(read[0].wValue1, 7);
    EXPECT_EQ(std::u16string(read[1].lpwszText1), u"M5");
    for (LONG k = 0; k < count; ++k) {
        CoTaskMemFree(read[k].lpwszText1);
        CoTaskMemFree(read[k].lpwszText2);
    }
    CoTaskMemFree(read);
    // A device the PLC does not have: refused with its record's index, nothing registered.
    tagSTIDEVICEOPERATION bad[] = {Operation(u"D1", u"a", 1), Operation(u"Q7", u"b", 2)};
    EXPECT_EQ(Ctrl()->DeviceOperationRegist(2, bad, &index, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_DEVICE_INVALID);
    EXPECT_EQ(index, 1);
    ASSERT_EQ(Ctrl()->DeviceOperationFree(1, ops, &index, &code), S_OK);
    ASSERT_EQ(Ctrl()->DeviceOperationStatusValueRead(&value, &code), S_OK);
    EXPECT_EQ(value, 1);  // M5 is left
    ASSERT_EQ(Ctrl()->DeviceOperationAllFree(&code), S_OK);
    ASSERT_EQ(Ctrl()->DeviceOperationStatusRead(&count, &value, &read, &code), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(read, nullptr);
}

TEST_F(AccessControlTest, ARandomReadReportsTheReadConditionOfTheLastScan) {
    OpenPlc(0x101);
    std::string error;
    ASSERT_TRUE(plc->LoadProgram("LD X0\nOUT M3\nEND\n", error)) << error;  // 3 steps
    LONG code = -1;
    tagSTISTEPNUMBER step{};
    step.dwSequenceStepNumber = 1;
    ASSERT_EQ(Ctrl()->ConditionRegist(0, 1, 0, u"MAIN", &step, u"D10", 0x00FF, 0x0034, u"M3", 1, &code), S_OK)
        << std::hex << code;
    auto devices = As<ICTlDeviceAccess2>();
    LPCWSTR d10[] = {u"D10"};
    DWORD value = 0;
    LONG condition = -1, stepResult = -1;
    const auto read = [&] {
        EXPECT_EQ(devices->DeviceRandomRead(1, d10, 0, &condition, &stepResult, &value, &code), S_OK)
            << std::hex << code;
    };
    Scan();
    read();
    EXPECT_EQ(condition, 0);
    EXPECT_EQ(stepResult, 1);                  // the monitored step
    plc->Set(plc::DeviceCode::D, 10, 0x1234);  // the low byte matches; M3 is still off
    Scan();
    read();
    EXPECT_EQ(condition, 0);
    plc->Set(plc::DeviceCode::X, 0, 1);
    Scan();
    read();
    EXPECT_EQ(condition, 1);
    EXPECT_EQ(value, 0x1234u);
    ASSERT_EQ(Ctrl()->ConditionFree(&code), S_OK);
    read();
    EXPECT_EQ(condition, 0);
    EXPECT_EQ(stepResult, 0);
    EXPECT_EQ(Ctrl()->ConditionRegist(0, 0, 0, nullptr, nullptr, u"Q1", 1, 1, nullptr, 0, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_DEVICE_INVALID);
}

class AccessControlRecordingTest : public AccessControlTest {
protected:
    void SetUp() override {
        AccessControlTest::SetUp();
        UseRecordingLibraries(false);
        Open("127.0.0.1", 0x101);
        recording.Clear();
    }
    bool Called(const std::string& call) { return recording.Calls().find(call) != std::string::npos; }
    Recording recording;
};

TEST_F(AccessControlRecordingTest, ArgumentsOfTheRegistrations) {
    LONG code = -1;
    // A null bit device passes as "", the drive is not passed, the step record as its 10-byte twin.
    recording.RecordBytes("RandomReadConditionRegist", 5, 10);
    recording.RecordText("RandomReadConditionRegist", 9);
    tagSTISTEPNUMBER step{};
    step.wPattern = 1;
    step.dwSequenceStepNumber = 0x20;
    Ctrl()->ConditionRegist(1, 1, 3, u"MAIN", &step, u"D10", 0xFF, 5, nullptr, 0, &code);
    EXPECT_TRUE(Called("RandomReadConditionRegist(81,1,1,1,")) << recording.Calls();
    EXPECT_TRUE(Called(",01000000000020000000,")) << recording.Calls();
    EXPECT_TRUE(Called(",\"\",0)")) << recording.Calls();
    recording.Clear();
    LPCWSTR none[] = {u"X0"};
    Ctrl()->OfflineTestFree(2, 0, none, &code);
    Ctrl()->OfflineTestFree(5, 4, none, &code);
    EXPECT_EQ(recording.Calls(), "XYDeviceONOFFRegist(81,0,null,0,null)\nXYDeviceONOFFRegist(81,-1,null,4,null)\n");
    recording.Clear();
    Ctrl()->RemoteOfflineTestFree(3, &code);
    EXPECT_EQ(recording.Calls(), "RemoteOfflineTestRegist(81,0,3)\n");
    // A first text of 12 characters does not fit: its index, no call.
    tagSTIDEVICEOPERATION ops[] = {Operation(u"D1", u"a", 1), Operation(u"ABCDEFGHIJKL", u"b", 2),
                                   Operation(u"D3", u"c", 3)};
    LONG index = 0;
    recording.Clear();
    EXPECT_EQ(Ctrl()->DeviceOperationRegist(3, ops, &index, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000025);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(recording.Calls(), "");
    ASSERT_EQ(Ctrl()->DeviceOperationRegist(0, ops, &index, &code), S_OK);
    EXPECT_TRUE(Called("DeviceOperationRegist(81,1,0,null,")) << recording.Calls();
}

TEST_F(AccessControlRecordingTest, RepliesLargerThanTheirRoomAreRefused) {
    LONG code = -1;
    // 40 X values do not fit the 72-byte status reply.
    recording.SetOut("XYDeviceONOFFStatusRead", 1, 0x00280001);
    tagSTIOFFLINETESTSTATUS status{};
    status.lpwDeviceNo = reinterpret_cast<USHORT*>(&code);
    EXPECT_EQ(Ctrl()->GetOfflineTestStatus(&status, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000017);
    EXPECT_EQ(status.lpwDeviceNo, nullptr);
    // A second status call that reports more records than the first: refused, nothing handed out.
    recording.SetOut("DeviceOperationStatusRead", 1, 2);
    recording.SetOutStep("DeviceOperationStatusRead", 1, 1);
    LONG count = -1, value = -1;
    tagSTIDEVICEOPERATION* read = reinterpret_cast<tagSTIDEVICEOPERATION*>(&code);
    EXPECT_EQ(Ctrl()->DeviceOperationStatusRead(&count, &value, &read, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000017);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(count, 0);
}

}  // namespace access_control_test
}  // namespace twr::plcmw::test
