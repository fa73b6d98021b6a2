/*
 * Builds the graph window and gives the graph object access to its controls. The constructor
 * creates the controls, wraps the two drawing areas in surfaces, connects events to handlers,
 * places everything at the design size and finally makes the cursor marks and the capture panel;
 * each step relies on those before it. After that the graph object reads and sets captions,
 * colours, tick marks and buttons through small accessors that take a channel and an index, so it
 * never handles a control directly. The control arrays are shared by layout, accessors and file
 * loading, so the meaning of an index has to stay the same in all of them.
 */
#include "graph/gui/graph2_frm.h"

#include <QMdiArea>
#include <QWidget>
#include <cmath>

#include "app/app_state.h"
#include "app/command_table.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/gui/label_color.h"
#include "graph/gui/scroll_bar_color.h"
#include "graph/signal_tables.h"
#include "graph/time_base.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"

namespace twr::graph {

namespace {

// The design size includes the window's frame: PlaceControls takes off 8 and 30 and lays out a
// client area of 727 by 470.
constexpr int kDesignWidth = 735;  // pixels
constexpr int kDesignHeight = 500;
// Rounds after the conversion, not before, so that half pixels in the layout such as 47.5 are not
// lost. With 15 twips to a pixel, 47.5 gives 712.5 and so 713.
int Graph2Tw(double pixels) { return static_cast<int>(std::lround(pixels * forms::kTwipsPerPixel)); }

// Takes pixels. A negative width or height means that the control keeps its present size on that
// side, so a call can give a position alone.
void Graph2Place(forms::Control& c, double left, double top, double width = -1, double height = -1) {
    c.Move(Graph2Tw(left), Graph2Tw(top), width < 0 ? c.Width() : Graph2Tw(width),
           height < 0 ? c.Height() : Graph2Tw(height));
}

template <class T, class... A>
std::unique_ptr<T> Graph2Make(forms::Form& f, const char* name, int index, A&&... a) {
    // An index of -1 is passed for a control that stands alone, 0 and up for an element of a
    // control array. Further arguments go to the control's constructor unchanged, such as the
    // widget it lies in.
    return std::make_unique<T>(f, name, index, std::forward<A>(a)...);
}

}  // namespace

// ---------------------------------------------------------------- the window's controls

graph2_frm::graph2_frm() : forms::Form("graph2_frm", forms::FormKind::MdiChild) {
    using namespace forms;
    Form& f = *this;
    for (int i = 0; i < 5; ++i) Shape1[i] = Graph2Make<ShapeControl>(f, "Shape1", i);
    PicGraphBox = Graph2Make<PictureBox>(f, "PicGraph", -1);
    PicScaleBox = Graph2Make<PictureBox>(f, "PicScale", -1);
    picTrigger = Graph2Make<PictureBox>(f, "picTrigger", -1);
    picTrig = Graph2Make<PictureBox>(f, "picTrig", -1);
    // The cursor strips have to be there before PlaceControls runs, since it moves PicCursorH and
    // PicCursorV.
    m_Cursors.CreateStrips(f);
    lblCH1 = Graph2Make<Label>(f, "lblCH1", -1);
    lblCH2 = Graph2Make<Label>(f, "lblCH2", -1);
    lblCH3 = Graph2Make<Label>(f, "lblCH3", -1);
    for (int i = 0; i < 3; ++i) {
        LblCh[i] = Graph2Make<Label>(f, "LblCh", i);
        lblCHJK[i] = Graph2Make<Label>(f, "lblCHJK", i);
        lblChBar[i] = Graph2Make<Label>(f, "lblChBar", i);
        LblChScl[i] = Graph2Make<Label>(f, "LblChScl", i);
        linChBar[i] = Graph2Make<LineShape>(f, "linChBar", i);
        txtOffset[i] = Graph2Make<TextBox>(f, "txtOffset", i);
        CmbYDiv[i] = Graph2Make<ComboBox>(f, "CmbYDiv", i, nullptr, 0);
        lblTrig[i] = Graph2Make<Label>(f, "lblTrig", i);
        lblFile[i] = Graph2Make<Label>(f, "lblFile", i);
        lblSampling[i] = Graph2Make<Label>(f, "lblSampling", i);
    }
    for (int i = 0; i < 4; ++i) {
        BtnGraphUp[i] = Graph2Make<CommandButton>(f, "BtnGraphUp", i);
        BtnGraphDown[i] = Graph2Make<CommandButton>(f, "BtnGraphDown", i);
        LblDigital[i] = Graph2Make<Label>(f, "LblDigital", i);
        LblDigJK[i] = Graph2Make<Label>(f, "LblDigJK", i);
        lblClick[i] = Graph2Make<Label>(f, "lblClick", i);
    }
    lblDig = Graph2Make<Label>(f, "lblDig", -1);
    LblTrgJK = Graph2Make<Label>(f, "LblTrgJK", -1);
    lblFileName = Graph2Make<Label>(f, "lblFileName", -1);
    lblHardName2 = Graph2Make<Label>(f, "lblHardName2", -1);
    txtHardName = Graph2Make<TextBox>(f, "txtHardName", -1);
    Line1 = Graph2Make<LineShape>(f, "Line1", -1);
    Line2 = Graph2Make<LineShape>(f, "Line2", -1);
    lblHistory = Graph2Make<Label>(f, "lblHistory", -1);
    lblTimes = Graph2Make<Label>(f, "lblTimes", -1);
    txtHistory = Graph2Make<TextBox>(f, "txtHistory", -1);
    for (int i = 0; i < 2; ++i) {
        btnPrevious[i] = Graph2Make<CommandButton>(f, "btnPrevious", i);
        CmbXDiv[i] = Graph2Make<ComboBox>(f, "CmbXDiv", i, nullptr, 0);
    }
    // The trigger mark lies in the strip above the graph, which starts where the graph starts: the
    // drawing places it in the graph's own units.
    lblTriggrPos = Graph2Make<Label>(f, "lblTriggrPos", -1, picTrigger->Widget());
    // As a child of the graph picture the message is placed from the picture's corner, so its
    // position of 10, 10 lies inside the graph. PicGraphBox must already exist for this.
    lblMsg = Graph2Make<Label>(f, "lblMsg", -1, PicGraphBox->Widget());
    BtnWave = Graph2Make<CommandButton>(f, "BtnWave", -1);
    BtnTrigger = Graph2Make<CommandButton>(f, "BtnTrigger", -1);
    CmbTrMode = Graph2Make<ComboBox>(f, "CmbTrMode", -1, nullptr, 2);
    BtnStart = Graph2Make<CommandButton>(f, "BtnStart", -1);
    BtnStop = Graph2Make<CommandButton>(f, "BtnStop", -1);
    BtnCursor = Graph2Make<CommandButton>(f, "BtnCursor", -1);
    BtnQuit = Graph2Make<CommandButton>(f, "BtnQuit", -1);
    BtnYOptimaze = Graph2Make<CommandButton>(f, "BtnYOptimaze", -1);
    BtnTune = Graph2Make<CommandButton>(f, "BtnTune", -1);
    BtnTuning = Graph2Make<CommandButton>(f, "BtnTuning", -1);
    BtnPilesup = Graph2Make<CommandButton>(f, "BtnPilesup", -1);
    BtnGray = Graph2Make<CommandButton>(f, "BtnGray", -1);
    BtnReread = Graph2Make<CommandButton>(f, "BtnReread", -1);
    BtnClipboard = Graph2Make<CommandButton>(f, "BtnClipboard", -1);
    BtnTorque = Graph2Make<CommandButton>(f, "BtnTorque", -1);
    BtnFFT = Graph2Make<CommandButton>(f, "BtnFFT", -1);
    lblOffset = Graph2Make<Label>(f, "lblOffset", -1);
    HScroll1 = Graph2Make<ScrollBar>(f, "HScroll1", -1);
    for (int i = 0; i < 12; ++i) {
        linCh1[i] = Graph2Make<LineShape>(f, "linCh1", i);
        linCh2[i] = Graph2Make<LineShape>(f, "linCh2", i);
        linCh3[i] = Graph2Make<LineShape>(f, "linCh3", i);
    }
    for (int i = 0; i < 11; ++i) {
        lblCH1Zero[i] = Graph2Make<Label>(f, "lblCH1Zero", i);
        lblCH2Zero[i] = Graph2Make<Label>(f, "lblCH2Zero", i);
        lblCH3Zero[i] = Graph2Make<Label>(f, "lblCH3Zero", i);
    }
    for (int i = 0; i < 6; ++i) {
        lblmsec[i] = Graph2Make<Label>(f, "lblmsec", i);
        LblUnit[i] = Graph2Make<Label>(f, "LblUnit", i);
    }
    lblMsecUnit = Graph2Make<Label>(f, "lblMsecUnit", -1);
    lineSampling = Graph2Make<LineShape>(f, "lineSampling", -1);
    CmbXDivUsb = Graph2Make<ComboBox>(f, "CmbXDivUsb", -1, nullptr, 2);
    lblMsDev = Graph2Make<Label>(f, "lblMsDev", -1);
    lblMsDivUsb = Graph2Make<Label>(f, "lblMsDivUsb", -1);
    // The cursor panel, shown only while a capture of the window is taken.
    fraCursor1 = Graph2Make<Frame>(f, "fraCursor1", -1);
    fraCursor2 = Graph2Make<Frame>(f, "fraCursor2", -1);
    fraCursor3 = Graph2Make<Frame>(f, "fraCursor3", -1);
    fraCursor4 = Graph2Make<Frame>(f, "fraCursor4", -1);
    fraCursor5 = Graph2Make<Frame>(f, "fraCursor5", -1);
    // The options and labels of the panel are children of their frames, so PlaceControls gives
    // their positions from the frame's corner and they move and hide with it.
    for (int i = 0; i < 2; ++i) optCursor[i] = Graph2Make<OptionButton>(f, "optCursor", i, fraCursor1->Container());
    for (int i = 0; i < 3; ++i) optCh[i] = Graph2Make<OptionButton>(f, "optCh", i, fraCursor2->Container());
    for (int i = 0; i < 3; ++i) Label1[i] = Graph2Make<Label>(f, "Label1", i, fraCursor3->Container());
    lblA = Graph2Make<Label>(f, "lblA", -1, fraCursor4->Container());
    lblB = Graph2Make<Label>(f, "lblB", -1, fraCursor4->Container());
    lblA_B = Graph2Make<Label>(f, "lblA_B", -1, fraCursor4->Container());
    lblAV = Graph2Make<Label>(f, "lblAV", -1, fraCursor5->Container());
    lblMax = Graph2Make<Label>(f, "lblMax", -1, fraCursor5->Container());
    lblMin = Graph2Make<Label>(f, "lblMin", -1, fraCursor5->Container());

    // The surfaces refer to the picture boxes and so come after them. They come before
    // CreateMarks, which is given this window: GraphWidth and the scale queries go through
    // graphSurface_.
    graphSurface_ = std::make_unique<PictureBoxSurface>(*PicGraphBox);
    scaleSurface_ = std::make_unique<PictureBoxSurface>(*PicScaleBox);

    BtnStart->Click = [this] { BtnStart_Click(); };
    BtnStop->Click = [this] { BtnStop_Click(); };
    BtnCursor->Click = [this] { BtnCursor_Click(); };
    BtnQuit->Click = [this] { Unload(); };
    BtnTune->Click = [this] { BtnTune_Click(); };
    BtnReread->Click = [this] { BtnReread_Click(); };
    // The handlers copy i. A reference to it would be left dangling once the loop ends.
    for (int i = 0; i < 4; ++i) {
        BtnGraphUp[i]->Click = [this, i] { BtnGraphUp_Click(i); };
        BtnGraphDown[i]->Click = [this, i] { BtnGraphDown_Click(i); };
    }
    for (int i = 0; i < 2; ++i) btnPrevious[i]->Click = [this, i] { btnPrevious_Click(i); };
    BtnYOptimaze->Click = [this] { BtnYOptimaze_Click(); };
    BtnGray->Click = [this] { BtnGray_Click(); };
    BtnClipboard->Click = [this] { BtnClipboard_Click(); };
    BtnTuning->Click = [this] { BtnTuning_Click(); };
    BtnTorque->Click = [this] { BtnTorque_Click(); };
    BtnFFT->Click = [this] { BtnFFT_Click(); };
    // With key preview on, the form gets key events before the control that has the focus.
    SetKeyPreview(true);
    BtnPilesup->Click = [this] { BtnPilesup_Click(); };
    CmbTrMode->Click = [this] { CmbTrMode_Click(); };
    CmbXDivUsb->Click = [this] { CmbXDivUsb_Check(); };
    // The check runs on a choice from the list and again when the box is left. The cancel argument
    // is ignored, so this handler never holds the focus in the box.
    CmbXDivUsb->Validate = [this](bool&) { CmbXDivUsb_Check(); };
    PicGraphBox->OLEDragDrop = [this](const std::vector<std::string>& paths) {
        // front() must not be called on an empty list. The path travels in the shared
        // SelectedFilePath, the same variable the File menu's open operation reads.
        if (paths.empty()) return;
        app::SelectedFilePath = paths.front();  // only the first of several dropped files
        DropGraphFile();
    };
    for (int i = 0; i < 2; ++i) {
        forms::ComboBox& box = *CmbXDiv[i];
        // A choice from the list, leaving the box and the Enter key all end in one handler.
        // Choosing an entry and then moving on runs it twice for the same text, so it has to bear
        // being repeated.
        box.Click = [this, i] { CmbXDiv_LostFocus(i); };
        box.LostFocus = [this, i] { CmbXDiv_LostFocus(i); };
        // box may be captured by reference although it is declared in the loop: it names the
        // control itself, which the window owns, and not a loop variable.
        if (i == 0) box.GotFocus = [this, &box] { SelectWhole(box); };
        box.KeyPress = [this, i](int& key) {
            key = DigitKeyFilter(key);
            // Enter (13) applies the typed text while the focus stays in the box. The key is then
            // set to 0 so that the control does not handle it as well; the test works on the
            // filtered key, so the filter has to let 13 through.
            if (key == 13) {
                key = 0;
                CmbXDiv_LostFocus(i);
            }
        };
    }
    for (int i = 0; i < 3; ++i) {
        forms::ComboBox& box = *CmbYDiv[i];
        box.Click = [this, i] { CmbYDiv_LostFocus(i); };
        box.LostFocus = [this, i] { CmbYDiv_LostFocus(i); };
        box.GotFocus = [this, &box] { SelectWhole(box); };
        box.KeyPress = [this, i](int& key) {
            key = DigitKeyFilter(key);
            if (key == 13) {
                key = 0;
                CmbYDiv_LostFocus(i);
            }
        };
    }
    // Scroll comes while the thumb is dragged and Change once the value has settled, so the
    // graph's handler follows both.
    HScroll1->Change = [this] { HScroll1_Change(); };
    HScroll1->Scroll = [this] { HScroll1_Change(); };
    WireSelectionControls();
    // Every control named in the layout is dereferenced there, so this call has to follow the
    // creation of all of them.
    PlaceControls();
    // The marks report their moves through this callback. While a history record is on display
    // each mode becomes 4: a drag sent as 1, for which the read-out would recompute nothing, then
    // recalculates from that record. The window pointer is tested at each call because the
    // read-out window may not exist.
    m_Cursors.CreateMarks(f, *PicGraphBox, *this, [this](std::int16_t mode) {
        if (m_CursorFrm) m_CursorFrm->CursorRecalc(m_clsGraph2->HistCurrent() != 0 ? 4 : mode);
    });
    CreateCaptureControls();
    EnableKeyFocus();
}

graph2_frm::~graph2_frm() {
    // The registration is cleared only if it still names this window, so destroying an old window
    // does not remove a newer one that has taken its place.
    if (LoadedGraph2Window() == this) SetGraph2Window(nullptr);
}

// The controls at their design places (pixels); the right column and the bottom rows follow
// the window's edges at its design size.
void graph2_frm::PlaceControls() {
    // Each array is indexed by channel. The panels join without gaps: three of 65 pixels end at
    // 195, the digital panel of 125 ends at 320 and the trigger panel of 116 ends at 436, where
    // the file captions begin. A changed width therefore moves every panel to its right.
    const double x0[3] = {0, 65, 130};
    // The channels do not use the panels in sequence: Shape1(0) is the trigger panel and Shape1(3)
    // the digital one, so the third channel has Shape1(4).
    const int shapeOf[3] = {1, 2, 4};
    const double headX[3] = {6, 69, 136}, nameX[3] = {2, 66, 131}, axisX[3] = {40, 101, 167};
    const double barX[3] = {40, 96, 152}, barLabelX[3] = {16, 72, 128}, upX[3] = {47.5, 102.9, 158.4};
    forms::Label* heads[3] = {lblCH1.get(), lblCH2.get(), lblCH3.get()};
    // The channel and trigger panels are dark, as the graph is, so that the channels' own colours
    // (white, green, magenta, yellow, cyan) can be read on them; their other texts are white.
    for (auto& panel : Shape1) {
        // The fill colour shows only with a solid fill, which is style 0.
        panel->SetFillStyle(0);
        panel->SetFillColor(forms::vbBlack);
    }
    for (forms::Label* l : {lblDig.get(), lblTrig[0].get(), lblTrig[1].get(), lblTrig[2].get(), LblTrgJK.get()})
        l->SetForeColor(forms::vbWhite);
    for (auto& l : lblCHJK) l->SetForeColor(forms::vbWhite);
    for (auto& l : LblDigJK) l->SetForeColor(forms::vbWhite);
    for (int i = 0; i < 3; ++i) {
        Graph2Place(*Shape1[shapeOf[i]], x0[i], 0, 65, 65);
        // 31 wide (not 34) so that a header ends before its axis label to the right.
        Graph2Place(*heads[i], headX[i], 8, 31, 14);
        Graph2Place(*LblCh[i], nameX[i], 24, 62, 45);
        Graph2Place(*lblCHJK[i], axisX[i], 8, 24, 14);
        Graph2Place(*lblChBar[i], barLabelX[i], 80, 22, 13);
        linChBar[i]->SetPoints(Graph2Tw(barX[i]), Graph2Tw(80), Graph2Tw(barX[i] + 16), Graph2Tw(80));
        Graph2Place(*BtnGraphUp[i], upX[i], 102, 16, 16);
    }
    // The click labels cover their panels exactly and have to follow them in place and size: 0 and
    // 1 the first two channels, 2 the digital group, 3 the trigger. The third channel's panel has
    // none.
    Graph2Place(*lblClick[0], 0, 0, 65, 65);
    Graph2Place(*lblClick[1], 65, 0, 65, 65);
    Graph2Place(*Shape1[3], 195, 0, 125, 65);
    Graph2Place(*lblClick[2], 195, 0, 125, 65);
    Graph2Place(*lblDig, 199, 4, 44, 14);
    const double rowY[4] = {4, 19, 33, 48};
    for (int i = 0; i < 4; ++i) {
        Graph2Place(*LblDigital[i], 247, rowY[i], 44, 14);
        Graph2Place(*LblDigJK[i], 291, rowY[i], 28, 14);
    }
    Graph2Place(*BtnGraphUp[3], 211, 24, 16, 16);
    Graph2Place(*BtnGraphDown[3], 211, 44, 16, 16);
    Graph2Place(*Shape1[0], 320, 0, 116, 65);
    Graph2Place(*lblClick[3], 320, 0, 116, 65);
    Graph2Place(*lblTrig[2], 324, 4, 80, 13);
    Graph2Place(*lblTrig[0], 324, 17, 80, 28);
    Graph2Place(*lblTrig[1], 344, 47, 60, 13);
    Graph2Place(*LblTrgJK, 407, 4, 28, 14);
    Graph2Place(*picTrig, 407, 36, 26, 26);
    const double fileY[3] = {8, 28, 48};
    // "Machine:" needs more than the 40 pixels of the other two captions at the installation's
    // font; it reaches up to the axis name beside it.
    const double fileW[3] = {40, 40, 62};
    for (int i = 0; i < 3; ++i) Graph2Place(*lblFile[i], 436, fileY[i], fileW[i], 14);
    Graph2Place(*lblFileName, 443, 8, 168, 14);
    Graph2Place(*txtHardName, 476, 24, 106, 18);
    Graph2Place(*lblHardName2, 500, 48, 100, 14);
    // The two lines underline the texts above them: the file name ends at 8 + 14 = 22, the second
    // hardware name at 48 + 14 = 62.
    Line1->SetPoints(Graph2Tw(476), Graph2Tw(22), Graph2Tw(611), Graph2Tw(22));
    Line2->SetPoints(Graph2Tw(500), Graph2Tw(62), Graph2Tw(611), Graph2Tw(62));
    Graph2Place(*lblHistory, 184, 91, 94, 14);
    Graph2Place(*txtHistory, 280, 88, 49, 18);
    Graph2Place(*lblTimes, 336, 91, 78, 14);
    // 40 wide, so that the two buttons 40 pixels apart meet without overlapping.
    Graph2Place(*btnPrevious[0], 416, 88, 40, 17);
    Graph2Place(*btnPrevious[1], 456, 88, 40, 17);
    // The left edge of 180 has to equal graphLeft below, or the trigger mark would be shifted
    // against the curves. The strip ends at 123, one pixel above the graph.
    Graph2Place(*picTrigger, 180, 112, 449, 11);
    Graph2Place(*lblTriggrPos, 0, 0, 7, 11);

    // Right column, bottom rows and the graph picture at the design size.
    const double W = kDesignWidth - 8, H = kDesignHeight - 30;  // client area of the design size
    // Gives the left position that leaves 2 pixels to the right edge: for a width of 69, 727 - 69
    // - 2 = 656. The control argument is not used, so only the width counts, which is why a call
    // may name a neighbouring button.
    auto right = [&](forms::Control&, double w) { return W - w - 2; };
    Graph2Place(*BtnWave, right(*BtnWave, 69), 124, 69, 38);
    // Stop stands in the start button's row, at the left of the channel button's column; 34 wide so
    // that it meets the start button at the right edge.
    Graph2Place(*BtnStop, right(*BtnWave, 69), 224, 34, 35);
    Graph2Place(*BtnTrigger, right(*BtnTrigger, 69), 164, 69, 33);
    Graph2Place(*CmbTrMode, right(*CmbTrMode, 69), 199, 69, 21);
    Graph2Place(*BtnStart, right(*BtnStart, 35), 224, 35, 35);
    Graph2Place(*BtnCursor, right(*BtnCursor, 71), 262, 71, 39);
    Graph2Place(*BtnPilesup, right(*BtnPilesup, 69), 0, 69, 39);
    Graph2Place(*BtnGray, right(*BtnPilesup, 69) - 71, 0, 69, 38);
    Graph2Place(*BtnReread, right(*BtnReread, 69), 41, 69, 38);
    Graph2Place(*BtnClipboard, right(*BtnReread, 69) - 71, 41, 69, 39);
    Graph2Place(*BtnTorque, right(*BtnTorque, 71), 81, 71, 38);
    Graph2Place(*BtnFFT, right(*BtnFFT, 71), 303, 71, 38);
    // 19 high, so that it ends above the time label that stands out right of the graph's corner.
    Graph2Place(*BtnTuning, right(*BtnTuning, 71), 343, 71, 19);
    Graph2Place(*BtnQuit, right(*BtnQuit, 101), H - 21 - 2, 101, 21);
    Graph2Place(*BtnYOptimaze, 2, H - 21 - 2, 126, 21);
    // The tune button shares the bottom row with the fit button, to its right.
    Graph2Place(*BtnTune, 132, H - 21 - 2, 126, 21);
    const double colX[3] = {2, 61, 120};
    for (int i = 0; i < 3; ++i) {
        // Each channel's column is stacked upward from here. With H = 470 the scale caption is at
        // 409, the offset box at 389, the division list at 365 and the down button at 347.
        const double sclTop = H - 23 - 13 - 2 - 23;
        Graph2Place(*LblChScl[i], colX[i], sclTop, 57, 13);
        Graph2Place(*txtOffset[i], colX[i], sclTop - 20, 49.5, 18);
        Graph2Place(*CmbYDiv[i], colX[i], sclTop - 44, 57, 22);
        Graph2Place(*BtnGraphDown[i], upX[i], sclTop - 62, 16, 16);
    }
    Graph2Place(*lblOffset, 2, H - 23 - 13 - 2 - 23 - 15, 60, 13);
    const double graphTop = 124, graphLeft = 180;
    // The bracket is the top of the down buttons, 347, and the graph stops 10 pixels above it: 347
    // - 124 - 10 = 213. The 62 repeats the offset used for those buttons and has to change with
    // it.
    const double graphHeight = (H - 23 - 13 - 2 - 23 - 62) - graphTop - 10;
    // Leaves room for the scroll bar (97) and the right column (73): 727 - 172 = 555. The graph
    // also ends by this value, 2 pixels before it.
    const double scrollLeft = W - 97 - 2 - 73;
    Graph2Place(*PicGraphBox, graphLeft, graphTop, scrollLeft - graphLeft - 2, graphHeight);
    Graph2Place(*HScroll1, scrollLeft, graphTop + graphHeight + 17 + 40, 97, 17);
    // The scale area reaches 10 pixels beyond the graph at the top and bottom, so the captions
    // centred on the first and last tick are not cut off.
    Graph2Place(*PicScaleBox, 0, graphTop - 10, 177, graphHeight + 20);
    for (int i = 1; i <= 11; ++i) {
        // Ten equal steps, rounded to whole pixels. With a height of 213, tick 1 is at 124 and
        // tick 11 at 337, the graph's two edges; tick 6 comes to 116.5, which rounds to the even
        // 116 and gives 230.
        const double y = graphTop - 10 + std::nearbyint((i - 1) * graphHeight / 10 + 10);
        const double xs[3] = {58, 117, 176};
        for (int ch = 0; ch < 3; ++ch) {
            TickLine(ch, i).SetPoints(Graph2Tw(xs[ch] - 4), Graph2Tw(y), Graph2Tw(xs[ch]), Graph2Tw(y));
            // The caption ends 6 pixels left of the axis, 2 before the tick begins.
            Graph2Place(ZeroLabel(ch, i - 1), xs[ch] - 56, y - 6, 50, 13);
        }
    }
    // The same axis positions as in the tick loop above; the ticks end on these lines only while
    // both lists agree.
    const double xs[3] = {58, 117, 176};
    for (int ch = 0; ch < 3; ++ch)
        TickLine(ch, 0).SetPoints(Graph2Tw(xs[ch]), Graph2Tw(graphTop), Graph2Tw(xs[ch]),
                                  Graph2Tw(graphTop + graphHeight));
    const double msecTop = graphTop + graphHeight + 1;
    const double graphWidth = scrollLeft - graphLeft - 2;
    // The numbering is not from left to right: 2 is the left edge, 0 the middle and 1 the right
    // edge. BtnFFT_Click takes its span from labels 2 and 1, so exchanging them would turn the
    // span round.
    Graph2Place(*lblmsec[2], graphLeft, msecTop, 60, 13);
    Graph2Place(*lblmsec[0], graphLeft + (graphWidth - 60) / 2, msecTop, 60, 13);
    // Centred on the right edge of the graph: 60 wide, it starts 30 pixels before the edge and
    // ends 30 beyond it.
    Graph2Place(*lblmsec[1], graphLeft + graphWidth - 30, msecTop, 60, 13);
    // Labels 3 to 5 have no place of their own in this layout and start on top of the left label.
    for (int i = 3; i < 6; ++i) Graph2Place(*lblmsec[i], graphLeft, msecTop, 60, 13);
    Graph2Place(*lblMsecUnit, graphLeft + graphWidth - 30, msecTop + 13, 40, 13);
    const double quitLeft = right(*BtnQuit, 101);
    // The sampling texts are laid out leftward from the quit button, whose left edge is at 727 -
    // 101 - 2 = 624: the unit at 574, the value at 499 and the caption at 429. The line below the
    // value uses the same 499 to 559.
    Graph2Place(*lblSampling[1], quitLeft - 30 - 20, H - 13 - 2, 30, 13);
    Graph2Place(*lblSampling[2], quitLeft - 50 - 60 - 15, H - 13 - 2, 60, 13);
    Graph2Place(*lblSampling[0], quitLeft - 125 - 70, H - 13 - 2, 70, 13);
    lineSampling->SetPoints(Graph2Tw(quitLeft - 125), Graph2Tw(H - 2), Graph2Tw(quitLeft - 65), Graph2Tw(H - 2));
    Graph2Place(*lblMsDev, quitLeft - 50 - 5, H - 15 - 24, 50, 13);
    // Both time lists occupy one place, so they are meant to be visible one at a time.
    for (int i = 0; i < 2; ++i) Graph2Place(*CmbXDiv[i], quitLeft - 55 - 89 - 5, H - 15 - 24, 89, 22);
    Graph2Place(*CmbXDivUsb, quitLeft - 55 - 89 - 5, H - 15 - 48, 89, 22);
    Graph2Place(*lblMsDivUsb, quitLeft - 55, H - 15 - 48, 50, 13);
    Graph2Place(*lblMsg, 10, 10, 300, 16);
    // Two rows of three: the remainder is the column and the quotient the row, so label 4 is in
    // the second column of the second row, at 61, 112.
    for (int i = 0; i < 6; ++i) Graph2Place(*LblUnit[i], 2 + (i % 3) * 59, graphTop - 24 + (i / 3) * 12, 57, 12);
    Graph2Place(*fraCursor1, 400, 40, 127, 32.5);
    Graph2Place(*fraCursor2, 530, 40, 144, 32.5);
    Graph2Place(*fraCursor3, 360, 70, 154, 46);
    Graph2Place(*fraCursor4, 520, 70, 159.4, 46);
    Graph2Place(*fraCursor5, 600, 130, 81, 154);
    for (int i = 0; i < 2; ++i) {
        Graph2Place(*optCursor[i], 4 + i * 60, 14, 56, 16);
        // Starting places on the graph's edges only: the H marks along the top at 240 and 340, the
        // V marks down the left side at 164 and 224.
        Graph2Place(*PicCursorH[i], graphLeft + 60 + i * 100, graphTop, 9, 9);
        Graph2Place(*PicCursorV[i], graphLeft, graphTop + 40 + i * 60, 9, 9);
    }
    for (int i = 0; i < 3; ++i) {
        Graph2Place(*optCh[i], 4 + i * 46, 14, 44, 16);
        Graph2Place(*Label1[i], 4 + i * 50, 16, 48, 13);
    }
    // The order has to match the frames of the labels: the first three lie side by side in
    // fraCursor4, the last three one below the other in fraCursor5, at 16, 56 and 96.
    forms::Label* readOuts[6] = {lblA.get(), lblB.get(), lblA_B.get(), lblAV.get(), lblMax.get(), lblMin.get()};
    for (int i = 0; i < 3; ++i) Graph2Place(*readOuts[i], 4 + i * 52, 16, 50, 13);
    for (int i = 3; i < 6; ++i) Graph2Place(*readOuts[i], 4, 16 + (i - 3) * 40, 70, 13);
}

forms::Label& graph2_frm::ZeroLabel(int ch, int k) const {
    // The arrays own their labels and cannot be copied, hence the reference. Channel values other
    // than 0 and 1 select the third channel; k is checked by at() and runs from 0 to 10.
    const auto& a = ch == 0 ? lblCH1Zero : ch == 1 ? lblCH2Zero : lblCH3Zero;
    return *a.at(static_cast<std::size_t>(k));
}

forms::LineShape& graph2_frm::TickLine(int ch, int n) const {
    // As in ZeroLabel, but n runs from 0 to 11, with 0 for the axis line.
    const auto& a = ch == 0 ? linCh1 : ch == 1 ? linCh2 : linCh3;
    return *a.at(static_cast<std::size_t>(n));
}

forms::CommandButton& graph2_frm::Button(Graph2Button button) const {
    switch (button) {
    case Graph2Button::BtnReread: return *BtnReread;
    case Graph2Button::BtnWave: return *BtnWave;
    case Graph2Button::BtnTrigger: return *BtnTrigger;
    case Graph2Button::BtnStart: return *BtnStart;
    case Graph2Button::BtnStop: return *BtnStop;
    case Graph2Button::BtnPilesup: return *BtnPilesup;
    case Graph2Button::BtnTune: return *BtnTune;
    case Graph2Button::BtnTorque: return *BtnTorque;
    case Graph2Button::BtnFFT: return *BtnFFT;
    }
    // Reached only by a value that none of the cases names, so that a reference is returned on
    // every path.
    return *BtnReread;
}

bool graph2_frm::ButtonEnabled(Graph2Button button) const { return Button(button).Enabled(); }
void graph2_frm::SetButtonEnabled(Graph2Button button, bool enabled) { Button(button).SetEnabled(enabled); }
void graph2_frm::SetPilesupPicture(const forms::Picture& picture) { BtnPilesup->SetPicture(picture); }
void graph2_frm::SetMsgCaption(const std::string& caption) { lblMsg->SetCaption(caption); }

// Takes a copy of the texts, so later changes to the controls do not reach it. Only the first two
// channels are included. The colours are those on display, after SetChannelLabelColor has adapted
// them to the black panels.
Graph2Captions graph2_frm::Captions() const {
    auto coloured = [](const forms::Label& l) { return ColouredCaption{l.Caption(), l.ForeColor()}; };
    Graph2Captions c;
    c.lblCH1 = coloured(*lblCH1);
    c.lblCH2 = coloured(*lblCH2);
    for (std::size_t i = 0; i < 2; ++i) {
        c.lblCHJK[i] = coloured(*lblCHJK[i]);
        c.LblCh[i] = coloured(*LblCh[i]);
    }
    c.lblFileName = lblFileName->Caption();
    c.txtHardName = txtHardName->Text();
    c.lblHardName2 = lblHardName2->Caption();
    c.CmbYDiv1 = CmbYDiv[1]->Text();
    c.LblChScl0 = LblChScl[0]->Caption();
    c.CmbYDiv0 = CmbYDiv[0]->Text();
    c.lblSampling2 = lblSampling[2]->Caption();
    for (std::size_t i = 0; i < 11; ++i) {
        c.lblChZero[0][i] = lblCH1Zero[i]->Caption();
        c.lblChZero[1][i] = lblCH2Zero[i]->Caption();
    }
    for (int k = 0; k < CmbXDiv[0]->ListCount(); ++k) c.CmbXDiv0.push_back(CmbXDiv[0]->List(k));
    return c;
}

std::string graph2_frm::CmbYDivText(int ch) const { return CmbYDiv.at(static_cast<std::size_t>(ch))->Text(); }
bool graph2_frm::CmbYDivEnabled(int ch) const { return CmbYDiv.at(static_cast<std::size_t>(ch))->Enabled(); }
void graph2_frm::SetCmbYDivText(int ch, const std::string& text) {
    CmbYDiv.at(static_cast<std::size_t>(ch))->SetText(text);
}
std::string graph2_frm::CmbXDivUsbText() const { return CmbXDivUsb->Text(); }
std::string graph2_frm::CmbXDivUsbFirstItem() const { return CmbXDivUsb->List(0); }
// Width and left position are both in pixels for the caller; the twips stay inside this pair. To
// centre a mark 7 pixels wide on 100, the caller passes 96.5. The position counts from the left
// edge of picTrigger, the mark's parent.
double graph2_frm::TriggerMarkWidth() const { return forms::TwipsToPixels(lblTriggrPos->Width()); }
void graph2_frm::SetTriggerMarkLeft(double left) { lblTriggrPos->SetLeft(Graph2Tw(left)); }
void graph2_frm::SetTriggerMarkVisible(bool visible) { lblTriggrPos->SetVisible(visible); }
void graph2_frm::SetSamplingCaption(const std::string& caption) { lblSampling[2]->SetCaption(caption); }
void graph2_frm::SetTickCaption(int ch, int k, const std::string& caption) { ZeroLabel(ch, k).SetCaption(caption); }
void graph2_frm::SetTickBold(int ch, int k, bool bold) { ZeroLabel(ch, k).SetFontBold(bold); }
// n counts lines and not captions: the line beside caption k is k + 1, and 0 colours the axis.
void graph2_frm::SetTickLineColor(int ch, int n, VbColor color) { TickLine(ch, n).SetBorderColor(color); }
void graph2_frm::SetBtnClipboardEnabled(bool enabled) { BtnClipboard->SetEnabled(enabled); }
void graph2_frm::SetBtnGrayEnabled(bool enabled) { BtnGray->SetEnabled(enabled); }

// The colour may differ from the one asked for, since it is first made readable on black. The
// enumerators lblCH and LblCh differ only in case but mean different labels: the channel's heading
// and the name below it.
void graph2_frm::SetChannelLabelColor(ChannelLabel label, int index, VbColor color) {
    forms::Label* heads[3] = {lblCH1.get(), lblCH2.get(), lblCH3.get()};
    // The captions stand on the black channel panels.
    color = ReadableOn(color, forms::vbBlack);
    switch (label) {
    // heads is a plain array without a bounds check, so index has to be 0 to 2 here; the other
    // cases go through at(), which throws on a bad index.
    case ChannelLabel::lblCH: heads[index]->SetForeColor(color); break;
    case ChannelLabel::LblCh: LblCh.at(static_cast<std::size_t>(index))->SetForeColor(color); break;
    case ChannelLabel::LblDigital: LblDigital.at(static_cast<std::size_t>(index))->SetForeColor(color); break;
    case ChannelLabel::lblCHJK: lblCHJK.at(static_cast<std::size_t>(index))->SetForeColor(color); break;
    case ChannelLabel::LblDigJK: LblDigJK.at(static_cast<std::size_t>(index))->SetForeColor(color); break;
    }
}

}  // namespace twr::graph
