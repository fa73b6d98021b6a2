// The result checker against the simulated amplifier: the code classes, the link state they
// change, the error-text file and the alarm read.
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/shell.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "support/comm_fixture.h"

namespace twr::comm {
namespace {

class ResultCheckerTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        OpenSimulatedLink();
        ASSERT_EQ(CurrentComm.Get(), OnlineComm.Peek());
    }
    void WriteErrorTexts(const std::string& name, const std::vector<std::string>& lines) {
        text::WriteAllLines((dataDir / name).string(), lines);
    }
};

TEST_F(ResultCheckerTest, CodeClasses) {
    struct Case {
        LONG code;
        std::int16_t hostMode;
        std::int16_t keepOnline;
        std::int16_t result;
        std::vector<std::string> messages;
        bool online;
        bool commLost;
        const char* detail;  // of the first message, when given
    };
    const Case cases[] = {
        {0, 0, 0, -1, {}, 1, 0, nullptr},
        {4, 0, 0, -1, {"0290"}, 1, 0, ""},
        {0x70000001, 0, 0, -1, {}, 1, 0, nullptr},  // alarm read, none pending
        {static_cast<LONG>(0x80A00101),
         0,
         0,
         0,
         {"0250"},
         0,
         0,
         "\r\n\r\nThe link to the amplifier is not open. 80A00101\r\n"},
        {static_cast<LONG>(0x80A00101), 0, 1, 0, {"0250"}, 0, 0, nullptr},  // not a kept code
        {static_cast<LONG>(0x8001000E), 0, 1, 0, {"0250"}, 1, 0, nullptr},  // kept online
        {static_cast<LONG>(0x80010001), 0, 0, 0, {"0250"}, 0, true, nullptr},
        {static_cast<LONG>(0x80010002), 0, 0, 0, {"0250"}, 0, true, nullptr},
        {static_cast<LONG>(0x80FF0107), 0, 0, 0, {"0250"}, 0, true, "\r\n\r\n80FF0107\r\n"},  // no text
        {static_cast<LONG>(0x80010013), 0, 0, 0, {"0250"}, 0, 0, nullptr},  // then an alarm read: none
        {static_cast<LONG>(0x80080100), 0, 0, 0, {"0269"}, 1, 0, ""},       // alarm code, no alarm
        {0x00100000, 1, 0, 0, {"0250"}, 0, 0, "\r\n\r\n100000\r\n"},        // host-flagged
        {0x01800004, 1, 0, 0, {"0250", "0290"}, 0, 0, nullptr},
        {0x00100000, 0, 0, -1, {}, 1, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ShortHexCode(c.code) + " host " + std::to_string(c.hostMode) + " keep " +
                     std::to_string(c.keepOnline));
        app::HostStartMode = c.hostMode;
        CurrentKindTypeText.clear();
        app::IsOnline = true;
        app::CommLost = false;
        CurrentComm = OnlineComm.Share();
        ui.Clear();
        for (int i = 0; i < 4; ++i) ui.PushButton(1);

        EXPECT_EQ(CheckComResult(c.code, "", nullptr, nullptr, nullptr, c.keepOnline), c.result);
        EXPECT_EQ(Shown(), c.messages);
        EXPECT_EQ(app::IsOnline, c.online);
        EXPECT_EQ(app::CommLost, c.commLost);
        if (!c.online) {
            EXPECT_EQ(CurrentComm.Get(), OfflineComm.Peek());
        }
        if (c.detail && !c.messages.empty()) {
            EXPECT_EQ(Detail(0, c.messages[0]), c.detail);
        }
    }
}

TEST_F(ResultCheckerTest, DeviceLinkStateOnALostUsbLink) {
    const LONG noDevice = static_cast<LONG>(0x80010002);
    app::MonitorExMode = 1;
    DeviceLinkUp = true;
    DeviceLinkWasUp = false;
    EXPECT_EQ(CheckComResult(noDevice), 0);
    // The device is still attached: online again, the connection timer reopens the link.
    EXPECT_TRUE(app::IsOnline);
    EXPECT_EQ(CurrentComm.Get(), OfflineComm.Peek());
    EXPECT_TRUE(app::CommLost);

    app::HostStartMode = 1;
    CurrentKindTypeText = "";
    DeviceLinkUp = true;
    DeviceLinkWasUp = true;
    EXPECT_EQ(CheckComResult(noDevice), 0);
    EXPECT_FALSE(app::IsOnline);
    EXPECT_FALSE(DeviceLinkUp);  // host start: the device counts as removed
    EXPECT_TRUE(DeviceLinkWasUp);
}

TEST_F(ResultCheckerTest, CallerTextEndsTheDetail) {
    const LONG code = static_cast<LONG>(0x80A00104);
    EXPECT_EQ(CheckComResult(code, "PA05"), 0);
    EXPECT_EQ(Detail(0, "0250"), "\r\n\r\nThe link is already open. 80A00104\r\nPA05");
}

