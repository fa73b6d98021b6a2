/*
 * Drives the form controls through a shown window: the tests set properties, assign handlers to
 * the controls' event members, send Qt events to the widgets and compare what the handlers counted
 * or logged. Hand-made events go out with sendEvent, which returns after the event has been
 * handled, so the result can be checked at once. Timer intervals need a running event loop, so
 * those tests pump it themselves for a bounded time. Most tests share one fixture with a form full
 * of controls; key preview has a form of its own, because there the window's key handler is
 * overridden. A Qt application must exist before either form is built.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>
#include <algorithm>

#include "platform/forms/controls.h"
#include "support/qt_application.h"

namespace twr::forms {
namespace {

// The declaration order matters: members are built from top to bottom, and the option buttons and
// Label1 ask Frame1 for its container, so Frame1 must stand above them. mnuFile likewise precedes
// mnuOpen, its parent menu being passed by address. Where later arguments follow, -1 fills the
// index position of a control that has no index.
class PanelForm : public Form {
public:
    PanelForm() : Form("panel_frm", FormKind::TopLevel) {}
    TextBox Text1{*this, "Text1"};
    CheckBox Check1{*this, "Check1"};
    Frame Frame1{*this, "Frame1"};
    OptionButton Option1_0{*this, "Option1", 0, Frame1.Container()};
    OptionButton Option1_1{*this, "Option1", 1, Frame1.Container()};
    ComboBox Combo1{*this, "Combo1"};
    Timer Timer1{*this, "Timer1"};
    TabControl SSTab1{*this, "SSTab1", -1, nullptr, 3};
    LineShape Line3_0{*this, "Line3", 0};
    ShapeControl Shape1_0{*this, "Shape1", 0};
    ScrollBar HScroll1{*this, "HScroll1"};
    TextBox Text8_1{*this, "Text8", 1};
    UpDown UpDown1_0{*this, "UpDown1", 0};
    ProgressBar ProgressBar1{*this, "ProgressBar1"};
    MenuItem mnuFile{*this, "mnuFile"};
    MenuItem mnuOpen{*this, "mnuOpen", -1, &mnuFile};
    Label Label1{*this, "Label1", -1, Frame1.Container()};
    // The last argument 0 gives the combo box an edit field, which the key and selection test
    // types into.
    ComboBox Combo2{*this, "Combo2", -1, nullptr, 0};
    CommandButton Command1{*this, "Command1"};
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApplication();
        form.Show();
    }
    // Sends a key press without a release, straight to the widget, so it does not need the focus.
    // The text is what an edit field inserts; the key is what KeyDown is derived from. The event
    // can live on the stack because sendEvent does not take ownership.
    void Type(QWidget* w, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &press);
    }
    // Must stay above form: members are built in order and destroyed in reverse, and the form's
    // widgets need a living application. SetUp would be too late to create it, since the form is
    // already built by then.
    test::QtApp app;
    PanelForm form;
};

// An editable combo box: typed characters pass through KeyPress (0 drops one), focus changes
// reach GotFocus and LostFocus, and the text can be selected whole.
TEST_F(ControlsTest, ComboBoxKeyPressFocusAndSelection) {
    std::vector<int> seen;
    std::vector<std::string> focus;
    form.Combo2.KeyPress = [&](int& key) {
        seen.push_back(key);
        // The bounds are the characters '0' and '9', codes 48 and 57, while the assigned 0 is the
        // number zero, which means no key.
        if (key < '0' || key > '9') key = 0;
    };
    form.Combo2.GotFocus = [&] { focus.push_back("got"); };
    form.Combo2.LostFocus = [&] { focus.push_back("lost"); };
    QWidget* box = form.Combo2.Widget();
    Type(box, Qt::Key_1, "1");
    Type(box, Qt::Key_X, "x");
    Type(box, Qt::Key_2, "2");
    EXPECT_EQ(form.Combo2.Text(), "12");
    // The dropped 'x' is still listed: the handler sees the character first and decides
    // afterwards.
    EXPECT_EQ(seen, (std::vector<int>{'1', 'x', '2'}));
    form.Combo2.SetSelStart(0);
    form.Combo2.SetSelLength(2);
    EXPECT_EQ(form.Combo2.SelLength(), 2);
    form.Combo2.SetSelLength(0);
    EXPECT_EQ(form.Combo2.SelLength(), 0);
    // The focus events are made by hand, so the handlers run without the focus really moving. The
    // Tab reason makes them count as a move inside the program.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason), out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &in);
    QApplication::sendEvent(box, &out);
    EXPECT_EQ(focus, (std::vector<std::string>{"got", "lost"}));
}

// Pictures on buttons and colours on scroll bars.
TEST_F(ControlsTest, ButtonPictureAndScrollBarColour) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const Picture picture = Picture::FromImage(image);
    form.Command1.SetPicture(picture);
    EXPECT_EQ(form.Command1.ButtonPicture(), picture);
    EXPECT_FALSE(static_cast<QPushButton*>(form.Command1.Widget())->icon().isNull());
    // An empty picture takes the icon away again; the button must not keep the old one.
    form.Command1.SetPicture(Picture());
    EXPECT_TRUE(static_cast<QPushButton*>(form.Command1.Widget())->icon().isNull());
    // Cyan has unequal red and blue parts, so a conversion that swapped the two would give yellow
    // and fail the palette check.
    form.HScroll1.SetBarColor(RGB(0, 255, 255));
    EXPECT_EQ(form.HScroll1.BarColor(), RGB(0, 255, 255));
    EXPECT_EQ(form.HScroll1.Widget()->palette().color(QPalette::Button), QColor(0, 255, 255));
    form.HScroll1.SetBarColor(ScrollBar::kNoBarColor);
    EXPECT_NE(form.HScroll1.Widget()->palette().color(QPalette::Button), QColor(0, 255, 255));
}

// A VB system colour (&H80000000 and an index) paints in the desktop's colour, never black.
TEST_F(ControlsTest, SystemColoursAreTheDesktopsColours) {
    const QPalette desktop = QGuiApplication::palette();
    // The literal is unsigned because the high bit is set, hence the cast to VbColor. Which
    // palette role is painted depends on the control: Button for the command button, Base for the
    // text box.
    form.Command1.SetBackColor(static_cast<VbColor>(0x80000000U));
    EXPECT_EQ(form.Command1.Widget()->palette().color(QPalette::Button), desktop.color(QPalette::Button));
    form.Command1.SetBackColor(static_cast<VbColor>(0x8000000FU));
    EXPECT_EQ(form.Command1.Widget()->palette().color(QPalette::Button), desktop.color(QPalette::Button));
    form.Text1.SetBackColor(static_cast<VbColor>(0x80000005U));
    EXPECT_EQ(form.Text1.Widget()->palette().color(QPalette::Base), desktop.color(QPalette::Base));
    // An ordinary colour keeps red in the low byte: 0xC0FFFF is blue C0, green FF, red FF, which
    // as a QColor is (FF, FF, C0).
    form.Command1.SetBackColor(0xC0FFFF);
    EXPECT_EQ(form.Command1.Widget()->palette().color(QPalette::Button), QColor(0xFF, 0xFF, 0xC0));
}

// Traces four keys: '1' is inserted, 'x' becomes 0 and vanishes, 'a' goes in as 'A', and Return
// reaches the handler as 13 but adds no text. That leaves "1A" and two changes, because a dropped
// key raises no Change.
TEST_F(ControlsTest, TextBoxKeyPressCanDropOrReplaceTheKey) {
    std::vector<int> seen;
    int changes = 0;
    form.Text1.Change = [&] { ++changes; };
    form.Text1.KeyPress = [&](int& key) {
        seen.push_back(key);
        if (key == 'x') key = 0;    // dropped
        if (key == 'a') key = 'A';  // upper-cased
    };
    QWidget* edit = form.Text1.Widget();
    Type(edit, Qt::Key_1, "1");
    Type(edit, Qt::Key_X, "x");
    Type(edit, Qt::Key_A, "a");
    Type(edit, Qt::Key_Return, "\r");
    EXPECT_EQ(form.Text1.Text(), "1A");
    EXPECT_EQ(seen, (std::vector<int>{'1', 'x', 'a', 13}));
    EXPECT_EQ(changes, 2);

    form.Text1.SetText("1A");  // same text: no Change
    EXPECT_EQ(changes, 2);
    // Locking stops typed keys from altering the text; the text set before remains readable.
    form.Text1.SetLocked(true);
    Type(edit, Qt::Key_2, "2");
    EXPECT_EQ(form.Text1.Text(), "1A");
}

TEST_F(ControlsTest, TextBoxKeyDownSeesTheChordAndSelection) {
    // Both start at -1, so the checks fail if the handler is not called at all.
    int code = -1, shift = -1;
    form.Text1.KeyDown = [&](int& keyCode, int s) {
        code = keyCode;
        shift = s;
        // Zeroing the code in KeyDown drops the key before it can become text, which is why the
        // box is still empty below.
        if (keyCode == 'K') keyCode = 0;
    };
    Type(form.Text1.Widget(), Qt::Key_K, "k", Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_EQ(code, 'K');
    EXPECT_EQ(shift, vbCtrlMask | kShiftMeta);
    EXPECT_EQ(form.Text1.Text(), "");

    // SelStart counts from 0: position 2 of "123.45" is the 3, and three characters give "3.4". A
    // length of 99 is cut to what is left, "3.45".
    form.Text1.SetText("123.45");
    form.Text1.SetSelStart(2);
    form.Text1.SetSelLength(3);
    EXPECT_EQ(form.Text1.SelText(), "3.4");
    form.Text1.SetSelLength(99);
    EXPECT_EQ(form.Text1.SelText(), "3.45");
    form.Text1.SetMaxLength(4);
    EXPECT_EQ(form.Text1.MaxLength(), 4);
    // In VB a MaxLength of 0 means no limit, so it must read back as 0 and not as some internal
    // maximum.
    form.Text1.SetMaxLength(0);
    EXPECT_EQ(form.Text1.MaxLength(), 0);
}

TEST_F(ControlsTest, FocusEventsOnlyForMovesInsideTheProgram) {
    std::vector<std::string> log;
    form.Text1.GotFocus = [&] { log.push_back("Got"); };
    form.Text1.LostFocus = [&] { log.push_back("Lost"); };
    auto send = [&](QEvent::Type type, Qt::FocusReason reason) {
        QFocusEvent event(type, reason);
        QApplication::sendEvent(form.Text1.Widget(), &event);
    };
    // One way of losing and regaining the focus, with the log expected up to the moment it is
    // back. The first and third cases have the same reason; what separates them is whether a
    // window of the program is still active when the focus goes.
    struct Case {
        const char* name;
        QWidget* activeAtLoss;  // the program's active window when the focus goes
        Qt::FocusReason reason;
        std::vector<std::string> log;
    };
    for (const Case& c : {
             // The whole program to the background and back: the control keeps the focus.
             Case{"program switched", nullptr, Qt::ActiveWindowFocusReason, {"Got"}},
             // A popup menu opened and closed: the same.
             Case{"popup", form.Window(), Qt::PopupFocusReason, {"Got"}},
             // Another window of the program (an MDI child) activated, then this one again.
             Case{"window of the program", form.Window(), Qt::ActiveWindowFocusReason, {"Got", "Lost", "Got"}},
             Case{"tab", form.Window(), Qt::TabFocusReason, {"Got", "Lost", "Got"}},
         }) {
        SCOPED_TRACE(c.name);
        log.clear();
        send(QEvent::FocusIn, Qt::TabFocusReason);
        // The active window is changed before the FocusOut is sent, because the control judges the
        // loss by the state at that moment.
        QApplication::setActiveWindow(c.activeAtLoss);
        send(QEvent::FocusOut, c.reason);
        QApplication::setActiveWindow(form.Window());
        send(QEvent::FocusIn, c.reason);
        EXPECT_EQ(log, c.log);
        // Ends the case with a real loss, so that the next FocusIn counts as a new arrival. The
        // "Lost" this may add comes after the check and is cleared at the start of the next case.
        send(QEvent::FocusOut, Qt::TabFocusReason);
    }
}

// A control's Validate runs before a click or the Tab key takes the focus to a control that causes
// validation; its cancel keeps the focus (the click or key is dropped).
TEST_F(ControlsTest, ValidateRunsBeforeTheFocusLeavesAndItsCancelKeepsIt) {
    // These indexes make Check1 the next stop after Text1, so the Tab key below has a known
    // target.
    form.Text1.SetTabIndex(0);
    form.Check1.SetTabIndex(1);
    form.Combo1.SetTabIndex(2);
    form.Check1.Widget()->raise();  // the controls lie on each other: the check box on top
    QApplication::setActiveWindow(form.Window());
    int validations = 0;
    bool refuse = true;
    // cancel is passed by reference; setting it to true holds the focus in Text1. The count shows
    // whether Validate was asked at all, whatever it answered.
    form.Text1.Validate = [&](bool& cancel) {
        ++validations;
        cancel = refuse;
    };
    std::vector<std::string> log;
    form.Check1.GotFocus = [&] { log.push_back("Check1 got"); };
    form.Combo1.GotFocus = [&] { log.push_back("Combo1 got"); };
    form.Combo1.LostFocus = [&] { log.push_back("Combo1 lost"); };
    // Sends the click to the native window instead of the widget, so it takes the path of a real
    // click: Qt looks up the widget under the point, and the validation can step in before the
    // target receives it. The ASSERT leaves just this lambda, not the test.
    auto clickThroughTheWindow = [&](Control& c) {
        QWidget* top = form.Window()->window();
        QWindow* window = top->windowHandle();
        ASSERT_NE(window, nullptr);
        const QPointF at = c.Widget()->mapTo(top, QPointF(c.Widget()->rect().center()));
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window, &press);
        QApplication::sendEvent(window, &release);
    };
    form.Text1.SetFocus();
    // A precondition: Validate concerns the control that has the focus, so without it the counts
    // below would mean nothing.
    ASSERT_TRUE(form.Text1.Widget()->hasFocus());
    Type(form.Text1.Widget(), Qt::Key_Tab, "\t");
    EXPECT_EQ(validations, 1);
    EXPECT_TRUE(form.Text1.Widget()->hasFocus());
    clickThroughTheWindow(form.Check1);
    EXPECT_EQ(validations, 2);
    EXPECT_EQ(form.Check1.Value(), 0);  // the click was dropped
    // A control that does not cause validation takes the focus without it.
    form.Check1.SetCausesValidation(false);
    clickThroughTheWindow(form.Check1);
    EXPECT_EQ(validations, 2);
    EXPECT_EQ(form.Check1.Value(), 1);
    form.Check1.SetCausesValidation(true);
    // From here Validate lets the focus go. The log is emptied as well, because the earlier click
    // on Check1 may already have written to it.
    refuse = false;
    log.clear();
    form.Text1.SetFocus();
    Type(form.Text1.Widget(), Qt::Key_Tab, "\t");
    EXPECT_EQ(validations, 3);
    EXPECT_TRUE(form.Check1.Widget()->hasFocus());
    // Focus events of combo boxes and check boxes.
    form.Combo1.SetFocus();
    form.Text1.SetFocus();
    EXPECT_EQ(log, (std::vector<std::string>{"Check1 got", "Combo1 got", "Combo1 lost"}));
}

// Click follows a change of value, not the call of a setter. Check1 goes 0, 1, 1, 2 and raises two
// Clicks; Option1_1 raises one when chosen and none when it is cleared.
TEST_F(ControlsTest, ValueControlsRaiseClickWhenTheirValueChanges) {
    int checks = 0, options = 0, combos = 0;
    form.Check1.Click = [&] { ++checks; };
    form.Option1_1.Click = [&] { ++options; };
    form.Combo1.Click = [&] { ++combos; };

    form.Check1.SetValue(1);
    form.Check1.SetValue(1);
    form.Check1.SetValue(2);
    EXPECT_EQ(form.Check1.Value(), 2);
    EXPECT_EQ(checks, 2);

    form.Option1_0.SetValue(true);
    form.Option1_1.SetValue(true);
    EXPECT_FALSE(form.Option1_0.Value());  // same frame: exclusive
    form.Option1_1.SetValue(false);
    EXPECT_FALSE(form.Option1_1.Value());
    EXPECT_EQ(options, 1);

    form.Combo1.AddItem("9600");
    form.Combo1.AddItem("38400");
    // Inserted at position 1, so the list reads 9600, 19200, 38400 and index 2 below is 38400.
    form.Combo1.AddItem("19200", 1);
    EXPECT_EQ(form.Combo1.ListIndex(), -1);  // adding selects nothing
    EXPECT_EQ(combos, 0);
    EXPECT_EQ(form.Combo1.ListCount(), 3);
    EXPECT_EQ(form.Combo1.List(1), "19200");
    EXPECT_EQ(form.Combo1.List(7), "");
    form.Combo1.SetListIndex(2);
    EXPECT_EQ(form.Combo1.Text(), "38400");
    // Inserting at the front moves 38400 from index 2 to 3. The selection follows the item and
    // raises no Click, which is why index 3 is expected after the ignored call.
    form.Combo1.AddItem("4800", 0);  // the chosen item stays chosen
    EXPECT_EQ(form.Combo1.Text(), "38400");
    form.Combo1.SetListIndex(5);  // outside the list: ignored
    EXPECT_EQ(form.Combo1.ListIndex(), 3);
    // Taking the selection away is a change too: with the choice of index 2 it makes the two
    // Clicks counted below.
    form.Combo1.SetListIndex(-1);
    EXPECT_EQ(form.Combo1.Text(), "");
    EXPECT_EQ(combos, 2);
    form.Combo1.SetListIndex(1);
    form.Combo1.Clear();  // emptying raises no Click
    EXPECT_EQ(form.Combo1.ListCount(), 0);
    EXPECT_EQ(combos, 3);
}

// The quiet setters keep the same range rule as the ordinary ones but leave the handler uncalled,
// so a program can show a value without running the reaction to it.
TEST_F(ControlsTest, QuietSettersShowAValueWithoutClick) {
    int checks = 0, combos = 0;
    form.Check1.Click = [&] { ++checks; };
    form.Combo1.Click = [&] { ++combos; };
    form.Combo1.AddItem("a");
    form.Combo1.AddItem("b");
    form.Combo1.SetListIndexQuiet(1);
    EXPECT_EQ(form.Combo1.ListIndex(), 1);
    form.Combo1.SetListIndexQuiet(4);  // outside the list: ignored, as SetListIndex
    EXPECT_EQ(form.Combo1.ListIndex(), 1);
    form.Check1.SetValueQuiet(1);
    EXPECT_EQ(form.Check1.Value(), 1);
    EXPECT_EQ(checks + combos, 0);
    form.Combo1.SetListIndex(0);  // the ordinary setters still raise it
    EXPECT_EQ(combos, 1);
}

// A label's border: a single line in its text colour around a label of style 1, none at style 0,
// and a value outside the two leaves the style as it was.
TEST_F(ControlsTest, ALabelOfBorderStyleOneIsDrawnWithALineAroundIt) {
    form.Label1.Move(0, 0, 1200, 300);
    // With no caption, no text can colour the sampled pixel, so it shows either the background or
    // the border.
    form.Label1.SetCaption("");
    form.Label1.SetBackColor(0x00FFFFFF);
    form.Label1.SetForeColor(0x00000000);
    // Reads the pixel at the left edge, half way down, from a fresh rendering; it has to be called
    // again after each change of style.
    auto edge = [&] {
        const QImage image = form.Label1.Widget()->grab().toImage();
        return image.pixelColor(0, image.height() / 2);
    };
    EXPECT_EQ(form.Label1.BorderStyle(), 0);
    EXPECT_EQ(edge(), QColor(Qt::white));
    form.Label1.SetBorderStyle(1);
    EXPECT_EQ(form.Label1.BorderStyle(), 1);
    EXPECT_EQ(edge(), QColor(Qt::black));
    form.Label1.SetBorderStyle(7);
    EXPECT_EQ(form.Label1.BorderStyle(), 1);
    form.Label1.SetBorderStyle(0);
    EXPECT_EQ(edge(), QColor(Qt::white));
}

TEST_F(ControlsTest, FramesAndLabelsPassALeftDoubleClickOn) {
    int frames = 0, labels = 0;
    form.Frame1.DblClick = [&] { ++frames; };
    form.Label1.DblClick = [&] { ++labels; };
    // The button is passed both as the one that caused the event and as the one held down. The
    // event goes straight to the widget, with no presses before it.
    auto dbl = [](QWidget* w, Qt::MouseButton button) {
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), button, button, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    };
    dbl(form.Frame1.Widget(), Qt::LeftButton);
    dbl(form.Label1.Widget(), Qt::LeftButton);
    dbl(form.Label1.Widget(), Qt::RightButton);
    // Label1 lies inside Frame1, so a count of 1 also shows that neither double click on the label
    // is passed up to the frame.
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(labels, 1);
}

TEST_F(ControlsTest, TabIndexOrdersTheTabChain) {
    form.Text1.SetTabIndex(0);
    form.Check1.SetTabIndex(1);
    form.Combo1.SetTabIndex(2);
    EXPECT_EQ(form.Combo1.TabIndex(), 2);
    // -1 is the answer for a control that has been given no index.
    EXPECT_EQ(form.HScroll1.TabIndex(), -1);
    EXPECT_EQ(form.Text1.Widget()->nextInFocusChain(), form.Check1.Widget());
    EXPECT_EQ(form.Check1.Widget()->nextInFocusChain(), form.Combo1.Widget());
    // The order Text1, Check1, Combo1 becomes Check1, Combo1, Text1, and the indexes stay without
    // gaps from 0 to 2.
    form.Text1.SetTabIndex(2);  // moves to the end: the others move up
    EXPECT_EQ(form.Check1.TabIndex(), 0);
    EXPECT_EQ(form.Combo1.TabIndex(), 1);
    EXPECT_EQ(form.Combo1.Widget()->nextInFocusChain(), form.Text1.Widget());
    // The order is now Check1 0, HScroll1 1, Combo1 2, Text1 3.
    form.HScroll1.SetTabIndex(1);  // a control without an index pushes the later ones down
    EXPECT_EQ(form.Combo1.TabIndex(), 2);
    EXPECT_EQ(form.Text1.TabIndex(), 3);
}

TEST_F(ControlsTest, EditableComboRaisesChangeForTypedOrSetTextOnly) {
    ComboBox edit(form, "Combo9", -1, nullptr, 0);
    int changes = 0, clicks = 0;
    edit.Change = [&] { ++changes; };
    edit.Click = [&] { ++clicks; };
    edit.AddItem("Standard");
    edit.AddItem("Special");
    // Choosing a row alters the text as well, yet it is reported as Click alone; Change is kept
    // for text that is typed or set.
    edit.SetListIndex(1);  // a row chosen: Click, no Change
    EXPECT_EQ(edit.Text(), "Special");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(changes, 0);
    edit.SetText("Other");
    edit.SetText("Other");  // the same text: no Change
    EXPECT_EQ(changes, 1);
    // The key goes to the line edit inside the combo box, where a person's typing arrives. It is
    // appended because the cursor stands at the end of the set text.
    Type(edit.Widget()->findChild<QLineEdit*>(), Qt::Key_X, "x");
    EXPECT_EQ(edit.Text(), "Otherx");
    EXPECT_EQ(changes, 2);
}

// A tick that keeps events running (as a message box inside it does) is never entered again:
// the intervals that elapse meanwhile and a Fire are skipped, and the next tick runs as usual.
TEST_F(ControlsTest, TimerTickIsNeverEnteredAgain) {
    // deepest records the largest number of ticks that were in progress at one time; it would
    // reach 2 if a tick started within another.
    int ticks = 0, depth = 0, deepest = 0;
    form.Timer1.SetInterval(5);
    form.Timer1.TimerEvent = [&] {
        ++ticks;
        deepest = std::max(deepest, ++depth);
        // The first tick alone pumps events, for 60 ms with an interval of 5 ms, so several
        // intervals elapse while it is still running. The nested Fire must return without a tick.
        if (ticks == 1) {
            form.Timer1.Fire();
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 60) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
        --depth;
    };
    // Fire runs the handler before it returns, including the 60 ms of pumping, so the counts are
    // final on the next line.
    form.Timer1.Fire();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(deepest, 1);
    form.Timer1.Fire();
    EXPECT_EQ(ticks, 2);
    // Stops the timer, whose handler refers to local variables of this test.
    form.Timer1.SetInterval(0);
}

// While timers are held an elapsed interval runs nothing, a Fire still does, and the forms state
// reset releases the hold.
TEST_F(ControlsTest, HeldTimersRunOnlyWhenFired) {
    int ticks = 0;
    form.Timer1.TimerEvent = [&] { ++ticks; };
    // The hold is set before the interval, so no tick can slip in between.
    forms::HoldTimers(true);
    form.Timer1.SetInterval(5);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    EXPECT_EQ(ticks, 0);
    // Holding does not stop the timer: it still counts as running, and just its elapsed intervals
    // are passed over.
    EXPECT_TRUE(form.Timer1.Running());
    form.Timer1.Fire();
    EXPECT_EQ(ticks, 1);
    forms::HoldTimers(false);
    clock.restart();
    while (ticks < 3 && clock.elapsed() < 2000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    // One tick came from Fire, so at least two must come from the clock after the release. The 2
    // second limit ends the loop if none arrive.
    EXPECT_GE(ticks, 3);
    form.Timer1.SetInterval(0);

    // The hold is shared by the timers of the program, not kept per form, so the reset has to
    // clear it or it would reach into later tests.
    forms::HoldTimers(true);
    forms::ResetForms();
    EXPECT_FALSE(forms::TimersHeld());
}

TEST_F(ControlsTest, TimerFiresWhileEnabledWithAnInterval) {
    int ticks = 0;
    form.Timer1.TimerEvent = [&] { ++ticks; };
    // Fire needs no interval: the timer still has none here. Being disabled does stop it, as the
    // next call shows.
    form.Timer1.Fire();
    EXPECT_EQ(ticks, 1);
    form.Timer1.SetEnabled(false);
    form.Timer1.Fire();
    EXPECT_EQ(ticks, 1);

    form.Timer1.SetInterval(10);
    form.Timer1.SetEnabled(true);
    QElapsedTimer clock;
    clock.start();
    while (ticks < 3 && clock.elapsed() < 2000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GE(ticks, 3);

    form.Timer1.SetInterval(0);  // interval 0 stops it
    int stopped = ticks;
    clock.restart();
    while (clock.elapsed() < 60) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(ticks, stopped);

    // A timer runs only while its window is loaded.
    form.Timer1.SetInterval(10);
    EXPECT_TRUE(form.Timer1.Running());
    // Unloading stops the timer and makes Fire do nothing, but the interval and the enabled state
    // are kept, so loading the window starts it again without another SetInterval.
    form.Unload();
    EXPECT_FALSE(form.Timer1.Running());
    form.Timer1.Fire();
    EXPECT_EQ(ticks, stopped);
    form.Load();
    EXPECT_TRUE(form.Timer1.Running());
}

TEST_F(ControlsTest, TabControlAndMenu) {
    std::vector<int> previous;
    // Click receives the tab that was left, not the new one: 0 to 2 reports 0, then 2 to 1 reports
    // 2. Choosing the current tab again or a tab outside the range reports nothing.
    form.SSTab1.Click = [&](int p) { previous.push_back(p); };
    form.SSTab1.SetTabCaption(1, "List");
    form.SSTab1.SetTab(2);
    form.SSTab1.SetTab(1);
    form.SSTab1.SetTab(1);
    form.SSTab1.SetTab(7);
    EXPECT_EQ(form.SSTab1.Tab(), 1);
    EXPECT_EQ(previous, (std::vector<int>{0, 2}));
    EXPECT_EQ(form.SSTab1.TabCaption(1), "List");
    form.SSTab1.SetTabVisible(2, false);
    form.SSTab1.SetTabEnabled(0, false);
    EXPECT_FALSE(form.SSTab1.TabVisible(2));
    EXPECT_FALSE(form.SSTab1.TabEnabled(0));
    // Tabs added later get pages like the first ones; the last index is 4.
    form.SSTab1.SetTabs(5);
    EXPECT_EQ(form.SSTab1.Tabs(), 5);
    EXPECT_NE(form.SSTab1.Page(4), nullptr);

    int key = 0;
    form.SSTab1.KeyDown = [&](int& keyCode, int) { key = keyCode; };
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, "k");
    QApplication::sendEvent(form.SSTab1.Widget(), &press);
    EXPECT_EQ(key, 'K');
    // The client area is what remains inside the tab control, measured in the same units and from
    // the same origin as Move, so its top lies below 450 by the height of the tab row.
    form.SSTab1.Move(300, 450, 6000, 3000);
    EXPECT_GE(form.SSTab1.ClientLeft(), 300);
    EXPECT_GT(form.SSTab1.ClientTop(), 450);  // below the tab row
    EXPECT_LT(form.SSTab1.ClientHeight(), 3000);

    int opened = 0;
    form.mnuOpen.Click = [&] { ++opened; };
    form.mnuOpen.PerformClick();
    form.mnuOpen.SetEnabled(false);
    // A disabled item ignores the call, so opened stays at 1.
    form.mnuOpen.PerformClick();
    EXPECT_EQ(opened, 1);
    form.mnuOpen.SetChecked(true);
    EXPECT_TRUE(form.mnuOpen.Checked());
    EXPECT_EQ(form.FindControl("mnuOpen"), &form.mnuOpen);
}

TEST_F(ControlsTest, LineIsDrawnBetweenItsPoints) {
    // Positions are in twips, 15 to a pixel here, so the form becomes 600 by 400 pixels and the
    // sampled points fall within the picture.
    form.Move(0, 0, 9000, 6000);
    form.Line3_0.SetPoints(300, 1500, 3300, 1500);  // pixels (20,100) to (220,100)
    form.Line3_0.SetBorderColor(vbRed);
    QImage shot = form.Widget()->grab().toImage();
    // Samples the line half way along, then 4 pixels below it, so a thick or misplaced line would
    // be noticed.
    EXPECT_EQ(shot.pixelColor(120, 100), QColor(255, 0, 0));
    EXPECT_NE(shot.pixelColor(120, 104), QColor(255, 0, 0));
    form.Line3_0.SetVisible(false);
    EXPECT_FALSE(form.Line3_0.Visible());
    EXPECT_STREQ(form.Line3_0.TypeName(), "Line");
}

TEST_F(ControlsTest, ShapeFillsItsOutline) {
    form.Move(0, 0, 9000, 6000);
    form.Shape1_0.Move(1500, 1500, 1500, 1500);  // pixels 100..200
    form.Shape1_0.SetShape(3);                   // circle
    form.Shape1_0.SetFillStyle(0);
    form.Shape1_0.SetFillColor(vbGreen);
    form.Shape1_0.SetBorderColor(vbBlue);
    QImage shot = form.Widget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(150, 150), QColor(0, 255, 0));
    // The centre is (150, 150) and the radius 50; (102, 102) is about 68 pixels away, so a
    // rectangle would fill it and the circle does not.
    EXPECT_NE(shot.pixelColor(102, 102), QColor(0, 255, 0));  // the corner is outside the circle
}

TEST_F(ControlsTest, RangeControlsKeepTheirValueInRange) {
    int changes = 0;
    form.HScroll1.Change = [&] { ++changes; };
    form.HScroll1.SetMin(0);
    form.HScroll1.SetMax(100);
    form.HScroll1.SetValue(40);
    form.HScroll1.SetValue(40);
    // 500 is cut to the maximum of 100. That is the second change after 40; repeating 40 raised
    // none.
    form.HScroll1.SetValue(500);
    EXPECT_EQ(form.HScroll1.Value(), 100);
    EXPECT_EQ(changes, 2);

    form.ProgressBar1.SetValue(250);
    EXPECT_EQ(form.ProgressBar1.Value(), 100);

    // An up-down with a reversed range (Min above Max) and a buddy box.
    UpDown& spin = form.UpDown1_0;
    // The buddy box shows the value, so each step is checked in the number and, once, in the text.
    spin.SetBuddy(&form.Text8_1);
    spin.SetMin(10);
    spin.SetMax(-10);
    spin.SetIncrement(5);
    spin.SetValue(0);
    // StepUp moves towards Max, whichever end is larger. With Min 10 and Max -10 an increment of 5
    // takes 0 to -5, then -10, where it stays until wrapping is switched on.
    spin.StepUp();
    EXPECT_EQ(spin.Value(), -5);
    EXPECT_EQ(form.Text8_1.Text(), "-5");
    spin.StepUp();
    spin.StepUp();
    EXPECT_EQ(spin.Value(), -10);  // stops at Max
    spin.SetWrap(true);
    spin.StepUp();
    EXPECT_EQ(spin.Value(), 10);  // wraps round to Min
    // With the range reversed the upper limit is Min, so 99 is cut to 10.
    spin.SetValue(99);
    EXPECT_EQ(spin.Value(), 10);
}

}  // namespace
}  // namespace twr::forms

namespace twr::forms {
namespace {

// A window that previews its keys and drops Ctrl+Win+P.
class PreviewForm : public Form {
public:
    PreviewForm() : Form("preview_frm", FormKind::TopLevel) { SetKeyPreview(true); }
    TextBox Text1{*this, "Text1"};
    Frame Frame1{*this, "Frame1"};
    ComboBox Combo1{*this, "Combo1", -1, Frame1.Container()};
    std::vector<std::pair<int, int>> keys;

protected:
    // Notes the key before deciding, so the list also holds the chord that is dropped. The shift
    // value must match exactly; with a further modifier the key passes.
    void Form_KeyDown(int& keyCode, int shift) override {
        keys.emplace_back(keyCode, shift);
        if (keyCode == 'P' && shift == (vbCtrlMask | kShiftMeta)) keyCode = 0;
    }
};

TEST(KeyPreview, TheWindowSeesEachKeyOnceBeforeItsControlAndCanDropIt) {
    test::QtApp app;
    test::EnsureQtApplication();
    PreviewForm form;
    form.Show();
    std::vector<std::string> order;
    // Shares no list with the window's handler: keys shows what the window saw, order what was
    // left for the control.
    form.Text1.KeyDown = [&](int& keyCode, int) { order.push_back("control " + std::to_string(keyCode)); };
    auto send = [](QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &press);
    };
    const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::MetaModifier;

    send(form.Text1.Widget(), Qt::Key_A, Qt::NoModifier, "a");
    send(form.Text1.Widget(), Qt::Key_P, chord);
    EXPECT_EQ(form.keys, (std::vector<std::pair<int, int>>{{'A', 0}, {'P', vbCtrlMask | kShiftMeta}}));
    EXPECT_EQ(order, (std::vector<std::string>{"control 65"}));  // the dropped chord never arrives
    EXPECT_EQ(form.Text1.Text(), "a");

    // A key the nested list box leaves to its parents is previewed once, not once per parent.
    form.keys.clear();
    // The combo box has no use for F5, so Qt offers the key to its parents, the frame and then the
    // window. The second press checks that suppressing those repeats does not swallow a real
    // second key: two presses, two entries of 116.
    send(form.Combo1.Widget(), Qt::Key_F5, Qt::NoModifier);
    send(form.Combo1.Widget(), Qt::Key_F5, Qt::NoModifier);
    EXPECT_EQ(form.keys, (std::vector<std::pair<int, int>>{{116, 0}, {116, 0}}));

    // Without preview the window sees nothing.
    form.SetKeyPreview(false);
    form.keys.clear();
    send(form.Text1.Widget(), Qt::Key_B, Qt::NoModifier, "b");
    EXPECT_TRUE(form.keys.empty());
    EXPECT_EQ(form.Text1.Text(), "ab");
}

}  // namespace
}  // namespace twr::forms

namespace twr::forms {
namespace {

TEST_F(ControlsTest, TabBeforeClickCanKeepTheSelectedTab) {
    std::vector<int> asked;
    std::vector<int> clicked;
    bool locked = true;
    // Asked with the tab wanted, before anything changes; cancel keeps the present tab and also
    // suppresses Click.
    form.SSTab1.BeforeClick = [&](int next, bool& cancel) {
        asked.push_back(next);
        cancel = locked;
    };
    form.SSTab1.Click = [&](int p) { clicked.push_back(p); };
    form.SSTab1.SetTab(2);
    EXPECT_EQ(form.SSTab1.Tab(), 0);
    // The Qt widget is checked separately, since it must not show tab 2 while the control reports
    // 0.
    EXPECT_EQ(static_cast<QTabWidget*>(form.SSTab1.Widget())->currentIndex(), 0);
    // A click on the tab row as a person makes it.
    form.Show();
    QTabBar* bar = static_cast<QTabWidget*>(form.SSTab1.Widget())->tabBar();
    const QPoint at = bar->tabRect(1).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Here the tab bar makes the change itself, without SetTab, and the refusal must hold on this
    // path as well.
    QApplication::sendEvent(bar, &press);
    EXPECT_EQ(form.SSTab1.Tab(), 0);
    EXPECT_TRUE(clicked.empty());
    locked = false;
    // The same event is sent again, so the lifted refusal is the one difference. BeforeClick has
    // then been asked for 2, 1 and 1, and the single Click reports tab 0 as the one left.
    QApplication::sendEvent(bar, &press);
    EXPECT_EQ(form.SSTab1.Tab(), 1);
    EXPECT_EQ(asked, (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(clicked, (std::vector<int>{0}));
}

}  // namespace
}  // namespace twr::forms
