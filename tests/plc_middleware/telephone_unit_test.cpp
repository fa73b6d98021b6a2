// The telephone unit's set-up and status through the communication object, as a client meets it:
// SetupTEL and GetTELStatus over their own serial connection to the simulated telephone unit on a
// pseudo-terminal (the program's port 4 pointed at it), with the own library and converter.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "outside/plc/telunit/telephone_unit.h"
#include "platform/installation/installation.h"
#include "platform/registry/registry.h"
#include "platform/winmsg/winmsg.h"
#include "tesselpc_fixture.h"

namespace twr::plcmw::test {
namespace telephone_unit_test {

constexpr LONG kTelPort = 4;

LPWSTR W(const char16_t* text) { return reinterpret_cast<LPWSTR>(const_cast<char16_t*>(text)); }
std::u16string U(LPCWSTR text) { return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : u"(null)"; }

// What a client writes: its records and the texts they point at.
struct ClientSetup {
    tagSTITELSTATUS status{};
    std::vector<tagSTITELCOMMONINF> common;
    std::vector<tagSTITELENTRYMESINF> entries;
    std::vector<tagSTITELCPUMESINF> cpus;
};

// What GetTELStatus handed out, freed with it.
struct ReadBack {
    tagSTITELSTATUS status{};
    LONG commonCount = -1, entryCount = -1, cpuCount = -1;
    tagSTITELCOMMONINF* common = nullptr;
    tagSTITELENTRYMESINF* entries = nullptr;
    tagSTITELCPUMESINF* cpus = nullptr;
    ~ReadBack() {
        CoTaskMemFree(status.lpwszStatusDevice);
        CoTaskMemFree(status.lpwszATCommand);
        CoTaskMemFree(status.lpwszPassword);
        for (LONG k = 0; common && k < commonCount; ++k) {
            CoTaskMemFree(common[k].stIMasterTelNumber[0].wTelNumber);
            CoTaskMemFree(common[k].stIMasterTelNumber[1].wTelNumber);
            CoTaskMemFree(common[k].lpwszTriggerDevice);
            CoTaskMemFree(common[k].lpwszRecordDevice);
        }
        for (LONG k = 0; entries && k < entryCount; ++k) CoTaskMemFree(entries[k].wMessage);
        for (LONG k = 0; cpus && k < cpuCount; ++k) CoTaskMemFree(cpus[k].lpwszMessageDevice);
        CoTaskMemFree(common);
        CoTaskMemFree(entries);
        CoTaskMemFree(cpus);
    }
};

class TelephoneUnitTest : public TesselPcFixture {
protected:
    void Attach(int type, const std::string& plcName = "") {
        unit = std::make_unique<plc::SimulatedTelephoneUnit>(type, plcName);
        std::string error;
        ASSERT_TRUE(unit->Start(error)) << error;
        ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, install::InstallationKey,
                                 "SerialPortDevice" + std::to_string(kTelPort), unit->DevicePath()),
                  ERROR_SUCCESS);
        comm = Create();
    }
    void TearDown() override {
        comm.Reset();
        unit.reset();
        TesselPcFixture::TearDown();
    }
    LONG Setup(LONG type, ClientSetup& s, HRESULT* hr = nullptr) {
        LONG code = -1;
        const HRESULT r = comm->SetupTEL(type, kTelPort, &s.status, static_cast<LONG>(s.common.size()), s.common.data(),
                                         static_cast<LONG>(s.entries.size()), s.entries.data(),
                                         static_cast<LONG>(s.cpus.size()), s.cpus.data(), &code);
        if (hr) *hr = r;
        EXPECT_EQ(r, code == 0 ? S_OK : E_FAIL);
        return code;
    }
    LONG Status(LONG type, ReadBack& back) {
        LONG code = -1;
        const HRESULT r = comm->GetTELStatus(type, kTelPort, &back.status, &back.commonCount, &back.common,
                                             &back.entryCount, &back.entries, &back.cpuCount, &back.cpus, &code);
        EXPECT_EQ(r, code == 0 ? S_OK : E_FAIL);
        if (code != 0) {
            EXPECT_EQ(back.common, nullptr);
        }
        return code;
    }
    std::size_t Frames() {
        const std::string frames = unit->Control("frames");
        return static_cast<std::size_t>(std::stoul(frames.substr(3)));
    }
    static ClientSetup TypeTwo() {
        ClientSetup s;
        s.status = {60, 1, 7, W(u"D50"), 0, 2, 3, 0, W(u"ATZ"), W(u"ab12")};
        s.common.resize(2);
        s.common[0].stIMasterTelNumber[0] = {1, W(u"0312345678"), 0};
        s.common[0].lpwszTriggerDevice = W(u"M100");
        s.common[0].wTriggerCondition = 1;
        s.common[0].wTriggerValue = 5;
        s.common[0].lpwszRecordDevice = W(u"D200");
        s.common[1].stIMasterTelNumber[0] = {2, W(u"999"), 11};
        s.common[1].lpwszTriggerDevice = W(u"M5");
        s.common[1].lpwszRecordDevice = W(u"D10");
        s.entries = {{20, W(u"HELLO"), 5}};
        s.cpus = {{0, W(u""), 0}, {3, W(u"D300"), 4}};
        return s;
    }
    std::unique_ptr<plc::SimulatedTelephoneUnit> unit;
};

