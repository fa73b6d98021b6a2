// The I/O function display's live board against the simulated amplifier: the state read that
// colours pins, further labels and the active mode, and the monitor-value read.
#include "io/function_display_board.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "app/model_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "io/function_display.h"
#include "support/comm_fixture.h"

namespace twr::io {
namespace {

// The window's labels: every one of the board's arrays exists at indexes 0 to 9.
class RecordingView : public FunctionDisplayView {
public:
    bool HasLabel(const std::string& array, int index) const override {
        return array.rfind("Label", 0) == 0 && index >= 0 && index < 10;
    }
    std::string LabelCaption(const std::string& array, int index) const override {
        const auto it = captions.find({array, index});
        return it == captions.end() ? std::string() : it->second;
    }
    void SetLabelCaption(const std::string& array, int index, const std::string& caption) override {
        captions[{array, index}] = caption;
    }
    void SetLabelColour(const std::string& array, int index, std::int32_t colour) override {
        colours[{array, index}] = colour;
    }
    // "on", "off" or "" (never coloured).
    std::string Colour(const std::string& array, int index) const {
        const auto it = colours.find({array, index});
        return it == colours.end() ? "" : it->second == kPinOnColour ? "on" : "off";
    }
    std::map<std::pair<std::string, int>, std::string> captions;
    std::map<std::pair<std::string, int>, std::int32_t> colours;
};

// A pin map row: kind at 22-23, further label array at 24-31, its index at 32-34.
std::string PinRow(int kind, const std::string& array = "", int index = 0) {
    std::string r(40, ' ');
    r.replace(21, 2, (kind < 10 ? " " : "") + std::to_string(kind));
    r.replace(23, array.size(), array);
    const std::string i = std::to_string(index);
    r.replace(31, i.size(), i);
    return r;
}

class FunctionDisplayBoardTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        OpenSimulatedLink();
        app::AmplifierType = 20;
        // Type 20: four assignable inputs and the EMG pin on Label18(0); three assignable outputs
        // and the ALM pin on Label12(0).
        app::DiPinMap = {PinRow(0), PinRow(0), PinRow(0), PinRow(0), PinRow(1, "Label18", 0)};
        app::DoPinMap = {PinRow(0), PinRow(0), PinRow(0), PinRow(2, "Label12", 0)};
        board.amplifierType = 20;
    }
    FunctionDisplayBoard board;
    RecordingView view;
};

TEST_F(FunctionDisplayBoardTest, InputsLightTheirPinsTheirModeColumnAndTheirFurtherLabels) {
    // CN1-15 and CN1-16 carry the stroke ends and the fixed pin the forced stop: normally
    // closed, on untouched; CN1-18 (reset) off until set.
    ASSERT_EQ(control->SetServoOn(1), S_OK);  // carried by CN1-17
    EXPECT_EQ(control->SetInputPin(0, 2, 0, 1), E_INVALIDARG);
    ASSERT_TRUE(DiDoReadTs(board, view, 1, 5, "Label8", 1));
    EXPECT_EQ(view.LabelCaption("Label8", 0), "15");
    EXPECT_EQ(view.LabelCaption("Label8", 2), "17");
    EXPECT_EQ(view.Colour("Label8", 0), "on");
    EXPECT_EQ(view.Colour("Label8", 1), "on");
    EXPECT_EQ(view.Colour("Label8", 2), "on");
    EXPECT_EQ(view.Colour("Label8", 3), "off");
    // Mode 1: the second column and header.
    EXPECT_EQ(view.Colour("Label10", 0), "on");
    EXPECT_EQ(view.Colour("Label9", 0), "off");
    EXPECT_EQ(view.Colour("Label6", 0), "on");
    EXPECT_EQ(view.Colour("Label6", 1), "on");
    EXPECT_EQ(view.Colour("Label5", 0), "off");
    EXPECT_EQ(view.Colour("Label18", 0), "on");
    EXPECT_EQ(view.Colour("Label26", 0), "on");

    // A pin switched off is white at the next read; a caption once set stays.
    view.SetLabelCaption("Label8", 1, "own");
    ASSERT_EQ(control->SetInputPin(0, 1, 0, 0), S_OK);
    ASSERT_TRUE(DiDoReadTs(board, view, 1, 5, "Label8", 1));
    EXPECT_EQ(view.Colour("Label8", 0), "off");
    EXPECT_EQ(view.Colour("Label10", 0), "off");
    EXPECT_EQ(view.LabelCaption("Label8", 1), "own");
    // The forced stop opened by a person: its lamp goes off, and on again once it is closed.
    ASSERT_EQ(control->SetInputPin(0, 1, 4, 0), S_OK);
    ASSERT_TRUE(DiDoReadTs(board, view, 1, 5, "Label8", 1));
    EXPECT_EQ(view.Colour("Label18", 0), "off");
    ASSERT_EQ(control->SetInputPin(0, 1, 4, 1), S_OK);
    ASSERT_TRUE(DiDoReadTs(board, view, 1, 5, "Label8", 1));
    EXPECT_EQ(view.Colour("Label18", 0), "on");
}

