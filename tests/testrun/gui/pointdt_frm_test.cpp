// The point-table editor and its print-range dialog as a person uses them, against the simulated
// amplifier: the template shown at the first activation, read all and write cell by button,
// the STM choice moving the decimal point, cell entries checked in the edit box, insert and
// delete, closing while write all runs, and the print range's checks.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <fstream>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "support/window_fixture.h"
#include "testrun/gui/pointdt_frm.h"
#include "testrun/point_table.h"
#include "testrun/wiring.h"

namespace twr::testrun {
namespace {

class PointDtTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        OpenSimulatedLink();
        app::ResetScreenTextService();
        app::LanguageCode = "US";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::CommonButtonTexts = {"", "OK", "Cancel", "Close"};
        app::AmplifierType = 20;
        app::PointTableIndexEntry = {20, 0, 8, 7, "0", "1", "PntTmp20.dat", "PntRng20.dat", "PntStm20.dat"};
        ASSERT_EQ(OpPntDt(4, 0), -1);
        Wire();
    }
    void TearDown() override {
        text::ResetDecimalSymbolState();
        WindowFixture::TearDown();
    }
    PointDt_frm* Open() {
        for (int i = 0; i < 4; ++i) Answer(1);
        auto* w = dynamic_cast<PointDt_frm*>(forms::ShowForm("PointDt_frm"));
        ui.Clear();
        for (int i = 0; i < 10; ++i) Answer(1);
        return w;
    }
    std::vector<std::string> Shown() { return test::ShownMessages(ui, dataDir); }
    void Click(forms::CommandButton& b) { QTest::mouseClick(b.Widget(), Qt::LeftButton); }
    // Types an entry into the cell at (row, col) and presses Enter.
    void Enter(PointDt_frm& w, int row, int col, const std::string& text) {
        w.VSFlexGrid1->SetRow(row);
        w.VSFlexGrid1->SetCol(col);
        w.StartEdit("");
        auto* box = static_cast<QLineEdit*>(w.VSFlexGrid1->EditWindow());
        box->setText(QString::fromStdString(text));
        QTest::keyClick(box, Qt::Key_Return);
    }
};

TEST_F(PointDtTest, FirstActivationShowsTheTemplateAndReadAllTheAmplifier) {
    PointDt_frm* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Caption(), "Point table");
    EXPECT_EQ(w->VSFlexGrid1->Rows(), 9);
    EXPECT_EQ(w->VSFlexGrid1->Cols(), 8);
    EXPECT_EQ(w->VSFlexGrid1->TextMatrix(2, 1), "200.000");
    EXPECT_EQ(w->VSFlexGrid1->TextMatrix(0, 1), "Position");
    EXPECT_EQ(PointFileCaptions, (std::vector<std::string>{"Point table", "STM", "Position scale"}));
    EXPECT_EQ(w->Combo1->ListCount(), 4);
    EXPECT_EQ(w->Combo1->Text(), "x0.001");
    ASSERT_EQ(PositionRanges.size(), 4u);
    EXPECT_DOUBLE_EQ(PositionRanges[0].second, 999999.999);
    EXPECT_DOUBLE_EQ(PositionRanges[3].second, 999999999);

    ASSERT_EQ(control->SetPointText(2, 1, u"2.5"), S_OK);
    ui.Clear();
    for (int i = 0; i < 4; ++i) Answer(1);
    Click(*w->Command1[0]);
    EXPECT_EQ(w->VSFlexGrid1->TextMatrix(2, 1), "2.500");
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    EXPECT_TRUE(w->Combo1->Enabled());
}

TEST_F(PointDtTest, StmChoiceMovesTheDecimalPoint) {
    PointDt_frm* w = Open();
    w->VSFlexGrid1->SetTextMatrix(1, 1, "12.345");
    for (const auto& [index, text] :
         std::vector<std::pair<int, std::string>>{{1, "123.45"}, {3, "12345"}, {0, "12.345"}}) {
        w->Combo1->SetListIndex(index);
        EXPECT_EQ(w->VSFlexGrid1->TextMatrix(1, 1), text);
        EXPECT_EQ(text::Trim(PointTableRows[1].Position), text);
    }
    w->VSFlexGrid1->SetTextMatrix(1, 1, "");
    w->VSFlexGrid1->SetTextMatrix(2, 1, "2.000");
    w->Combo1->SetListIndex(1);
    EXPECT_EQ(w->VSFlexGrid1->TextMatrix(2, 1), "2.000");
}

TEST_F(PointDtTest, CellEntriesAreFormattedAndChecked) {
    PointDt_frm* w = Open();
    FirstPositionText = "1.000";
    Enter(*w, 3, 1, "2.5");
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    EXPECT_EQ(w->VSFlexGrid1->TextMatrix(3, 1), "2.500");
    EXPECT_EQ(text::Trim(PointTableRows[3].Position), "2.500");
    EXPECT_FALSE(PointEditInvalid);
    ui.Clear();
    Answer(1);
    Enter(*w, 3, 1, "1000000");  // above 999999.999
    EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});
    EXPECT_TRUE(PointEditInvalid);
    EXPECT_TRUE(w->VSFlexGrid1->Editing());
    QTest::keyClick(w->VSFlexGrid1->EditWindow(), Qt::Key_Escape);
    EXPECT_EQ(w->VSFlexGrid1->TextMatrix(3, 1), "2.500");
    ui.Clear();
    Answer(1);
    Enter(*w, 3, 6, "");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});
    QTest::keyClick(w->VSFlexGrid1->EditWindow(), Qt::Key_Escape);
    ui.Clear();
    Answer(1);
    Enter(*w, 3, 6, "4");  // column 6 ranges 0 to 3
    EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});
}

