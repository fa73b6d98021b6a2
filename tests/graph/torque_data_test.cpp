// The torque window's data without Qt: the take-over from a fake graph window, the motor table
// and its search rules, the legend notes, the scroll mapping and the layout rules.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <tuple>

#include "graph/cls_graph2.h"
#include "graph/cls_graph3.h"
#include "graph/torque_data.h"
#include "recording_window.h"
#include "support/twr_fixture.h"

using namespace twr;
using namespace twr::graph;

namespace {

// Drives the torque window's logic with plain objects in place of its Qt windows. A fake source
// window owns a clsGraph2 that the take-over tests fill and GetGraph2Data copies into a clsGraph3,
// together with captions. The motor table tests write a small file, set the motor name on a
// clsGraph3 and let LoadMotTrq fill in or reset its values. Legend, scroll and layout tests call
// functions that get their input as arguments, so they need neither window nor file.
class FakeGraph2Window : public Graph2Window {
public:
    FakeGraph2Window() { m_clsGraph2 = std::make_unique<clsGraph2>(); }
    // The torque button is the one button with a state here; the others report enabled whatever
    // SetButtonEnabled was told.
    bool ButtonEnabled(Graph2Button b) const override { return b == Graph2Button::BtnTorque ? torque : true; }
    void SetButtonEnabled(Graph2Button b, bool e) override {
        if (b == Graph2Button::BtnTorque) torque = e;
    }
    void SetPilesupPicture(const forms::Picture&) override {}
    void SetMsgCaption(const std::string&) override {}
    bool MeasurementRunning() const override { return false; }
    Graph2Captions Captions() const override { return captions; }
    Graph2Captions captions;
    bool torque = true;
};

// A recording of n samples: speed i * 2, torque i - 7.
void Fill(clsGraph2& g, std::int32_t n) {
    g.SetBuffSize(n);
    // The two ramps make channel and index recognisable from a value: sample 10 is 20 on channel 0
    // and 3 on channel 1.
    for (std::int32_t i = 0; i < n; ++i) {
        g.SetACh(0, i, i * 2.0);
        g.SetACh(1, i, i - 7.0);
    }
}

class TorqueTakeOverTest : public test::TwrFixture {};

TEST_F(TorqueTakeOverTest, CopiesSamplesCaptionsScalesAndName) {
    FakeGraph2Window source;
    clsGraph2& g2 = *source.m_clsGraph2;
    Fill(g2, 300);
    g2.SetAChSel(0, 0);
    g2.SetAChSel(1, 16);
    // Channel 1's scale of the source becomes scale 0 of the torque graph, as the checks on
    // GraphYDiv(0) and CmbYDiv0 show. Selections and colours keep their index.
    g2.SetGraphYDiv(1, 50);
    g2.SetAChColor(0, 3);
    g2.SetAChColor(1, 5);
    source.captions.lblCH1 = {"CH1", 0x112233};
    source.captions.LblCh[1] = {"TORQ", 0x445566};
    source.captions.lblFileName = "rec.gpf";
    source.captions.txtHardName = "Press 2";
    source.captions.CmbYDiv1 = "50";
    source.m_sMotorTypeName = "VM-F40K ";

    clsGraph3 g3;
    // A named string is needed because GetGraph2Data can write a corrected text back into it.
    std::string xDiv = "200";
    const TorqueCaptions c = GetGraph2Data(source, g3, xDiv, "(operating point)");
    EXPECT_EQ(g3.BuffSize(), 300);
    EXPECT_EQ(g3.ACh(0, 0), 0);  // the first sample is element 0
    EXPECT_EQ(g3.ACh(0, 299), 598);
    EXPECT_EQ(g3.ACh(1, 10), 3);
    EXPECT_EQ(g3.GraphYDiv(0), 50);
    EXPECT_EQ(g3.AChSel(1), 16);
    EXPECT_EQ(g3.AChColor(1), 5);
    EXPECT_EQ(g3.TimeDiv(), 200);
    EXPECT_EQ(g3.TimeSum(), 598);
    EXPECT_EQ(g3.MotorTypeName(), "VM-F40K ");  // kept untrimmed
    EXPECT_EQ(c.lblCH1.color, 0x112233);
    // The note goes on a second line below the channel's own caption, parted by CR LF.
    EXPECT_EQ(c.LblCh[1].text, "TORQ\r\n(operating point)");
    EXPECT_EQ(c.lblHardName, "Press 2");
    EXPECT_EQ(c.CmbYDiv0, "50");

    // A name of nothing but blanks becomes empty, while the trailing blank of a real name above is
    // kept. The same g3 is reused, so the old name must be overwritten too.
    source.m_sMotorTypeName = "   ";
    GetGraph2Data(source, g3, xDiv, "");
    EXPECT_EQ(g3.MotorTypeName(), "");
}

TEST_F(TorqueTakeOverTest, HistoryItemOnShowIsCopied) {
    FakeGraph2Window source;
    clsGraph2& g2 = *source.m_clsGraph2;
    test::RecordingWindow view;
    Fill(g2, 20);
    // Stores the ramp as a history record before the live arrays are overwritten with 1000 + i.
    g2.Add_HistData();
    // A newer record on the live arrays; the older one shown from the history.
    for (int i = 0; i < 20; ++i) g2.SetACh(0, i, 1000 + i);
    g2.Add_HistData();
    g2.SetHistCurrent(1);
    g2.Show_HistData(1, view, 1);
    clsGraph3 g3;
    std::string xDiv = "500";
    GetGraph2Data(source, g3, xDiv, "");
    // At sample 5 the older record holds 5 * 2 = 10 and the live array 1005. The two checks
    // together prove that the copy came from the record on show and not from the live arrays.
    EXPECT_EQ(g3.ACh(0, 5), g2.AChHist(0, 5));
    EXPECT_NE(g3.ACh(0, 5), g2.ACh(0, 5));
}

TEST_F(TorqueTakeOverTest, HorizontalScaleTextThatIsNoPositiveNumberBecomesOne) {
    for (const char* text : {"0", "", "abc", "-20"}) {
        FakeGraph2Window source;
        Fill(*source.m_clsGraph2, 4);
        clsGraph3 g3;
        std::string xDiv = text;
        GetGraph2Data(source, g3, xDiv, "");
        // Both places must agree: the caller's text is replaced by 1 and the graph gets the same
        // number, so a later division by the scale has no zero or negative divisor.
        EXPECT_EQ(xDiv, "1") << text;
        EXPECT_EQ(g3.TimeDiv(), 1) << text;
    }
}

// ---- the motor table

class MotorTableTest : public test::TwrFixture {
protected:
    std::string Table(const std::string& content) {
        // A second call overwrites the file of the first, so a test sees just the rows it passed
        // last.
        const std::string path = (tempDir / "MOTTRQ.DAT").string();
        // Binary mode keeps the CR LF of the rows as written. The temporary stream closes at the
        // end of the statement, so the content is on disk before the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // The name is written as given, so quotes or blanks in it are part of the test. The field
    // count includes the name: 20 means the name and 19 values.
    static std::string Row(const std::string& name, double maxCurrent = 300, const std::string& flag = "0",
                           int fields = 20) {
        std::string row = name;
        const std::string values[19] = {"0.4",  "2.6",  std::to_string(maxCurrent),
                                        "1.1",  "3000", "5000",
                                        "1.27", "3.8",  "0.9",
                                        "1.9",  "3500", "0",
                                        "0",    "0",    "0",
                                        "0",    "2.1",  "4200",
                                        flag};
        // With 19 fields the last value, the flag, is dropped. More than 20 would read past the
        // end of the array.
        for (int i = 1; i < fields; ++i) row += "," + values[i - 1];
        return row + "\r\n";
    }
    clsGraph3 g;
};

TEST_F(MotorTableTest, SearchRulesAsOneTable) {
    struct Case {
        const char* what;
        std::string content, name;
        std::int16_t type;
        MotorTableResult result;
        double maxCurrent;
    };
    // Names are compared exactly once the quotes are off: blanks count on both sides, and of two
    // equal names the first row wins. For type 22 MT-PA05 is looked up as MT-PB05, which gives 250
    // and not 150; type 20 makes no such change. A row whose name matches still counts as not
    // found when it has too few fields or a number out of range, such as a flag of 40000 above the
    // 16-bit limit of 32767.
    const Case cases[] = {
        {"quoted name", Row("\"VM-F40K\"", 310), "VM-F40K", 20, MotorTableResult::Found, 310},
        {"unquoted name", Row("VM-F40K", 320), "VM-F40K", 20, MotorTableResult::Found, 320},
        {"trailing blanks in the recording", Row("\"VM-F40K\""), "VM-F40K  ", 20, MotorTableResult::NotFound, 0},
        {"blank inside the quotes", Row("\"VM-F40K \""), "VM-F40K", 20, MotorTableResult::NotFound, 0},
        {"two rows of one name", Row("\"A1\"", 111) + Row("\"A1\"", 222), "A1", 20, MotorTableResult::Found, 111},
        {"type 22 MT-PA under MT-PB", Row("\"MT-PA05\"", 150) + Row("\"MT-PB05\"", 250), "MT-PA05", 22,
         MotorTableResult::Found, 250},
        {"type 20 MT-PA its own row", Row("\"MT-PB05\"", 250) + Row("\"MT-PA05\"", 150), "MT-PA05", 20,
         MotorTableResult::Found, 150},
        {"type 20 MT-PA without its own row", Row("\"MT-PB05\"", 250), "MT-PA05", 20, MotorTableResult::NotFound, 0},
        {"blank line before the row", Row("\"X\"") + "\r\n" + Row("\"VM\"", 333), "VM", 20, MotorTableResult::Found,
         333},
        {"row of 19 fields", Row("\"VM\"", 300, "0", 19), "VM", 20, MotorTableResult::NotFound, 0},
        {"flag beyond 16 bits", Row("\"VM\"", 300, "40000"), "VM", 20, MotorTableResult::NotFound, 0},
        {"number beyond a double", Row("\"VM\"", 300, "1e999"), "VM", 20, MotorTableResult::NotFound, 0},
        {"empty name", Row("\"X\"") + Row("", 444), "", 20, MotorTableResult::Found, 444},
        {"empty file", "", "VM", 20, MotorTableResult::NotFound, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Table(c.content);
        g.SetMotorTypeName(c.name);
        // The 999 and the 9 below stand for values of an earlier load. Without them a failed
        // search that left the members alone could pass unnoticed.
        g.SetMaxCurrent(999);
        g.SetMaxRevMaxTorq100(9);
        EXPECT_EQ(LoadMotTrq(g, path, c.type), c.result);
        EXPECT_EQ(g.MaxCurrent(), c.maxCurrent);
        if (c.result == MotorTableResult::NotFound) {
            // Every value reset, nothing of a half-read row.
            EXPECT_EQ(g.RatedRev(), 3000);
            EXPECT_EQ(g.MaxRev(), 0);
            EXPECT_EQ(g.MaxRevMaxTorq100(), 0);
            EXPECT_EQ(g.Flg400(), 0);
            EXPECT_EQ(MotorLabelText(c.result, c.name, "old"), "----");
        }
    }
}

TEST_F(MotorTableTest, RowFieldsGoToTheirMembers) {
    g.SetMotorTypeName("VM");
    // An assertion that stops the test, since the field checks below mean nothing if the row was
    // not taken.
    ASSERT_EQ(LoadMotTrq(g, Table(Row("\"VM\"", 300, "1.5")), 20), MotorTableResult::Found);
    EXPECT_DOUBLE_EQ(g.OutputVal(), 0.4);
    EXPECT_DOUBLE_EQ(g.RateCurrent(), 2.6);
    EXPECT_DOUBLE_EQ(g.NoLoadCurrent(), 1.1);
    EXPECT_EQ(g.RatedRev(), 3000);
    EXPECT_EQ(g.MaxRev(), 5000);
    EXPECT_DOUBLE_EQ(g.RatedTorq(), 1.27);
    EXPECT_DOUBLE_EQ(g.MaxTorq(), 3.8);
    EXPECT_DOUBLE_EQ(g.MaxRevRatedTorq(), 0.9);
    EXPECT_DOUBLE_EQ(g.MaxRevMaxTorq(), 1.9);
    EXPECT_EQ(g.BendedRev(), 3500);
    // Five columns of 0 lie between the 3500 and this 2.1. A reader that went on directly after
    // 3500 would deliver 0 here.
    EXPECT_DOUBLE_EQ(g.MaxRevMaxTorq100(), 2.1);
    EXPECT_EQ(g.BendedRev100(), 4200);
    EXPECT_EQ(g.Flg400(), 2);  // 1.5 rounds to the even 2
    // The label puts one blank in front of a name that was found.
    EXPECT_EQ(MotorLabelText(MotorTableResult::Found, "VM", "old"), " VM");
}

TEST_F(MotorTableTest, MissingFileResetsValuesAndKeepsTheLabel) {
    // A leftover speed shows that a missing file also clears the values, although the label stays
    // as it was.
    g.SetMaxRev(4000);
    g.SetMotorTypeName("VM");
    EXPECT_EQ(LoadMotTrq(g, (tempDir / "none.DAT").string(), 20), MotorTableResult::NoFile);
    EXPECT_EQ(g.MaxRev(), 0);
    // The rated speed resets to 3000 and not to 0, as it does after a failed search.
    EXPECT_EQ(g.RatedRev(), 3000);
    // A missing file keeps the old label, whereas a name missing from an existing file gives four
    // dashes.
    EXPECT_EQ(MotorLabelText(MotorTableResult::NoFile, "VM", "old"), "old");
}

TEST(TorqueLegend, NotesByTypeFlagAndExtraSegment) {
    using Row = std::tuple<std::int16_t, const char*, std::int16_t, bool, int, int, int>;
    // The columns are type, name, flag and extra segment, then the expected numbers for label2,
    // lblTan and label4. In type 20 with flag 1 the extra segment changes label2 from 149 to 150
    // and adds 148 in label4. Type 22 accepts the name with blanks around it.
    const Row rows[] = {
        {22, " MT-PA07 ", 1, true, 146, 0, 0}, {22, "MT-PB07", 0, false, 146, 0, 0},
        {22, "MT-PA05", 1, true, 145, 0, 0},   {22, "MT-PA05", 1, false, 144, 0, 0},
        {24, "VM", 1, true, 152, 151, 0},      {20, "VM", 1, true, 150, 147, 148},
        {20, "VM", 1, false, 149, 147, 0},     {20, "VM", 0, true, 143, 0, 0},
        {20, "MT-PA07", 0, false, 132, 0, 0},
    };
    for (const auto& [type, name, flag, extra, label2, tan, label4] : rows) {
        const LegendNotes n = ChooseLegendNotes(type, name, flag, extra);
        EXPECT_EQ(n.label2, label2) << type << name << flag << extra;
        EXPECT_EQ(n.lblTan, tan) << type << name << flag << extra;
        EXPECT_EQ(n.label4, label4) << type << name << flag << extra;
    }
}

TEST(TorqueScroll, SamplesOnTheCursorScrollBars) {
    // 30000 samples fit the scroll bar's range up to 32767, so position and sample are the same
    // number.
    EXPECT_EQ(ScrollRatio(30000), 1);
    EXPECT_EQ(ScrollValue(29999, ScrollRatio(30000)), 29999);
    const double r = ScrollRatio(100000);
    // The divisor is the last index, 99999, not the count, so that the last sample lands exactly
    // on 32767.
    EXPECT_DOUBLE_EQ(r, 32767.0 / 99999);
    EXPECT_EQ(ScrollValue(99999, r), 32767);
    // 50000 * 0.327673 = 16383.66, rounded to 16384.
    EXPECT_EQ(ScrollValue(50000, r), 16384);
    // The way back is not exact: 16384 / 0.327673 is about 50001.03, so sample 50000 returns as
    // 50001. With more than 32768 samples several of them share a position.
    EXPECT_EQ(ScrollSample(16384, r), 50001);
    // For these counts the divisor n - 1 would be -1 or 0, so the ratio has to stay 1.
    for (std::int32_t n : {0, 1}) {
        EXPECT_EQ(ScrollRatio(n), 1) << n;
        EXPECT_EQ(ScrollValue(0, ScrollRatio(n)), 0) << n;
    }
}

// ---- layout

TorqueLayout Designed() {
    // Controls that are not set here keep the initial values of TorqueLayout.
    TorqueLayout t;
    t.BtnClipboard = {651, 2, 69, 38};
    t.BtnGray = t.BtnCursor = {651, 0, 69, 38};
    t.BtnQuit = {619, 0, 101, 21};
    t.BtnYOptimaze = {2, 0, 126, 21};
    t.Shape1[1] = {2, 389, 250, 68};
    t.Shape1[2] = {4, 60, 8, 34};
    t.lblCH1 = {70, 0, 60, 14};
    t.BtnCursorLeft = {ControlBox{320, 0, 16, 16}, ControlBox{320, 0, 16, 16}};
    t.BtnCursorRight = {ControlBox{338, 0, 16, 16}, ControlBox{338, 0, 16, 16}};
    t.HScrollA = t.HScrollB = {0, 0, 116, 16};
    t.CmbYDiv0 = {6, 0, 57, 22};
    t.BtnGraphDown0 = {6, 0, 16, 16};
    t.PicGraph = {60, 100, 500, 200};
    t.HScroll1 = {0, 0, 97, 17};
    for (ControlBox& b : t.lblCH1Zero) b.height = 13;
    for (ControlBox& b : t.lblMsec) b.width = 60, b.height = 13;
    t.lblTan = t.lblRen = t.Label4 = {0, 0, 240, 14};
    // The width of 40.4 is deliberate input for the rounding check, which expects the placed line
    // to be 40 wide.
    t.LineTan = {0, 19, 40.4, 19};
    t.CmbXDiv = {0, 0, 89, 22};
    t.lblMsDev = {0, 0, 50, 14};
    t.lblMsg = {0, 0, 300, 16};
    t.Label1 = {ControlBox{0, 0, 190, 14}, ControlBox{0, 0, 190, 14}};
    t.Label2 = {ControlBox{0, 0, 250, 13}, ControlBox{0, 0, 350, 13}};
    t.fraCursor1 = {0, 0, 330, 88};
    return t;
}

TEST(TorqueLayoutRules, PlacesAtTwoSizes) {
    // Expectations are written in terms of sw and sh, so one set of checks covers both sizes and a
    // position that fails to follow the window shows up at one of them.
    for (const auto& [sw, sh] : {std::pair{722.0, 470.0}, std::pair{1003.0, 701.0}}) {
        SCOPED_TRACE(sw);
        const TorqueLayout t = LayOutTorqueWindow(Designed(), sw, sh, 4);
        // Right-hand column and bottom row.
        EXPECT_EQ(t.BtnClipboard.left, sw - 71);
        EXPECT_EQ(t.BtnGray.top, 42);
        EXPECT_EQ(t.BtnCursor.top, 82);
        EXPECT_EQ(t.BtnQuit.top, sh - 23);
        EXPECT_EQ(t.BtnQuit.left, sw - 103);
        EXPECT_EQ(t.Shape1[1].top, sh - 23 - 70);
        // The fractional offsets of the channel labels.
        EXPECT_DOUBLE_EQ(t.lblCH1.top, sh - 93 + 7.871);
        EXPECT_DOUBLE_EQ(t.LblCh0.top, sh - 93 + 24);
        EXPECT_DOUBLE_EQ(t.HScrollB.top, t.lblCH1.top + 16);
        EXPECT_EQ(t.HScrollA.left, 338);
        EXPECT_DOUBLE_EQ(t.lblCursorB.top, t.lblCH1.top + 18);
        EXPECT_DOUBLE_EQ(t.CmbXDiv.top, t.lblCH1.top + 8);
        // The bottom row is built from right to left, a control's width plus a gap of 5 at a time:
        // at sw 722 the quit button is at 619, this label at 619 - 50 - 5 = 564 and the combo box
        // at 564 - 89 - 5 = 470.
        EXPECT_EQ(t.lblMsDev.left, sw - 103 - 55);
        EXPECT_EQ(t.CmbXDiv.left, sw - 103 - 55 - 94);
        // The graph stretches, its scroll bar level with its bottom edge.
        const double graphH = (sh - 93) - 18 - 100 - 10;
        // At sh 470 the box below starts at 377, which leaves 377 - 18 - 100 - 10 = 249; at sh 701
        // it is 480.
        EXPECT_EQ(t.PicGraph.height, graphH);
        EXPECT_EQ(t.HScroll1.left, sw - 99);
        // The graph ends 2 before the scroll bar: at sw 722 the bar starts at 623 and the width is
        // 623 - 60 - 2 = 561.
        EXPECT_EQ(t.PicGraph.width, sw - 99 - 62);
        EXPECT_EQ(t.HScroll1.top + t.HScroll1.height, t.PicGraph.top + t.PicGraph.height);
        EXPECT_EQ(t.PicScale.height, graphH + 20);
        // Scale ticks rounded half to even on the inner height.
        const double inner = graphH - 4;
        // At sh 470 the inner height is 245, so tick 2 falls on 34.5 and goes to 34, and tick 4 on
        // 83.5 goes to 84. Rounding halves up would fail at tick 2.
        for (int i = 1; i <= 11; ++i) EXPECT_EQ(t.linCh1[i].y1, std::nearbyint((i - 1) * inner / 10 + 10)) << i;
        // Element 0 is not a tick, which is why the loop starts at 1; its lower end has to meet
        // the last tick.
        EXPECT_EQ(t.linCh1[0].y2, t.linCh1[11].y1);
        // Half of the label's height of 13, so the label is centred on its tick.
        EXPECT_EQ(t.lblCH1Zero[10].top, t.linCh1[11].y1 - 6.5);
        for (int i = 0; i <= 10; ++i) EXPECT_EQ(t.LineH1[i].x1, std::nearbyint(i * t.PicGraph.width / 10 + 60)) << i;
        // Half of the label's width of 60, so it is centred on the graph's right edge.
        EXPECT_EQ(t.lblMsec[1].left, t.PicGraph.width + 60 - 30);
        // The legend follows the right edge.
        EXPECT_EQ(t.lblTan.left, sw - 71 - 250);
        EXPECT_EQ(t.Label4.top, 37);
        EXPECT_EQ(t.lblRen.top, 62);
        EXPECT_EQ(t.LineTan.x2 - t.LineTan.x1, 40);
        EXPECT_EQ(t.LineTan.x1, sw - 321 - 60);
        EXPECT_EQ(t.LineRen.y1, 69);
        EXPECT_EQ(t.fraCursor1.left, sw - 380);
        EXPECT_EQ(t.Label2[1].top, t.Shape1[1].top + 68 - 15 + 13);
        EXPECT_EQ(t.Label1[1].top, 80);
    }
}

}  // namespace