TEST_F(FunctionDisplayBoardTest, OutputsFollowTheMachineThroughTheirAssignment) {
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    // CN1-23 carries the servo-on state (PD08); an unknown mode marks no column.
    bool lit = false;
    for (int i = 0; i < 50 && !lit; ++i) {
        ASSERT_TRUE(DiDoReadTs(board, view, 2, 4, "Label12", 5));
        lit = view.Colour("Label12", 1) == "on";
    }
    EXPECT_TRUE(lit);
    EXPECT_EQ(view.Colour("Label13", 1), "off");
    EXPECT_EQ(view.Colour("Label5", 0), "off");
    EXPECT_EQ(view.LabelCaption("Label12", 3), "48");
}

TEST_F(FunctionDisplayBoardTest, ClosingStopsAfterThePinAndOfflineWritesDesignationsOnly) {
    board.closing = true;
    ASSERT_TRUE(DiDoReadTs(board, view, 1, 5, "Label8", 0));
    EXPECT_EQ(view.LabelCaption("Label8", 0), "15");
    EXPECT_EQ(view.LabelCaption("Label8", 1), "");

    board.closing = false;
    app::IsOnline = false;
    RecordingView offline;
    ASSERT_TRUE(DiDoReadTs(board, offline, 1, 5, "Label8", 0));
    EXPECT_EQ(offline.LabelCaption("Label8", 4), "42");
    EXPECT_EQ(offline.Colour("Label8", 0), "");
    EXPECT_EQ(offline.Colour("Label9", 0), "");
    EXPECT_EQ(offline.Colour("Label18", 0), "off");
    EXPECT_EQ(offline.Colour("Label26", 0), "off");
}

TEST_F(FunctionDisplayBoardTest, MonitorValuesOfEverySlotInUseTheSeventhToo) {
    ASSERT_EQ(control->SetAnalogInput(0, 0, 5.0), S_OK);
    ASSERT_EQ(control->SetAnalogInput(0, 1, -2.0), S_OK);
    board.moniCode = {-1, 1, 5, 6, -1, -1, 5};
    ASSERT_TRUE(RdMoniDt(board, view));
    EXPECT_EQ(board.moniValue[0], "");
    EXPECT_EQ(board.moniValue[2], "5.00");
    EXPECT_EQ(board.moniValue[3], "-2.00");
    EXPECT_EQ(view.LabelCaption("Label23", 2), board.moniValue[1]);
    EXPECT_EQ(view.LabelCaption("Label4", 2), "5.00");

    board.moniCode.assign(7, -1);
    ASSERT_TRUE(RdMoniDt(board, view));
    EXPECT_EQ(board.moniValue, std::vector<std::string>(7));
}

}  // namespace
}  // namespace twr::io