TEST_F(PointDtTest, InsertAndDeleteMoveThePoints) {
    PointDt_frm* w = Open();
    w->VSFlexGrid1->SetRow(1);
    Click(*w->Command2[0]);
    EXPECT_EQ(w->VSFlexGrid1->TextMatrix(1, 1), "0.000");
    EXPECT_EQ(w->VSFlexGrid1->TextMatrix(1, 2), "0");
    EXPECT_EQ(w->VSFlexGrid1->TextMatrix(2, 1), "100.000");
    EXPECT_EQ(w->VSFlexGrid1->TextMatrix(8, 1), "700.000");
    EXPECT_EQ(text::Trim(PointTableRows[8].Position), "700.000");
    w->VSFlexGrid1->SetRow(1);
    Click(*w->Command2[1]);
    EXPECT_EQ(w->VSFlexGrid1->TextMatrix(1, 1), "100.000");
    EXPECT_EQ(w->VSFlexGrid1->TextMatrix(8, 1), "0.000");
    w->VSFlexGrid1->SetRow(8);
    w->VSFlexGrid1->SetTextMatrix(8, 1, "5.000");
    Click(*w->Command2[0]);
    EXPECT_EQ(w->VSFlexGrid1->TextMatrix(8, 1), "0.000");
    EXPECT_EQ(w->VSFlexGrid1->TextMatrix(7, 1), "700.000");
}

TEST_F(PointDtTest, CloseDuringWriteAllIsRefused) {
    PointDt_frm* w = Open();
    params::WindowBusyFlags[2] = true;
    ui.Clear();
    Answer(1);
    EXPECT_FALSE(w->Unload(forms::vbFormControlMenu));
    EXPECT_EQ(Shown(), std::vector<std::string>{"9602"});
    EXPECT_FALSE(w->Closing());
    params::WindowBusyFlags[2] = false;
}

TEST_F(PointDtTest, WriteCellByButtonIsConfirmed) {
    PointDt_frm* w = Open();
    w->VSFlexGrid1->SetTextMatrix(4, 3, "250");
    w->VSFlexGrid1->SetRow(4);
    w->VSFlexGrid1->SetCol(3);
    ui.Clear();
    for (int i = 0; i < 4; ++i) Answer(1);
    Click(*w->Command1[1]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0028"});
}

TEST_F(PointDtTest, StmListOfThreeEntriesIsRefused) {
    std::ofstream(dataDir / "PntStm20.dat", std::ios::binary) << "  x0.001   4\r\n  x0.01    3\r\n  x1       0\r\n";
    for (int i = 0; i < 4; ++i) Answer(1);
    auto* w = dynamic_cast<PointDt_frm*>(forms::ShowForm("PointDt_frm"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(PositionRanges.empty());
    EXPECT_FALSE(w->Command1[0]->Enabled());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

class PointPriTest : public PointDtTest {
protected:
    PointPri_frm* Range() {
        auto* d = dynamic_cast<PointPri_frm*>(forms::FormInstance("PointPri_frm"));
        d->Load();
        return d;
    }
};

TEST_F(PointPriTest, OffersTheShownPointsAndChecksTheEntry) {
    {
        std::ofstream out(dataDir / "Pnt32.dat", std::ios::binary);
        for (int p = 1; p <= 32; ++p) out << "   1     100.000   1000    100    100      0      0      0\r\n";
    }
    app::PointTableIndexEntry.rowCount = 32;
    app::PointTableIndexEntry.templateFile = "Pnt32.dat";
    ASSERT_EQ(OpPntDt(4, 0), -1);
    Open();
    PointPri_frm* d = Range();
    EXPECT_EQ(d->Text1->Text(), "32");
    EXPECT_EQ(PrintPointCount, 32);
    for (const char* bad : {"0", "33", "-1", "1.5"}) {
        SCOPED_TRACE(bad);
        ui.Clear();
        Answer(1);
        d->Text1->SetText(bad);
        bool cancel = false;
        d->Text1_Validate(cancel);
        EXPECT_TRUE(cancel);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});
    }
    ui.Clear();
    for (int i = 0; i < 4; ++i) Answer(1);
    d->Text1->SetText(" ");
    bool cancel = false;
    d->Text1_Validate(cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    d->Text1->SetText("12");
    d->Command1_Click(0);
    EXPECT_TRUE(PrintConfirmed);
    EXPECT_EQ(PrintPointCount, 12);
    d = Range();
    d->Command1_Click(1);
    EXPECT_FALSE(PrintConfirmed);
}

}  // namespace
}  // namespace twr::testrun
