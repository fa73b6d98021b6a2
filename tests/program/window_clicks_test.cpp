// Every window the program registers on type 20, clicked as a person clicks it in the main window:
// another window is the active one, a click goes into one of the window's text boxes or grid
// cells, and that box has the focus, or that cell is the grid's current cell, whatever the
// window's activation did when the click brought it to the front (unless the box that activation
// focused refuses what it holds, which keeps the focus as any click inside the window would).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QTableWidget>
#include <set>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/saved_settings.h"
#include "app/startup.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "platform/forms/twips.h"
#include "program/program.h"
#include "support/comm_fixture.h"
#include "support/qt_application.h"
#include "support/window_click.h"

using namespace twr;

namespace {

// Another feature window of the main window, with a box that holds the focus while it is active.
class OtherWindow final : public forms::Form {
public:
    OtherWindow() : Form("click_other_frm", forms::FormKind::MdiChild), box(*this, "Text1") {}
    forms::TextBox box;
};

class WindowClicksTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        ui.Clear();
        forms::ResetForms();
        program::ResetProgram();
        program::WireProgram();
    }
    void TearDown() override {
        ui.Clear();
        for (int i = 0; i < 40; ++i) ui.PushButton(1);
        other.reset();
        forms::ResetForms();
        program::ResetProgram();
        CommFixture::TearDown();
    }
    void Answers() {
        ui.Clear();
        for (int i = 0; i < 40; ++i) ui.PushButton(1);
    }
    // The other window active, its box holding the focus: brought to the front as a click on its
    // title bar brings it.
    bool OtherActive() {
        // Its place is fixed (the bottom right corner of the main window's client area), not
        // cascaded from the windows that happen to be open, so it stays clear of the boxes clicked.
        if (!other->IsLoaded()) {
            if (QMdiArea* area = forms::MdiArea()) {
                const QRect client = area->viewport()->rect();
                other->Move(forms::PixelsToTwips(client.width()) - 2400, forms::PixelsToTwips(client.height()) - 1200,
                            2400, 1200);
            }
        }
        other->Show();
        QApplication::setActiveWindow(other->Window()->window());
        other->box.SetFocus();
        QApplication::processEvents();
        return forms::ActiveForm() == other.get() && QApplication::focusWidget() == other->box.Widget();
    }

    test::QtApp qt;
    std::unique_ptr<OtherWindow> other;
};

// The first cell of a grid a click can make current: below the fixed rows, right of the fixed
// columns, shown; row -1 when the grid has none.
void ClickableCell(forms::FlexGrid& grid, int& row, int& col) {
    auto* table = qobject_cast<QTableWidget*>(grid.Widget());
    row = col = -1;
    for (int r = grid.FixedRows(); r < grid.Rows() && row < 0; ++r) {
        for (int c = grid.FixedCols(); c < grid.Cols(); ++c) {
            const QRect cell = table->visualRect(table->model()->index(r, c));
            if (!cell.isEmpty() && table->viewport()->rect().contains(cell.center())) {
                row = r;
                col = c;
                break;
            }
        }
    }
}

// Whether `focus` is a control of `form` whose validation refuses what it holds.
bool Refuses(forms::Form& form, QWidget* focus) {
    for (forms::Control* c : form.Controls()) {
        if (c->Widget() != focus || !c->Validate) continue;
        bool cancel = false;
        c->Validate(cancel);
        return cancel;
    }
    return false;
}

std::string FocusName() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : "nothing";
}

TEST_F(WindowClicksTest, AClickIntoAnInactiveWindowsBoxOrCellLandsThere) {
    ASSERT_EQ(control->SelectModel(20), S_OK);
    ASSERT_TRUE(app::SaveSystemSettings({"20", "3", "0", "0", "0", "0", "1", "0", "0", "0", "0"}));
    Answers();
    app::Main();
    ASSERT_FALSE(program::EndRequested());
    ASSERT_EQ(control->AddStation(0), S_OK);
    ASSERT_EQ(control->PokeParameter(0, 19, u"0000"), S_OK);
    forms::Form* main = forms::FindLoadedForm("mdimain_frm");
    ASSERT_NE(main, nullptr);
    QApplication::setActiveWindow(main->Window());
    forms::HoldTimers(true);
    other = std::make_unique<OtherWindow>();
    int clicked = 0;
    std::set<std::string> tried;
    for (int pass = 0; pass < 3; ++pass) {
        for (const std::string& name : forms::RegisteredFormTypes()) {
            if (tried.count(name)) continue;
            forms::Form* form = forms::FormInstance(name);
            if (!form) continue;
            tried.insert(name);
            Answers();
            ASSERT_EQ(control->DropTestMode(-1), S_OK);
            form->Show(forms::vbModeless);
            QApplication::processEvents();
            if (!form->IsLoaded() || !form->Visible()) continue;
            for (forms::Control* c : form->Controls()) {
                if (!form->IsLoaded() || !form->Visible()) break;
                QWidget* w = c->Widget();
                if (!w || !w->isVisible() || !w->isEnabled()) continue;
                auto* box = dynamic_cast<forms::TextBox*>(c);
                auto* grid = dynamic_cast<forms::FlexGrid*>(c);
                if (!box && !grid) continue;
                int row = -1, col = -1;
                if (grid) {
                    ClickableCell(*grid, row, col);
                    if (row < 0) continue;
                }
                Answers();
                if (!OtherActive()) {
                    ADD_FAILURE() << name << ": the other window could not be made active";
                    break;
                }
                if (!form->IsLoaded() || !form->Visible() || !w->isVisible()) break;
                SCOPED_TRACE(name + " " + c->QualifiedName());
                ++clicked;
                if (box) {
                    test::ClickInWindow(w);
                    EXPECT_EQ(forms::ActiveForm(), form);
                    if (QApplication::focusWidget() != w) {
                        // Only a box of the window that refuses its entry keeps the focus.
                        EXPECT_TRUE(Refuses(*form, QApplication::focusWidget())) << "the focus is on " << FocusName();
                    }
                } else {
                    auto* table = qobject_cast<QTableWidget*>(w);
                    test::ClickInWindow(table->viewport(), table->visualRect(table->model()->index(row, col)).center());
                    EXPECT_EQ(forms::ActiveForm(), form);
                    EXPECT_EQ(grid->Row(), row);
                    EXPECT_EQ(grid->Col(), col);
                    if (QApplication::focusWidget() != w && !grid->Editing())
                        EXPECT_TRUE(Refuses(*form, QApplication::focusWidget())) << "the focus is on " << FocusName();
                }
            }
            Answers();
            if (form->IsLoaded()) form->Unload();
        }
    }
    EXPECT_GT(clicked, 0);
}

}  // namespace
