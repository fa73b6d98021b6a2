// The extension-unit I/O display and the option-card I/O display as a person uses them, against
// the simulated amplifier with the I/O extension unit's card fitted, through the automation
// server and the generated data folder: opened online and offline, the unit's pins lit by the
// amplifier's own I/O state at each tick, the fixed and assigned function names, the monitor
// values, the card check, and closing on a lost link or a failed read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "io/device_tables.h"
#include "io/function_display.h"
#include "io/gui/didodsp_frm.h"
#include "io/gui/didooption_frm.h"
#include "io/wiring.h"
#include "monitor/wiring.h"
#include "platform/com/oleauto.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "support/window_fixture.h"
#include "testrun/model_table_wiring.h"

namespace twr::io {
namespace {

constexpr LONG kUnit = 1;  // the I/O extension unit's type code

LONG UnitSystemCode(int type) {
    const LONG codes[] = {13, 14, 15, 16, 17, 19};
    return codes[type - 20];
}

class UnitDisplayWindowTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::ResetScreenTextService();
        app::LanguageCode = "US";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::CommonButtonTexts = {"", "OK", "Cancel", "Close"};
        testrun::WireModelTableRoutines();
        Wire();
        monitor::Wire();
        ASSERT_EQ(control->SetClock(1, 0), S_OK);
    }
    void TearDown() override {
        app::ExtUnitNumber = 0;
        app::ExtUnitType = 0;
        app::CurrentUnitRecord = {};
        app::SpecialFlag = 0;
        WindowFixture::TearDown();
    }

