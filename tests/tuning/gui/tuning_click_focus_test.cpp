// The manual and the auto tuning windows in continuous-write mode, inside a main window that is a
// window of the program as the real one is, clicked as the window system delivers clicks: a value
// typed after a click into a box goes to that box's parameter on the simulated amplifier, whether
// another window was active, the program was in the background, a message box had just closed or
// the auto mode had just been switched. Each window's activation puts the focus into its ratio box
// first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <map>
#include <memory>
#include <string>

#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/start_state.h"
#include "comm/param_io.h"
#include "params/param_definition.h"
#include "params/series_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/qt_ui.h"
#include "platform/text/vb_string.h"
#include "support/window_click.h"
#include "support/window_fixture.h"
#include "tuning/gui/tuning_mode_windows.h"
#include "tuning/tuning_state.h"
#include "tuning/wiring.h"

namespace twr::tuning {
namespace {

// The main window: a window of the program whose client area is the MDI area.
class Frame final : public forms::Form {
public:
    Frame() : Form("frame_frm", forms::FormKind::TopLevel) {
        area = new QMdiArea(Widget());
        area->setGeometry(0, 0, 1600, 1100);
        Window()->resize(1600, 1100);
    }
    QMdiArea* area;
};

// Another feature window with a box that holds the focus while it is active.
class OtherWindow final : public forms::Form {
public:
    OtherWindow() : Form("other_frm", forms::FormKind::MdiChild), box(*this, "Text1") { box.Move(120, 120, 1500, 360); }
    forms::TextBox box;
};

// The items the windows write: GD2, PG1, PG2, VG2, VIC and the tuning mode.
constexpr int kItems[] = {8, 3, 4, 6, 7, 2};

class TuningClickFocusTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        OpenSimulatedLink();
        app::SpecialWorkFolder = app::DataFolder;
        app::AmplifierType = 20;
        app::LanguageCode = "US";
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::ResetParamDefinitions();
        params::LoadSeriesParamTables();
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::LoadCommonTexts();
        ui.Clear();
        Wire();
        TuningModeCodes = {1, 2, 3, 3, 0};
        TuningModeDigitPos = 4;
        frame = std::make_unique<Frame>();
        frame->Show();
        forms::SetMdiArea(frame->area);
        QApplication::setActiveWindow(frame->Window());
        QApplication::processEvents();
    }
    void TearDown() override {
        WindowFixture::TearDown();
        other.reset();
        forms::SetMdiArea(nullptr);
        frame.reset();
    }

    void Poke(int item, const std::u16string& value) {
        const auto& row = app::TuningParamTable[static_cast<std::size_t>(item)];
        ASSERT_EQ(control->PokeParameter(std::stoi(row[4]), std::stoi(row[1]), value.c_str()), S_OK);
    }
    static std::map<int, std::string> Held() {
        std::map<int, std::string> held;
        for (int item : kItems) {
            LONG valueType = 0;
            std::string value;
            const auto& row = app::TuningParamTable[static_cast<std::size_t>(item)];
            EXPECT_EQ(comm::ReadParameter(row[4], row[1], valueType, value), -1);
            held[item] = text::Trim(value);
        }
        return held;
    }
    // The items whose value differs from `before`; in the auto modes the amplifier sets the gains
    // itself from the ratio and the response, so only the mode and the ratio are looked at there.
    static std::map<int, std::string> Changed(const std::map<int, std::string>& before, bool autoMode = false) {
        std::map<int, std::string> changed;
        for (const auto& [item, value] : Held())
            if (before.at(item) != value && (!autoMode || item == 2 || item == 8)) changed[item] = value;
        return changed;
    }

    // The window by name, opened in the frame with continuous write switched on (the tuning set
    // written first), and the other window beside it.
    template <class W>
    W* OpenInContinuousWrite(const char* name) {
        forms::ShowForm(name);
        QApplication::processEvents();
        auto* w = dynamic_cast<W*>(forms::FindLoadedForm(name));
        if (!w) return nullptr;
        w->Move(0, 0);
        for (int i = 0; i < 4; ++i) Answer(1);
        test::ClickInWindow(w->Command9->Widget());
        ui.Clear();
        other = std::make_unique<OtherWindow>();
        other->Show();
        other->Move(12000, 0, 3000, 1500);
        QApplication::processEvents();
        return ContinuousWrite == 1 ? w : nullptr;
    }
    // The other window active (its box clicked), and optionally another program in front.
    void OtherActive(bool background) {
        test::ClickInWindow(other->box.Widget());
        ASSERT_EQ(forms::ActiveForm(), other.get());
        if (background) {
            QApplication::setActiveWindow(nullptr);
            QApplication::processEvents();
        }
    }
    // A value typed over the box's text where the focus is, and Enter.
    static void TypeAndEnter(const std::string& text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus, QString::fromStdString(text));
        QTest::keyClick(focus, Qt::Key_Return);
        QApplication::processEvents();
    }

    std::unique_ptr<Frame> frame;
    std::unique_ptr<OtherWindow> other;
};

