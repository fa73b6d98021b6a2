// The basic-settings page's editors in the window over the generated data folder: entries typed
// and the focus moved on by the Tab key or a click, so that the validation event runs the
// handlers; the selections, the host copy, the focus lock and the gear and pulse buttons.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <map>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "params/gear_pulse.h"
#include "params/gui/gear_pulse_dialogs.h"
#include "params/gui/paramet_frm.h"
#include "params/hooks.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::params {
namespace {

class BasicEditorsFrmTest : public test::TwrFixture {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "params_gui_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetStartState();
        app::ResetMessageService();
        app::ResetScreenTextService();
        app::ResetModelTables();
        app::ResetParamTableState();
        app::ResetSelectionState();
        ResetParamTables();
        ResetParamDefinitions();
        Hooks().openHelpTopic = nullptr;
        text::SetLocaleDecimalSymbol(".");
        app::DataFolder = dataDir.string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
        app::LanguageCode = "US";
        app::RangeCheckOff = 0;
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        RegisterWindows();
        scoped = std::make_unique<forms::ScopedUi>(ui);
    }
    void TearDown() override {
        if (window && window->IsLoaded()) window->Unload();
        window.reset();
        forms::ResetForms();  // the dialogs' instances go before the application does
        scoped.reset();
        app::RangeCheckOff = 0;
        app::HostStartMode = 0;
        comm::CurrentStationKey.clear();
        text::ResetDecimalSymbolState();
        app::ResetParamTableState();
        TwrFixture::TearDown();
    }
    // The window on the basic tab of a model, PA01-PA19 holding `values` (others as below), the
    // window active so that the focus moves inside it.
    paramet_frm& Open(int type, std::map<int, std::string> values = {}) {
        app::AmplifierType = static_cast<std::int16_t>(type);
        app::AmplifierSubKind = 0;
        app::ReadParameterIndex(1);
        const bool three = type == 25;
        std::map<int, std::string> v = {{1, three ? "000" : "1000"},
                                        {2, three ? "000" : "0000"},
                                        {3, "0000"},
                                        {4, three ? "000" : "1003"},
                                        {5, "10000"},
                                        {6, "1"},
                                        {7, "1"},
                                        {8, three ? "001" : "0001"},
                                        {9, "16"},
                                        {10, "0"},
                                        {11, three ? "300" : "300.0"},
                                        {12, three ? "300" : "300.0"},
                                        {13, three ? "100" : "0100"},
                                        {14, "0"},
                                        {15, "4000"}};
        for (auto& [k, text] : values) v[k] = text;
        const std::map<int, std::string> ranges = {
            {10, "0-65535"}, {11, three ? "0-300" : "0.0-300.0"}, {12, three ? "0-300" : "0.0-300.0"}, {15, "1-65535"}};
        for (int p = 1; p <= 19; ++p) {
            app::ParamRecord& r = Table(p);
            r.Symbol = std::string("PA") + (p < 10 ? "0" : "") + std::to_string(p);
            r.Value = v.count(p) ? v[p] : "0";
            app::PadRight(10, r.Value);
            r.Range = ranges.count(p) ? ranges.at(p) : "";
            app::PadRight(21, r.Range);
        }
        Table(19).Value = three ? "00B       " : "000B      ";
        CurrentBlockValue = text::Trim(Table(19).Value);
        app::ParamDataLoaded = true;
        app::IsOnline = true;
        window = std::make_unique<paramet_frm>();
        window->Show();
        QApplication::setActiveWindow(window->Window()->window());
        return *window;
    }
    static app::ParamRecord& Table(int p) { return app::ParamTable[static_cast<std::size_t>(p)][1]; }
    static std::string Value(int p) { return text::Trim(Table(p).Value); }
    // Gives a control the focus as a click would, the validation running first.
    void ClickInto(forms::Control& c) {
        QWidget* top = window->Window()->window();
        QWindow* handle = top->windowHandle();
        ASSERT_NE(handle, nullptr);
        c.Widget()->raise();
        const QPointF at = c.Widget()->mapTo(top, QPointF(c.Widget()->rect().center()));
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        const bool pressed = QApplication::sendEvent(handle, &press);
        QApplication::sendEvent(handle, &release);
        // A click the validation let through gives the control the focus (a spontaneous click would).
        if (pressed || !c.Widget()->hasFocus()) {
            const auto shown = Shown();
            if (!shown.empty() && shown.back() == "0014") return;
            c.SetFocus();
        }
    }
    // Types an entry into a box that has the focus, as a person does: the box emptied, the text set.
    void Type(forms::TextBox& box, const std::string& text) {
        if (!box.Widget()->hasFocus()) box.SetFocus();
        box.SetText(text);
    }
    void Key(forms::Control& c, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? "\r" : "\t");
        QApplication::sendEvent(c.Widget(), &press);
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }

    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    std::unique_ptr<paramet_frm> window;
};