TEST_F(TelephoneUnitTest, ATypeTwoSetUpReadsBackWhole) {
    ASSERT_NO_FATAL_FAILURE(Attach(2));
    ClientSetup s = TypeTwo();
    ASSERT_EQ(Setup(2, s), 0);
    EXPECT_EQ(unit->Block()[962 + 15], 2);  // the line kind 0 is stored as 2
    ReadBack back;
    ASSERT_EQ(Status(2, back), 0);
    EXPECT_EQ(back.commonCount, 10);
    EXPECT_EQ(back.entryCount, 10);
    EXPECT_EQ(back.cpuCount, 10);
    EXPECT_EQ(back.status.wDisconnectTime, 60);
    EXPECT_EQ(back.status.cDeviceKind, 1);
    EXPECT_EQ(back.status.wDeviceValue, 7);
    EXPECT_EQ(U(back.status.lpwszStatusDevice), u"D50");
    EXPECT_EQ(back.status.cTelKind, 0);
    EXPECT_EQ(back.status.cRedialTimes, 2);
    EXPECT_EQ(back.status.cRedialInterval, 3);
    EXPECT_EQ(U(back.status.lpwszATCommand), u"ATZ");
    EXPECT_EQ(U(back.status.lpwszPassword), u"ab12");
    EXPECT_EQ(back.common[0].stIMasterTelNumber[0].cDataKind, 1);
    EXPECT_EQ(U(back.common[0].stIMasterTelNumber[0].wTelNumber), u"0312345678");
    EXPECT_EQ(U(back.common[0].lpwszTriggerDevice), u"M100");
    EXPECT_EQ(back.common[0].wTriggerCondition, 1);
    EXPECT_EQ(back.common[0].wTriggerValue, 5);
    EXPECT_EQ(U(back.common[0].lpwszRecordDevice), u"D200");
    EXPECT_EQ(back.entries[0].cWaitingTime, 20);
    EXPECT_EQ(U(back.entries[0].wMessage), u"HELLO");
    EXPECT_EQ(back.entries[0].cMessageLength, 5);
    EXPECT_EQ(back.common[1].stIMasterTelNumber[0].cDataKind, 2);
    EXPECT_EQ(back.common[1].stIMasterTelNumber[0].cOutSideNumber, 11);
    EXPECT_EQ(U(back.cpus[1].lpwszMessageDevice), u"D300");
    EXPECT_EQ(back.cpus[1].cWainingTime, 3);
    EXPECT_EQ(back.cpus[1].wDeviceSize, 4);
    EXPECT_EQ(back.common[2].stIMasterTelNumber[0].cDataKind, 0);  // unused
    // The object's own session was never opened.
    LONG code = -1;
    EXPECT_EQ(comm->Close(&code), E_FAIL);
    EXPECT_EQ(code, 0x10000012);
}

TEST_F(TelephoneUnitTest, ATypeOneSetUpReadsBackWhatItsBlockCarries) {
    ASSERT_NO_FATAL_FAILURE(Attach(1));
    ClientSetup s;
    s.status = {0, 0, 0, W(u""), 1, 0, 0, 3, W(u"ATZ"), W(u"pw")};
    s.common.resize(2);
    s.common[0].stIMasterTelNumber[0] = {1, W(u"123"), 5};
    s.common[0].lpwszRecordDevice = W(u"D1");
    s.common[1].stIMasterTelNumber[0] = {4, W(u"456"), 10};
    s.common[1].lpwszTriggerDevice = W(u"M100");
    s.common[1].wTriggerCondition = 5;
    s.common[1].wTriggerValue = 0x1234;
    s.common[1].lpwszRecordDevice = W(u"D7");
    s.entries = {{30, W(u"CALL"), 4}, {5, W(u"AGAIN"), 5}};
    s.cpus = {{0, W(u""), 0}};  // the type-1 block has no CPU messages; the array is still required
    ASSERT_EQ(Setup(1, s), 0);
    const std::vector<std::uint8_t> block = unit->Block();
    const std::string slot(block.begin() + 7, block.begin() + 26);
    EXPECT_EQ(slot, std::string("3") + '5' + "123" + '\0' + std::string(13, ' '));
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 426, block.begin() + 428), (std::vector<std::uint8_t>{7, 8}));
    ReadBack back;
    ASSERT_EQ(Status(1, back), 0);
    EXPECT_EQ(back.common[0].stIMasterTelNumber[0].cDataKind, 1);
    EXPECT_EQ(back.entries[0].cWaitingTime, 30);
    EXPECT_EQ(back.common[0].stIMasterTelNumber[0].cOutSideNumber, 5);
    EXPECT_EQ(back.common[1].stIMasterTelNumber[0].cDataKind, 4);
    EXPECT_EQ(back.common[1].stIMasterTelNumber[0].cOutSideNumber, 10);
    EXPECT_EQ(U(back.common[1].lpwszTriggerDevice), u"M100");
    EXPECT_EQ(back.common[1].wTriggerCondition, 5);
    EXPECT_EQ(back.common[1].wTriggerValue, 0x1234);
    EXPECT_EQ(U(back.common[1].lpwszRecordDevice), u"D7");
    EXPECT_EQ(U(back.entries[1].wMessage), u"AGAIN");
    EXPECT_EQ(back.status.cChangeNumber, 3);
    EXPECT_EQ(back.status.cTelKind, 1);
}

