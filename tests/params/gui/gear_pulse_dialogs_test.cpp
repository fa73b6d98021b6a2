// The gear and pulse dialogs over the simulated amplifier (type 20) as a person uses them: the
// speed figure as the fields change, a refused gear entry, OK into the parameter table, Write to
// the amplifier with its read-back, and Write disabled offline.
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
    // A click on the option's round button.
    static void Choose(forms::OptionButton& option) {
        QWidget* widget = option.Widget();
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
    }
    std::string Amplifier(const std::string& number) {
        LONG type = 0;
        std::string value;
        EXPECT_EQ(comm::ReadParameter("0", number, type, value), -1);
        return text::Trim(value);
    }
};

TEST_F(GearPulseDialogsTest, GearFigureFollowsTheFieldsAndWriteReadsBack) {
    auto& w = Open<EleGear_frm>("EleGear_frm");
    EXPECT_EQ(text::Split(w.Label2->Caption(), " ")[0], "6000");
    EXPECT_TRUE(w.Command1[2]->Enabled());
    // PA05 of 20000 halves the figure.
    Retype(*w.Text1[0], "20000");
    EXPECT_EQ(text::Split(w.Label2->Caption(), " ")[0], "3000");
    // A gear entry with a letter is refused and keeps the focus.
    ui.PushButton(1);
    Retype(*w.Text1[1], "12a");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == w.Text1[1]->Widget() || w.Text1[1]->Widget()->isAncestorOf(focus));
    ui.Clear();
    Retype(*w.Text1[1], "3");
    Retype(*w.Text1[0], "20000");
    Retype(*w.Text1[2], "7");
    ui.PushButton(1);
    QTest::mouseClick(w.Command1[2]->Widget(), Qt::LeftButton);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0288"});
    EXPECT_EQ(Amplifier("5"), "20000");
    EXPECT_EQ(Amplifier("6"), "3");
    EXPECT_EQ(Amplifier("7"), "7");
    EXPECT_EQ(text::Trim(PA(6).Value), "3");
    EXPECT_TRUE(w.IsLoaded());
    QTest::mouseClick(w.Command1[0]->Widget(), Qt::LeftButton);
    EXPECT_FALSE(w.IsLoaded());
    // Offline, Write is disabled.
    app::IsOnline = false;
    auto& offline = Open<EleGear_frm>("EleGear_frm");
    EXPECT_FALSE(offline.Command1[2]->Enabled());
    EXPECT_EQ(offline.Text1[0]->Text(), "20000");
}

TEST_F(GearPulseDialogsTest, PulseChoiceWritesTheAmplifiersLeadingDigitsAndOkTheTables) {
    ASSERT_EQ(control->PokeParameter(0, 13, u"0311"), S_OK);
    auto& w = Open<Pulse_frm>("Pulse_frm");
    EXPECT_TRUE(w.Option1[1]->Value());
    Choose(*w.Option1[0]);
    ui.PushButton(1);
    QTest::mouseClick(w.Command1[2]->Widget(), Qt::LeftButton);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0021"});
    EXPECT_EQ(Amplifier("13"), "0310");
    EXPECT_EQ(text::Trim(PA(13).Value), "0011");
    Choose(*w.Option1[5]);
    QTest::mouseClick(w.Command1[0]->Widget(), Qt::LeftButton);
    EXPECT_EQ(text::Trim(PA(13).Value), "0002");
    // A value of no choice: none selected, OK keeps it.
    PA(13).Value = "0031      ";
    auto& again = Open<Pulse_frm>("Pulse_frm");
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(again.Option1[static_cast<std::size_t>(i)]->Value()) << i;
    QTest::mouseClick(again.Command1[0]->Widget(), Qt::LeftButton);
    EXPECT_EQ(text::Trim(PA(13).Value), "0031");
}

}  // namespace
}  // namespace twr::params
