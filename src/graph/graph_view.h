// What the graph class reads and sets of the windows it is bound to. The graph window (and the
// machine-simulation graph window, and the print layout window) implement these; the class never
// names a concrete window, so tests bind a fake one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graph/draw_surface.h"
#include "graph/graph_file.h"
#include "platform/forms/picture.h"

namespace twr::graph {

class clsGraph2;

// A control's place and size in pixels of its container.
struct ControlBox {
    double left = 0, top = 0, width = 0, height = 0;
};

// The controls of a window found by their names and indexes (index -1 for a control that is not
// in an array): what printing copies from the screen windows onto the page. Every member raises
// VbError 9 for a control the window does not have, or one of a kind that lacks the member.
class NamedControls {
public:
    virtual ~NamedControls() = default;
    // The caption of a label, frame, option or button, or the text of a list or text box.
    virtual std::string Caption(const std::string& name, int index = -1) const = 0;
    virtual void SetCaption(const std::string& name, int index, const std::string& text) = 0;
    // The selected state of an option button.
    virtual bool Value(const std::string& name, int index = -1) const = 0;
    virtual void SetValue(const std::string& name, int index, bool value) = 0;
    virtual bool Visible(const std::string& name, int index = -1) const = 0;
    virtual void SetVisible(const std::string& name, int index, bool visible) = 0;
    virtual ControlBox Box(const std::string& name, int index = -1) const = 0;
    virtual void SetLeft(const std::string& name, int index, double left) = 0;
    virtual void SetTop(const std::string& name, int index, double top) = 0;
    // The end points of a line control, in pixels of its container.
    virtual void LinePoints(const std::string& name, int index, double& x1, double& y1, double& x2,
                            double& y2) const = 0;
    virtual void SetLinePoints(const std::string& name, int index, double x1, double y1, double x2, double y2) = 0;
    // The picture of a picture box or button.
    virtual forms::Picture Picture(const std::string& name, int index = -1) const = 0;
    virtual void SetPicture(const std::string& name, int index, const forms::Picture& picture) = 0;
};

// The channel-name labels that gray display recolours (index: analog channel 0..2 or digital
// channel 0..3).
enum class ChannelLabel {
    lblCH,       // lblCH1, lblCH2, lblCH3 (index 0..2)
    LblCh,       // LblCh(0..2)
    LblDigital,  // LblDigital(0..3)
    lblCHJK,     // lblCHJK(0..2)
    LblDigJK,    // LblDigJK(0..3)
};

// The legend lines of the torque characteristic drawing.
enum class TorqueLegendLine {
    Line3,    // the additional short-time limit
    LineTan,  // the short-time region
    LineRen,  // the continuous region
};

// A window the graph draws on: the graph window, the machine-simulation graph window or the print
// layout window. The pictures are required; every other member defaults to "no such control".
class GraphWindowView {
public:
    virtual ~GraphWindowView() = default;

    // The graph area (ten by ten divisions) and the scale strip beside it.
    virtual DrawSurface& PicGraph() = 0;
    virtual DrawSurface& PicScale() = 0;

    // Y-scale entries CmbYDiv(0..2): text and whether the entry is enabled.
    virtual std::string CmbYDivText(int /*ch*/) const { return {}; }
    virtual bool CmbYDivEnabled(int /*ch*/) const { return false; }
    virtual void SetCmbYDivText(int /*ch*/, const std::string& /*text*/) {}
    // Fast-sampling time base CmbXDivUsb: its text and its first list item.
    virtual std::string CmbXDivUsbText() const { return {}; }
    virtual std::string CmbXDivUsbFirstItem() const { return {}; }

    // Trigger mark lblTriggrPos, positioned in PicGraph's units.
    virtual double TriggerMarkWidth() const { return 0; }
    virtual void SetTriggerMarkLeft(double /*left*/) {}
    virtual void SetTriggerMarkVisible(bool /*visible*/) {}
    // Sampling period label lblSampling(2).
    virtual void SetSamplingCaption(const std::string& /*caption*/) {}

    // Tick label k (0..10, 0 at the top) of analog channel ch: lblCH1Zero(k), lblCH2Zero(k),
    // lblCH3Zero(k); and tick line n (1..11) linCh1(n), linCh2(n), linCh3(n).
    virtual void SetTickCaption(int /*ch*/, int /*k*/, const std::string& /*caption*/) {}
    virtual void SetTickBold(int /*ch*/, int /*k*/, bool /*bold*/) {}
    virtual void SetTickLineColor(int /*ch*/, int /*n*/, VbColor /*color*/) {}

    // Text colour of a channel-name label.
    virtual void SetChannelLabelColor(ChannelLabel /*label*/, int /*index*/, VbColor /*color*/) {}

