// The README's tuning walk through the whole program against the simulated type-20 amplifier on
// its stepped clock with the move profile running: Parameters > Tuning opens the auto tuning
// window in auto mode 1 with a GD2 that follows the moving motor, the mode button switches to auto
// mode 2 at once in continuous-write mode, the manual mode opens the manual tuning window, and a
// gain written there at once is in force in the amplifier and verifies without a difference.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>
#include <string>

#include "app/app_state.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/startup.h"
#include "comm/param_io.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "program/program.h"
#include "program_fixture.h"
#include "support/qt_application.h"
#include "tuning/gui/tuning_mode_windows.h"
#include "tuning/tuning_state.h"

using namespace twr;

namespace {

class TuningWalkTest : public test::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        program::WireProgram();
    }
    static std::string Held(int item) {
        LONG valueType = 0;
        std::string value;
        const auto& row = app::TuningParamTable[static_cast<std::size_t>(item)];
        EXPECT_EQ(comm::ReadParameter(row[4], row[1], valueType, value), -1);
        return text::Trim(value);
    }
    static void Press(forms::Control& c) {
        QTest::mouseClick(c.Widget(), Qt::LeftButton, Qt::NoModifier, c.Widget()->rect().center());
        QApplication::processEvents();
    }
    static void Tuning() {
        app::ShellRunMenuCommand(6, 2);  // Parameters > Tuning
        QApplication::processEvents();
    }

    test::QtApp qt;
};

TEST_F(TuningWalkTest, ParametersTuningFollowsTheAmplifiersTuningMode) {
    app::Main();
    ASSERT_FALSE(program::EndRequested());
    ASSERT_EQ(control->SetClock(1, 1.0), S_OK);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->SetLoadRatio(3.0), S_OK);
    ASSERT_EQ(control->SetMoveProfile(524288, 1000, 100, 200), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    ui.Clear();

    Tuning();
    auto* automatic = dynamic_cast<tuning::TunAuto_frm*>(forms::FindLoadedForm("TunAuto_frm"));
    ASSERT_NE(automatic, nullptr);
    EXPECT_EQ(tuning::TuningWindowMode, 1);
    EXPECT_EQ(automatic->Command16->ButtonPicture().Image(),
              forms::LoadPicture(app::DataFolder + "TunAuto_TunOn.BMP").Image());
    EXPECT_EQ(automatic->Picture8->ShownPicture().Image(), forms::LoadPicture(app::DataFolder + "12m16.bmp").Image());
    const double first = vb::Val(automatic->Label3->Caption());
    // The motor moves: the estimate goes toward the real ratio, and a read shows it.
    ASSERT_EQ(control->AdvanceClock(3000), S_OK);
    Press(*automatic->Command1);
    const double later = vb::Val(automatic->Label3->Caption());
    EXPECT_LT(std::abs(later - 3.0), std::abs(first - 3.0));

    // Continuous write; the mode button writes auto mode 2 at once.
    for (int i = 0; i < 4; ++i) ui.PushButton(1);
    Press(*automatic->Command9);
    ASSERT_EQ(tuning::ContinuousWrite, 1);
    Press(*automatic->Command16);
    EXPECT_EQ(Held(2), "0002");
    EXPECT_TRUE(automatic->Text8->Visible());

    // The manual mode, set in the parameters: the manual window replaces the auto one.
    ASSERT_EQ(comm::WriteParameter(app::TuningParamTable[2][4], {app::TuningParamTable[2][1]}, {"0003"}, 1), -1);
    Tuning();
    EXPECT_EQ(forms::FindLoadedForm("TunAuto_frm"), nullptr);
    auto* manual = dynamic_cast<tuning::TunMnul_frm*>(forms::FindLoadedForm("TunMnul_frm"));
    ASSERT_NE(manual, nullptr);
    ui.Clear();
    for (int i = 0; i < 4; ++i) ui.PushButton(1);
    Press(*manual->Command9);
    ASSERT_EQ(tuning::ContinuousWrite, 1);
    forms::TextBox& vg2 = *manual->Text8[3];
    vg2.SetFocus();
    vg2.SetSelStart(0);
    vg2.SetSelLength(static_cast<int>(vg2.Text().size()));
    QTest::keyClicks(vg2.Widget(), "900");
    QTest::keyClick(vg2.Widget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Held(6), "900");
    // Verify: no difference ("0099").
    ui.Clear();
    for (int i = 0; i < 2; ++i) ui.PushButton(1);
    Press(*manual->Command10);
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back(), "0099");
}

}  // namespace
