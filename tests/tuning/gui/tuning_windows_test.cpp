// The tuning routines that open, place and close windows, with a tuning window that implements
// the host interface and stand-in sub-windows in the window factory, against the simulated
// type-20 amplifier.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/shared_tables.h"
#include "monitor/hooks.h"
#include "params/param_definition.h"
#include "params/series_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/vb_error.h"
#include "support/window_fixture.h"
#include "tuning/gui/tuning_windows.h"
#include "tuning/notch_tables.h"
#include "tuning/tuning_controller.h"
#include "tuning/tuning_state.h"
#include "tuning/window_host.h"
#include "tuning/wiring.h"

namespace twr::tuning {
namespace {

std::vector<std::string> eventLog;

// A sub-window that records being loaded, activated and unloaded; `closes` makes it unload
// itself while loading, as the write window does when it cannot read the amplifier.
class TuningStandIn : public forms::Form {
public:
    // The name is a parameter so that one class can play every sub-window, and it is also what the
    // log entries carry.
    TuningStandIn(const std::string& name, bool closes) : Form(name, forms::FormKind::MdiChild), closes_(closes) {
        SetHeight(2000);
    }

protected:
    // The entry is written before the window closes, so even a load that fails leaves a trace.
    // Unloading comes first and the error second, which gives the opener both signs of failure: no
    // loaded form and a raised error.
    void Form_Load() override {
        eventLog.push_back("load " + Name());
        if (closes_) {
            Unload();
            vb::RaiseVbError(vb::VbErrInvalidCall);
        }
    }
    void Form_Activate() override { eventLog.push_back("focus " + Name()); }
    void Form_Unload(int&) override { eventLog.push_back("unload " + Name()); }

private:
    bool closes_;
};

// The order differs from the one in which the routine closes them, so the closing test cannot pass
// just because windows close in the order they were opened.
const char* const kSubWindows[] = {"TunWtPr_frm",     "TunAmpPrMoni_frm", "TunGainSet_frm",  "TunVrfMnul_frm",
                                   "TunFltrMnul_frm", "TunMcn_frm",       "TunComFltPT_frm", "TunComFltVT_frm",
                                   "TunCmpErr_frm",   "TunGain_frm",      "TunFltrMnDtl_frm"};

// The manual tuning window as far as the routines reach it, with its load inertia ratio box
// (validated as the window does) and a button to click away to.
class TuningWindow : public forms::Form, public TuningWindowHost {
public:
    // The validation callback turns a refused inertia ratio into cancel = true, which keeps the
    // focus in the box. The height of 4200 is the number the placement test builds on.
    TuningWindow() : Form("TunMnul_frm", forms::FormKind::MdiChild) {
        SetHeight(4200);
        Text8.Move(100, 100, 1200, 300);
        Command7.Move(100, 600, 1200, 300);
        Text8.Validate = [this](bool& cancel) { cancel = !WriteInertiaRatio(Text8); };
    }
    std::string Name() const override { return Form::Name(); }
    void SetContinuousWritePicture(const std::string& path) override { picture = path; }
    void SetWriteButtonEnabled(bool enabled) override { writeEnabled = enabled; }
    void SetContinuousWriteButtonColor(std::int32_t color) override { buttonColor = color; }
    // Counts calls rather than setting a flag, so a test can tell a single request from a repeated
    // one.
    void ShowOfflineDisplay() override { ++offline; }
    void SetMonitorTimer(bool, int) override {}
    // The routines use this height to place sub-windows below the window. GainSwitchingCheck is
    // not overridden here, so a call to it runs the interface's own version.
    int WindowHeight() const override { return Height(); }

