// The gear and pulse dialogs over the simulated amplifier as a person uses them: the layout and
// the first speed figure of each amplifier type, the mode options, a refused gear entry holding
// the focus, OK into the parameter table, Write to the amplifier with its read-back, the pulse
// pictures and choices, and Write disabled offline.
#include <QApplication>
#include <QTest>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "comm/comm_objects.h"
#include "comm/param_io.h"
#include "params/gui/gear_pulse_dialogs.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "support/window_fixture.h"

namespace twr::params {
namespace {

class GearPulseDialogsTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        OpenSimulatedLink();
        text::SetLocaleDecimalSymbol(".");
        app::AmplifierType = 20;
        app::AmplifierSubKind = 0;
        app::LanguageCode = "US";
        app::ParamDefFile = "PrmDef20.dat";
        app::DefaultBlockSetting = "000B";
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::ReadParameterIndex(1);
        ASSERT_EQ(LoadParamDefaults(), -1);
        PA(5).Value = "10000     ";
        PA(6).Value = "1         ";
        PA(7).Value = "1         ";
        PA(13).Value = "0011      ";
        RegisterGearPulseDialogs();
        ui.Clear();
    }
    void TearDown() override {
        text::ResetDecimalSymbolState();
        WindowFixture::TearDown();
    }
    static app::ParamRecord& PA(int n) { return app::ParamTable[static_cast<std::size_t>(n)][1]; }
    template <class F>
    F& Open(const char* name) {
        auto* w = dynamic_cast<F*>(forms::FormInstance(name));
        EXPECT_NE(w, nullptr);
        w->Show();
        QApplication::setActiveWindow(w->Widget()->window());
        w->Activate();
        return *w;
    }
    static void Retype(forms::TextBox& box, const std::string& text) {
        box.SetFocus();
        box.SetText("");
        QTest::keyClicks(box.Widget(), QString::fromStdString(text));
        QTest::keyClick(box.Widget(), Qt::Key_Return);
    }
    // A click as the window system delivers it: to the top-level window under the pointer, so
    // that the field with the focus is validated first.
    static void Press(forms::Control& control) {
        QWidget* w = control.Widget();
        QWidget* top = w->window();
        ASSERT_NE(top->windowHandle(), nullptr);
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(top, w->rect().center()));
        QApplication::processEvents();
    }
    // A click on the option's round button.
    static void Choose(forms::OptionButton& option) {
        QWidget* widget = option.Widget();
        QWidget* top = widget->window();
        ASSERT_NE(top->windowHandle(), nullptr);
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          widget->mapTo(top, QPoint(6, widget->height() / 2)));
        QApplication::processEvents();
    }
    static bool HasFocus(forms::Control& control) {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == control.Widget() || control.Widget()->isAncestorOf(focus));
    }
    // The amplifier of the dialog: its type and sub-kind, with the simulated link offline or not.
    static void UseAmplifier(std::int16_t type, std::int16_t subKind, bool online) {
        app::AmplifierType = type;
        app::AmplifierSubKind = subKind;
        app::IsOnline = online;
        comm::SelectCurrentConnection();
    }
    std::string Amplifier(const std::string& number) {
        LONG type = 0;
        std::string value;
        EXPECT_EQ(comm::ReadParameter("0", number, type, value), -1);
        return text::Trim(value);
    }
};

