// The I/O function display as a person uses it, against the simulated amplifier through the
// automation server and the generated data folder: opened online and offline, the pins lit by the
// amplifier's own I/O state at each tick of the window's timer, the monitor values and analog
// inputs, the buttons, closing on a lost link, and the layout per amplifier type.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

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
#include "io/function_display.h"
#include "io/gui/didofunc_frm.h"
#include "io/wiring.h"
#include "monitor/wiring.h"
#include "platform/com/oleauto.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_string.h"
#include "support/form_layout.h"
#include "support/window_fixture.h"
#include "testrun/model_table_wiring.h"

namespace twr::io {
namespace {

LONG FuncSystemCode(int type) {
    const LONG codes[] = {13, 14, 15, 16, 17, 19};
    return codes[type - 20];
}

class FunctionDisplayWindowTest : public test::WindowFixture {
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

    // The amplifier of this type online by USB with the program's tables of that type.
    void Use(int type, int station = 0) {
        ASSERT_EQ(control->SelectModel(type), S_OK);
        LONG ret = -1;
        comm::OnlineComm->Close(&ret);
        comm::OfflineComm->Close(&ret);
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::OnlineComm->Open(FuncSystemCode(type), 1, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        ASSERT_EQ(comm::OfflineComm->Open(FuncSystemCode(type), 2, &ret), S_OK);
        app::IsOnline = true;
        comm::SelectCurrentConnection();
        app::AmplifierType = static_cast<std::int16_t>(type);
        app::AmplifierSubKind = 0;
        app::SavedStationNumber = static_cast<std::int16_t>(station);
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        ui.Clear();
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
    }
    void Offline() {
        app::IsOnline = false;
        comm::SelectCurrentConnection();
    }
    DidoFunc_frm* Open() {
        auto* w = dynamic_cast<DidoFunc_frm*>(forms::ShowForm(kFunctionDisplayWindow));
        EXPECT_NE(w, nullptr);
        if (w && w->IsLoaded()) QApplication::setActiveWindow(w->Window());
        QApplication::processEvents();
        return w;
    }
    std::vector<std::string> Calls(const std::string& prefix) {
        com::Bstr log;
        EXPECT_EQ(control->GetCallLog(log.Out()), S_OK);
        std::vector<std::string> out;
        for (const std::string& line : text::Split(log.Utf8(), "\n"))
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
    // One tick of the window's timer after the amplifier's clock moved on.
    void Tick(DidoFunc_frm& w, int ms = 200) {
        ASSERT_EQ(control->AdvanceClock(ms), S_OK);
        w.Timer1->Fire();
    }
    static bool Lit(const DidoFunc_frm& w, const char* array, int i) {
        return w.Lbl(array, i)->BackColor() == static_cast<forms::VbColor>(kPinOnColour);
    }
    static bool Shows(const forms::Control& c) { return c.Widget()->isVisibleTo(c.Widget()->window()); }
    static void Click(forms::Control& c) { QTest::mouseClick(c.Widget(), Qt::LeftButton, {}, QPoint(6, 6)); }
};

TEST_F(FunctionDisplayWindowTest, OnlinePinsLightFromTheAmplifiersOwnIoStateAtEachTick) {
    Use(20);
    DidoFunc_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_EQ(w->Caption(), "I/O function display");
    EXPECT_TRUE(w->Timer1->Enabled());
    EXPECT_EQ(w->Timer1->Interval(), 200);
    // The designations and, from the assignment parameters, a function name in each mode column.
    EXPECT_EQ(w->Lbl("Label8", 0)->Caption(), "15");
    EXPECT_EQ(w->Lbl("Label12", 1)->Caption(), "23");
    for (const char* column : {"Label9", "Label10", "Label11"}) EXPECT_FALSE(w->Lbl(column, 0)->Caption().empty());
    EXPECT_TRUE(Shows(*w->Command3));
    EXPECT_TRUE(Shows(*w->Command4));

    Tick(*w);
    EXPECT_EQ(w->ActState, 2);
    EXPECT_FALSE(Lit(*w, "Label8", 3));
    ASSERT_EQ(control->SetInputPin(0, 1, 3, 1), S_OK);
    Tick(*w);
    EXPECT_TRUE(Lit(*w, "Label8", 3));
    // The mode the amplifier runs (position, mode 0) is marked: its header and column.
    EXPECT_TRUE(Lit(*w, "Label5", 0));
    EXPECT_TRUE(Lit(*w, "Label9", 3));
    EXPECT_FALSE(Lit(*w, "Label10", 3));
    ASSERT_EQ(control->SetInputPin(0, 1, 3, 0), S_OK);
    Tick(*w);
    EXPECT_FALSE(Lit(*w, "Label8", 3));

    // The external servo-on input lights the pin that carries servo-on.
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    Tick(*w, 100);
    EXPECT_TRUE(Lit(*w, "Label8", 2));
    EXPECT_TRUE(w->IsLoaded());

    // The other way round: that pin switched on by hand switches the servo on, and the output
    // carrying the servo-on state (CN1-23) follows.
    ASSERT_EQ(control->SetServoOn(0), S_OK);
    Tick(*w, 1000);
    EXPECT_FALSE(Lit(*w, "Label12", 1));
    ASSERT_EQ(control->SetInputPin(0, 1, 2, 1), S_OK);
    Tick(*w, 1000);
    EXPECT_TRUE(Lit(*w, "Label8", 2));
    EXPECT_TRUE(Lit(*w, "Label12", 1));
}

// The forced stop (the fixed EMG pin) and the stroke ends (CN1-15 LSP, CN1-16 LSN) are normally
// closed: lit while the motor runs; a person opening EMG darkens its lamp, stops the motor and
// raises the forced-stop warning (the ALM output lights); closed again, the warning goes.
TEST_F(FunctionDisplayWindowTest, ThePermissiveInputsAreLitWhileTheMotorRunsAndEmgOpenedStopsIt) {
    Use(20);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    DidoFunc_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    Tick(*w, 300);
    for (int pin : {0, 1}) EXPECT_TRUE(Lit(*w, "Label8", pin)) << pin;
    EXPECT_TRUE(Lit(*w, "Label18", 0));
    EXPECT_FALSE(Lit(*w, "Label12", 0));  // no alarm
    EXPECT_EQ(w->Lbl("Label9", 0)->Caption(), "LSP");
    EXPECT_EQ(w->Lbl("Label9", 1)->Caption(), "LSN");

    ASSERT_EQ(control->SetInputPin(0, 1, 4, 0), S_OK);
    Answer(1);  // the program reports the amplifier's warning
    Tick(*w, 300);
    ASSERT_FALSE(ui.Requests().empty());
    EXPECT_NE(ui.Requests().back().text.find("E6"), std::string::npos);
    EXPECT_FALSE(Lit(*w, "Label18", 0));
    EXPECT_TRUE(Lit(*w, "Label12", 0));
    for (int pin : {0, 1}) EXPECT_TRUE(Lit(*w, "Label8", pin)) << pin;
    ASSERT_EQ(control->SetInputPin(0, 1, 4, 1), S_OK);
    Tick(*w, 300);
    EXPECT_TRUE(Lit(*w, "Label18", 0));
    EXPECT_FALSE(Lit(*w, "Label12", 0));
    // The forward stroke end opened.
    ASSERT_EQ(control->SetInputPin(0, 1, 0, 0), S_OK);
    Tick(*w);
    EXPECT_FALSE(Lit(*w, "Label8", 0));
    EXPECT_TRUE(Lit(*w, "Label8", 1));
}

TEST_F(FunctionDisplayWindowTest, MonitorSlotsAndAnalogInputsFollowTheAmplifierAndClearTouchesEverySlot) {
    Use(20);
    ASSERT_EQ(control->SetAnalogInput(0, 0, 5.0), S_OK);
    ASSERT_EQ(control->SetAnalogInput(0, 1, -2.0), S_OK);
    DidoFunc_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    // Slots 2 to 7 are in use on type 20; the seventh is read and shown too.
    EXPECT_EQ(w->board.moniCode.size(), 7u);
    EXPECT_EQ(w->board.moniCode[0], -1);
    EXPECT_EQ(w->Lbl("Label30", 1)->Caption(), "r/min");
    EXPECT_EQ(w->Lbl("Label30", 0)->Caption(), "pulse");
    Tick(*w);
    EXPECT_EQ(w->Lbl("Label25", 0)->Caption(), "5.00");
    EXPECT_EQ(w->Lbl("Label25", 2)->Caption(), "-2.00");
    EXPECT_EQ(w->Lbl("Label25", 3)->Caption(), "0");  // a negative torque command in mode 0
    EXPECT_FALSE(w->Lbl("Label25", 1)->Caption().empty());
    EXPECT_NE(w->Lbl("Label25", 1)->Caption(), "----");
    EXPECT_FALSE(w->Lbl("Label4", 2)->Caption().empty());
    EXPECT_FALSE(w->Lbl("Label23", 2)->Caption().empty());

    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Click(*w->Command2);
    EXPECT_EQ(Calls("Monitor_MonitorDataClear(").size(), 6u);
    EXPECT_TRUE(w->IsLoaded());
}

TEST_F(FunctionDisplayWindowTest, OfflineShowsPlaceholdersAndDesignationsAndNeverPolls) {
    Use(20);
    Offline();
    Answer(1);
    DidoFunc_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0221"}));
    EXPECT_FALSE(w->Timer1->Enabled());
    EXPECT_FALSE(w->Command2->Enabled());
    EXPECT_EQ(w->Lbl("Label9", 0)->Caption(), "----");
    EXPECT_EQ(w->Lbl("Label25", 1)->Caption(), "----");
    EXPECT_EQ(w->Lbl("Label8", 0)->Caption(), "15");
    EXPECT_TRUE(Calls("Diagnosis_Read(").empty());
}

TEST_F(FunctionDisplayWindowTest, ALinkLostElsewhereClosesAtTheNextTickAndAFailedTickMarksItLost) {
    Use(20);
    DidoFunc_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    Tick(*w);
    app::CommLost = true;
    w->Timer1->Fire();
    EXPECT_FALSE(w->IsLoaded());

    app::CommLost = false;
    w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_FALSE(app::CommLost);  // the opening cleared it
    ASSERT_EQ(control->UnplugDevice(), S_OK);
    Answer(1);
    w->Timer1->Fire();
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_TRUE(app::CommLost);
}

TEST_F(FunctionDisplayWindowTest, TheDiagnosisValuesWindowClosesWithItUnlessTheUnitDisplayOpenedItToo) {
    Use(20);
    for (const bool unitOpenedIt : {false, true}) {
        DidoFunc_frm* w = Open();
        ASSERT_TRUE(w && w->IsLoaded());
        Click(*w->Command4);
        EXPECT_TRUE(DidoFuncVcOpen);
        ASSERT_NE(forms::FindLoadedForm("vcauto_frm"), nullptr);
        DidoOptionVcOpen = unitOpenedIt;
        Click(*w->Command1[1]);
        EXPECT_FALSE(w->IsLoaded());
        EXPECT_FALSE(DidoFuncVcOpen);
        EXPECT_EQ(forms::FindLoadedForm("vcauto_frm") != nullptr, unitOpenedIt);
    }
}

// Type 25 online: the two further input rows named by their own parameter (no function: the
// fixed texts 41 and 42) and output row 6 its fixed texts, kept through the ticks.
TEST_F(FunctionDisplayWindowTest, TypeTwentyFiveShowsItsFurtherInputRowsAndItsFixedOutputRow) {
    Use(25);
    ASSERT_EQ(control->PokeParameter(3, 2, u"0200"), S_OK);  // further row 1: servo-on
    DidoFunc_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_TRUE(w->Timer1->Enabled());
    EXPECT_EQ(w->Lbl("Label27", 2)->Caption(), w->texts[41]);
    EXPECT_EQ(w->Lbl("Label27", 4)->Caption(), w->texts[41]);
    EXPECT_EQ(w->Lbl("Label27", 3)->Caption(), "SON/-");
    EXPECT_EQ(w->Lbl("Label27", 5)->Caption(), "SON/-");
    Tick(*w);
    EXPECT_TRUE(w->IsLoaded());
    EXPECT_EQ(w->Lbl("Label12", 6)->Caption(), w->texts[34]);
    EXPECT_EQ(w->Lbl("Label13", 6)->Caption(), w->texts[38]);
    EXPECT_TRUE(Shows(*w->Lbl("Label12", 6)));
    EXPECT_EQ(test::FormLayoutFindings(*w), std::vector<std::string>{});
}

// What each type shows: the function columns, the device-setting and diagnosis-values buttons,
// the clear button, and type 24's second output group by station.
TEST_F(FunctionDisplayWindowTest, TheLayoutFollowsTheTypeAndStation) {
    struct Case {
        int type, station;
        bool threeColumns, command2, command3, command4, secondOutputs;
    };
    const Case cases[] = {
        {20, 0, true, true, true, true, true},      {21, 0, false, true, false, false, true},
        {22, 0, false, false, false, false, false}, {23, 0, false, true, true, false, true},
        {24, 5, false, true, false, false, true},   {24, 4, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " station " + std::to_string(c.station));
        Use(c.type, c.station);
        Offline();
        Answer(1);
        DidoFunc_frm* w = Open();
        ASSERT_TRUE(w && w->IsLoaded());
        EXPECT_EQ(Shows(*w->Lbl("Label10", 0)), c.threeColumns);
        EXPECT_EQ(Shows(*w->Command2), c.command2);
        EXPECT_EQ(Shows(*w->Command3), c.command3);
        EXPECT_EQ(Shows(*w->Command4), c.command4);
        EXPECT_EQ(Shows(*w->Lbl("Label18", 0)), c.secondOutputs);
        if (c.type == 24 && c.station == 5) {
            EXPECT_EQ(w->Lbl("Label17", 0)->Caption(), "CN1B");
        }
        w->Unload();
    }
}

// Every type online with its shipped description: each name column of the first two inputs shows
// the function the amplifier's assignment gives that pin in that control mode ("-" none). Type 25
// joins its two four-digit values a pin and, in its point-table layout, shows the point-table
// code in the first column; its speed column once showed no function.
TEST_F(FunctionDisplayWindowTest, EveryTypeNamesTheFunctionsItsAssignmentGivesEachColumn) {
    struct Case {
        int type;
        std::vector<std::vector<std::string>> names;  // per pin: the first, second and third column
    };
    const Case cases[] = {
        {20, {{"LSP", "LSP", "-"}, {"LSN", "LSN", "-"}}},
        {21, {{"LSP"}, {"LSN"}}},
        {22, {{"LSP"}, {"LSN"}}},
        {23, {{"LSP"}, {"LSN"}}},
        {24, {{"LSP"}, {"LSN"}}},
        {25, {{"-", "LSP", "-"}, {"SON", "SON", "SON"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Use(c.type);
        ASSERT_EQ(control->SetServoOn(1), S_OK);
        DidoFunc_frm* w = Open();
        ASSERT_TRUE(w && w->IsLoaded());
        Tick(*w);
        for (int pin = 0; pin < 2; ++pin) {
            const auto& names = c.names[static_cast<std::size_t>(pin)];
            const char* columns[] = {"Label9", "Label10", "Label11"};
            for (std::size_t k = 0; k < names.size(); ++k)
                EXPECT_EQ(w->Lbl(columns[k], pin)->Caption(), names[k]) << "pin " << pin << " " << columns[k];
            // Its lamp: the stroke ends closed, servo-on switched on.
            EXPECT_TRUE(Lit(*w, "Label8", pin)) << pin;
        }
        w->Unload();
    }
}

}  // namespace
}  // namespace twr::io
