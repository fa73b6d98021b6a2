// The point-table transfers against the simulated amplifier through the automation server, on a
// recording view: the checks before a transfer, read all, write cell, write all, compare, the
// "." form of texts on the wire, and the amplifier's own table (stations, state file).
#include "testrun/point_transfer.h"

#include <map>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "params/param_tables.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "support/comm_fixture.h"
#include "testrun/point_table.h"

namespace twr::testrun {
namespace {

// The grid of the window as a table of texts, the STM list of the generated files.
class PointRecordingView : public PointTableView {
public:
    std::map<std::pair<int, int>, std::string> cells;
    int rows = 9, cols = 8, row = 1, col = 1, stm = 0;
    bool busy = false, closing = false, buttons = true;
    int closeAfter = -1;  // events let run before the close button is pressed
    int events = 0;

    int Rows() const override { return rows; }
    int Cols() const override { return cols; }
    void SetRows(int r) override { rows = r; }
    std::string Cell(int r, int c) const override {
        auto it = cells.find({r, c});
        return it == cells.end() ? std::string() : it->second;
    }
    void SetCell(int r, int c, const std::string& t) override { cells[{r, c}] = t; }
    int CursorRow() const override { return row; }
    int CursorCol() const override { return col; }
    void SetCursor(int r, int c) override { row = r, col = c; }
    int StmIndex() const override { return stm; }
    int StmCodeAt(int i) const override { return std::array<int, 4>{4, 3, 2, 0}[static_cast<std::size_t>(i)]; }
    void STMSet(int code) override {
        for (int i = 0; i < 4; ++i)
            if (StmCodeAt(i) == code) {
                stm = i;
                return;
            }
    }
    void EnableTransferButtons(bool on) override { buttons = on; }
    bool Busy() const override { return busy; }
    void SetBusy(bool b) override { busy = b; }
    bool Closing() const override { return closing; }
    void LetEventsRun() override {
        if (++events == closeAfter) closing = true;
    }
};

class PointTransferTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        OpenSimulatedLink();
        app::AmplifierType = 20;
        app::PointTableIndexEntry = {20, 0, 8, 7, "0", "1", "PntTmp20.dat", "PntRng20.dat", "PntStm20.dat"};
        PointColumnHeaders = {"No.", "Position"};
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        Answers({});
    }
    void TearDown() override {
        text::ResetDecimalSymbolState();
        CommFixture::TearDown();
    }
    void Answers(std::initializer_list<int> buttons) {
        ui.Clear();
        for (int b : buttons) ui.PushButton(b);
        for (int i = 0; i < 20; ++i) ui.PushButton(1);
    }
    std::vector<std::string> Shown() { return test::ShownMessages(ui, dataDir); }
    // The amplifier's text of a cell, read as the program reads it.
    std::string AmplifierText(LONG type, LONG point) {
        std::string text;
        IDispTsSvCommunication* c = comm::CurrentComm.Get();
        EXPECT_EQ(comm::device::PointTable_Read2(c, type, point, 1), -1);
        comm::device::PointTable_GetBlockData(c, type, point, text);
        return text;
    }
    int SetBlockDataCalls() {
        com::Bstr log;
        EXPECT_EQ(control->GetCallLog(log.Out()), S_OK);
        const std::string s = log.Utf8();
        int n = 0;
        for (std::size_t at = s.find("PointTable_SetBlockData"); at != std::string::npos;
             at = s.find("PointTable_SetBlockData", at + 1))
            ++n;
        return n;
    }
    PointRecordingView view;
};

TEST_F(PointTransferTest, ReadAllFillsGridRowsCountAndScale) {
    ASSERT_EQ(control->SetPointText(1, 1, u"12.345"), S_OK);
    ASSERT_EQ(control->SetPointCount(40), S_OK);  // more points than the template's 8
    ASSERT_EQ(control->SetPointWarning(2, 3, 4), S_OK);
    view.cells[{2, 3}] = "kept";
    view.stm = 2;
    EXPECT_EQ(Allposread(view), -1);
    EXPECT_EQ(view.rows, 41);
    EXPECT_EQ(PointCount, 40);
    EXPECT_EQ(view.Cell(1, 1), "12.345");
    EXPECT_EQ(view.Cell(40, 1), "4000.000");
    EXPECT_EQ(view.stm, 0);              // code 4
    EXPECT_EQ(view.Cell(2, 3), "kept");  // bit 4: the grid cell stays
    EXPECT_EQ(text::Trim(PointTableRows[2].Columns[1]), "100");
    EXPECT_EQ(FirstPositionText, "12.345");
    EXPECT_FALSE(view.busy);
    // a position without decimal point selects the code-0 entry
    ASSERT_EQ(control->PokeParameter(0, 1, u"1003"), S_OK);
    ASSERT_EQ(control->SetPointText(1, 1, u"1000"), S_OK);
    EXPECT_EQ(Allposread(view), -1);
    EXPECT_EQ(view.Cell(1, 1), "1000");
    EXPECT_EQ(view.stm, 3);
}