// Text8 (PA10, 0-65535): the entry checked when the Tab key leaves the box.
TEST_F(BasicEditorsFrmTest, WholeNumberEntriesAreCheckedWhenTheFocusLeaves) {
    struct Case {
        const char* entry;
        std::int16_t rangeOff;
        const char* stored;  // nullptr: refused with "0014"
    };
    for (const Case& c :
         {Case{"100", 0, "100"}, Case{"1.5", 0, nullptr}, Case{"-1", 0, nullptr}, Case{"12a", 0, nullptr},
          Case{"70000", 0, nullptr}, Case{"70000", 1, "70000"}, Case{"123456789012", 1, nullptr}}) {
        SCOPED_TRACE(c.entry);
        paramet_frm& w = Open(20);
        app::RangeCheckOff = c.rangeOff;
        ClickInto(*w.Text8);
        ASSERT_TRUE(w.Text8->Widget()->hasFocus());
        ui.Clear();
        for (int i = 0; i < 3; ++i) ui.PushButton(app::kButtonOk);
        Type(*w.Text8, c.entry);
        Key(*w.Text8, Qt::Key_Tab);
        if (c.stored) {
            EXPECT_TRUE(Shown().empty());
            EXPECT_EQ(Table(10).Value, std::string(c.stored) + std::string(10 - std::string(c.stored).size(), ' '));
            EXPECT_EQ(w.PendingText[0], c.stored);
        } else {
            EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});
            EXPECT_EQ(w.Text8->Text(), "0");  // the old text back
            EXPECT_TRUE(w.Text8->Widget()->hasFocus());
            EXPECT_TRUE(w.InputErrorLock);
            EXPECT_EQ(Value(10), "0");
        }
        window->Unload();
    }
    // An empty entry: nothing stored, no message.
    paramet_frm& w = Open(20);
    ClickInto(*w.Text8);
    ui.Clear();
    Type(*w.Text8, "");
    Key(*w.Text8, Qt::Key_Return);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Value(10), "0");
}

TEST_F(BasicEditorsFrmTest, TorqueLimitsTakeTheStoredDecimalsAndAreStoredTogether) {
    struct Case {
        int type;
        const char* entry;
        const char* pa11;  // nullptr: refused
        const char* shown;
    };
    for (const Case& c :
         {Case{20, "12.34", "12.3", "12.3"}, Case{20, "5", "5.0", "5.0"}, Case{20, "abc", nullptr, "300.0"},
          Case{25, "12.5", nullptr, "300"}, Case{25, "12", "12", "12"}}) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.entry);
        paramet_frm& w = Open(c.type);
        ASSERT_TRUE(w.Text9[0]->Visible());
        ClickInto(*w.Text9[0]);
        ui.Clear();
        for (int i = 0; i < 3; ++i) ui.PushButton(app::kButtonOk);
        Type(*w.Text9[0], c.entry);
        Key(*w.Text9[0], Qt::Key_Return);
        if (c.pa11) {
            EXPECT_TRUE(Shown().empty());
            EXPECT_EQ(Value(11), c.pa11);
        } else {
            EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});  // once
            EXPECT_EQ(Value(11), c.type == 25 ? "300" : "300.0");  // nothing stored
        }
        EXPECT_EQ(w.Text9[0]->Text(), c.shown);
        window->Unload();
    }
    // Validating TLP stores TLN from its box as well.
    paramet_frm& w = Open(20);
    ClickInto(*w.Text9[1]);
    Type(*w.Text9[1], "150");
    ClickInto(*w.Text9[0]);
    Type(*w.Text9[0], "100");
    Key(*w.Text9[0], Qt::Key_Return);
    EXPECT_EQ(Value(11), "100.0");
    EXPECT_EQ(Value(12), "150.0");
    EXPECT_EQ(w.PendingText[1], "150.0");
}

