// The torque characteristic window's data, without Qt: the copy of the graph window's record into
// the torque graph, the motor table MOTTRQ.DAT, the legend notes, the mapping of samples onto the
// cursor scroll bars and the window's layout rules. The window applies what these return.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graph/graph_view.h"
#include "graph/graph_window.h"

namespace twr::graph {

class clsGraph3;

// The captions GetGraph2Data gives the torque window (index 0 speed, 1 torque).
struct TorqueCaptions {
    ColouredCaption lblCH1, lblCH2;
    std::array<ColouredCaption, 2> lblCHJK, LblCh;
    std::string lblFileName, lblHardName, lblHardName2;
    std::string CmbYDiv0;  // the Y-scale text of the torque channel
};

// Copies the graph window's record on show (the history item while one is shown) into `graph`:
// samples of CH1 and CH2, the torque scale and signals, the colours, the horizontal scale from
// `xDivText` (a text that is no number above 0 becomes "1"), the speed extent and the motor type
// name. `signalSuffix` (text 121) goes under each signal name. Returns the captions to show.
TorqueCaptions GetGraph2Data(const Graph2Window& source, clsGraph3& graph, std::string& xDivText,
                             const std::string& signalSuffix);

// How the motor table was read.
enum class MotorTableResult {
    NoFile,    // no table: the values reset, the label keeps its text
    Found,     // the motor's row stored
    NotFound,  // no complete row of the motor: the values reset
};
// The name the table is searched for: an MT-PA motor of amplifier type 22 under its MT-PB row,
// else the name as stored.
std::string MotorSearchName(const std::string& motorTypeName, std::int16_t amplifierType);
// Resets the motor values of `graph` (all 0, RatedRev 3000), then stores the first row of the
// table at `path` named as the search name. A blank line, a row of fewer than 20 fields, a flag
// that does not fit 16 bits or a read error count as no row of that name; the values stay reset.
MotorTableResult LoadMotTrq(clsGraph3& graph, const std::string& path, std::int16_t amplifierType);
// The motor label Label1(1) after a read: " " + name, "----", or `current` when there was no table.
std::string MotorLabelText(MotorTableResult result, const std::string& motorTypeName, const std::string& current);

// Legend notes: the screen-text numbers for Label2(1), lblTan and Label4 (0: unchanged).
struct LegendNotes {
    int label2 = 0;
    int lblTan = 0;
    int label4 = 0;
};
// extra: the motor has the additional short-time limit.
LegendNotes ChooseLegendNotes(std::int16_t amplifierType, const std::string& motorTypeName, std::int16_t flg400,
                              bool extra);
// The motor has the additional short-time limit (MaxRevMaxTorq100 or BendedRev100 not 0).
bool HasExtraSegment(const clsGraph3& graph);

// The cursor scroll bars run 0..32767 at most: scroll value = sample x ratio. A record of one
// sample or none gives ratio 1.
double ScrollRatio(std::int32_t buffSize);
// A sample index or count on a scroll bar (rounded half to even; VbError 6 beyond 16 bits).
std::int16_t ScrollValue(double sample, double ratio);
// The sample of a scroll value (rounded half to even).
std::int32_t ScrollSample(std::int32_t value, double ratio);

// ---- layout

// A line's end points in pixels.
struct LinePlace {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The places the layout reads and sets, in pixels of the window's client area (PicScale's
// ticks and labels in PicScale's coordinates, lblMsg in PicGraph's).
struct TorqueLayout {
    ControlBox BtnClipboard, BtnGray, BtnCursor, BtnQuit, BtnYOptimaze;
    std::array<ControlBox, 3> Shape1;  // 1 and 2 used
    ControlBox lblClick0, lblCH1, lblCHJK0, LblCh0;
    std::array<ControlBox, 2> BtnCursorLeft, BtnCursorRight;
    ControlBox lblCursorA, lblCursorB, HScrollA, HScrollB;
    ControlBox CmbYDiv0, LblChScl0, BtnGraphDown0, PicGraph, HScroll1, PicScale;
    double picGraphInnerHeight = 0;  // PicGraph's inner height (its outer height less the border)
    std::array<LinePlace, 12> linCh1;
    std::array<ControlBox, 11> lblCH1Zero;
    std::array<ControlBox, 3> lblMsec;
    ControlBox lblMsecUnit;
    LinePlace LineH;
    std::array<LinePlace, 11> LineH1;
    ControlBox lblTan, lblRen, Label4;
    LinePlace LineTan, LineRen, Line3;
    ControlBox CmbXDiv, lblMsDev, lblMsg;
    std::array<ControlBox, 2> Label1, Label2;
    ControlBox fraCursor1;
};
// The places for a client area of sw x sh pixels, from the places `now` holds (the designed
// sizes, and the places that stay); the rules run top to bottom, each on the ones before it.
// `borderHeight`: PicGraph's outer height less its inner height.
TorqueLayout LayOutTorqueWindow(const TorqueLayout& now, double sw, double sh, double borderHeight);

}  // namespace twr::graph