namespace twr::io {
namespace {

// A view whose yield runs what a click meanwhile would do.
class YieldingView : public RecordingView {
public:
    void Yield() override {
        if (++yields == closeAt && board) board->closing = true;
    }
    void SetBusyPointer(bool busy) override { busyChanges.push_back(busy); }
    int yields = 0, closeAt = -1;
    FunctionDisplayBoard* board = nullptr;
    std::vector<bool> busyChanges;
};

class FunctionDisplayTickTest : public FunctionDisplayBoardTest {
protected:
    void SetUp() override {
        FunctionDisplayBoardTest::SetUp();
        board.cmdText = {"21 07", "21 08"};
        board.diCount = 5;
        board.doCount = 4;
        board.moniCode = {-1, 1, 5, 6, -1, -1, -1};
        tick.board = &board;
    }
    YieldingView tick;
};

TEST_F(FunctionDisplayTickTest, ATickLightsThePinsAndShowsTheAnalogInputs) {
    ASSERT_EQ(control->SetInputPin(0, 1, 0, 1), S_OK);
    ASSERT_EQ(control->SetAnalogInput(0, 0, 5.0), S_OK);
    ASSERT_EQ(control->SetAnalogInput(0, 1, 5.0), S_OK);
    EXPECT_FALSE(FunctionDisplayTick(board, tick));
    EXPECT_FALSE(app::CommLost);
    EXPECT_EQ(board.actState, 2);
    EXPECT_EQ(tick.busyChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(tick.Colour("Label8", 0), "on");
    EXPECT_EQ(tick.Colour("Label9", 0), "on");  // position control: column 1
    EXPECT_EQ(tick.Colour("Label5", 0), "on");
    EXPECT_EQ(tick.LabelCaption("Label25", 0), "5.00");
    // Group 2 number 12 is 0 and there is no motor line: the query's rated speed, 3000 r/min.
    EXPECT_EQ(tick.LabelCaption("Label25", 1), "1500");
    EXPECT_EQ(tick.LabelCaption("Label25", 3), "50");
    // A motor line's speed comes before the query; number 12 before both.
    board.motorConst = std::string("HG-XX") + std::string(93, ' ') + "2000";
    EXPECT_FALSE(FunctionDisplayTick(board, tick));
    EXPECT_EQ(tick.LabelCaption("Label25", 1), "1000");
    ASSERT_EQ(control->PokeParameter(2, 12, u"4000"), S_OK);
    EXPECT_FALSE(FunctionDisplayTick(board, tick));
    EXPECT_EQ(tick.LabelCaption("Label25", 1), "2000");
    EXPECT_EQ(tick.busyChanges.size(), 2u);  // the first tick only
}

TEST_F(FunctionDisplayTickTest, ACloseOrALostLinkEndsTheTickAndAFailureLosesTheLink) {
    tick.closeAt = 2;  // the close button inside the second yield
    EXPECT_TRUE(FunctionDisplayTick(board, tick));
    EXPECT_FALSE(app::CommLost);
    EXPECT_EQ(tick.LabelCaption("Label8", 0), "");

    board.closing = false;
    app::CommLost = true;  // another window lost the link
    EXPECT_TRUE(FunctionDisplayTick(board, tick));

    // A polled command the amplifier does not know: the tick fails.
    app::CommLost = false;
    board.cmdText[0] = "7E 7E";
    YieldingView failing;
    EXPECT_TRUE(FunctionDisplayTick(board, failing));
    EXPECT_TRUE(app::CommLost);
}

}  // namespace
}  // namespace twr::io

namespace twr::io {
namespace {

class SetFuncNameTest : public FunctionDisplayBoardTest {
protected:
    void SetUp() override {
        FunctionDisplayBoardTest::SetUp();
        // Type 20's assignment parameters: inputs PD03-PD06, outputs PD07-PD09.
        app::DiParamGroup = {"3"};
        app::DiParamNo = {"3", "4", "5", "6"};
        app::DoParamGroup = {"3"};
        app::DoParamNo = {"7", "8", "9"};
        app::DioParamTable.assign(5, std::string(60, ' '));
        board.diCount = 5;
        board.doCount = 4;
        board.diKindCnt = {4, 1, 0, 0};
        board.doKindCnt = {3, 0, 1, 0};
        board.noFuncCode = "FF";
        board.diDevList = {{"00", {"-", "-", "-", "-"}},
                           {"02", {"SON", "SON", "SON", "SON"}},
                           {"03", {"RES", "RES", "RES", "RES"}},
                           {"0A", {"LSP", "LSP", "-", "-"}},
                           {"0B", {"LSN", "LSN", "-", "-"}}};
        board.doDevList = {{"02", {"RD", "RD", "RD", "RD"}},
                           {"04", {"INP", "SA", "-", "-"}},
                           {"0C", {"SOS", "SOS", "SOS", "SOS"}},
                           {"FF", {"ALM", "ALM", "ALM", "ALM"}}};
        board.formText.assign(101, "");
        board.formText[55] = "TL1";
        board.formText[57] = "BRK";
        // The designations first, as the first activation writes them.
        ASSERT_TRUE(DiDoReadTs(board, view, 1, 5, "Label8", 0));
        ASSERT_TRUE(DiDoReadTs(board, view, 2, 4, "Label12", 0));
    }
};

TEST_F(SetFuncNameTest, NamesComeFromTheAssignmentAndTheFixedValues) {
    // A fixed value of row 1 overrides PD04.
    app::DioParamTable[1].replace(21, 8, "00000303");
    ASSERT_TRUE(SetFuncName(board, view));
    EXPECT_EQ(view.LabelCaption("Label9", 0), "LSP");  // PD03 "00000A0A"
    EXPECT_EQ(view.LabelCaption("Label10", 0), "LSP");
    EXPECT_EQ(view.LabelCaption("Label11", 0), "-");  // code 00
    EXPECT_EQ(view.LabelCaption("Label9", 1), "RES");
    EXPECT_EQ(view.LabelCaption("Label9", 2), "SON");  // PD05, pin "17"
    EXPECT_EQ(view.LabelCaption("Label13", 0), "INP");
    EXPECT_EQ(view.LabelCaption("Label14", 0), "SA");
    EXPECT_EQ(view.LabelCaption("Label13", 1), "SOS");
    EXPECT_EQ(view.LabelCaption("Label13", 2), "RD");
    EXPECT_EQ(view.LabelCaption("Label13", 3), "ALM");  // the fixed pin: the no-function code
    EXPECT_EQ(view.LabelCaption("Label15", 3), "ALM");
}

TEST_F(SetFuncNameTest, TypeTwentyRenamesTheSwitchedPinsFromTheFirstOpening) {
    ASSERT_EQ(control->PokeParameter(0, 3, u"0003"), S_OK);
    ASSERT_EQ(control->PokeParameter(0, 4, u"0001"), S_OK);
    ASSERT_TRUE(SetFuncName(board, view));
    ASSERT_EQ(view.LabelCaption("Label8", 2), "17");
    for (const char* column : {"Label9", "Label10", "Label11"}) EXPECT_EQ(view.LabelCaption(column, 2), "TL1");
    // Text 56 is blank: pin "18" keeps its names.
    EXPECT_EQ(view.LabelCaption("Label9", 3), "RES");
    ASSERT_EQ(view.LabelCaption("Label12", 1), "23");
    EXPECT_EQ(view.LabelCaption("Label15", 1), "BRK");
    EXPECT_EQ(view.LabelCaption("Label13", 0), "INP");
}

TEST_F(SetFuncNameTest, ARefusedReadEndsFalse) {
    ASSERT_EQ(control->RefuseCommand(u"Generic_CommandData", static_cast<LONG>(0x80A00102)), S_OK);
    EXPECT_FALSE(SetFuncName(board, view));
}

}  // namespace
}  // namespace twr::io

namespace twr::io {
namespace {

TEST_F(SetFuncNameTest, HostStartModeOneReadsTheOutputsByOneMultiTransferRead) {
    app::HostStartMode = 1;
    ASSERT_EQ(control->KeepCallLog(1), S_OK);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    ASSERT_TRUE(SetFuncName(board, view));
    // The words come as four digits: the same names as the list read gives.
    EXPECT_EQ(view.LabelCaption("Label13", 0), "INP");
    EXPECT_EQ(view.LabelCaption("Label13", 1), "SOS");
    EXPECT_EQ(view.LabelCaption("Label13", 2), "RD");
    EXPECT_EQ(view.LabelCaption("Label9", 0), "LSP");  // the inputs still by the list read
    LONG count = 0;
    ASSERT_EQ(control->GetCallCount(u"Parameter_GetDataMT", &count), S_OK);
    EXPECT_EQ(count, 1);

    // A refused read that the checker stops ends the names false.
    ASSERT_EQ(control->RefuseCommand(u"Parameter_GetDataMT", static_cast<LONG>(0x80A00102)), S_OK);
    EXPECT_FALSE(SetFuncName(board, view));
}

// Type 25: two assignment values a pin, the fixed texts of output row 6 and the two further
// input rows.
class TypeTwentyFiveNamesTest : public FunctionDisplayBoardTest {
protected:
    void SetUp() override {
        FunctionDisplayBoardTest::SetUp();
        ASSERT_EQ(control->SelectModel(25), S_OK);
        LONG ret = -1;
        comm::OnlineComm->Close(&ret);
        comm::OfflineComm->Close(&ret);
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::OnlineComm->Open(19, 1, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        ASSERT_EQ(comm::OfflineComm->Open(19, 2, &ret), S_OK);
        comm::SelectCurrentConnection();
        app::AmplifierType = 25;
        board.amplifierType = 25;
        // Two assignable inputs (PD03/PD04, PD05/PD06), EMG and a fixed one; three outputs and ALM.
        app::DiPinMap = {PinRow(0), PinRow(0), PinRow(1, "Label18", 0), PinRow(3)};
        app::DoPinMap = {PinRow(0), PinRow(0), PinRow(0), PinRow(2, "Label12", 0)};
        app::DiParamGroup = {"3"};
        app::DiParamNo = {"3", "4", "5", "6"};
        app::DoParamGroup = {"3"};
        app::DoParamNo = {"7", "8", "9"};
        app::DioParamTable.assign(8, std::string(60, ' '));
        board.diCount = 4;
        board.doCount = 4;
        board.diKindCnt = {2, 1, 0, 1};
        board.doKindCnt = {3, 0, 1, 0};
        board.noFuncCode = "FF";
        board.diDevList = {{"00", {"-", "-", "-", "-"}},
                           {"02", {"SON", "SON", "SON", "SON4"}},
                           {"03", {"RES", "RES", "RES", "RES4"}},
                           {"0A", {"LSP", "LSP2", "LSP3", "LSP4"}},
                           {"0B", {"LSN", "LSN2", "LSN3", "LSN4"}}};
        board.doDevList = {{"02", {"RD", "RD", "RD", "RD"}}, {"FF", {"ALM", "ALM", "ALM", "ALM"}}};
        board.formText.assign(101, "");
        board.formText[34] = "48";
        board.formText[38] = "ALM";
        board.formText[41] = "RES";
        board.formText[42] = "CR";
    }
};

TEST_F(TypeTwentyFiveNamesTest, TwoValuesAPinAndTheFurtherRowsByTheirOwnParameter) {
    // Pin 0's two fixed values joined: "0A02" and "0B03".
    app::DioParamTable[0].replace(21, 8, "0A02    ");
    app::DioParamTable[1].replace(21, 8, "0B03    ");
    // Further row 0 no function (text 41), row 1 the forward stroke end.
    ASSERT_EQ(control->PokeParameter(3, 2, u"0A00"), S_OK);
    ASSERT_TRUE(SetFuncName(board, view));
    EXPECT_EQ(view.LabelCaption("Label10", 0), "LSP2");  // characters 1-2, column 2
    EXPECT_EQ(view.LabelCaption("Label9", 0), "SON");    // 3-4, column 1
    EXPECT_EQ(view.LabelCaption("Label11", 0), "RES");   // 7-8, column 3
    // The last two pins have no codes: the row of code 0.
    EXPECT_EQ(view.LabelCaption("Label9", 3), "-");
    EXPECT_EQ(view.LabelCaption("Label12", 6), "48");
    EXPECT_EQ(view.LabelCaption("Label13", 6), "ALM");
    EXPECT_EQ(view.LabelCaption("Label13", 3), "ALM");
    EXPECT_EQ(view.LabelCaption("Label27", 4), "RES");
    EXPECT_EQ(view.LabelCaption("Label27", 2), "RES");
    EXPECT_EQ(view.LabelCaption("Label27", 5), "LSP3/-");
    EXPECT_EQ(view.LabelCaption("Label27", 3), "LSP2/-");
    EXPECT_EQ(view.LabelCaption("Label27", 1), "");  // column 1 only in the point-table layout

    // The point-table layout: part 4 in column 1 and in the further rows' column 1; a code no row
    // has shows "----".
    board.ptMode = 1;
    ASSERT_EQ(control->PokeParameter(3, 2, u"3E00"), S_OK);
    ASSERT_TRUE(SetFuncName(board, view));
    EXPECT_EQ(view.LabelCaption("Label9", 0), "LSN4");  // characters 5-6
    EXPECT_EQ(view.LabelCaption("Label27", 0), "RES");
    EXPECT_EQ(view.LabelCaption("Label27", 1), "----");
    EXPECT_EQ(view.LabelCaption("Label27", 5), "----");
}

}  // namespace
}  // namespace twr::io
