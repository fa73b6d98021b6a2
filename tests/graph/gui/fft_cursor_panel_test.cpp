// The frequency-analysis window's cursor panel on an offscreen window with the panel's thirteen
// controls: the order they are hidden and shown in, the cursor's height and its focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graph/gui/fft_cursor_panel.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"
#include "support/qt_application.h"
#include "support/twr_fixture.h"

namespace twr::graph {
namespace {

// Differs from the order in which the window below registers its controls, where Label1 precedes
// Label2, so a match has to come from the panel routine.
const std::vector<std::string> kOrder = {"FFTCursor", "Shape1(0)", "Shape1(1)", "Label2", "Label3",
                                         "Label4",    "Label5",    "Label7",    "Label8", "Label9",
                                         "Label1",    "Label10",   "Picture1"};

// Records the controls' show and hide events in the order they come.
class VisibilityLog : public QObject {
public:
    std::map<QObject*, std::string> names;
    std::vector<std::string> shown, hidden;
    // Returning false passes the event on, so the controls really do show and hide while being
    // logged.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show) shown.push_back(names[o]);
        if (e->type() == QEvent::Hide) hidden.push_back(names[o]);
        return false;
    }
};

class FftWindow : public forms::Form {
public:
    FftWindow() : Form("graphFFT_frm", forms::FormKind::TopLevel) {
        Move(0, 0, 9000, 6000);
        PicGraph.Move(120, 120, 6000, 4000);
        // Shorter than the graph's 4000, so equal heights later show that the toggle resized the
        // cursor.
        FFTCursor.Move(3000, 120, 60, 1000);
        int top = 120;
        // Stacks the controls 300 apart beside the graph and records each under the name the log
        // will use.
        auto add = [&](forms::Control& c, const std::string& name) {
            c.Move(6300, top, 1200, 255);
            top += 300;
            controls.emplace_back(&c, name);
        };
        // Registered directly, since `add` would move it away from its place over the graph.
        controls.emplace_back(&FFTCursor, "FFTCursor");
        for (int k = 0; k < 2; ++k) add(*Shape1[static_cast<std::size_t>(k)], "Shape1(" + std::to_string(k) + ")");
        for (auto& [label, name] : labels) add(*label, name);
        add(Picture1, "Picture1");
    }
    forms::PictureBox PicGraph{*this, "PicGraph"};
    forms::PictureBox FFTCursor{*this, "FFTCursor"};
    std::array<std::unique_ptr<forms::ShapeControl>, 2> Shape1{
        std::make_unique<forms::ShapeControl>(*this, "Shape1", 0),
        std::make_unique<forms::ShapeControl>(*this, "Shape1", 1)};
    // Runs while the members are being initialised, after the Form base exists and before the
    // constructor body walks the list.
    std::vector<std::pair<std::unique_ptr<forms::Label>, std::string>> labels = [this] {
        std::vector<std::pair<std::unique_ptr<forms::Label>, std::string>> out;
        for (const char* n :
             {"Label1", "Label2", "Label3", "Label4", "Label5", "Label7", "Label8", "Label9", "Label10"})
            out.emplace_back(std::make_unique<forms::Label>(*this, n), n);
        return out;
    }();
    forms::PictureBox Picture1{*this, "Picture1"};
    // Plain pointers to the members above, which own the controls.
    std::vector<std::pair<forms::Control*, std::string>> controls;
};

class FftCursorPanelTest : public test::TwrFixture {
protected:
    // Qt needs its application object before the first widget, and a fixture member exists before
    // the test body builds one.
    test::QtApp app;
};

TEST_F(FftCursorPanelTest, ShowsAndHidesTheThirteenControlsInOrder) {
    FftWindow w;
    // Qt sends a child its show and hide events only while its parent is visible, so the window is
    // shown before logging starts.
    w.Show();
    VisibilityLog log;
    for (auto& [c, name] : w.controls) {
        log.names[c->Widget()] = name;
        c->Widget()->installEventFilter(&log);
        c->SetVisible(false);
    }
    // Drops the events of the hiding just done, so that only those of the toggle are compared.
    log.hidden.clear();
    std::int16_t flag = 0;
    // The flag holds the panel's state: 0 makes the call show the controls and set 1, and 1 makes
    // it hide them and set 0.
    ToggleFFTCursorPanel(w, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(log.shown, kOrder);
    EXPECT_EQ(w.FFTCursor.Height(), w.PicGraph.Height());
    // Lets pending focus changes arrive before the focus is checked.
    QApplication::processEvents();
    EXPECT_TRUE(w.FFTCursor.Widget()->hasFocus() || QApplication::focusWidget() == w.FFTCursor.Widget());
    ToggleFFTCursorPanel(w, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(log.hidden, kOrder);
    for (auto& [c, name] : w.controls) EXPECT_FALSE(c->Visible()) << name;
    // Keeps the events of Unload out of the log.
    for (auto& [c, name] : w.controls) c->Widget()->removeEventFilter(&log);
    w.Unload();
}

TEST_F(FftCursorPanelTest, AWindowWithoutThePanelRaisesItsError) {
    // Has the right form name but none of the controls, so the toggle raises an error before it
    // changes the flag.
    forms::Form bare("graphFFT_frm", forms::FormKind::TopLevel);
    std::int16_t flag = 1;
    EXPECT_THROW(ToggleFFTCursorPanel(bare, flag), vb::VbError);
    EXPECT_EQ(flag, 1);
}

}  // namespace
}  // namespace twr::graph