TEST_F(BasicEditorsFrmTest, SelectionsAreEncodedIntoTheirParameters) {
    paramet_frm& w = Open(23);
    // The decoding set the selections without storing anything.
    EXPECT_EQ(Value(4), "1003");
    w.Combo14->SetListIndex(1);
    EXPECT_EQ(Value(4), "1103");
    w.Check5->SetValue(1);
    EXPECT_EQ(Value(4), "1101");
    w.Combo5->SetListIndex(1);  // the decoding left it at 0
    w.Combo5->SetListIndex(0);
    EXPECT_EQ(Value(4), "1100");
    w.Combo11->SetListIndex(1);
    EXPECT_EQ(Value(14), "1");
    w.Combo7[1]->SetListIndex(4);
    EXPECT_EQ(Value(9), "5");
    EXPECT_EQ(w.PendingText[1], "5");
    // A disabled editor whose store is "enabled only" changes nothing.
    const std::string pa01 = Value(1);
    w.Combo2[0]->SetEnabled(false);
    w.Combo2[0]->SetListIndex(w.Combo2[0]->ListIndex() == 1 ? 2 : 1);
    EXPECT_EQ(Value(1), pa01);
    window->Unload();

    paramet_frm& t25 = Open(25, {{1, "002"}});
    t25.Combo8[2]->SetListIndex(1);
    EXPECT_EQ(Value(1), "102");
    window->Unload();

    // Type 23: the control-mode choice 1 greys the feed-function and follow-up editors.
    paramet_frm& g23 = Open(23);
    g23.Combo2[1]->SetListIndex(1);
    EXPECT_EQ(Value(1), "1000");
    EXPECT_FALSE(g23.Combo5->Enabled());
    EXPECT_FALSE(g23.Combo1[0]->Enabled());
    g23.Combo2[1]->SetListIndex(0);
    EXPECT_EQ(Value(1), "0000");
    EXPECT_TRUE(g23.Combo5->Enabled());
    window->Unload();

    paramet_frm& t23 = Open(23, {{5, "0000"}});
    t23.Combo1[1]->SetListIndex(1);
    EXPECT_EQ(Value(5), "0001");
    Table(5).Value = "0000      ";
    t23.Combo1[1]->SetListIndexQuiet(-1);
    t23.Combo1[0]->SetListIndex(1);
    EXPECT_EQ(Value(5), "0000");  // no second selection: unchanged
}

// Host mode 1: the station's entry keeps the value from before the edit; a station outside the
// table reports "0039" and stores nothing.
TEST_F(BasicEditorsFrmTest, HostModeCopiesTheOldValueFirst) {
    paramet_frm& w = Open(20, {{10, "10"}});
    app::HostStartMode = 1;
    comm::CurrentStationKey = "1";
    MultiAxisParamTable.At(0, 0, 9) = "10        ";
    app::ParamsEdited = 0;
    ClickInto(*w.Text8);
    Type(*w.Text8, "20");
    Key(*w.Text8, Qt::Key_Return);
    EXPECT_EQ(app::ParamsEdited, 1);
    EXPECT_EQ(text::Trim(MultiAxisParamTable.At(0, 0, 9)), "10");
    EXPECT_EQ(Value(10), "20");
    // The line already stored: nothing changes.
    app::ParamsEdited = 0;
    w.Combo11->SetListIndexQuiet(1);
    Table(14).Value = "1         ";
    w.Combo11->SetListIndex(0);
    w.Combo11->SetListIndex(1);
    app::ParamsEdited = 0;
    w.Combo11->SetListIndexQuiet(0);
    Table(14).Value = "0         ";
    ui.Clear();
    comm::CurrentStationKey = "99";
    ui.PushButton(app::kButtonOk);
    w.Combo11->SetListIndex(1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(Value(14), "0");
    EXPECT_EQ(app::ParamsEdited, 0);
}

TEST_F(BasicEditorsFrmTest, FocusLockSendsTheFocusBackAndTheHighlightFollowsTheEditor) {
    paramet_frm& w = Open(20);
    w.Combo4->SetFocus();
    // As after an entry of Text8 was refused.
    w.InputErrorLock = true;
    w.FocusEditorNo = 6;
    const forms::VbColor inp = w.Frame2[5]->BackColor(), reg = w.Frame2[1]->BackColor();
    w.Combo3->SetFocus();
    EXPECT_TRUE(w.Text8->Widget()->hasFocus());
    EXPECT_EQ(w.Frame2[5]->BackColor(), inp);
    EXPECT_EQ(w.Frame2[1]->BackColor(), reg);
    w.InputErrorLock = false;
    w.Combo4->SetFocus();
    w.FocusEditorNo = 6;
    w.BaseDspChg(3, w.NormalColor);
    w.BaseDspChg(6, w.HighlightColor);
    w.Combo3->SetFocus();
    EXPECT_TRUE(w.Combo3->Widget()->hasFocus());
    EXPECT_EQ(w.Frame2[5]->BackColor(), w.NormalColor);
    EXPECT_EQ(w.Frame2[1]->BackColor(), w.HighlightColor);
    EXPECT_EQ(w.FocusEditorNo, 2);
    EXPECT_EQ(w.FocusParamNo, 2);
}

// A refused entry keeps the focus against a click on another editor.
TEST_F(BasicEditorsFrmTest, ARefusedEntryKeepsTheFocus) {
    paramet_frm& w = Open(20);
    ClickInto(*w.Text8);
    ui.Clear();
    for (int i = 0; i < 3; ++i) ui.PushButton(app::kButtonOk);
    Type(*w.Text8, "12a");
    ClickInto(*w.Combo3);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});
    EXPECT_TRUE(w.Text8->Widget()->hasFocus());
    EXPECT_EQ(w.FocusEditorNo, 6);
}

