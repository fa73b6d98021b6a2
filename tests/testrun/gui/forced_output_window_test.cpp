// The forced-output window as a person uses it, against the simulated amplifier through the
// automation server: outputs selected and switched by clicks, the 10 ms refresh fired by hand on
// the amplifier's stepped clock, the close button.

#include <sstream>

#include "comm/raw_param_read.h"
#include "comm/result_checker.h"
#include "params/param_services.h"
#include "test_window_fixture.h"
#include "testrun/gui/testdo_frm.h"

namespace twr::testrun {
namespace {

constexpr forms::VbColor kOn = 0x80FFFF, kOff = 0xFFFFFF;

class ForcedOutputWindowTest : public TestWindowFixture {
protected:
    void TearDown() override {
        app::ExtUnitType = 0;
        app::CurrentUnitRecord = {};
        comm::AxisAlarmShown.fill(0);
        app::HostStartMode = 0;
        unsetenv("TWR_SVCOMM_SYSTEM");
        TestWindowFixture::TearDown();
    }

    // The amplifier of this type online by USB; unit 1 (the I/O extension unit) selected or not.
    void Use(int type, bool unit = false) {
        static const std::map<int, LONG> kCodes = {{20, 13}, {21, 14}, {22, 15}, {23, 16}, {24, 17}, {25, 19}};
        GoOnline(kCodes.at(type), type, 0);
        app::ExtUnitType = unit ? 1 : 0;
        app::CurrentUnitRecord = {};
        if (unit) {
            app::CurrentUnitRecord.unitTypeCode = "01";
            app::CurrentUnitRecord.optionCardName = "EXIO-16";
        }
        LogCalls();
    }
    // Every message of the opening is answered OK (the consent "0086" among them).
    TestDo_frm& Open() {
        ui.Clear();
        for (int i = 0; i < 4; ++i) Answer(1);
        return ShowActive<TestDo_frm>("TestDo_frm");
    }
    void Tick(TestDo_frm& w, int ticks = 1) {
        for (int i = 0; i < ticks && w.IsLoaded(); ++i) {
            ASSERT_EQ(control->AdvanceClock(10), S_OK);
            w.Timer1->Fire();
        }
    }
    // The names the amplifier gives its outputs.
    std::vector<std::string> OutputNames() {
        LONG n = 0;
        EXPECT_EQ(comm::device::Diagnosis_GetDioSize(comm::CurrentComm.Get(), 2, n), -1);
        std::vector<std::string> names;
        for (LONG i = 0; i < n; ++i) {
            std::string name;
            EXPECT_EQ(comm::device::Diagnosis_GetDioInfo(comm::CurrentComm.Get(), 2, i, name), -1);
            names.push_back(name);
        }
        return names;
    }
    // The state of one of the fitted unit's outputs, as the diagnosis snapshot reads it.
    bool UnitOutput(LONG index) {
        bool on = true;
        EXPECT_EQ(comm::device::Diagnosis_Read2(comm::CurrentComm.Get(), 1), -1);
        EXPECT_EQ(comm::device::Diagnosis_GetDioData2(comm::CurrentComm.Get(), 1, 2, index, on), -1);
        return on;
    }
    // A click on an option's round button.
    static void Choose(forms::OptionButton& o) {
        QTest::mouseClick(o.Widget(), Qt::LeftButton, {}, QPoint(8, o.Widget()->height() / 2));
    }
};

TEST_F(ForcedOutputWindowTest, OpenedOfflineListsTheOutputsAndSwitchesNothing) {
    Use(23);
    app::IsOnline = false;
    const std::vector<std::string> names = OutputNames();
    ASSERT_FALSE(names.empty());
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    TestDo_frm& w = Open();
    ASSERT_TRUE(w.IsLoaded());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    for (std::size_t i = 0; i < TestDo_frm::kRows; ++i) {
        EXPECT_EQ(w.Option1[i]->Visible(), i < names.size()) << i;
        EXPECT_EQ(w.Shape1[i]->Visible(), i < names.size()) << i;
        if (i < names.size()) {
            EXPECT_EQ(w.Option1[i]->Caption(), names[i]);
        }
    }
    EXPECT_FALSE(w.Command2[0]->Enabled());
    EXPECT_FALSE(w.Command2[1]->Enabled());
    EXPECT_FALSE(w.Label5[0]->Visible());
    Click(*w.Command1);
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Mode(), 0);
}

TEST_F(ForcedOutputWindowTest, OwnAndUnitOutputsSwitchTheirColoursFollowAndACloseReleasesThem) {
    Use(23, true);
    TestDo_frm& w = Open();
    ASSERT_TRUE(w.IsLoaded());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0086"});
    EXPECT_EQ(Mode(), 4);
    EXPECT_EQ(app::CurrentTestMode, 4);
    // The permission goes before the switch.
    const std::vector<std::string> entry = Calls("TestRun_S");
    ASSERT_GE(entry.size(), 2u);
    EXPECT_EQ(entry[entry.size() - 2].rfind("TestRun_SetPermission(3, ", 0), 0u);
    EXPECT_EQ(entry.back(), "TestRun_SelectRunMode(4)");
    // The unit's four outputs in rows 10 to 13, with the card's name.
    EXPECT_TRUE(w.Label5[0]->Visible());
    EXPECT_EQ(w.Label5[1]->Caption(), "EXIO-16");
    EXPECT_EQ(w.ExtOutputCount, 4);
    for (int i = 10; i < 14; ++i) {
        EXPECT_TRUE(w.Option1[static_cast<std::size_t>(i)]->Visible()) << i;
        EXPECT_TRUE(w.Option1[static_cast<std::size_t>(i)]->Enabled()) << i;
    }
    EXPECT_FALSE(w.Option1[14]->Visible());
    Tick(w);
    EXPECT_EQ(w.Option1[3]->BackColor(), kOff);

    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Choose(*w.Option1[3]);
    EXPECT_EQ(w.SelectedOutput, 3);
    Click(*w.Command2[0]);
    EXPECT_EQ(Calls("TestRun_SetDO"), std::vector<std::string>{"TestRun_SetDO(3, 1)"});
    Tick(w);
    EXPECT_EQ(w.Option1[3]->BackColor(), kOn);
    Click(*w.Command2[1]);
    Tick(w);
    EXPECT_EQ(w.Option1[3]->BackColor(), kOff);

    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Choose(*w.Option1[12]);
    Click(*w.Command2[0]);
    EXPECT_EQ(Calls("TestRun_SetDO"), std::vector<std::string>{"TestRun_SetDO2(1, 2, 1)"});
    EXPECT_EQ(w.Option1[12]->BackColor(), kOff);
    Tick(w);
    EXPECT_EQ(w.Option1[12]->BackColor(), kOn);
    EXPECT_TRUE(UnitOutput(2));

    // A normal close with an own and a unit output on: the own outputs off, then the mode left.
    Choose(*w.Option1[0]);
    Click(*w.Command2[0]);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Click(*w.Command1);
    EXPECT_FALSE(w.IsLoaded());
    std::vector<std::string> expected = {"TestRun_GetCurrentMode()"};
    for (std::size_t i = 0; i < OutputNames().size(); ++i)
        expected.push_back("TestRun_SetDO(" + std::to_string(i) + ", 0)");
    for (const char* s : {"TestRun_SetPermission(3, 1)", "TestRun_SelectRunMode(0)", "TestRun_GetCurrentMode()"})
        expected.push_back(s);
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(Mode(), 0);
    EXPECT_FALSE(UnitOutput(2));
}

TEST_F(ForcedOutputWindowTest, AnAmplifierAlreadyInForcedOutputIsTakenWithoutAReason) {
    Use(23);
    ASSERT_EQ(comm::device::TestRun_SetPermission(comm::CurrentComm.Get(), 3, false), -1);
    ASSERT_EQ(comm::device::TestRun_SelectRunMode(comm::CurrentComm.Get(), 4), -1);
    TestDo_frm& w = Open();
    ASSERT_TRUE(w.IsLoaded());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0086"});
    EXPECT_EQ(w.Entered, 1);
    // Another mode is refused with its reason.
    Click(*w.Command1);
    ASSERT_EQ(comm::device::TestRun_SelectRunMode(comm::CurrentComm.Get(), 1), -1);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    TestDo_frm& again = Open();
    EXPECT_FALSE(again.IsLoaded());
    EXPECT_EQ(Mode(), 1);
    EXPECT_TRUE(Calls("TestRun_SelectRunMode(4").empty());
}

TEST_F(ForcedOutputWindowTest, ACardThatIsNotTheSelectedUnitShowsItsRowsDisabledAndNeverTouchesThem) {
    Use(23, true);
    app::CurrentUnitRecord.optionCardName = "EXIO-32";
    TestDo_frm& w = Open();
    ASSERT_TRUE(w.IsLoaded());
    const std::vector<std::string> shown = Shown();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "9750"), 1);
    EXPECT_EQ(w.CardMatches, 0);
    for (int i = 10; i < 14; ++i) {
        EXPECT_TRUE(w.Option1[static_cast<std::size_t>(i)]->Visible()) << i;
        EXPECT_FALSE(w.Option1[static_cast<std::size_t>(i)]->Enabled()) << i;
    }
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Tick(w, 3);
    w.Option1[12]->SetValue(true);  // as a selection left from before
    Click(*w.Command2[0]);
    EXPECT_TRUE(Calls("TestRun_GetDO2").empty());
    EXPECT_TRUE(Calls("TestRun_SetDO2").empty());
    EXPECT_FALSE(UnitOutput(2));
}

