// The link opening of the start-up against the simulated amplifier: USB, a given serial port,
// the port search, the failures that end the start-up and those that leave the program offline.
#include "comm/link_opening.h"
#include "comm/result_checker.h"
#include "support/comm_fixture.h"
#include "testrun/model_table_wiring.h"
#include "testrun/point_table.h"

namespace twr::comm {
namespace {

class LinkOpeningTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        app::AmplifierType = 20;
        app::StationFlag = 1;
        app::SerialBaudRate = 57600;
        app::SerialParity = 2;
    }
    void UseUsb(std::int16_t station = 0) {
        app::MonitorExMode = 1;
        app::ConnectDevice = {1, station};
    }
    void UseSerial(std::int16_t portIndex) {
        app::MonitorExMode = 0;
        app::ConnectDevice = {0, 0};
        app::SerialPortIndex = portIndex;
    }
};

TEST_F(LinkOpeningTest, UsbOpensOnline) {
    UseUsb();
    EXPECT_TRUE(OpenLinksAtStartup());
    EXPECT_EQ(SystemCode, 13);
    EXPECT_TRUE(app::IsOnline);
    EXPECT_FALSE(app::NoConnection);
    EXPECT_TRUE(DeviceLinkUp);
    EXPECT_TRUE(DeviceLinkWasUp);
    EXPECT_TRUE(DeviceLinkOpened);
    EXPECT_EQ(CurrentComm.Get(), OnlineComm.Peek());
    EXPECT_EQ(Calls(u"SetSimpleUsb"), 1);
    EXPECT_EQ(Calls(u"Open"), 2);
    EXPECT_EQ(Calls(u"System_SetLangEX"), 2);  // the offline and the online instance
    EXPECT_TRUE(Shown().empty());
    BSTR text = nullptr;
    LONG ret = -1;
    ASSERT_EQ(CurrentComm->System_GetAmplifierType(&text, &ret), S_OK);
    EXPECT_EQ(ret, 0);
    EXPECT_EQ(com::BstrToUtf8(text), "VX-RJ-40A");
    SysFreeString(text);
}

TEST_F(LinkOpeningTest, UsbWithoutDeviceStartsOfflineWithoutMessage) {
    ASSERT_EQ(control->UnplugDevice(), S_OK);
    UseUsb();
    EXPECT_TRUE(OpenLinksAtStartup());
    EXPECT_FALSE(app::IsOnline);
    EXPECT_FALSE(DeviceLinkUp);
    EXPECT_FALSE(app::NoConnection);
    EXPECT_EQ(CurrentComm.Get(), OfflineComm.Peek());
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Calls(u"System_SetLangEX"), 1);  // only the offline instance came up
}

TEST_F(LinkOpeningTest, TemporaryAddressShiftForType21) {
    app::AmplifierType = 21;
    app::AccessTmpShift = {1, 2};
    UseUsb(0);
    LONG address = -1, ret = -1;
    ASSERT_EQ(OnlineComm->SetAccessTmp(0, &ret), S_OK);  // the address read equals the station
    ASSERT_TRUE(OpenLinksAtStartup());
    ASSERT_EQ(OnlineComm->GetAccessTmp(&address, &ret), S_OK);
    EXPECT_EQ(address, 2);

    ResetCommState();
    app::AccessTmpShift = {1, 2};
    ASSERT_EQ(OnlineComm->SetAccessTmp(5, &ret), S_OK);  // another address is sent back unchanged
    ASSERT_TRUE(OpenLinksAtStartup());
    ASSERT_EQ(OnlineComm->GetAccessTmp(&address, &ret), S_OK);
    EXPECT_EQ(address, 5);
    EXPECT_EQ(Calls(u"SetAccessTmp"), 4);
}

TEST_F(LinkOpeningTest, GivenSerialPortOpensOnline) {
    ASSERT_EQ(control->SetSerialPort(4), S_OK);
    UseSerial(3);  // the saved index 3 is port 4
    EXPECT_TRUE(OpenLinksAtStartup());
    EXPECT_TRUE(app::IsOnline);
    EXPECT_FALSE(app::NoConnection);
    EXPECT_EQ(CurrentComm.Get(), OnlineComm.Peek());
    EXPECT_EQ(Calls(u"SetAccess"), 1);  // station addressing on
    EXPECT_TRUE(Shown().empty());
}

TEST_F(LinkOpeningTest, FailedSerialOpenLeavesTheProgramOffline) {
    ASSERT_EQ(control->SetSerialPort(4), S_OK);
    UseSerial(1);
    EXPECT_TRUE(OpenLinksAtStartup());
    EXPECT_FALSE(app::IsOnline);
    EXPECT_TRUE(app::NoConnection);
    EXPECT_EQ(CurrentComm.Get(), OfflineComm.Peek());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0250"});
    EXPECT_EQ(Calls(u"SetAccess"), 0);
}

TEST_F(LinkOpeningTest, PortSearchFindsTheAmplifierOnTheFourthPort) {
    ASSERT_EQ(control->SetSerialPort(4), S_OK);
    UseSerial(10);
    EXPECT_TRUE(OpenLinksAtStartup());
    EXPECT_EQ(Calls(u"SetComProtocol"), 4);
    EXPECT_EQ(Calls(u"Open"), 5);  // the offline object and ports 1 to 4
    EXPECT_TRUE(app::IsOnline);
    EXPECT_FALSE(app::NoConnection);
    EXPECT_EQ(app::SerialPortIndex, 10);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(CurrentComm.Get(), OnlineComm.Peek());
    LONG ret = -1;
    ASSERT_EQ(CurrentComm->Parameter_Read2(1, 0, 1, 1, &ret), S_OK);
    EXPECT_EQ(ret, 0);
}