TEST_F(BasicEditorsFrmTest, GearAndPulseButtonsRefreshTheirDisplaysAfterTheDialog) {
    paramet_frm& w = Open(20, {{5, "1000"}, {6, "2"}, {7, "3"}, {13, "0011"}});
    // Cancelled: the displays still show the values.
    w.Label6[4]->SetCaption("stale");
    QTimer::singleShot(0, [] {
        if (auto* d = dynamic_cast<EleGear_frm*>(forms::FindLoadedForm("EleGear_frm"))) d->Unload();
    });
    w.Command3->PerformClick();
    EXPECT_EQ(w.Label6[4]->Caption(), "2");
    // Accepted: the new values are stored and shown.
    QTimer::singleShot(0, [] {
        if (auto* d = dynamic_cast<EleGear_frm*>(forms::FindLoadedForm("EleGear_frm"))) {
            d->Text2[0]->SetText("8");
            d->Text2[1]->SetText("5");
            d->Command1->PerformClick();
        }
    });
    w.Command3->PerformClick();
    EXPECT_EQ(Value(6), "8");
    EXPECT_EQ(Value(7), "5");
    EXPECT_EQ(w.Label6[5]->Caption(), "5");
    // The pulse dialog opens on the page's choice; option 1 (positive logic, form 1) keeps the
    // first two characters, and the page names the logic the dialog's heading gave it.
    EXPECT_EQ(w.Label10[3]->Caption(), w.BasicItemText[7][1]);  // "0011": negative logic
    std::string heading;
    QTimer::singleShot(0, [&heading] {
        if (auto* d = dynamic_cast<Pulse_frm*>(forms::FindLoadedForm("Pulse_frm"))) {
            EXPECT_TRUE(d->Option1[4]->Value());  // "0011": logic 1, form 1
            d->Option1[1]->SetValue(true);
            heading = d->Label1[3]->Top() < d->Option1[1]->Top() ? d->Label1[3]->Caption() : "";
            d->Command1->PerformClick();
        }
    });
    w.Command4->PerformClick();
    EXPECT_EQ(Value(13), "0001");
    EXPECT_EQ(w.Label10[2]->Caption(), w.BasicItemText[6][1]);
    EXPECT_EQ(w.Label10[3]->Caption(), w.BasicItemText[7][0]);
    EXPECT_EQ(w.Label10[3]->Caption(), heading);
    window->Unload();

    // Type 25: the second display from character 2.
    paramet_frm& t25 = Open(25, {{13, "012"}});
    QTimer::singleShot(0, [] {
        if (auto* d = dynamic_cast<Pulse_frm*>(forms::FindLoadedForm("Pulse_frm"))) d->Unload();
    });
    t25.Command4->PerformClick();
    EXPECT_EQ(t25.Label10[2]->Caption(), t25.BasicItemText[6][2]);
    EXPECT_EQ(t25.Label10[3]->Caption(), t25.BasicItemText[7][1]);
    EXPECT_EQ(PulseValueOf("012", 3, 25), "010");
    window->Unload();

    // Offline, leaving a button does not enable the write buttons.
    paramet_frm& off = Open(20);
    app::IsOnline = false;
    off.Command1[0]->SetEnabled(false);
    off.Command1[1]->SetEnabled(false);
    off.Command3->SetFocus();
    off.Text8->SetFocus();
    EXPECT_FALSE(off.Command1[0]->Enabled());
    EXPECT_FALSE(off.Command1[1]->Enabled());
}

}  // namespace
}  // namespace twr::params