TEST_F(GearPulseDialogsTest, GearDialogOpensWithTheLayoutAndFigureOfEachAmplifier) {
    struct Case {
        std::int16_t type, subKind;
        bool online;
        std::string p5, cmx, cdv, pa01;
        std::string figure;
        bool options, pulsesFrame, figureShown;
    };
    const Case cases[] = {
        // Offline the resolution is the standard one; online the simulated motor's (262144).
        {20, 0, false, "0", "1", "1", "0000", "229", true, true, true},
        {25, 0, false, "0", "1", "1", "0000", "458", false, true, true},
        {25, 0, true, "0", "1", "1", "0000", "229", false, true, true},
        {20, 0, true, "10000", "1", "1", "0000", "6000", true, true, true},
        {22, 0, true, "10000", "1", "1", "0000", "6000", false, true, true},
        {25, 0, true, "10000", "1", "1", "0000", "60", false, true, true},
        {23, 0, true, "10000", "0", "1", "0000", "60000000", false, false, true},
        {23, 0, true, "10000", "3", "1", "1000", "687", false, false, false},
        {21, 0, true, "1", "20", "1", "0000", "----", false, true, true},
        {21, 0, true, "1000", "1", "0", "0000", "----", false, true, true},
        // Sub-kind 2: the travel figure with its decimals (L2 1, L3 3).
        {20, 2, true, "10000", "1", "1", "0000", "1333.33333333333", false, false, true},
    };
    app::ParamTable[2][11].Value = "1         ";
    app::ParamTable[3][11].Value = "3         ";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.subKind) + " " + c.p5 + " " + c.cmx + "/" + c.cdv);
        UseAmplifier(c.type, c.subKind, c.online);
        PA(1).Value = c.pa01 + "      ";
        PA(5).Value = c.p5;
        PA(6).Value = c.cmx;
        PA(7).Value = c.cdv;
        auto& w = Open<EleGear_frm>("EleGear_frm");
        EXPECT_EQ(w.Label2->Caption(), c.figure);
        EXPECT_EQ(w.Option1[0]->Visible(), c.options);
        EXPECT_EQ(w.Option1[1]->Visible(), c.options);
        EXPECT_EQ(w.Frame1[0]->Visible(), c.pulsesFrame);
        EXPECT_TRUE(w.Frame1[1]->Visible());
        EXPECT_EQ(w.Label2->Visible(), c.figureShown);
        EXPECT_EQ(w.Label1[3]->Visible(), c.figureShown);
        EXPECT_EQ(w.Command2->Enabled(), c.online);
        EXPECT_EQ(w.Text2[0]->Text(), c.cmx);
        if (!c.pulsesFrame) {
            EXPECT_EQ(w.Frame1[1]->Top(), 600);
        }
        if (c.subKind == 2) {
            EXPECT_EQ(w.Label1[3]->Caption(), w.FormTexts[18]);
        }
        // Both frames in use together where the options are hidden.
        if (!c.options && c.pulsesFrame) {
            EXPECT_TRUE(w.Text1->Enabled());
            EXPECT_TRUE(w.Text2[0]->Enabled());
            EXPECT_EQ(w.Frame1[0]->Caption(), w.FormTexts[2]);
        }
        if (c.type == 25) {
            EXPECT_EQ(w.Label1[2]->Left(), w.Label1[1]->Left() + w.Label1[1]->Width());
        }
        w.Unload();
    }
}

TEST_F(GearPulseDialogsTest, ModeOptionsAndAZeroPulseCountSwitchTheFieldsInUse) {
    auto& w = Open<EleGear_frm>("EleGear_frm");
    EXPECT_TRUE(w.Option1[0]->Value());
    EXPECT_TRUE(w.Text1->Enabled());
    EXPECT_FALSE(w.Text2[0]->Enabled());
    EXPECT_EQ(w.Label2->Caption(), "6000");
    // The gear option: PA05 becomes 0, the gear fields take over.
    Choose(*w.Option1[1]);
    EXPECT_EQ(w.Text1->Text(), "0");
    EXPECT_FALSE(w.Text1->Enabled());
    EXPECT_FALSE(w.Label1[0]->Enabled());
    EXPECT_TRUE(w.Text2[1]->Enabled());
    EXPECT_TRUE(w.Label3[4]->Enabled());
    EXPECT_EQ(w.Label2->Caption(), "229");
    // Back to pulses per revolution with PA05 still 0.
    Choose(*w.Option1[0]);
    EXPECT_TRUE(w.Text1->Enabled());
    EXPECT_FALSE(w.Text2[0]->Enabled());
    EXPECT_EQ(w.Label2->Caption(), "0");
    Retype(*w.Text1, "20000");
    EXPECT_EQ(w.Label2->Caption(), "3000");
    // Out of PA05's range, or not a number: refused, the focus stays.
    for (const char* bad : {"999", "12a", "1000001"}) {
        SCOPED_TRACE(bad);
        ui.Clear();
        ui.PushButton(1);
        Retype(*w.Text1, bad);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});
        EXPECT_TRUE(HasFocus(*w.Text1));
        EXPECT_EQ(w.Text1->SelLength(), static_cast<int>(std::string(bad).size()));
    }
    ui.Clear();
    // "0" typed into PA05 chooses the gear mode.
    Retype(*w.Text1, "0");
    EXPECT_TRUE(w.Option1[1]->Value());
    EXPECT_TRUE(w.Text2[0]->Enabled());
    EXPECT_EQ(w.Label2->Caption(), "229");
    EXPECT_TRUE(Shown().empty());
    // OK keeps PA05 of 0 with the gear.
    Press(*w.Command1);
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_EQ(text::Trim(PA(5).Value), "0");
    EXPECT_EQ(PA(5).Value.size(), 10u);
}

