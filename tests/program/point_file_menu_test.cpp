// The point-table window's file items through the main window's File menu, in the whole program
// against the simulated amplifier: a save while a refused cell entry is being typed, a print
// range cancelled, and a print that fails.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include "app/app_state.h"
#include "mainwin/mdimain_frm.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "platform/forms/line_printer.h"
#include "program/program.h"
#include "program_fixture.h"
#include "support/qt_application.h"
#include "support/recording_printer.h"
#include "testrun/gui/pointdt_frm.h"
#include "testrun/point_table.h"

using namespace twr;

namespace {

constexpr int kSaveFile = 7, kPrint = 10;

class PointFileMenuTest : public test::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        program::WireProgram();
        previous = forms::SetLinePrinterFactory([this] { return std::make_unique<test::RecordingPrinter>(printed); });
    }
    void TearDown() override {
        forms::SetLinePrinterFactory(previous);
        ProgramFixture::TearDown();
    }
    // The program started, the point table shown and made the active child.
    testrun::PointDt_frm& OpenPointTable() {
        app::Main();
        mainwin::mdimain_frm* main = mainwin::LoadedMainWindow();
        EXPECT_NE(main, nullptr);
        ui.Clear();
        for (int i = 0; i < 6; ++i) ui.PushButton(1);  // the window's first notices, if any
        auto* w = dynamic_cast<testrun::PointDt_frm*>(forms::ShowForm("PointDt_frm"));
        EXPECT_NE(w, nullptr);
        for (QMdiSubWindow* sub : main->MdiClient()->subWindowList()) {
            if (sub->widget() && sub->widget()->objectName() == "PointDt_frm")
                main->MdiClient()->setActiveSubWindow(sub);
        }
        EXPECT_EQ(main->ActiveChildName(), "PointDt_frm");
        ui.Clear();
        return *w;
    }

    test::QtApp qt;
    test::PrintRecord printed;
    forms::LinePrinterFactory previous;
};

TEST_F(PointFileMenuTest, SaveWithARefusedEntryBeingTypedKeepsTheGrid) {
    testrun::PointDt_frm& w = OpenPointTable();
    const std::string before = w.VSFlexGrid1->TextMatrix(1, 1);
    w.VSFlexGrid1->SetRow(1);
    w.VSFlexGrid1->SetCol(1);
    w.StartEdit("");
    static_cast<QLineEdit*>(w.VSFlexGrid1->EditWindow())->setText("12x");
    // The refused entry's own message is answered; a save dialog would find no answer queued.
    for (int i = 0; i < 2; ++i) ui.PushButton(1);
    mainwin::LoadedMainWindow()->submenu1_Click(kSaveFile);
    for (const auto& request : ui.Requests()) EXPECT_NE(request.kind, forms::UiRequestKind::SaveFile);
    EXPECT_TRUE(testrun::PointEditInvalid);
    EXPECT_EQ(w.VSFlexGrid1->TextMatrix(1, 1), before);
    EXPECT_TRUE(testrun::PointTableFileName.empty());
}

TEST_F(PointFileMenuTest, PrintStopsAtACancelledRangeAndFreesTheStmChoiceAfterAFailure) {
    testrun::PointDt_frm& w = OpenPointTable();
    mainwin::mdimain_frm& main = *mainwin::LoadedMainWindow();
    // The print range cancelled: nothing is printed.
    QTimer::singleShot(0, [] {
        if (auto* d = dynamic_cast<testrun::PointPri_frm*>(forms::FindLoadedForm("PointPri_frm")))
            d->Command1[1]->PerformClick();
    });
    main.submenu1_Click(kPrint);
    EXPECT_EQ(printed.documents, 0);
    EXPECT_TRUE(printed.texts.empty());
    EXPECT_TRUE(w.Combo1->Enabled());

    // Confirmed, on a printer that fails: the failure is told and the STM choice works again.
    auto confirm = [] {
        if (auto* d = dynamic_cast<testrun::PointPri_frm*>(forms::FindLoadedForm("PointPri_frm")))
            d->Command1[0]->PerformClick();
    };
    QTimer::singleShot(0, confirm);
    printed.failing = true;
    ui.Clear();
    ui.PushPrinter(forms::PrinterSettings{});
    ui.PushButton(1);
    main.submenu1_Click(kPrint);
    EXPECT_EQ(printed.documents, 0);
    EXPECT_FALSE(printed.texts.empty());
    EXPECT_EQ(ui.Requests().size(), 2u);  // the printer dialog, then the failure
    EXPECT_TRUE(w.Combo1->Enabled());

    // And a print that works prints the points chosen.
    printed = {};
    QTimer::singleShot(0, confirm);
    ui.Clear();
    ui.PushPrinter(forms::PrinterSettings{});
    main.submenu1_Click(kPrint);
    EXPECT_EQ(printed.documents, 1);
    EXPECT_EQ(printed.Rows(0).size(), 4u + static_cast<std::size_t>(testrun::PrintPointCount));
    EXPECT_EQ(ui.Requests().size(), 1u);
    EXPECT_TRUE(w.Combo1->Enabled());
}

}  // namespace