TEST_F(TelephoneUnitTest, RefusalsAndFaultsOfTheLine) {
    ASSERT_NO_FATAL_FAILURE(Attach(2));
    ClientSetup s = TypeTwo();
    struct Case {
        const char* control;
        LONG code;
    } cases[] = {{"busy on", 0x10000022}, {"busy off", 0}, {"corrupt", 0x10000023}, {"overlong", 0x10000023}};
    for (const Case& c : cases) {
        ASSERT_EQ(unit->Control(c.control), "ok");
        EXPECT_EQ(Setup(2, s), c.code) << c.control;
    }
    // A read answer without the whole block is refused, nothing taken from it.
    ASSERT_EQ(unit->Control("short 100"), "ok");
    ReadBack back;
    EXPECT_EQ(Status(2, back), 0x10000023);
    // Refused before anything is sent: an unknown type, more common entries than the block has, a
    // used entry without its message.
    const std::size_t sent = Frames();
    EXPECT_EQ(Setup(3, s), 0x10000022);
    ClientSetup many = TypeTwo();
    many.common.resize(11);
    EXPECT_EQ(Setup(2, many), 0x10000017);
    ClientSetup missing = TypeTwo();
    missing.cpus.resize(1);
    EXPECT_EQ(Setup(2, missing), 0x10000017);
    EXPECT_EQ(Frames(), sent);
}

TEST_F(TelephoneUnitTest, AUnitOfTheOtherTypeHearsNoiseAndTheCallTimesOut) {
    ASSERT_NO_FATAL_FAILURE(Attach(2));
    ClientSetup s = TypeTwo();
    s.common.resize(1);
    EXPECT_EQ(Setup(1, s), 0x01808004);  // 9600 8N1: the unit stays silent, the library's time-out
    EXPECT_EQ(Frames(), 0u);
}

// The telephone line: a session of protocol type 10 dials the unit with the object's telephone
// password; the unit bridges it to the PLC it belongs to.
TEST_F(TelephoneUnitTest, TheTelephoneLineReachesTheUnitsPlcWithItsPassword) {
    StartPlc(0x41);
    std::string error;
    winmsg::ResetWindowMessages();
    ASSERT_TRUE(simulator->StartWindowThread(error)) << error;
    plc->Set(plc::DeviceCode::D, 0, 1234);
    ASSERT_NO_FATAL_FAILURE(Attach(2, "plc1"));
    ClientSetup s = TypeTwo();
    ASSERT_EQ(Setup(2, s), 0);  // the stored block's password is "ab12"
    const auto open = [&](const char16_t* password) {
        comm = Create();
        LONG code = -1;
        EXPECT_EQ(comm->SetTELPassword(reinterpret_cast<LPCWSTR>(password), &code), S_OK);
        tagSTIECMOPEN r = Record("", 0x41, 0, 10);
        r.lPortNumber = kTelPort;
        r.lBaudRate = 19200;
        r.lDataBits = 8;
        r.lParity = 1;
        r.lStopBits = 0;
        comm->Open(&r, &code);
        return code;
    };
    ASSERT_EQ(open(u"ab12"), 0);
    EXPECT_EQ(unit->Control("call"), "ok connected");
    DWORD value = 0;
    LONG code = -1;
    ASSERT_EQ(As<ICTlDeviceAccess>()->DeviceBlockRead(1, reinterpret_cast<LPCWSTR>(u"D0"), &value, &code), S_OK)
        << std::hex << code;
    EXPECT_EQ(value, 1234u);
    ASSERT_EQ(comm->Close(&code), S_OK) << std::hex << code;
    for (int k = 0; k < 100 && unit->Control("call") != "ok idle"; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(unit->Control("call"), "ok idle");  // hung up
    // Another password: refused, the line hung up.
    EXPECT_EQ(open(u"zz99"), 0x01808006);
    EXPECT_EQ(unit->Control("call"), "ok idle");
    // A busy line.
    ASSERT_EQ(unit->Control("busy on"), "ok");
    EXPECT_EQ(open(u"ab12"), 0x01808081);
}

}  // namespace telephone_unit_test
}  // namespace twr::plcmw::test