    forms::TextBox Text8{*this, "Text8"};
    forms::CommandButton Command7{*this, "Command7"};
    std::string picture;
    bool writeEnabled = true;
    std::int32_t buttonColor = 0;
    int offline = 0;

protected:
    // Registration is tied to loading and unloading, not to construction, so an object that exists
    // but is not loaded is not offered as host.
    void Form_Load() override { SetTuningHost(this); }
    void Form_Unload(int&) override { SetTuningHost(nullptr); }
};

class TuningWindowsTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        OpenSimulatedLink();
        app::SpecialWorkFolder = app::DataFolder;
        app::AmplifierType = 20;
        // The point-table template is not this folder's business.
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::ResetParamDefinitions();
        params::LoadSeriesParamTables();
        ui.Clear();
        eventLog.clear();
        Wire();
        for (const char* name : kSubWindows) {
            const bool closes = closingWindow == name;
            forms::RegisterFormType(name, [name, closes] { return std::make_unique<TuningStandIn>(name, closes); });
        }
        TuningModeCodes = {1, 2, 3, 3, 0};
        main_ = std::make_unique<QMainWindow>();
        // The main window takes ownership of the area when it becomes the central widget, so this
        // pointer is never deleted by the fixture.
        area_ = new QMdiArea;
        main_->setCentralWidget(area_);
        main_->resize(1200, 900);
        forms::SetMdiArea(area_);
        main_->show();
        // A widget reports keyboard focus only inside the active window, and many checks below
        // rely on hasFocus().
        QApplication::setActiveWindow(main_.get());
        QApplication::processEvents();
    }
    void TearDown() override {
        // The window is unloaded before it is destroyed so that it withdraws as host. A test may
        // have closed it already, hence the check.
        if (tuning && tuning->IsLoaded()) tuning->Unload();
        tuning.reset();
        WindowFixture::TearDown();
        // The forms layer lets go of the area before the main window deletes it.
        forms::SetMdiArea(nullptr);
        main_.reset();
    }

    void OpenTuningWindow() {
        tuning = std::make_unique<TuningWindow>();
        tuning->Show();
        QApplication::processEvents();
        eventLog.clear();
    }
    // A click as the window system delivers it: to the top-level window under the pointer.
    void ClickThroughTheWindow(forms::Control& control) {
        // Because the event enters at the top-level window, Qt looks up the widget under the point
        // and moves the focus as it does for a user, which is what triggers the validation. The
        // control's centre is therefore converted to that window's coordinates.
        QWidget* w = control.Widget();
        QWidget* top = w->window();
        ASSERT_NE(top->windowHandle(), nullptr);
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(top, w->rect().center()));
        QApplication::processEvents();
    }
    // A real click in the middle of a control.
    void Press(forms::Control& control) {
        QWidget* w = control.Widget();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        // Without an active window the clicked control could not hold the focus, so the main
        // window is made active again if none is.
        if (!QApplication::activeWindow()) QApplication::setActiveWindow(main_.get());
        QApplication::processEvents();
    }
    // Ctrl+A selects the old text so that the typed keys replace it. The box keeps the focus, and
    // nothing is validated yet.
    void Type(forms::TextBox& box, const char* text) {
        Press(box);
        QTest::keyClick(box.Widget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box.Widget(), text);
    }
    // The Tab key leaves the box: its validation runs first.
    static void Tab(forms::TextBox& box) {
        QTest::keyClick(box.Widget(), Qt::Key_Tab);
        QApplication::processEvents();
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }
    // Forms are placed in twips while the widget reports pixels, so the height is converted before
    // the two are compared.
    int ClientHeight() const { return forms::PixelsToTwips(area_->height()); }

    std::string closingWindow;
    std::unique_ptr<TuningWindow> tuning;
    std::unique_ptr<QMainWindow> main_;
    QMdiArea* area_ = nullptr;
};

TEST_F(TuningWindowsTest, OpenersCheckTheLinkAndBringAnOpenWindowForward) {
    ASSERT_TRUE(OpenGainSwitchWindow());
    ASSERT_TRUE(OpenGainSwitchWindow());
    // The first call loads the window and the second only activates it; a second "load" entry
    // would mean it had been created again.
    EXPECT_EQ(eventLog, (std::vector<std::string>{"load TunGainSet_frm", "focus TunGainSet_frm"}));
    EXPECT_TRUE(ui.Requests().empty());

    ui.PushButton(1);
    ASSERT_TRUE(OpenVibrationWindow());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0253"});
    // The message does not stop the opening: once it is answered, the window is there.
    EXPECT_NE(forms::FindLoadedForm("TunVrfMnul_frm"), nullptr);

    eventLog.clear();
    ui.Clear();
    ui.PushButton(1);
    // With this query refused, the opener must give up after one message and before any window is
    // loaded.
    ASSERT_EQ(control->RefuseCommand(u"TestRun_GetSON", static_cast<LONG>(0x80010014)), S_OK);
    EXPECT_FALSE(OpenNotchFilterWindow());
    EXPECT_EQ(ui.Requests().size(), 1u);
    EXPECT_TRUE(eventLog.empty());
}