TEST_F(LinkOpeningTest, PortSearchWithoutAmplifierShowsOneMessage) {
    ASSERT_EQ(control->SetSerialPort(11), S_OK);
    UseSerial(10);
    EXPECT_TRUE(OpenLinksAtStartup());
    EXPECT_EQ(Calls(u"SetComProtocol"), 10);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0003"});
    EXPECT_TRUE(app::NoConnection);
    EXPECT_FALSE(app::IsOnline);
    EXPECT_EQ(Calls(u"SetAccess"), 0);
}

TEST_F(LinkOpeningTest, PortSearchGoesOnPastAFailedOpenStatus) {
    constexpr HRESULT kFailed = static_cast<HRESULT>(0x80004005);
    struct Case {
        LONG cabledPort;
        LONG failedOpens;  // of the online object; the offline object's Open comes first
        bool online;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {4, 2, true, {}},          // ports 1 and 2 fail their status, 3 refuses, 4 answers
        {4, -1, false, {"0003"}},  // every port fails its status: the search's own message only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failedOpens);
        ASSERT_EQ(control->ResetAmplifier(), S_OK);
        ResetCommState();
        app::NoConnection = false;
        app::IsOnline = true;
        ui.Clear();
        ui.PushButton(1);
        ASSERT_EQ(control->SetSerialPort(c.cabledPort), S_OK);
        ASSERT_EQ(control->FailCommand(u"Open", kFailed, 1, c.failedOpens), S_OK);
        UseSerial(10);
        EXPECT_TRUE(OpenLinksAtStartup());
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(app::IsOnline, c.online);
        EXPECT_EQ(app::NoConnection, !c.online);
        EXPECT_EQ(Calls(u"SetComProtocol"), c.online ? c.cabledPort : 10);
    }
}

TEST_F(LinkOpeningTest, OfflineObjectAlreadyOpenIsAccepted) {
    LONG ret = -1;
    ASSERT_EQ(OfflineComm->Open(131, 2, &ret), S_OK);
    UseUsb();
    EXPECT_TRUE(OpenLinksAtStartup());
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Calls(u"System_SetLangEX"), 2);
    EXPECT_TRUE(app::IsOnline);
}

TEST_F(LinkOpeningTest, FailuresThatEndTheStartUp) {
    struct Case {
        const char16_t* member;
        bool usb;
    };
    for (const Case& c : {Case{u"Open", true}, Case{u"SetSimpleUsb", true}, Case{u"SetComProtocol", false}}) {
        SCOPED_TRACE(com::Utf16ToUtf8(c.member));
        ResetCommState();
        app::NoConnection = false;
        ui.Clear();
        ui.PushButton(1);
        ASSERT_EQ(control->RefuseCommand(c.member, static_cast<LONG>(0x80A00102)), S_OK);
        if (c.usb) {
            UseUsb();
        } else {
            UseSerial(0);
        }
        EXPECT_FALSE(OpenLinksAtStartup());
        EXPECT_EQ(Shown(), std::vector<std::string>{"0250"});
        EXPECT_EQ(app::NoConnection, c.member == std::u16string(u"Open"));
        ASSERT_EQ(control->RefuseCommand(c.member, 0), S_OK);
    }
}

TEST_F(LinkOpeningTest, MainStartsOnlineThroughTheWiredHooks) {
    WireLinks();
    testrun::WireModelTableRoutines();  // as the program does: the model tables load fully
    app::Hooks().endProgram = [] { FAIL() << "the program ended"; };
    CurrentKindTypeText = "K4";
    AxisAlarmShown[0] = 1;
    LastAlarmNo = "10";
    app::Main();
    EXPECT_EQ(CurrentKindTypeText, "");
    EXPECT_EQ(AxisAlarmShown[0], 0);
    EXPECT_EQ(LastAlarmNo, "");
    EXPECT_TRUE(Shown().empty()) << ui.Requests().front().text;
    EXPECT_TRUE(app::IsOnline);
    EXPECT_EQ(app::MonitorExMode, 1);  // the installation's default connection is USB
    EXPECT_EQ(CurrentComm.Get(), OnlineComm.Peek());
    EXPECT_EQ(Calls(u"SetSimpleUsb"), 1);
}

TEST(SystemCode, ByTypeStationFlagSubKindAndHostMode) {
    struct Case {
        std::int16_t type;
        std::int32_t stationFlag;
        std::int16_t subKind;
        std::int16_t hostMode;
        std::int16_t code;
    };
    const Case cases[] = {
        {20, 1, 1, 0, 131}, {20, 1, 0, 0, 13},  {20, 0, 2, 0, 1302}, {20, 0, 5, 0, 130}, {21, 0, 2, 0, 142},
        {21, 0, 2, 1, 14},  {21, 1, 0, 0, 14},  {22, 1, 0, 0, 15},   {22, 0, 0, 0, 150}, {22, 0, 0, 2, 14},
        {23, 1, 3, 0, 16},  {23, 0, 0, 1, 160}, {24, 0, 0, 0, 17},   {25, 0, 0, 0, 19},  {12, 1, 0, 0, 77},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseSystemCode(c.type, c.stationFlag, c.subKind, c.hostMode, 77), c.code)
            << c.type << "/" << c.subKind << " flag " << c.stationFlag << " host " << c.hostMode;
    }
}

}  // namespace
}  // namespace twr::comm