TEST_F(GearPulseDialogsTest, ARefusedGearEntryHoldsTheFocusUntilItIsCorrected) {
    auto& w = Open<EleGear_frm>("EleGear_frm");
    Choose(*w.Option1[1]);
    for (const char* bad : {"12a", "16777216"}) {
        SCOPED_TRACE(bad);
        ui.Clear();
        ui.PushButton(1);
        Retype(*w.Text2[0], bad);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});
        EXPECT_TRUE(HasFocus(*w.Text2[0]));
    }
    // Neither OK nor Write nor the other field can take the focus.
    for (forms::Control* target :
         {static_cast<forms::Control*>(w.Command1.get()), static_cast<forms::Control*>(w.Command2.get()),
          static_cast<forms::Control*>(w.Text2[1].get())}) {
        target->SetFocus();
        EXPECT_TRUE(HasFocus(*w.Text2[0])) << target->Name();
    }
    // A click on OK runs the check again: refused, the dialog stays and the table keeps PA06.
    ui.Clear();
    ui.PushButton(1);
    Press(*w.Command1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});
    EXPECT_TRUE(w.IsLoaded());
    EXPECT_EQ(text::Trim(PA(6).Value), "1");
    // Corrected, the figure follows and OK takes the values.
    ui.Clear();
    Retype(*w.Text2[0], " 2 ");
    EXPECT_EQ(w.Text2[0]->Text(), "2");
    EXPECT_EQ(w.Label2->Caption(), "458");
    w.Command2->SetFocus();
    EXPECT_TRUE(HasFocus(*w.Command2));
    Press(*w.Command1);
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_EQ(text::Trim(PA(6).Value), "2");
    EXPECT_TRUE(Shown().empty());
}

TEST_F(GearPulseDialogsTest, GearWriteSendsTheTypesParametersAndReadsThemBack) {
    // Type 22 uses both frames together: PA05 to PA07 are written.
    UseAmplifier(22, 0, true);
    auto& w = Open<EleGear_frm>("EleGear_frm");
    Retype(*w.Text1, "20000");
    Retype(*w.Text2[0], "3");
    Retype(*w.Text2[1], "7");
    ui.Clear();
    ui.PushButton(1);
    Press(*w.Command2);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0288"});
    EXPECT_EQ(Amplifier("5"), "20000");
    EXPECT_EQ(Amplifier("6"), "3");
    EXPECT_EQ(Amplifier("7"), "7");
    EXPECT_EQ(text::Trim(PA(5).Value), "20000");
    EXPECT_EQ(text::Trim(PA(7).Value), "7");
    EXPECT_TRUE(w.IsLoaded());
    w.Unload();

    // Type 23 sets the gear only: PA05 of the amplifier stays as it was.
    UseAmplifier(23, 0, true);
    ASSERT_EQ(control->PokeParameter(0, 5, u"4000"), S_OK);
    auto& t23 = Open<EleGear_frm>("EleGear_frm");
    EXPECT_FALSE(t23.Frame1[0]->Visible());
    Retype(*t23.Text2[0], "5");
    ui.Clear();
    ui.PushButton(1);
    Press(*t23.Command2);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0288"});
    EXPECT_EQ(Amplifier("5"), "4000");
    EXPECT_EQ(Amplifier("6"), "5");
    Press(*t23.Command1);
    EXPECT_EQ(text::Trim(PA(5).Value), "20000");
}