TEST_F(TuningWindowsTest, AWriteWindowThatClosesWhileLoadingIsNotOpened) {
    ASSERT_TRUE(OpenTuningWriteWindow());
    EXPECT_NE(forms::FindLoadedForm("TunWtPr_frm"), nullptr);
    forms::ResetForms();
    forms::ClearFormTypes();
    closingWindow = "TunAmpPrMoni_frm";
    forms::RegisterFormType(closingWindow, [] { return std::make_unique<TuningStandIn>("TunAmpPrMoni_frm", true); });
    EXPECT_FALSE(OpenParamMonitorWindow());
    EXPECT_EQ(forms::FindLoadedForm("TunAmpPrMoni_frm"), nullptr);
}

// The last hexadecimal digit of the parameter selects the windows: "1001" gives 1 and opens both,
// "100A" gives 10 and opens none.
TEST_F(TuningWindowsTest, TheCommandFilterWindowsFollowTheControlMode) {
    struct Case {
        const char16_t* mode;
        std::int16_t digit;
        std::vector<std::string> loaded;
    };
    const Case cases[] = {
        {u"1000", 0, {"TunComFltPT_frm"}},
        {u"1001", 1, {"TunComFltPT_frm", "TunComFltVT_frm"}},
        {u"1006", 6, {"TunComFltVT_frm"}},
        {u"1004", 4, {}},
        {u"100A", 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digit);
        // A window left open by the previous case would only be activated and would leave no
        // "load" entry, so all are closed before the log is cleared.
        UnloadTuningSubWindows();
        eventLog.clear();
        ASSERT_EQ(control->PokeParameter(0, 1, c.mode), S_OK);
        // Success is reported even where the mode has no filter window to open, as with digits 4
        // and 10.
        EXPECT_TRUE(OpenCommandFilterWindow());
        EXPECT_EQ(ControlModeDigit, c.digit);
        std::vector<std::string> loaded;
        // Searching backwards from position 0 matches only at the start of an entry. That matters
        // because "unload " contains "load " from its third character on.
        for (const std::string& e : eventLog)
            if (e.rfind("load ", 0) == 0) loaded.push_back(e.substr(5));
        EXPECT_EQ(loaded, c.loaded);
    }
}

TEST_F(TuningWindowsTest, TheInertiaBoxKeepsTheFocusOnARefusedText) {
    OpenTuningWindow();
    app::TuningValue[8] = "7.0";
    ui.PushButton(1);
    Type(tuning->Text8, "abc");
    // Typing alone does not check the text: there is no refusal until the Tab key tries to leave
    // the box.
    EXPECT_TRUE(tuning->Text8.Widget()->hasFocus());
    EXPECT_EQ(tuning->Text8.Text(), "abc");
    Tab(tuning->Text8);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9300"});
    EXPECT_TRUE(tuning->Text8.Widget()->hasFocus());
    // The refused "abc" is left selected in full, ready to be typed over.
    EXPECT_EQ(tuning->Text8.SelLength(), 3);
    EXPECT_EQ(app::TuningValue[8], "7.0");

    ui.Clear();
    Type(tuning->Text8, "12.5");
    Tab(tuning->Text8);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_TRUE(tuning->Command7.Widget()->hasFocus());
    EXPECT_EQ(app::TuningValue[8], "12.5");
    EXPECT_EQ(tuning->Text8.Text(), "12.5");
}