TEST_F(TuningClickFocusTest, TypingAfterAClickIntoAnInactiveManualWindowWritesThatBoxsParameter) {
    Poke(2, u"0003");
    auto* w = OpenInContinuousWrite<TunMnul_frm>("TunMnul_frm");
    ASSERT_NE(w, nullptr);
    // A value in range for each box, unlike the one it holds.
    const std::string typed[2][5] = {{"12.5", "35", "70", "900", "25.0"}, {"13.5", "36", "71", "901", "26.0"}};
    for (bool background : {false, true}) {
        for (std::size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(w->Text8[i]->QualifiedName() + (background ? " from the background" : ""));
            OtherActive(background);
            const auto before = Held();
            test::ClickInWindow(w->Text8[i]->Widget());
            EXPECT_EQ(forms::ActiveForm(), w);
            const std::string& value = typed[background ? 1 : 0][i];
            TypeAndEnter(value);
            EXPECT_EQ(Changed(before), (std::map<int, std::string>{{kItems[i], value}}));
        }
    }
    EXPECT_TRUE(Shown().empty());
}

// Answers the next message box from inside its own modal loop with OK; the window system then
// gives the main window back its activation.
void AnswerNextBox(QWidget* main) {
    QTimer::singleShot(0, [main] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QApplication::setActiveWindow(box);
        QApplication::processEvents();
        (box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok) : box->defaultButton())->click();
        QTimer::singleShot(0, [main] { QApplication::setActiveWindow(main); });
    });
}

TEST_F(TuningClickFocusTest, AfterAMessageBoxTheTypingGoesWhereTheBoxLeftTheFocus) {
    Poke(2, u"0003");
    auto* w = OpenInContinuousWrite<TunMnul_frm>("TunMnul_frm");
    ASSERT_NE(w, nullptr);
    forms::QtUi real(frame->Window());
    forms::ScopedUi scoped(real);
    test::ClickInWindow(w->Text8[1]->Widget());
    const auto before = Held();
    // Out of PG1's range: "9300" in a real box; PG1 keeps the focus with its text selected.
    AnswerNextBox(frame->Window());
    TypeAndEnter("99999");
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), frame->Window());
    EXPECT_EQ(forms::ActiveForm(), w);
    EXPECT_EQ(QApplication::focusWidget(), w->Text8[1]->Widget());
    TypeAndEnter("15");
    EXPECT_EQ(Changed(before), (std::map<int, std::string>{{3, "15"}}));
}

// A malformed ratio left with Tab is refused in a real box and stays for correcting; left for
// another window it is not taken, and the box shows again the ratio the window holds.
TEST_F(TuningClickFocusTest, AMalformedRatioIsRefusedOrTheHeldRatioShown) {
    Poke(2, u"0003");
    forms::ShowForm("TunMnul_frm");
    QApplication::processEvents();
    auto* w = dynamic_cast<TunMnul_frm*>(forms::FindLoadedForm("TunMnul_frm"));
    ASSERT_NE(w, nullptr);
    other = std::make_unique<OtherWindow>();
    other->Show();
    other->Move(12000, 0, 3000, 1500);
    forms::QtUi real(frame->Window());
    forms::ScopedUi scoped(real);
    // Continuous write switched on at "0259", a real box.
    AnswerNextBox(frame->Window());
    test::ClickInWindow(w->Command9->Widget());
    ASSERT_EQ(ContinuousWrite, 1);
    forms::TextBox& gd2 = *w->Text8[0];
    const auto before = Held();
    test::ClickInWindow(gd2.Widget());
    QWidget* box = gd2.Widget();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "6.6.9");
    AnswerNextBox(frame->Window());  // "9300"
    QTest::keyClick(box, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(gd2.Text(), "6.6.9");
    EXPECT_EQ(gd2.SelLength(), 5);
    EXPECT_EQ(Changed(before), (std::map<int, std::string>{}));
    // Left for the other window: the held ratio again.
    test::ClickInWindow(other->box.Widget());
    EXPECT_EQ(forms::ActiveForm(), other.get());
    EXPECT_EQ(gd2.Text(), "7.0");
    EXPECT_EQ(Changed(before), (std::map<int, std::string>{}));
}

TEST_F(TuningClickFocusTest, AfterTheAutoModeSwitchTheRatioTypedIsTheRatioWritten) {
    Poke(2, u"0001");
    TuningWindowMode = 1;
    auto* w = OpenInContinuousWrite<TunAuto_frm>("TunAuto_frm");
    ASSERT_NE(w, nullptr);
    OtherActive(false);
    auto before = Held();
    test::ClickInWindow(w->Command16->Widget());  // auto mode 2: the ratio is typed in
    EXPECT_EQ(Changed(before, true), (std::map<int, std::string>{{2, "0002"}}));
    ASSERT_TRUE(w->Text8->Visible());
    OtherActive(true);
    before = Held();
    test::ClickInWindow(w->Text8->Widget());
    TypeAndEnter("9.5");
    EXPECT_EQ(Changed(before, true), (std::map<int, std::string>{{8, "9.5"}}));
    EXPECT_TRUE(Shown().empty());
}

}  // namespace
}  // namespace twr::tuning