    // The clipboard and gray-display buttons BtnClipboard and BtnGray.
    virtual void SetBtnClipboardEnabled(bool /*enabled*/) {}
    virtual void SetBtnGrayEnabled(bool /*enabled*/) {}

    // The legend line linCh(ch) beside a channel caption of the print layout window: false when
    // the window has none. Printing draws each analog trace with its legend line's pen.
    virtual bool LegendLine(int /*ch*/, VbColor& /*color*/, int& /*width*/) const { return false; }

    // The legend lines of the torque characteristic window and its print layout: Line3 (the
    // additional short-time limit), LineTan (the short-time region), LineRen (the continuous
    // region). Their border colour, width in pixels and style (solid or dotted) are set one by
    // one: a drawing mode sets only some of them.
    virtual void SetLegendLineColor(TorqueLegendLine /*line*/, VbColor /*color*/) {}
    virtual void SetLegendLineWidth(TorqueLegendLine /*line*/, int /*width*/) {}
    virtual void SetLegendLineDotted(TorqueLegendLine /*line*/, bool /*dotted*/) {}

    // ---- graph files ----
    // The window's texts stored with a record (captions, axis labels, names, Y-scale captions and
    // lists, motor type, sampling period).
    virtual void ReadGraphFileTexts(GraphFileTexts& /*texts*/) const {}
    // A loaded record's texts shown: names, captions, the axis labels the file holds, the motor
    // type; channel 3 shown as not in use for a two-channel file.
    virtual void ShowGraphFileTexts(const GraphFileRecord& /*record*/) {}
    // The file-name label lblFileName.
    virtual std::string FileNameCaption() const { return {}; }
    virtual void SetFileNameCaption(const std::string& /*caption*/) {}
    // The Y-scale list of channel ch after a load: emptied; in use, the caption, the choices and
    // the first choice as its text, the list and the channel's up/down buttons enabled; else the
    // list and buttons disabled and the caption empty.
    virtual void ShowLoadedYScale(int /*ch*/, bool /*inUse*/, const std::string& /*caption*/,
                                  const std::vector<std::string>& /*choices*/) {}
    // The digital group's up/down buttons.
    virtual void SetDigitalGroupButtons(bool /*enabled*/) {}
    // The offset box of channel ch: the value and enabled when in use, else disabled.
    virtual void ShowLoadedOffset(int /*ch*/, bool /*inUse*/, std::int16_t /*value*/) {}
    // The buttons that work on data held (Y optimisation, tuning values, cursors).
    virtual void EnableLoadedDataButtons() {}
    // The loaded record handed to the frequency analysis.
    virtual void HandLoadedRecordToFft(const clsGraph2& /*graph*/) {}
    // The history buttons by the history held.
    virtual void LoadedHistoryButtons() {}

    // The window's controls by name, for printing (nullptr: the window offers none).
    virtual NamedControls* ControlsByName() { return nullptr; }
};

// The print layout window of a graph: a page that is never shown. Load gives a fresh page (its
// controls at their design places), Unload releases it; between the two it is a window the graph
// draws on, and its controls are filled by name.
class GraphPrintView : public GraphWindowView {
public:
    virtual void Load() = 0;
    virtual void Unload() = 0;
    // The page height in twips.
    virtual void SetPageHeight(int twips) = 0;
    // The drawings become part of the pictures (PicGraph and PicScale keep what was drawn).
    virtual void KeepDrawings() = 0;
    // Prints the page as one page on the program's current printer; a failure raises VbError 482.
    virtual void PrintPage() = 0;
};

// What a cursor read-out window reads and calls of the graph window it serves: the graph
// window, or the machine simulation's graph window.
class GraphCursorOwner {
public:
    virtual ~GraphCursorOwner() = default;
    // The owner's graph object (m_clsGraph2).
    virtual clsGraph2& Graph() = 0;
    // Caption of the time label lblmsec(i): 2 the left edge of the time axis, 1 the right edge.
    virtual std::string TimeLabelCaption(int i) const = 0;
    // The graph picture PicGraph: outer width, inner width and inner height, in pixels.
    virtual double GraphWidth() const = 0;
    virtual double GraphScaleWidth() const = 0;
    virtual double GraphScaleHeight() const = 0;
    virtual void BtnCursor_Click() = 0;
    virtual void CursorH() = 0;
    virtual void CursorV() = 0;
    virtual void CursorHMove(std::int16_t index, float step) = 0;
};

// The cursor read-out window.
class GraphCursorView {
public:
    virtual ~GraphCursorView() = default;
    // Recomputes the read-outs from the bound graph (mode 2 after a Y-scale or zero-line change).
    virtual void CursorRecalc(std::int16_t mode) = 0;
    // The window's controls by name, for printing (nullptr: the window offers none).
    virtual NamedControls* ControlsByName() { return nullptr; }
};

}  // namespace twr::graph