TEST_F(PointTransferTest, ReadAllOfMoreThan255PointsKeepsTheFirst255) {
    ASSERT_EQ(control->SetPointCount(256), S_OK);
    Allposread(view);
    EXPECT_EQ(PointCount, 255);
    EXPECT_EQ(view.rows, 256);
    EXPECT_EQ(view.Cell(255, 1), "25500.000");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

TEST_F(PointTransferTest, ChecksBeforeATransfer) {
    ASSERT_EQ(control->SetPointCount(0), S_OK);
    EXPECT_FALSE(TransferCheck(view, 0));
    EXPECT_EQ(Shown(), std::vector<std::string>{"9762"});
    Answers({});
    app::AmplifierType = 25;  // the amplifier is type 20: another model
    EXPECT_FALSE(TransferCheck(view, 0));
    EXPECT_EQ(Shown(), std::vector<std::string>{"9738"});
    EXPECT_FALSE(view.buttons);
}

TEST_F(PointTransferTest, WriteCellConfirmsRefusesAndCompares) {
    Allposread(view);
    struct Case {
        const char* name;
        std::string text;
        int stm;
        LONG bits;
        std::vector<std::string> shown;
        int sent;
    };
    const std::vector<Case> cases = {
        {"empty cell", "", 0, 0, {"0009"}, 0},    {"STM differs", "1.000", 1, 0, {"9601"}, 0},
        {"equal", "1.500", 0, 0, {"0028"}, 2},    {"after a power cycle", "1.600", 0, 1, {"0027"}, 2},
        {"rounded", "1.2345", 0, 0, {"0008"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answers({});
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        ASSERT_EQ(control->SetPointWarning(3, 1, c.bits), S_OK);
        view.cells[{3, 1}] = c.text;
        view.row = 3, view.col = 1, view.stm = c.stm;
        Poswrite(view);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(SetBlockDataCalls(), c.sent);
    }
    EXPECT_EQ(AmplifierText(1, 3), "1.235");
}

TEST_F(PointTransferTest, CommaLocaleSendsPointTexts) {
    text::SetLocaleDecimalSymbol(",");
    Allposread(view);
    EXPECT_EQ(view.Cell(2, 1), "200,000");  // every point in the locale's form
    view.cells[{2, 1}] = "12,345";
    view.row = 2, view.col = 1;
    Answers({});
    Poswrite(view);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0028"});
    EXPECT_EQ(AmplifierText(1, 2), "12.345");
    Answers({});
    poscmp(view);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0026"});
}

TEST_F(PointTransferTest, WriteAllSkipsEmptyCellsAndListsDifferences) {
    Allposread(view);
    view.cells[{4, 2}] = "";
    view.cells[{5, 1}] = "5.0004";  // rounded by the amplifier: differs
    Answers({});
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    EXPECT_EQ(Allposwrite(view), -1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0029"});
    EXPECT_NE(ui.Requests().back().text.find("No.5 "), std::string::npos);
    EXPECT_EQ(ui.Requests().back().text.find("No.4 "), std::string::npos);
    EXPECT_EQ(SetBlockDataCalls(), 2 * (8 * 7 - 1));
    EXPECT_EQ(AmplifierText(8, 4), "1000");
}

TEST_F(PointTransferTest, WriteAllWithServoOnCancelSendsNothing) {
    Allposread(view);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    Answers({2});
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Allposwrite(view);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0202"});
    EXPECT_EQ(SetBlockDataCalls(), 0);
}

TEST_F(PointTransferTest, DifferenceListHolds100PointsThenDots) {
    std::vector<int> points(150);
    for (int i = 0; i < 150; ++i) points[static_cast<std::size_t>(i)] = i + 1;
    const std::string list = DifferenceList(points);
    EXPECT_NE(list.find("No.100 ..."), std::string::npos);
    EXPECT_EQ(list.find("No.101"), std::string::npos);
}

TEST_F(PointTransferTest, CompareFindsChangesAndRefusesAnotherScale) {
    Allposread(view);
    ASSERT_EQ(control->SetPointText(6, 2, u"777"), S_OK);
    view.cells[{7, 3}] = "";  // never reported
    ASSERT_EQ(control->SetPointText(7, 3, u"5"), S_OK);
    Answers({});
    poscmp(view);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0010"});
    EXPECT_NE(ui.Requests().back().text.find("No.6 "), std::string::npos);
    EXPECT_EQ(ui.Requests().back().text.find("No.7 "), std::string::npos);
    view.cells[{1, 1}] = "10.00";
    Answers({});
    poscmp(view);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9610"});
}

TEST_F(PointTransferTest, CloseDuringReadAllStopsAfterTheCell) {
    view.closeAfter = 3;
    EXPECT_EQ(Allposread(view), -1);
    EXPECT_EQ(view.Cell(1, 2), "1000");
    EXPECT_EQ(view.Cell(1, 3), "");
}

TEST_F(PointTransferTest, WriteStatusAndPositioningModeOnType25) {
    LONG ret = -1;
    ASSERT_EQ(comm::OnlineComm->Close(&ret), S_OK);
    ASSERT_EQ(comm::OnlineComm->Open(19, 1, &ret), S_OK);
    comm::SelectCurrentConnection();
    app::AmplifierType = 25;
    EXPECT_TRUE(TransferCheck(view, 1));
    ASSERT_EQ(control->HoldWriteStatus(1), S_OK);
    Answers({});
    EXPECT_FALSE(TransferCheck(view, 3));
    EXPECT_TRUE(TransferCheck(view, 0));
    EXPECT_EQ(Shown(), std::vector<std::string>{"9412"});
    ASSERT_EQ(control->SetPositionMode(5), S_OK);
    Answers({});
    EXPECT_FALSE(TransferCheck(view, 0));
    EXPECT_EQ(Shown(), std::vector<std::string>{"9766"});
}

TEST_F(PointTransferTest, LinkDroppedDuringReadAll) {
    view.closeAfter = -1;
    ASSERT_EQ(control->RefuseCommand(u"PointTable_GetBlockData", static_cast<LONG>(0x80010001)), S_OK);
    Allposread(view);
    EXPECT_FALSE(app::IsOnline);
    EXPECT_FALSE(view.buttons);
    EXPECT_FALSE(view.busy);
    const auto shown = Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "0221");
}

}  // namespace
}  // namespace twr::testrun