// Leaving the box with the mouse: a click on the button is refused while the text is wrong and
// takes the focus once the text is right.
TEST_F(TuningWindowsTest, TheInertiaBoxChecksItsTextWhenTheUserClicksAway) {
    OpenTuningWindow();
    app::TuningValue[8] = "7.0";
    ui.PushButton(1);
    // A plain number with one decimal, the same form as the 12.5 accepted elsewhere, so it is
    // refused for its size.
    Type(tuning->Text8, "301.0");
    ClickThroughTheWindow(tuning->Command7);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9300"});
    EXPECT_TRUE(tuning->Text8.Widget()->hasFocus());
    EXPECT_EQ(app::TuningValue[8], "7.0");

    ui.Clear();
    Type(tuning->Text8, "25.5");
    ClickThroughTheWindow(tuning->Command7);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_TRUE(tuning->Command7.Widget()->hasFocus());
    EXPECT_EQ(app::TuningValue[8], "25.5");
}

TEST_F(TuningWindowsTest, SubWindowsArePlacedUnderTheTuningWindow) {
    OpenTuningWindow();
    forms::Form* sub = forms::FormInstance("TunMcn_frm");
    struct Case {
        std::int16_t mode;
        int top;
    };
    // Manual modes: the manual window's height; auto modes with no auto window: 0; unknown: 0.
    for (const Case& c : {Case{3, 4205}, Case{1, 5}, Case{9, 0}}) {
        // Mode 3 gives 4200 + 5 = 4205, a gap of 5 below the window. Mode 1 has no auto window to
        // measure, so only the 5 remains. An unknown mode gets no gap either.
        TuningWindowMode = c.mode;
        FitTuningWindow(*sub);
        EXPECT_NEAR(sub->Top(), c.top, 15) << c.mode;  // to the pixel
        EXPECT_EQ(sub->Left(), 0);
    }
    // Mode 0: the active window; the monitor folder reaches the same routine.
    TuningWindowMode = 0;
    // Mode 0 measures the active window, so the tuning window has to be the active one for its
    // height to count.
    tuning->Activate();
    // Moves the window away from the edge, so the 0 found afterwards was set by this call and is
    // not left over from the loop above.
    sub->SetLeft(700);
    monitor::Hooks().fitTuningWindow(*sub);
    EXPECT_NEAR(sub->Top(), tuning->Height() + 5, 15);
    EXPECT_EQ(sub->Left(), 0);
    // A window too tall to fit below: its bottom at the client area's.
    TuningWindowMode = 3;
    // Placed at 4205, this window would end 3205 below the client area. Aligned at the bottom, its
    // top is the client height less its own height, which is 1000.
    sub->SetHeight(ClientHeight() - 1000);
    FitTuningWindow(*sub);
    EXPECT_NEAR(sub->Top(), 1000, 15);
}

TEST_F(TuningWindowsTest, SubWindowsCloseInTheirOrderAndAFailedWriteClosesADialog) {
    OpenTuningWindow();
    CreateNotchDetailForm();
    ASSERT_NE(NotchDetailForm(), nullptr);
    // Creating the detail form does not load it; that happens when the loop below shows it.
    EXPECT_FALSE(NotchDetailForm()->IsLoaded());
    for (const char* name : kSubWindows) forms::ShowForm(name);
    // Cleared after the opening, so only entries caused by the closing routine are left.
    eventLog.clear();
    UnloadTuningSubWindows();
    std::vector<std::string> order;
    for (const std::string& e : eventLog)
        if (e.rfind("unload ", 0) == 0) order.push_back(e.substr(7));
    EXPECT_EQ(order, (std::vector<std::string>{"TunComFltPT_frm", "TunComFltVT_frm", "TunFltrMnDtl_frm",
                                               "TunFltrMnul_frm", "TunGain_frm", "TunMcn_frm", "TunVrfMnul_frm",
                                               "TunWtPr_frm", "TunCmpErr_frm", "TunAmpPrMoni_frm", "TunGainSet_frm"}));
    // The routine closes the sub-windows only; the tuning window they belong to stays.
    EXPECT_TRUE(tuning->IsLoaded());

    // The failed-write pair acts only in continuous-write mode after a failed write.
    struct Case {
        std::int16_t continuousWrite, flag;
        bool closes;
    };
    // The closing case has to be last, because the tuning window is gone after it. The other two
    // differ from it in one value each, so both conditions are shown to be needed.
    for (const Case& c : {Case{0, -1, false}, Case{1, 0, false}, Case{1, -1, true}}) {
        // Builds a different trace number for each case: -1, 10 and 9.
        SCOPED_TRACE(c.continuousWrite * 10 + c.flag);
        tuning->Activate();
        // Puts the focus on the text box, so finding it on the button afterwards shows that the
        // routine moved it.
        Press(tuning->Text8);
        // A copy, because the routines take the flag by reference and clear it. The focus step
        // must leave it at -1, since the closing step acts on the same value.
        std::int16_t flag = c.flag;
        FocusAfterFailedWrite(*tuning, "Command7", -1, c.continuousWrite, flag);
        QApplication::processEvents();
        EXPECT_EQ(tuning->Command7.Widget()->hasFocus(), c.closes);
        CloseAfterFailedWrite(*tuning, c.continuousWrite, flag);
        EXPECT_EQ(tuning->IsLoaded(), !c.closes);
        EXPECT_EQ(flag, c.closes ? 0 : c.flag);
    }
}