TEST_F(GearPulseDialogsTest, PulseChoiceWritesTheAmplifiersLeadingDigitsAndOkTheTables) {
    ASSERT_EQ(control->PokeParameter(0, 13, u"0311"), S_OK);
    auto& w = Open<Pulse_frm>("Pulse_frm");
    EXPECT_TRUE(w.Option1[4]->Value());
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(w.Picture1[static_cast<std::size_t>(i)]->ShownPicture().IsNull()) << i;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w.Label1[static_cast<std::size_t>(11 + i)]->Caption(),
                  w.Label1[static_cast<std::size_t>(6 + i)]->Caption());
    }
    EXPECT_FALSE(w.Label1[10]->Caption().empty());
    EXPECT_TRUE(w.Command2->Enabled());
    Choose(*w.Option1[3]);
    ui.PushButton(1);
    Press(*w.Command2);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0021"});
    EXPECT_EQ(Amplifier("13"), "0310");
    EXPECT_EQ(text::Trim(PA(13).Value), "0011");
    Choose(*w.Option1[2]);
    Press(*w.Command1);
    EXPECT_EQ(text::Trim(PA(13).Value), "0002");
    // A value of no choice: none selected, OK keeps it.
    PA(13).Value = "0031      ";
    auto& again = Open<Pulse_frm>("Pulse_frm");
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(again.Option1[static_cast<std::size_t>(i)]->Value()) << i;
    Press(*again.Command1);
    EXPECT_EQ(text::Trim(PA(13).Value), "0031");
    // Type 25 offline: three digits, the logic in character 2; Write is disabled.
    UseAmplifier(25, 0, false);
    PA(13).Value = "011       ";
    auto& t25 = Open<Pulse_frm>("Pulse_frm");
    EXPECT_TRUE(t25.Option1[4]->Value());
    EXPECT_FALSE(t25.Command2->Enabled());
    Choose(*t25.Option1[1]);
    Press(*t25.Command1);
    EXPECT_EQ(text::Trim(PA(13).Value), "001");
}

// The dialog opens on the choice PA13 holds, under the logic heading the basic page names for it,
// and every one of its six rows is captioned (the lower block's first row once had no caption and
// PA13 = 0100, positive logic, opened under "Negative logic").
TEST_F(GearPulseDialogsTest, PulseDialogOpensUnderThePagesLogicWithEveryRowCaptioned) {
    struct Case {
        std::int16_t type;
        const char* field;
        int choice;
        const char* logic;
        const char* row;
    };
    const Case cases[] = {
        {20, "0100      ", 0, "Positive logic", "Forward/reverse pulse train"},
        {20, "0110      ", 3, "Negative logic", "Forward/reverse pulse train"},
        {20, "0012      ", 5, "Negative logic", "A-phase/B-phase pulse train"},
        {20, "0001      ", 1, "Positive logic", "Pulse train + sign"},
        {25, "002       ", 2, "Positive logic", "A-phase/B-phase pulse train"},
        {25, "010       ", 3, "Negative logic", "Forward/reverse pulse train"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        UseAmplifier(c.type, 0, true);
        PA(13).Value = c.field;
        auto& w = Open<Pulse_frm>("Pulse_frm");
        // The heading of an option's block: the lowest of the two logic headings above it; its row
        // caption: the label left of the pictures at the option's height.
        auto heading = [&w](int k) {
            const forms::Label* best = nullptr;
            for (std::size_t h : {3u, 4u}) {
                const forms::Label& l = *w.Label1[h];
                if (l.Top() < w.Option1[static_cast<std::size_t>(k)]->Top() && (!best || l.Top() > best->Top()))
                    best = &l;
            }
            return best ? best->Caption() : std::string();
        };
        auto row = [&w](int k) {
            const forms::OptionButton& o = *w.Option1[static_cast<std::size_t>(k)];
            for (const auto& l : w.Label1)
                if (l->Visible() && l->Left() > o.Left() && l->Left() + l->Width() <= w.Picture1[0]->Left() &&
                    std::abs((l->Top() + l->Height() / 2) - (o.Top() + o.Height() / 2)) < 60)
                    return l->Caption();
            return std::string();
        };
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(w.Option1[static_cast<std::size_t>(k)]->Value(), k == c.choice) << k;
            EXPECT_FALSE(row(k).empty()) << "row " << k;
            EXPECT_EQ(row(k), row(k % 3)) << "row " << k;
        }
        EXPECT_EQ(heading(c.choice), c.logic);
        EXPECT_EQ(row(c.choice), c.row);
        // OK without a change keeps the value.
        Press(*w.Command1);
        EXPECT_EQ(text::Trim(PA(13).Value), text::Trim(c.field));
    }
}

}  // namespace
}  // namespace twr::params