TEST_F(ForcedOutputWindowTest, TheAmplifierLeavingTheModeEndsTheWindow) {
    Use(23);
    TestDo_frm& w = Open();
    ASSERT_TRUE(w.IsLoaded());
    Tick(w);
    ui.Clear();
    Answer(1);
    ASSERT_EQ(control->DropTestMode(0), S_OK);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Tick(w);
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0054"});
    EXPECT_TRUE(app::CommLost);
    // Closed after a failure: nothing more is sent.
    EXPECT_EQ(Calls(), std::vector<std::string>{"TestRun_GetCurrentMode()"});
}

TEST_F(ForcedOutputWindowTest, ACloseAfterAnAlarmWasShownLeavesTheModeAtOnce) {
    Use(23);
    TestDo_frm& w = Open();
    ASSERT_TRUE(w.IsLoaded());
    Choose(*w.Option1[1]);
    Click(*w.Command2[0]);
    comm::AxisAlarmShown[0] = 1;
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Click(*w.Command1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"TestRun_SetPermission(3, 1)", "TestRun_SelectRunMode(0)",
                                                 "TestRun_GetCurrentMode()"}));
    EXPECT_EQ(Mode(), 0);
}

TEST_F(ForcedOutputWindowTest, TheFirstModeReadToleratesAWarningOnlyAndAnErrorCloses) {
    // An error code: the checker's message, closed, the mode never selected.
    Use(23);
    ASSERT_EQ(control->RefuseCommand(u"TestRun_GetCurrentMode", static_cast<LONG>(0x80A00120)), S_OK);
    TestDo_frm& w = Open();
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_FALSE(Shown().empty());
    EXPECT_TRUE(Calls("TestRun_SelectRunMode").empty());
    EXPECT_EQ(Mode(), 0);
    ASSERT_EQ(control->RefuseCommand(u"TestRun_GetCurrentMode", 0), S_OK);
    Use(23);  // the checker took the program offline

    // A warning code: kept, and the later reads that answer it are tolerated.
    ASSERT_EQ(control->RefuseCommand(u"TestRun_GetCurrentMode", 0x70080100), S_OK);
    TestDo_frm& tolerant = Open();
    ASSERT_TRUE(tolerant.IsLoaded());
    EXPECT_EQ(tolerant.ToleratedCode, 0x70080100);
    EXPECT_EQ(tolerant.Entered, 1);
    EXPECT_EQ(Mode(), 4);
    // The refresh goes on through reads that answer the same warning.
    ASSERT_EQ(control->RefuseCommand(u"TestRun_GetCurrentMode", 0), S_OK);
    ASSERT_EQ(control->RefuseCommand(u"TestRun_GetDO", 0x70080100), S_OK);
    Tick(tolerant, 3);
    EXPECT_TRUE(tolerant.IsLoaded());
    // Another failing code ends the window.
    ASSERT_EQ(control->RefuseCommand(u"TestRun_GetDO", static_cast<LONG>(0x80A00120)), S_OK);
    Tick(tolerant);
    EXPECT_FALSE(tolerant.IsLoaded());
}