    // The amplifier of this type online by USB with the unit's card fitted and the unit chosen in
    // the system settings; the program's tables of that type and unit.
    void Use(int type, const char* card = "EXIO-16") {
        ASSERT_EQ(control->SelectModel(type), S_OK);
        ASSERT_EQ(control->FitOptionCard(com::Utf8ToUtf16(card).c_str()), S_OK);
        Connect(type);
    }
    // The station switched off and on (the unit's "restart" assignment parameters take effect),
    // answering again once the cycle's second has passed.
    void PowerCycle() {
        ASSERT_EQ(control->PowerCycle(0), S_OK);
        ASSERT_EQ(control->AdvanceClock(1100), S_OK);
    }
    void Connect(int type) {
        LONG ret = -1;
        comm::OnlineComm->Close(&ret);
        comm::OfflineComm->Close(&ret);
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::OnlineComm->Open(UnitSystemCode(type), 1, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        ASSERT_EQ(comm::OfflineComm->Open(UnitSystemCode(type), 2, &ret), S_OK);
        app::IsOnline = true;
        comm::SelectCurrentConnection();
        app::AmplifierType = static_cast<std::int16_t>(type);
        app::AmplifierSubKind = 0;
        app::ExtUnitNumber = 1;
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        ASSERT_EQ(app::ExtUnitType, kUnit);
        ui.Clear();
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
    }
    void Offline() {
        app::IsOnline = false;
        comm::SelectCurrentConnection();
    }
    template <class W>
    W* Open(const char* name) {
        auto* w = dynamic_cast<W*>(forms::ShowForm(name));
        EXPECT_NE(w, nullptr);
        if (w && w->IsLoaded()) QApplication::setActiveWindow(w->Window());
        QApplication::processEvents();
        return w;
    }
    DidoOption_frm* OpenUnit() { return Open<DidoOption_frm>(kUnitDisplayWindow); }
    // Opens a window that closes at its opening after the message boxes it shows (answered OK).
    std::vector<std::string> ClosedAtOpening(const char* name) {
        ui.Clear();
        Answer(1);
        forms::Form* w = forms::ShowForm(name);
        QApplication::processEvents();
        EXPECT_TRUE(w && !w->IsLoaded());
        return Shown();
    }
    didodsp_frm* OpenCard() { return Open<didodsp_frm>(kOptionCardDisplayWindow); }
    std::vector<std::string> Calls(const std::string& prefix) {
        com::Bstr log;
        EXPECT_EQ(control->GetCallLog(log.Out()), S_OK);
        std::vector<std::string> out;
        for (const std::string& line : text::Split(log.Utf8(), "\n"))
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
    template <class W>
    void Tick(W& w, int ms = 200) {
        ASSERT_EQ(control->AdvanceClock(ms), S_OK);
        w.Timer1->Fire();
    }
    template <class W>
    static bool Lit(const W& w, const char* array, int i) {
        return w.Lbl(array, i)->BackColor() == static_cast<forms::VbColor>(kPinOnColour);
    }
    static bool Shows(const forms::Control& c) { return c.Widget()->isVisibleTo(c.Widget()->window()); }
    static void Click(forms::Control& c) { QTest::mouseClick(c.Widget(), Qt::LeftButton, {}, QPoint(6, 6)); }
    // The data folder's fixed-name file of a kind replaced by these records (set 1, set 2).
    void WriteFixedNames(const char* file, const std::vector<std::pair<std::string, std::string>>& names) {
        std::ofstream out(dataDir / file, std::ios::binary | std::ios::trunc);
        for (const auto& [one, two] : names) {
            out << (one + std::string(10, ' ')).substr(0, 10) << (two + std::string(10, ' ')).substr(0, 10) << "\r\n";
        }
    }
    // The name the device list gives a function code (the display's lookup).
    static std::string InputName(const DidoOption_frm& w, const std::string& code) {
        return text::Trim(DeviceSymbol(w.board.diDevList, code, 0));
    }
};

// ---- the extension-unit display

TEST_F(UnitDisplayWindowTest, OnlineTheUnitsPinsLightFromTheAmplifiersIoStateWithTheirFunctionNames) {
    Use(23);
    // The unit's first inputs carry servo-on and reset, its first outputs malfunction and zero
    // speed (PD13 and PD17, two pins a parameter).
    ASSERT_EQ(control->PokeParameter(3, 13, u"0203"), S_OK);
    ASSERT_EQ(control->PokeParameter(3, 17, u"0305"), S_OK);
    PowerCycle();
    DidoOption_frm* w = OpenUnit();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_EQ(w->Caption(), "Extension unit I/O display");
    EXPECT_TRUE(w->Timer1->Enabled());
    EXPECT_EQ(w->Timer1->Interval(), 200);
    EXPECT_EQ(w->board.diCount, 8);
    EXPECT_EQ(w->board.doCount, 4);
    // Each signal carries the name of its assigned function, "----" for none.
    EXPECT_EQ(w->Lbl("Label9", 0)->Caption(), "SON");
    EXPECT_EQ(w->Lbl("Label9", 1)->Caption(), "RES");
    EXPECT_EQ(w->Lbl("Label9", 2)->Caption(), "----");
    EXPECT_EQ(w->Lbl("Label13", 0)->Caption(), "ALM");
    EXPECT_EQ(w->Lbl("Label13", 1)->Caption(), "ZSP");
    // Output rows beyond the unit's four are hidden with their lines; input rows beyond its
    // eight stay, empty.
    EXPECT_TRUE(Shows(*w->Lbl("Label12", 3)));
    for (int j = 4; j < kUnitDisplayRows; ++j) {
        EXPECT_FALSE(Shows(*w->Lbl("Label12", j))) << j;
        EXPECT_FALSE(Shows(*w->Lbl("Label13", j))) << j;
        EXPECT_FALSE(Shows(*w->Line1[static_cast<std::size_t>(30 + j)])) << j;
    }
    EXPECT_TRUE(Shows(*w->Lbl("Label8", 29)));
    EXPECT_TRUE(w->Lbl("Label8", 29)->Caption().empty());
    // The monitor slots' units: slots 4, 5, 1, 3, 2 and the percentage.
    EXPECT_EQ(w->board.moniCode.size(), 5u);
    EXPECT_EQ(w->Lbl("Label30", 5)->Caption(), "%");

    Tick(*w);
    EXPECT_EQ(w->ActState, 2);
    // The designations: the part after the name's first "-", written at the first read.
    EXPECT_EQ(w->Lbl("Label8", 0)->Caption(), "CN2-10");
    EXPECT_EQ(w->Lbl("Label12", 3)->Caption(), "CN2-33");
    EXPECT_FALSE(Lit(*w, "Label8", 2));
    EXPECT_TRUE(Lit(*w, "Label12", 1));  // zero speed at standstill
    EXPECT_TRUE(Lit(*w, "Label13", 1));
    EXPECT_FALSE(Lit(*w, "Label12", 0));
    ASSERT_EQ(control->SetUnitInputPin(0, kUnit, 2, 1), S_OK);
    Tick(*w);
    EXPECT_TRUE(Lit(*w, "Label8", 2));
    EXPECT_TRUE(Lit(*w, "Label9", 2));  // the function column in the state's colour
    EXPECT_FALSE(Lit(*w, "Label8", 1));
    ASSERT_EQ(control->SetUnitInputPin(0, kUnit, 2, 0), S_OK);
    Tick(*w);
    EXPECT_FALSE(Lit(*w, "Label8", 2));
    EXPECT_FALSE(Lit(*w, "Label9", 2));
    EXPECT_EQ(Calls("Diagnosis_Read2(").size(), 6u);  // one per kind and tick
    EXPECT_TRUE(w->IsLoaded());
}

TEST_F(UnitDisplayWindowTest, TheThirdValueShowsItsPercentageNeverBelowZero) {
    struct Case {
        double volts;
        const char* percent;
    };
    for (const Case& c : {Case{5.0, "50"}, Case{-2.0, "0"}}) {
        SCOPED_TRACE(c.volts);
        Use(20);
        ASSERT_EQ(control->SetAnalogInput(0, 0, c.volts), S_OK);
        DidoOption_frm* w = OpenUnit();
        ASSERT_TRUE(w && w->IsLoaded());
        Tick(*w);
        EXPECT_EQ(w->Lbl("Label25", 3)->Caption(), c.percent);
        EXPECT_EQ(vb::Val(w->Lbl("Label25", 2)->Caption()), c.volts);
        for (const auto& [array, index] : {std::pair{"Label25", 0}, {"Label25", 1}, {"Label24", 0}, {"Label24", 1}})
            EXPECT_FALSE(w->Lbl(array, index)->Caption().empty()) << array << index;
        w->Unload();
    }
}

TEST_F(UnitDisplayWindowTest, OfflineShowsTheNamesAndPlaceholdersOnceAndNeverPolls) {
    Use(23);
    Offline();
    Answer(1);
    DidoOption_frm* w = OpenUnit();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0221"}));
    EXPECT_FALSE(w->Timer1->Enabled());
    EXPECT_EQ(w->Lbl("Label8", 0)->Caption(), "CN2-10");
    for (int i = 0; i < 8; ++i) EXPECT_EQ(w->Lbl("Label9", i)->Caption(), "----");
    for (int j = 0; j < 4; ++j) EXPECT_EQ(w->Lbl("Label13", j)->Caption(), "----");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w->Lbl("Label25", i)->Caption(), "----");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(w->Lbl("Label24", i)->Caption(), "----");
    EXPECT_EQ(w->Lbl("Label8", 0)->BackColor(), static_cast<forms::VbColor>(kPinOffColour));
    EXPECT_TRUE(Calls("Diagnosis_Read2(").empty());
    EXPECT_TRUE(Calls("Diagnosis_GetDioData2(").empty());
}

// The unit's selection parameter (group 9, number 10) picks the fixed rows' names by its last
// digit; the assignable rows follow the fixed ones.
TEST_F(UnitDisplayWindowTest, TheSelectionParameterPicksTheFixedRowsNames) {
    WriteFixedNames("devifixd0100.dat", {{"EMG1", "EMG2"}, {"SON1", "SON2"}});
    WriteFixedNames("devofixd0100.dat", {{"ALM1", "ALM2"}});
    struct Case {
        const char* value;
        const char *input0, *input1, *output0;
    };
    const Case cases[] = {
        {"0001", "EMG1", "SON1", "ALM1"},
        {"0002", "EMG2", "SON2", "ALM2"},
        {"0000", "----", "----", "----"},
        {"0003", "----", "----", "----"},
        {"0005", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Use(23);
        ASSERT_EQ(control->PokeParameter(9, 10, com::Utf8ToUtf16(c.value).c_str()), S_OK);
        DidoOption_frm* w = OpenUnit();
        ASSERT_TRUE(w && w->IsLoaded());
        EXPECT_EQ(w->board.diFixed.Count(), 2);
        EXPECT_EQ(w->Lbl("Label9", 0)->Caption(), c.input0);
        EXPECT_EQ(w->Lbl("Label9", 1)->Caption(), c.input1);
        EXPECT_EQ(w->Lbl("Label13", 0)->Caption(), c.output0);
        // The first assignable input (the unit's parameter row 0) follows the two fixed rows.
        EXPECT_FALSE(w->Lbl("Label9", 2)->Caption().empty());
        w->Unload();
    }
}

TEST_F(UnitDisplayWindowTest, AnEmptyInputGroupReadsNoInputsAndAnEmptyOutputGroupClosesTheWindow) {
    Use(23);
    ASSERT_EQ(control->PokeParameter(3, 13, u"0203"), S_OK);
    DidoOption_frm* w = OpenUnit();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_EQ(w->Lbl("Label9", 0)->Caption(), "SON");
    w->Unload();

    // Without the input group every assignable input takes code 0, or the fixed code text of
    // its parameter row.
    app::UnitDiParamGroup.assign(1, "");
    app::UnitDioParamTable[1].replace(21, 8, "0A00    ");  // row 1: code at position 3 of "0A00"
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    w = OpenUnit();
    ASSERT_TRUE(w && w->IsLoaded());
    for (int i : {0, 2, 7}) EXPECT_EQ(w->Lbl("Label9", i)->Caption(), InputName(*w, "00")) << i;
    EXPECT_EQ(w->Lbl("Label9", 0)->Caption(), "----");
    EXPECT_EQ(w->Lbl("Label9", 1)->Caption(), InputName(*w, "00"));
    EXPECT_TRUE(Calls("Generic_CommandData(\"05\", \"D\"").empty());  // PD13 not read
    w->Unload();
    app::UnitDioParamTable[0].replace(21, 8, "0A00    ");  // row 0: code at position 1
    w = OpenUnit();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_EQ(w->Lbl("Label9", 0)->Caption(), "LSP");
    w->Unload();

    // A parameter row without a code position is a run-time error: "0039" once, and the
    // window closes (the names were not all set).
    app::UnitDioParamTable[3].replace(9, 2, "  ");
    EXPECT_EQ(ClosedAtOpening(kUnitDisplayWindow), (std::vector<std::string>{"0039"}));

    // The output read is made with an empty group as well: it fails with "0039".
    std::int16_t error = -1;
    ASSERT_EQ(app::LoadModelTables(error, 1), -1);
    app::UnitDoParamGroup.assign(1, "");
    EXPECT_EQ(ClosedAtOpening(kUnitDisplayWindow), (std::vector<std::string>{"0039"}));
}

// A fixed pin of kind 1 or 2 also lights its further label and that label's partner; a pin-map
// row naming an array of no pair is a run-time error: "0039" once, the tick fails, the window
// closes and marks the link lost.
TEST_F(UnitDisplayWindowTest, AFixedPinLightsItsFurtherLabelsAndABadPinMapRowClosesTheWindowOnce) {
    Use(23);
    const auto fixedRow = [](const char* array, int index) {
        std::string row = (std::string("CN2-10") + std::string(21, ' ')).substr(0, 21);
        row += " 1" + (std::string(array) + std::string(8, ' ')).substr(0, 8) +
               text::Right("  " + std::to_string(index), 3);
        return row;
    };
    app::UnitDiPinMap[0] = fixedRow("Label21", 1);
    DidoOption_frm* w = OpenUnit();
    ASSERT_TRUE(w && w->IsLoaded());
    Tick(*w);
    EXPECT_FALSE(Lit(*w, "Label21", 1));
    ASSERT_EQ(control->SetUnitInputPin(0, kUnit, 0, 1), S_OK);
    Tick(*w);
    EXPECT_TRUE(Lit(*w, "Label8", 0));
    EXPECT_TRUE(Lit(*w, "Label21", 1));
    EXPECT_TRUE(Lit(*w, "Label28", 1));
    EXPECT_FALSE(Lit(*w, "Label21", 0));
    w->Unload();

    app::UnitDiPinMap[0] = fixedRow("Label77", 0);
    w = OpenUnit();
    ASSERT_TRUE(w && w->IsLoaded());
    ui.Clear();
    Answer(1);
    Tick(*w);
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_TRUE(app::CommLost);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0039"}));
}

// A unit output follows the function its assignment parameter gave it at the last power-on: a
// written reassignment moves the function only after a power cycle.
TEST_F(UnitDisplayWindowTest, AReassignedOutputFunctionMovesAtThePowerCycle) {
    Use(23);
    // Output pin 0 (PD17 high byte) carries zero-speed detection ("ZSP", on at standstill);
    // pin 1 none.
    ASSERT_EQ(control->PokeParameter(3, 17, u"0500"), S_OK);
    PowerCycle();
    DidoOption_frm* w = OpenUnit();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_EQ(w->Lbl("Label13", 0)->Caption(), "ZSP");
    Tick(*w);
    EXPECT_TRUE(Lit(*w, "Label12", 0));
    EXPECT_FALSE(Lit(*w, "Label12", 1));
    w->Unload();

    // Written now: read back at once, in effect after the next power cycle.
    ASSERT_EQ(control->PokeParameter(3, 17, u"0005"), S_OK);
    w = OpenUnit();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_EQ(w->Lbl("Label13", 1)->Caption(), "ZSP");
    Tick(*w);
    EXPECT_TRUE(Lit(*w, "Label12", 0));
    EXPECT_FALSE(Lit(*w, "Label12", 1));
    w->Unload();
    PowerCycle();
    w = OpenUnit();
    ASSERT_TRUE(w && w->IsLoaded());
    Tick(*w);
    EXPECT_FALSE(Lit(*w, "Label12", 0));
    EXPECT_TRUE(Lit(*w, "Label12", 1));
}

// A card the unit list does not name for the chosen unit: "9750"; the card of another unit
// fitted: the amplifier reports the chosen unit missing at the count read. Either closes the
// window before any state read.
TEST_F(UnitDisplayWindowTest, TheCardOfAnotherUnitClosesBothDisplays) {
    struct Case {
        const char* fitted;
        const char* listed;
        const char* message;
    };
    for (const Case& c : {Case{"EXIO-16", "EXIO-32", "9750"}, Case{"EXPT-255", "EXIO-16", "0250"}}) {
        for (const char* name : {kUnitDisplayWindow, kOptionCardDisplayWindow}) {
            SCOPED_TRACE(std::string(name) + " " + c.fitted);
            Use(23, c.fitted);
            app::CurrentUnitRecord.optionCardName = c.listed;
            app::CurrentUnitRecord.furtherCardCount = "0";
            EXPECT_EQ(ClosedAtOpening(name), (std::vector<std::string>{c.message}));
            EXPECT_TRUE(Calls("Diagnosis_Read2(").empty());
        }
    }
}

TEST_F(UnitDisplayWindowTest, BothDisplaysCloseAtTheirNextTickWhenAnotherWindowLostTheLink) {
    Use(23);
    DidoOption_frm* unit = OpenUnit();
    ASSERT_TRUE(unit && unit->IsLoaded());
    Tick(*unit);
    unit->Unload();
    app::SpecialFlag = 1;
    didodsp_frm* card = OpenCard();
    ASSERT_TRUE(card && card->IsLoaded());
    unit = OpenUnit();
    ASSERT_TRUE(unit && unit->IsLoaded());
    app::CommLost = true;
    unit->Timer1->Fire();
    card->Timer1->Fire();
    EXPECT_FALSE(unit->IsLoaded());
    EXPECT_FALSE(card->IsLoaded());
}

TEST_F(UnitDisplayWindowTest, TheHelpAndCloseButtonsAndTheDiagnosisValuesWindow) {
    Use(23);
    DidoOption_frm* w = OpenUnit();
    ASSERT_TRUE(w && w->IsLoaded());
    Answer(1);
    Click(*w->Command1[0]);
    EXPECT_TRUE(w->Timer1->Enabled());  // running again after the help lookup
    Click(*w->Command4);
    EXPECT_TRUE(DidoOptionVcOpen);
    ASSERT_NE(forms::FindLoadedForm("vcauto_frm"), nullptr);
    Click(*w->Command1[1]);
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_FALSE(DidoOptionVcOpen);
    EXPECT_EQ(forms::FindLoadedForm("vcauto_frm"), nullptr);
}

// A click on the close button that arrives while the first activation reads the counts: the
// activation stops after that read, reads no names and starts no timer.
TEST_F(UnitDisplayWindowTest, ClosingDuringTheCountReadsStopsTheActivation) {
    for (const char* name : {kUnitDisplayWindow, kOptionCardDisplayWindow}) {
        SCOPED_TRACE(name);
        Use(23);
        forms::Form* w = forms::FormInstance(name);
        ASSERT_NE(w, nullptr);
        forms::Control* close = w->FindControl("Command1", name == std::string(kUnitDisplayWindow) ? 1 : -1);
        ASSERT_NE(close, nullptr);
        // Posted now, delivered at the first point the activation lets events run.
        const QPointF at(6, 6);
        QCoreApplication::postEvent(close->Widget(), new QMouseEvent(QEvent::MouseButtonPress, at, at, Qt::LeftButton,
                                                                     Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(close->Widget(), new QMouseEvent(QEvent::MouseButtonRelease, at, at, Qt::LeftButton,
                                                                     Qt::NoButton, Qt::NoModifier));
        w->Show();
        QApplication::processEvents();
        EXPECT_FALSE(w->IsLoaded());
        EXPECT_EQ(Calls("Diagnosis_GetDioSize2(").size(), 1u);
        EXPECT_TRUE(Calls("Diagnosis_GetDioInfo2(").empty());
        EXPECT_TRUE(Calls("System_GetOptionCardType(").empty());
        EXPECT_FALSE(dynamic_cast<monitor::MonitorWindow*>(w)->Timer1->Enabled());
        EXPECT_TRUE(Shown().empty());
    }
}

// ---- the option-card display

TEST_F(UnitDisplayWindowTest, TheOptionCardDisplayShowsTheSignalsByNameInBorderedCellsWithTheCardType) {
    Use(21);
    app::SpecialFlag = 1;
    didodsp_frm* w = OpenCard();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_EQ(w->Caption(), "Option card I/O display");
    EXPECT_TRUE(Shows(*w->Lbl("Label6", 1)));
    EXPECT_EQ(w->Lbl("Label6", 1)->Caption(), "EXIO-16");
    EXPECT_EQ(w->Timer1->Interval(), 200);
    // Eight inputs fill column 0, rows 0 to 7; the other cells carry nothing.
    for (int i = 0; i < kOptionCardCells; ++i) {
        forms::Label& cell = *w->Lbl("Label4", i);
        EXPECT_EQ(cell.BorderStyle(), i < 8 ? 1 : 0) << i;
        EXPECT_EQ(cell.Caption().empty(), i >= 8) << i;
        if (i >= 8) {
            EXPECT_EQ(cell.BackColor(), w->BackColor()) << i;
        }
    }
    EXPECT_EQ(w->Lbl("Label4", 0)->Caption(), " DI1-CN2-10");
    EXPECT_EQ(w->Lbl("Label4", 7)->Left(), w->Lbl("Label4", 0)->Left());
    EXPECT_EQ(w->Lbl("Label4", 7)->Top() - w->Lbl("Label4", 0)->Top(), 7 * 360);
    EXPECT_EQ(w->Lbl("Label5", 3)->Caption(), " DO4-CN2-33");
    EXPECT_EQ(w->Lbl("Label5", 4)->BorderStyle(), 0);

    Tick(*w);
    EXPECT_EQ(w->Lbl("Label4", 5)->BackColor(), static_cast<forms::VbColor>(kPinOffColour));
    ASSERT_EQ(control->SetUnitInputPin(0, kUnit, 5, 1), S_OK);
    Tick(*w);
    EXPECT_TRUE(Lit(*w, "Label4", 5));
    EXPECT_FALSE(Lit(*w, "Label4", 4));
    Click(*w->Command1);
    EXPECT_FALSE(w->IsLoaded());
}

TEST_F(UnitDisplayWindowTest, TheOptionCardDisplayOfflineShowsTheNamesWithoutStatesOrCard) {
    Use(21);
    app::SpecialFlag = 1;
    Offline();
    Answer(1);
    didodsp_frm* w = OpenCard();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0221"}));
    EXPECT_FALSE(Shows(*w->Lbl("Label6", 0)));
    EXPECT_FALSE(Shows(*w->Lbl("Label6", 1)));
    EXPECT_FALSE(w->Timer1->Enabled());
    EXPECT_EQ(w->Lbl("Label4", 0)->Caption(), " DI1-CN2-10");
    EXPECT_EQ(w->Lbl("Label4", 0)->BackColor(), w->BackColor());
    EXPECT_TRUE(Calls("Diagnosis_Read2(").empty());
}

}  // namespace
}  // namespace twr::io