TEST_F(TuningWindowsTest, TheOfflineDisplayReachesEveryOpenTuningWindow) {
    // With no tuning window open this call has nothing to reach and must simply return. The count
    // of 1 below then belongs to the second call.
    ShowTuningWindowsOffline();
    OpenTuningWindow();
    ShowTuningWindowsOffline();
    EXPECT_EQ(tuning->offline, 1);
}

// A tuning window reads the amplifier's tuning set, verifies it, switches continuous-write mode,
// writes the load inertia ratio at once, opens the sub-windows and closes them all.
TEST_F(TuningWindowsTest, ATuningWindowWorksTheTuningSetThroughTheAmplifier) {
    OpenTuningWindow();
    ASSERT_TRUE(ReadTuningParams(2));
    // The verification shows two messages in turn, so two answers are queued.
    ui.PushButton(1);
    ui.PushButton(1);
    ASSERT_TRUE(VerifyTuningParams(tuning->GainSwitchingCheck(), 2));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0098", "0099"}));

    ASSERT_EQ(control->PokeParameter(1, 15, u"800"), S_OK);  // the second notch, behind our back
    ui.Clear();
    ui.PushButton(1);
    // Finding a difference still counts as a completed verification: the result is true, and the
    // mismatch window opens with the changed item first in its list.
    ASSERT_TRUE(VerifyTuningParams(0, 2));
    ASSERT_NE(forms::FindLoadedForm("TunCmpErr_frm"), nullptr);
    EXPECT_EQ(MismatchList[0], app::TuningParamTable[10][5]);

    // Switching continuous-write mode on writes the tuning set first.
    ui.Clear();
    ui.PushButton(1);
    std::int16_t stpFlg = -1;
    ASSERT_TRUE(ToggleContinuousWrite(*tuning, stpFlg));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0259"});
    // While each change is written at once, the separate write button is disabled.
    EXPECT_FALSE(tuning->writeEnabled);

    ui.Clear();
    Type(tuning->Text8, "12.5");
    Tab(tuning->Text8);
    EXPECT_TRUE(ui.Requests().empty());
    LONG type = 0;
    std::string amp;
    // Reads the item back from the amplifier itself. In this mode leaving the box with a valid
    // text has already written it, with no further step.
    ASSERT_TRUE(ReadTuningItem(8, amp, type));
    EXPECT_EQ(amp, "12.5");
    EXPECT_EQ(app::TuningValue[8], "12.5");

    ui.PushButton(1);
    // The chain stops at the first opener that fails. The single answer queued above is for the
    // message the vibration window shows before it opens.
    ASSERT_TRUE(OpenGainSwitchWindow() && OpenVibrationWindow() && OpenNotchFilterWindow() && OpenOvershootWindow() &&
                OpenCommandFilterWindow() && OpenTuningWriteWindow() && OpenParamMonitorWindow());
    UnloadTuningSubWindows();
    // Checks the list of loaded forms rather than known names, so a sub-window that stayed open is
    // caught whichever one it is.
    for (forms::Form* form : forms::LoadedForms()) EXPECT_EQ(form->Name(), "TunMnul_frm");
    EXPECT_TRUE(LoadNotchTables());
}

}  // namespace
}  // namespace twr::tuning