TEST_F(ResultCheckerTest, ErrorTextFileLines) {
    const LONG code = static_cast<LONG>(0x80A00101);
    // One blank before the code: its first "0" from column 6 lies inside the code.
    WriteErrorTexts("TsErrMes.dat", {" 0x80A00101 Not this one", "x", "0009 0x80a00101 Nor lower case",
                                     "0001 0x80A00101 Plain text", "0002 0x80A00101 Second"});
    WriteErrorTexts("TsMakerTsErrMes.dat", {"0001 0x80A00101 Maker text"});
    CheckComResult(code);
    UseMakerErrorTexts = true;
    CheckComResult(code);
    std::filesystem::remove(dataDir / "TsMakerTsErrMes.dat");
    CheckComResult(code);
    ASSERT_EQ(Shown(), (std::vector<std::string>{"0250", "0250", "0250"}));
    EXPECT_EQ(Detail(0, "0250"), "\r\n\r\nPlain text 80A00101\r\n");
    EXPECT_EQ(Detail(1, "0250"), "\r\n\r\nMaker text 80A00101\r\n");
    EXPECT_EQ(Detail(2, "0250"), "\r\n\r\nPlain text 80A00101\r\n");
}

TEST_F(ResultCheckerTest, MissingErrorTextFileIsARunTimeError) {
    std::filesystem::remove(dataDir / "TsErrMes.dat");
    const LONG code = static_cast<LONG>(0x80A00102);
    EXPECT_EQ(CheckComResult(code), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(Detail(0, "0039"), "53");
    EXPECT_TRUE(app::CommLost);
    EXPECT_FALSE(app::IsOnline);  // the link state changed before the file was read stays
}

TEST_F(ResultCheckerTest, AlarmIsReportedOncePerAxis) {
    ASSERT_EQ(control->RaiseAlarm(u"10"), S_OK);
    const LONG alarm = static_cast<LONG>(0x80080100);
    const LONG warning = 0x70000001;
    app::AxisIndex = 3;
    EXPECT_EQ(CheckComResult(alarm), -1);
    EXPECT_EQ(LastAlarmNo, "10");
    EXPECT_EQ(AxisAlarmShown[3], 1);
    EXPECT_EQ(app::AlarmTime.size(), 8u);
    EXPECT_EQ(CheckComResult(warning), -1);  // the same alarm again: not shown
    EXPECT_EQ(CheckComResult(0), -1);        // a success clears the axis's entry
    EXPECT_EQ(AxisAlarmShown[3], 0);
    EXPECT_EQ(LastAlarmNo, "");
    EXPECT_EQ(CheckComResult(warning), -1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0004", "0004"}));
    EXPECT_EQ(Detail(0, "0004"), "10:Undervoltage\r\n\r\nThe power supply voltage dropped.");
    EXPECT_TRUE(app::IsOnline);
}

// A pending alarm through the whole path: the amplifier answers the alarm-pending code with the
// value read, the checker reports the alarm once for the axis, and the alarm reset clears it.
TEST_F(ResultCheckerTest, PendingAlarmShowsInTheResultsUntilItIsReset) {
    ASSERT_EQ(control->RaiseAlarm(u"50"), S_OK);
    app::AxisIndex = 0;
    EXPECT_TRUE(SetupAfterOpen(OnlineComm, ""));  // settings that stay in the server answer as usual
    EXPECT_TRUE(Shown().empty());
    LONG type = 0;
    std::string text;
    for (int read = 0; read < 2; ++read) {
        const LONG result = ReadParameter("0", "9", type, text);
        EXPECT_EQ(result, static_cast<LONG>(0x70080100));
        EXPECT_EQ(text, "16");  // the value came with it
        EXPECT_EQ(CheckComResult(result), -1);
    }
    EXPECT_EQ(Shown(), std::vector<std::string>{"0004"});
    EXPECT_EQ(Detail(0, "0004"), "50:Overload 1\r\n\r\nThe load exceeded the overload protection characteristics.");
    EXPECT_TRUE(app::IsOnline);

    LONG ret = -1;
    ASSERT_EQ(CurrentComm->Alarm_ClearAlarm(&ret), S_OK);
    EXPECT_EQ(ret, 0);
    EXPECT_EQ(ReadParameter("0", "9", type, text), -1);
    com::Bstr no, name, message;
    ASSERT_EQ(CurrentComm->Alarm_GetAlarm(0, no.Out(), name.Out(), message.Out(), &ret), S_OK);
    EXPECT_EQ(ret, 0);
    EXPECT_EQ(no.Utf8(), "FF");
    // The offline object never answers the device's alarm.
    ASSERT_EQ(control->RaiseAlarm(u"50"), S_OK);
    ASSERT_EQ(OfflineComm->Alarm_GetAlarm(0, no.Out(), name.Out(), message.Out(), &ret), S_OK);
    EXPECT_EQ(ret, 0);
    EXPECT_EQ(no.Utf8(), "FF");
}

TEST_F(ResultCheckerTest, AlarmSixteenIsNotReportedUnderTheMotorTestWindow) {
    ASSERT_EQ(control->RaiseAlarm(u"16"), S_OK);
    // The main window's shell names the active child window.
    struct ActiveShell final : app::MainShell {
        std::string active;
        std::string ActiveChildName() const override { return active; }
    } shell;
    std::string& active = shell.active;
    active = "motor_frm";
    app::SetShell(&shell);
    struct Uninstall {
        ~Uninstall() { app::SetShell(nullptr); }
    } uninstall;
    const LONG alarm = static_cast<LONG>(0x80080100);
    EXPECT_EQ(CheckComResult(alarm), -1);
    EXPECT_TRUE(TestFormActive);
    EXPECT_TRUE(Shown().empty());
    active = "mdimain_frm";  // the main window keeps the flag
    EXPECT_EQ(CheckComResult(alarm), -1);
    EXPECT_TRUE(Shown().empty());
    active = "paramet_frm";
    EXPECT_EQ(CheckComResult(alarm), -1);
    EXPECT_FALSE(TestFormActive);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0004"});
}

TEST_F(ResultCheckerTest, AlarmReadFromAGivenSourceAndAfterAStationError) {
    ASSERT_EQ(control->RaiseAlarm(u"10"), S_OK);
    CurrentComm.Reset();
    const LONG noStation = static_cast<LONG>(0x80010013);
    EXPECT_EQ(CheckComResult(noStation, "", OnlineComm.Peek(), nullptr, nullptr, 1), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0250", "0004"}));
    EXPECT_TRUE(app::IsOnline);
}

// An alarm read that answers a code ending in "15" has a message of its own, not the start-up's
// "a saved setting is missing" ("0005").
TEST_F(ResultCheckerTest, AlarmReadEndingIn15ShowsItsOwnMessage) {
    CommPtr source = RecordingServer(0x70080115);
    ASSERT_TRUE(source);
    const LONG warning = 0x70000001;
    EXPECT_EQ(CheckComResult(warning, "", source.Get()), -1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0251"});
    EXPECT_EQ(Detail(0, "0251"), "");
    EXPECT_TRUE(app::IsOnline);
}

TEST_F(ResultCheckerTest, DroppedLinkFoundByTheAlarmReadSetsCommLost) {
    ASSERT_EQ(control->DropLink(), S_OK);
    LONG ret = 0;
    ASSERT_EQ(OnlineComm->Close(&ret), S_OK);
    ASSERT_EQ(OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
    ASSERT_EQ(OnlineComm->Open(13, 1, &ret), S_OK);
    ASSERT_EQ(control->DropLink(), S_OK);
    const LONG warning = 0x70000001;
    EXPECT_EQ(CheckComResult(warning), 0);
    EXPECT_TRUE(app::CommLost);
    EXPECT_FALSE(app::IsOnline);
    EXPECT_EQ(CurrentComm.Get(), OfflineComm.Peek());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0250"});
    EXPECT_EQ(Detail(0, "0250"), "\r\n\r\n80010001\r\n");
}

TEST_F(ResultCheckerTest, AxisOutsideTheTableIsARunTimeError) {
    app::AxisIndex = 32;
    EXPECT_EQ(CheckComResult(0), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_TRUE(app::CommLost);
}

TEST(TabsToLineBreaks, AppendsPiecesJoinedByCrLf) {
    std::string target = "x";
    TabsToLineBreaks("a\tb\t", target);
    EXPECT_EQ(target, "xa\r\nb\r\n");
    target.clear();
    TabsToLineBreaks("plain", target);
    EXPECT_EQ(target, "plain");
}

TEST(HexForms, FullAndShort) {
    EXPECT_EQ(FullHexCode(0x00100000), "00100000");
    EXPECT_EQ(ShortHexCode(0x00100000), "100000");
    EXPECT_EQ(ShortHexCode(-1), "FFFFFFFF");
}

// Every result code that the simulated amplifier and the automation server write has its text.
TEST(ErrorTextFile, CoversEveryServerCode) {
    auto read = [](const std::string& relative) {
        std::ifstream in(std::string(TWR_SOURCE_ROOT) + "/" + relative);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    std::set<std::string> codes;
    const std::regex hex("0x([0-9A-Fa-f]{8})");
    for (const char* file : {"outside/svcomm/result_codes.h", "src/servo_server/tssvaut.h",
                             "src/servo_server/disp_ts_sv_communication.cpp"}) {
        const std::string source = read(file);
        ASSERT_FALSE(source.empty()) << file;
        for (std::sregex_iterator it(source.begin(), source.end(), hex), end; it != end; ++it) {
            std::string code = (*it)[1];
            for (char& ch : code) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (code[0] == '8' || code[0] == '7') codes.insert(code);
        }
    }
    // The maker's variant has a text for every code too.
    for (const char* name : {"data/TsErrMes.dat", "data/TsMakerTsErrMes.dat"}) {
        const std::string file = read(name);
        for (const std::string& code : codes)
            EXPECT_NE(file.find(" 0x" + code + " "), std::string::npos) << name << " " << code;
    }
}

}  // namespace
}  // namespace twr::comm