TEST_F(ForcedOutputWindowTest, TypeTwentyFoursLastOutputFollowsTheStationBits) {
    for (const auto& [station, text] : std::vector<std::pair<int, int>>{{1, 9}, {3, 10}, {2, 0}, {5, 9}}) {
        SCOPED_TRACE(station);
        Use(24);
        app::IsOnline = false;
        app::SavedStationNumber = static_cast<std::int16_t>(station);
        const std::size_t last = OutputNames().size() - 1;
        TestDo_frm& w = Open();
        ASSERT_TRUE(w.IsLoaded());
        EXPECT_EQ(w.Option1[last]->Visible(), text != 0);
        EXPECT_EQ(w.Shape1[last]->Visible(), text != 0);
        if (text) {
            EXPECT_EQ(w.Option1[last]->Caption(), w.FormTexts[static_cast<std::size_t>(text)]);
        }
        Click(*w.Command1);
    }
    app::SavedStationNumber = 0;
}

TEST_F(ForcedOutputWindowTest, AModelWithTwelveOutputsShowsAndRefreshesTheFirstTen) {
    // The type-23 description with eight further outputs in front of its own four.
    std::ifstream in(dataDir / "models" / "type23_std.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string description = text.str();
    const std::size_t at = description.find("\"outputs\": [", description.find("\"pins\""));
    ASSERT_NE(at, std::string::npos);
    std::string extra;
    for (int i = 0; i < 8; ++i)
        extra += "{\"pin\": \"CN1-" + std::to_string(60 + i) + "\", \"name\": \"DO-X" + std::to_string(i) +
                 "\", \"bit\": " + std::to_string(8 + i) + ", \"kind\": 2, \"state\": \"ready\"}, ";
    description.insert(at + 12, extra);
    UseModels({description});
    Use(23);
    TestDo_frm& w = Open();
    ASSERT_TRUE(w.IsLoaded());
    EXPECT_EQ(w.OutputCount, 12);
    for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(w.Option1[i]->Visible(), i < 10) << i;
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Tick(w);
    std::vector<std::string> reads;
    for (int i = 0; i < 10; ++i) reads.push_back("TestRun_GetDO(" + std::to_string(i) + ")");
    EXPECT_EQ(Calls("TestRun_GetDO"), reads);
    EXPECT_EQ(w.Option1[10]->BackColor(), kOff);
    // The close still switches every output off.
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Click(*w.Command1);
    EXPECT_EQ(Calls("TestRun_SetDO").size(), 12u);
    EXPECT_EQ(Calls("TestRun_SetDO").back(), "TestRun_SetDO(11, 0)");
}

TEST_F(ForcedOutputWindowTest, HostStartModeTwoTakesTheBoardsConsentAndArmsIt) {
    // A motion board with a type-21 amplifier on axis 1, the board's own link open.
    const auto file = tempDir / "system.json";
    std::ofstream(file) << R"({"controller": "ZC6XX", "board": {"unit": 0, "head": 1},
                               "stations": [{"number": 1, "type": 21, "subKind": 0}]})";
    setenv("TWR_SVCOMM_SYSTEM", file.c_str(), 1);
    ASSERT_EQ(control->ResetAmplifier(), S_OK);
    ASSERT_EQ(control->SetClock(1, 5), S_OK);
    auto useBoard = [&] {
        Use(21);
        LONG ret = -1;
        comm::BoardComm->Close(&ret);
        ASSERT_EQ(comm::BoardComm->SetSimpleBoard(0, 0, 2000, &ret), S_OK);
        ASSERT_EQ(comm::BoardComm->Open(2000, 3, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        app::HostStartMode = 2;
    };
    // The board not armed: "0309"; Cancel closes before anything is switched.
    useBoard();
    ui.Clear();
    Answer(2);
    auto* w = dynamic_cast<TestDo_frm*>(forms::ShowForm("TestDo_frm"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0309"});
    EXPECT_TRUE(Calls("TestRun_SetPermission").empty());
    EXPECT_EQ(Mode(), 0);

    // The armed state gone again before the re-read: "0311", the mode not selected.
    const params::WaitClock saved = params::WaitClockSource();
    params::WaitClockSource().pause = [this] { control->DropTestMode(-1); };
    TestDo_frm& refused = Open();
    EXPECT_FALSE(refused.IsLoaded());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0309", "0311"}));
    EXPECT_EQ(Mode(), 0);

    // OK: armed with the guard word, entered, no "0086".
    params::WaitClockSource() = saved;
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    TestDo_frm& entered = Open();
    ASSERT_TRUE(entered.IsLoaded());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0309"});
    EXPECT_EQ(Mode(), 4);
    const std::vector<std::string> arming = Calls("Generic_CommandData(\"8C\", \"20\"");
    EXPECT_EQ(arming, std::vector<std::string>{"Generic_CommandData(\"8C\", \"20\", 4, \"****\", 0)"});
}

}  // namespace
}  // namespace twr::testrun
