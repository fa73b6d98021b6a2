/*
 * Shows two simulation result channels as curves in an MDI child window, with controls for
 * channel, vertical and horizontal division, scrolling, colours, cursors, clipboard and printing.
 * The constructor builds the controls and binds their events; Setup then creates the graph object,
 * loads texts and pictures and enables the handlers. Choosing a channel copies samples from the
 * simulation results into the graph object, and the scale handlers check the typed text before
 * redrawing. The graph object reaches back into the form through the small accessors at the end,
 * while cursor handling is delegated to m_Cursors. Form_Resize derives the whole layout from the
 * current inner size.
 */
#include "simulation/gui/msimGraph_frm.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/gui/minimum_size.h"
#include "app/gui/window_capture.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shell.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "app/window_files.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_error.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "simulation/simulation_run.h"
#include "simulation/simulation_state.h"

namespace twr::simulation {

namespace {

constexpr std::int16_t kGraphWindowKind = 14;  // the File menu's kind of this window
constexpr std::int32_t kMaxXDiv = 9999999;
// Largest scroll position counted in divisions. The position is handed to the graph as a 16-bit
// signed number, so a time division that would need more steps than this is raised in
// CmbXDiv_LostFocus.
constexpr std::int32_t kMaxDivisions = 32767;
constexpr double kMaxYDiv = 900000;
constexpr int kKeyK = 0x4B;
// Bits of the shift argument of a KeyDown event; cboCH_KeyDown needs both of them set.
constexpr int kCtrlMask = 2;
constexpr int kMetaMask = 8;

// Controls store whole twips, but the layout code calculates in pixels. Reading divides as double
// and keeps fractions; writing goes through MsimGraphTw, which rounds to the nearest twip. The
// short helpers below read or set one coordinate in pixels and leave the other three values as
// they are.
double MsimGraphPx(int twips) { return twips / static_cast<double>(forms::kTwipsPerPixel); }
int MsimGraphTw(double pixels) { return static_cast<int>(std::lround(pixels * forms::kTwipsPerPixel)); }
double L(const forms::Control& c) { return MsimGraphPx(c.Left()); }
double MsimGraphT(const forms::Control& c) { return MsimGraphPx(c.Top()); }
double W(const forms::Control& c) { return MsimGraphPx(c.Width()); }
double H(const forms::Control& c) { return MsimGraphPx(c.Height()); }
void SetL(forms::Control& c, double x) { c.Move(MsimGraphTw(x), c.Top(), c.Width(), c.Height()); }
void SetT(forms::Control& c, double y) { c.Move(c.Left(), MsimGraphTw(y), c.Width(), c.Height()); }

// Builds a control owned by the caller's unique_ptr. The index is -1 for a single control and the
// element number for a member of a control array. Further arguments go on to the control's
// constructor, such as the parent widget for controls that sit inside a picture box. Inside this
// template the parameter name hides the function MsimGraphT.
template <class MsimGraphT, class... A>
std::unique_ptr<MsimGraphT> MsimGraphMake(forms::Form& f, const char* name, int index, A&&... a) {
    return std::make_unique<MsimGraphT>(f, name, index, std::forward<A>(a)...);
}

// The folder and file name are joined without a separator, so DataFolder has to end with one.
forms::Picture DataPicture(const char* file) { return forms::LoadPicture(app::DataFolder + file); }

// Common end of the handlers' catch blocks. The pointer is reset first because Form_Load shows the
// hourglass while Setup runs, and the message should not appear under a busy pointer. The message
// text receives the error number.
void ReportError(const vb::VbError& e) {
    forms::SetMousePointer(forms::vbDefault);
    app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
}

}  // namespace

msimGraph_frm::msimGraph_frm() : forms::Form("msimGraph_frm", forms::FormKind::MdiChild) {
    using namespace forms;
    Form& f = *this;
    lblCH1 = MsimGraphMake<Label>(f, "lblCH1", -1);
    lblCH1->Move(60, 120, 375, 195);
    lblCH2 = MsimGraphMake<Label>(f, "lblCH2", -1);
    lblCH2->Move(2115, 135, 375, 195);
    // One pass per channel, 0 on the left and 1 on the right. The lambdas capture the index by
    // value, so both channels share one handler method and stay valid after the loop ends.
    for (int i = 0; i < 2; ++i) {
        const auto k = static_cast<std::size_t>(i);
        cboCH[k] = MsimGraphMake<ComboBox>(f, "cboCH", i, nullptr, 2);
        cboCH[k]->Move(i == 0 ? 60 : 2055, 420, 1800, 300);
        cboCH[k]->Click = [this, i] { cboCH_Click(i); };
        cboCH[k]->KeyDown = [this, i](int& key, int shift) { cboCH_KeyDown(i, key, shift); };
        BtnGraphUp[k] = MsimGraphMake<CommandButton>(f, "BtnGraphUp", i);
        // Above the scale strip, which reaches 10 pixels above the graph.
        BtnGraphUp[k]->Move(i == 0 ? 690 : 1590, 735, 240, 240);
        BtnGraphUp[k]->SetCaption("\u25B2");
        BtnGraphUp[k]->Click = [this, i] { BtnGraphUp_Click(i); };
        BtnGraphDown[k] = MsimGraphMake<CommandButton>(f, "BtnGraphDown", i);
        BtnGraphDown[k]->Move(i == 0 ? 690 : 1590, 5820, 240, 240);
        BtnGraphDown[k]->SetCaption("\u25BC");
        BtnGraphDown[k]->Click = [this, i] { BtnGraphDown_Click(i); };
        CmbYDiv[k] = MsimGraphMake<ComboBox>(f, "CmbYDiv", i, nullptr, 0);
        CmbYDiv[k]->Move(i == 0 ? 60 : 960, 6120, 900, 285);
        CmbYDiv[k]->SetText("100");
        // Leaving the box, picking a list item and pressing Enter (key 13) lead to the same
        // handler, so typed and picked values pass the same checks.
        CmbYDiv[k]->LostFocus = [this, i] { CmbYDiv_LostFocus(i); };
        CmbYDiv[k]->Click = [this, i] { CmbYDiv_LostFocus(i); };
        CmbYDiv[k]->GotFocus = [this, k] { SelectWhole(*CmbYDiv[k]); };
        CmbYDiv[k]->KeyPress = [this, i](int& key) {
            if (key == 13) CmbYDiv_LostFocus(i);
        };
        LblChScl[k] = MsimGraphMake<Label>(f, "LblChScl", i);
        LblChScl[k]->Move(i == 0 ? 60 : 960, 6480, 870, 195);
    }
    BtnClipboard = MsimGraphMake<CommandButton>(f, "BtnClipboard", -1);
    BtnClipboard->Move(6120, 75, 1035, 570);
    BtnClipboard->Click = [this] { BtnClipboard_Click(); };
    BtnGray = MsimGraphMake<CommandButton>(f, "BtnGray", -1);
    BtnGray->Move(7200, 75, 1035, 570);
    BtnGray->Click = [this] { BtnGray_Click(); };
    BtnCursor = MsimGraphMake<CommandButton>(f, "BtnCursor", -1);
    BtnCursor->Move(8280, 75, 1065, 570);
    BtnCursor->Click = [this] { BtnCursor_Click(); };
    lblFile[0] = MsimGraphMake<Label>(f, "lblFile", 0);
    lblFile[0]->Move(6420, 720, 900, 180);
    lblFileName = MsimGraphMake<Label>(f, "lblFileName", -1);
    lblFileName->Move(7560, 720, 1725, 240);
    Line1 = MsimGraphMake<LineShape>(f, "Line1", -1);
    picTrigger = MsimGraphMake<PictureBox>(f, "picTrigger", -1);
    picTrigger->Move(1860, 960, 1275, 165);
    // The mark is a child of picTrigger, so its position is relative to that box, and picTrigger
    // has to exist before this line.
    lblTriggrPos = MsimGraphMake<Label>(f, "lblTriggrPos", -1, picTrigger->Widget());
    lblTriggrPos->SetCaption("T");
    PicScaleBox = MsimGraphMake<PictureBox>(f, "PicScale", -1);
    PicScaleBox->Move(0, 1140, 1815, 4635);
    PicGraphBox = MsimGraphMake<PictureBox>(f, "PicGraph", -1);
    PicGraphBox->Move(1860, 1140, 6400, 4605);
    m_Cursors.CreateStrips(f);
    // The callback looks at cursorWindow_ when it is called, not now: the window is created later,
    // in Setup, and may be replaced if Setup runs again.
    m_Cursors.CreateMarks(f, *PicGraphBox, *this, [this](std::int16_t mode) {
        if (cursorWindow_) cursorWindow_->CursorRecalc(mode);
    });
    BtnChainV->Move(8340, 2520, 270, 975);
    BtnChainH->Move(5100, 5880, 1005, 270);
    // Each channel has twelve lines: 0 is the vertical axis and 1 to 11 are the ticks. There are
    // eleven labels, so label k belongs to line k + 1. Lines and labels are children of the scale
    // box and use its coordinates; ScaleLayout gives them their final heights.
    for (int k = 0; k < 12; ++k) {
        linCh1[static_cast<std::size_t>(k)] = MsimGraphMake<LineShape>(f, "linCh1", k, PicScaleBox->Widget());
        linCh2[static_cast<std::size_t>(k)] = MsimGraphMake<LineShape>(f, "linCh2", k, PicScaleBox->Widget());
    }
    for (int k = 0; k < 11; ++k) {
        auto& a = lblCH1Zero[static_cast<std::size_t>(k)];
        a = MsimGraphMake<Label>(f, "lblCH1Zero", k, PicScaleBox->Widget());
        a->Move(165, 0, 555, 195);
        a->SetAlignment(1);
        auto& b = lblCH2Zero[static_cast<std::size_t>(k)];
        b = MsimGraphMake<Label>(f, "lblCH2Zero", k, PicScaleBox->Widget());
        b->Move(1065, 0, 555, 195);
        b->SetAlignment(1);
    }
    HScroll1 = MsimGraphMake<ScrollBar>(f, "HScroll1", -1);
    HScroll1->Move(8340, 5460, 855, 255);
    HScroll1->Change = [this] { HScroll1_Change(); };
    // The index order is not left to right: 0 is the middle of the time axis, 1 the right end and
    // 2 the left end. ShowTimeLabels and Form_Resize rely on this.
    for (int k = 0; k < 3; ++k) {
        lblmsec[static_cast<std::size_t>(k)] = MsimGraphMake<Label>(f, "lblmsec", k);
        lblmsec[static_cast<std::size_t>(k)]->Move(0, 5780, 900, 195);
    }
    lblmsec[0]->SetAlignment(2);
    lblmsec[1]->SetAlignment(2);
    lblMsecUnit = MsimGraphMake<Label>(f, "lblMsecUnit", -1);
    lblMsecUnit->Move(0, 5960, 400, 195);
    CmbXDiv = MsimGraphMake<ComboBox>(f, "CmbXDiv", -1, nullptr, 0);
    CmbXDiv->Move(5040, 6480, 1335, 300);
    CmbXDiv->LostFocus = [this] { CmbXDiv_LostFocus(); };
    CmbXDiv->Click = [this] { CmbXDiv_LostFocus(); };
    CmbXDiv->GotFocus = [this] { SelectWhole(*CmbXDiv); };
    CmbXDiv->KeyPress = [this](int& key) {
        if (key == 13) CmbXDiv_LostFocus();
    };
    lblMsDev = MsimGraphMake<Label>(f, "lblMsDev", -1);
    lblMsDev->Move(6480, 6540, 960, 180);
    BtnYOptimaze = MsimGraphMake<CommandButton>(f, "BtnYOptimaze", -1);
    BtnYOptimaze->Move(0, 6720, 1875, 315);
    BtnYOptimaze->Click = [this] { BtnYOptimaze_Click(); };
    BtnQuit = MsimGraphMake<CommandButton>(f, "BtnQuit", -1);
    BtnQuit->Move(7680, 6720, 1515, 315);
    BtnQuit->Click = [this] { BtnQuit_Click(); };
    // Element 0 is the caption, 1 the unit and 2 the value, so the value stands between the other
    // two on screen.
    const int samplingLeft[3] = {4800, 7080, 6180};
    const int samplingWidth[3] = {1560, 360, 780};
    for (int k = 0; k < 3; ++k) {
        lblSampling[static_cast<std::size_t>(k)] = MsimGraphMake<Label>(f, "lblSampling", k);
        lblSampling[static_cast<std::size_t>(k)]->Move(samplingLeft[k], 6840, samplingWidth[k], 225);
    }
    lblSampling[2]->SetAlignment(1);
    lineSampling = MsimGraphMake<LineShape>(f, "lineSampling", -1);
    Move(0, 0, 9330, 7065);
}

msimGraph_frm::~msimGraph_frm() = default;

// Makes the window known by name so it can be created on demand, and links the print operation of
// its window kind to it. Printing looks the window up at the time of the call instead of keeping a
// pointer, so it follows closing and reopening; if none is loaded, it raises the "object not set"
// error.
void RegisterGraphWindow() {
    forms::RegisterFormType("msimGraph_frm", [] { return std::make_unique<msimGraph_frm>(); });
    app::WindowFileOperations operations;
    operations.print = [] {
        auto* window = dynamic_cast<msimGraph_frm*>(forms::FindLoadedForm("msimGraph_frm"));
        if (!window) vb::RaiseVbError(vb::VbErrObjectNotSet);
        window->Graph2Print();
    };
    app::RegisterWindowFileOperations(kGraphWindowKind, std::move(operations));
}

void msimGraph_frm::Graph2Print() { m_clsGraph2->PrintGraph(); }

// ---------------------------------------------------------------- set-up and life cycle

void msimGraph_frm::Form_Load() {
    forms::SetMousePointer(forms::vbHourglass);
    Setup();
    forms::SetMousePointer(forms::vbDefault);
}

// Prepares a freshly loaded window. setupComplete_ stays false while controls are filled, so the
// scale, scroll and resize handlers return at once if a change here triggers them. A failure while
// loading the texts unloads the window, and a VbError is reported; in both cases the flag stays
// false and those handlers remain inactive.
bool msimGraph_frm::Setup() {
    setupComplete_ = false;
    try {
        // Asks the first Form_Activate to load and draw both channels.
        m_bDrawGraph = true;
        m_clsGraph2 = std::make_unique<graph::clsGraph2>();
        // A cursor window left from an earlier load is closed before its pointer is replaced.
        if (cursorWindow_ && cursorWindow_->IsLoaded()) cursorWindow_->Unload();
        cursorWindow_ = graph::NewCursorWindow(*this, 2);
        for (forms::PictureBox* p : {PicGraphBox.get(), PicScaleBox.get(), picTrigger.get(), PicCursorH[0].get(),
                                     PicCursorH[1].get(), PicCursorV[0].get(), PicCursorV[1].get()})
            p->SetScaleMode(forms::vbPixels);
        graphSurface_ = std::make_unique<graph::PictureBoxSurface>(*PicGraphBox);
        scaleSurface_ = std::make_unique<graph::PictureBoxSurface>(*PicScaleBox);
        // The graph object receives plain pointers to this form, printPage_ and the cursor window.
        // The form keeps ownership, so the cursor window must exist before this call and must not
        // be replaced without a new Init.
        m_clsGraph2->Init(this, &printPage_, cursorWindow_.get(), "MSIM_GRAPH_FILE", 1);
        Move(0, 0, forms::PixelsToTwips(kMinWidth), forms::PixelsToTwips(kMinHeight));
        app::ApplyFormLook(*this, 0);
        if (app::LanguageCode != "JP") {
            for (int k = 0; k < 11; ++k) {
                lblCH1Zero[static_cast<std::size_t>(k)]->SetFontSize(8);
                lblCH2Zero[static_cast<std::size_t>(k)]->SetFontSize(8);
            }
            for (auto& l : lblmsec) l->SetFontSize(8);
            for (auto& c : CmbYDiv) c->SetFontSize(8);
        }
        PicGraphBox->SetForeColor(forms::RGB(0, 128, 0));
        PicGraphBox->SetBackColor(forms::RGB(0, 0, 0));
        m_Cursors.SetColor(forms::RGB(255, 255, 255));
        PicScaleBox->SetBackColor(BackColor());
        picTrigger->SetBackColor(BackColor());
        // Gives the scale box the graph's top and height, and the trigger strip the graph's left
        // edge and width, so that ticks and mark line up with the curves. Form_Resize and
        // ScaleLayout refine this later.
        PicScaleBox->Move(PicScaleBox->Left(), PicGraphBox->Top(), PicScaleBox->Width(), PicGraphBox->Height());
        picTrigger->Move(PicGraphBox->Left(), picTrigger->Top(), PicGraphBox->Width(), picTrigger->Height());
        m_clsGraph2->SetGraphDataOK(false);
        m_Cursors.Reset();
        m_clsGraph2->DrawGraph();
        // The channel colours (white, yellow) are read on a dark ground, as on the graph.
        lblCH1->SetBackColor(forms::vbBlack);
        lblCH2->SetBackColor(forms::vbBlack);
        lblCH1->SetForeColor(m_clsGraph2->AChColorRGB(0));
        lblCH2->SetForeColor(m_clsGraph2->AChColorRGB(1));
        lblTriggrPos->SetVisible(false);
        static constexpr const char* kCursor[] = {"graphChainHOn.bmp",  "graphChainHOff.bmp", "graphChainVOn.bmp",
                                                  "graphChainVOff.bmp", "graphCurOn.bmp",     "graphCurOff.bmp"};
        // The position in kCursor is the picture number handed to the graph object, so the order
        // of the names matters.
        for (int i = 0; i < 6; ++i) m_clsGraph2->SetCurImgData(i, DataPicture(kCursor[i]));
        m_clsGraph2->SetButtonMode(1, false);
        BtnGray->SetPicture(DataPicture("GraphGrayOn.bmp"));
        BtnClipboard->SetPicture(DataPicture("GraphClip.bmp"));
        // The list is sized before loading because the captions below are read by fixed index, the
        // highest being 32.
        m_sTexts.assign(101, "");
        if (app::LoadFormTexts(m_sTexts, "6201") != -1) {
            Unload();
            return false;
        }
        const auto& t = m_sTexts;
        SetCaption(t[1]);
        lblCH1->SetCaption(t[2]);
        lblCH2->SetCaption(t[3]);
        lblFile[0]->SetCaption(t[4]);
        BtnYOptimaze->SetCaption(t[5]);
        lblMsDev->SetCaption(t[6]);
        lblSampling[0]->SetCaption(t[7]);
        lblSampling[1]->SetCaption(t[8]);
        lblMsecUnit->SetCaption(t[8]);
        m_sDivSuffix = t[9];
        for (int i = 0; i < 2; ++i) {
            CmbYDiv[static_cast<std::size_t>(i)]->Clear();
            CmbYDiv[static_cast<std::size_t>(i)]->SetEnabled(false);
            LblChScl[static_cast<std::size_t>(i)]->SetCaption("");
        }
        CmbXDiv->Clear();
        lblSampling[2]->SetCaption("");
        BtnQuit->SetCaption(app::CommonButtonTexts[3]);
        // Cursor captions 0 to 13 come from texts 12 to 25, and 16 to 18 from texts 30 to 32.
        // Number 14 shares its text with the Quit button, and 15 is not set here.
        for (int i = 0; i < 14; ++i) m_clsGraph2->SetCursorCaption(i, t[static_cast<std::size_t>(12 + i)]);
        m_clsGraph2->SetCursorCaption(14, app::CommonButtonTexts[3]);
        for (int i = 0; i < 3; ++i) m_clsGraph2->SetCursorCaption(16 + i, t[static_cast<std::size_t>(30 + i)]);
        lblFileName->SetCaption("");
        CmbXDiv->SetText("50");
        LoadChannelList();
        for (int i = 0; i < 2; ++i) {
            BtnGraphUp[static_cast<std::size_t>(i)]->SetEnabled(false);
            BtnGraphDown[static_cast<std::size_t>(i)]->SetEnabled(false);
        }
        BtnYOptimaze->SetEnabled(false);
        BtnCursor->SetEnabled(true);
        BtnQuit->SetEnabled(true);
        HScroll1->SetEnabled(false);
        HScroll1->SetMin(0);
        HScroll1->SetMax(0);
        HScroll1->SetValue(0);
        // The cursor flag is set to a known value before the button's handler runs, so Toggle
        // starts from the same state whatever was set before. cboCH_Click does the same.
        m_clsGraph2->SetCursorBtn(true);
        BtnCursor_Click();
        ForwardGraphBtn(0);
        ForwardGraphBtn(1);
        for (const char* item : {"10", "20", "50", "100", "200", "500", "1000", "2000", "5000"}) CmbXDiv->AddItem(item);
        CmbXDiv->SetText("50");
        // Must come before the next two calls, since both return immediately while the flag is
        // false. They bring the time scale, scroll bar and layout into step with the values just
        // set.
        setupComplete_ = true;
        CmbXDiv_LostFocus();
        Form_Resize();
        return true;
    } catch (const vb::VbError& e) {
        ReportError(e);
        return false;
    }
}

// Draws the channels on the first activation after a successful Setup. Later activations skip
// this, because cboCH_Click resets the vertical division to the channel's default and would
// discard what the user has typed.
void msimGraph_frm::Form_Activate() {
    app::ShellSetMenuState(6, -1);
    if (!m_bDrawGraph || !setupComplete_) return;
    cboCH_Click(0);
    cboCH_Click(1);
    m_bDrawGraph = false;
}

void msimGraph_frm::Form_Deactivate() { app::ShellSetMenuState(0, 0); }

// Clears the open flag and closes the cursor window along with the graph, since that window works
// on this form's graph. The cancel argument is not used, so closing is not refused here.
void msimGraph_frm::Form_Unload(int& /*cancel*/) {
    SimGraphWindowOpen = false;
    if (cursorWindow_ && cursorWindow_->IsLoaded()) cursorWindow_->Unload();
    app::ShellSetMenuState(0, 0);
    app::EmptyHandler(*this);
}

void msimGraph_frm::BtnQuit_Click() { Unload(); }

// ---------------------------------------------------------------- channels

bool msimGraph_frm::LoadChannelList() {
    for (auto& c : cboCH) {
        c->Clear();
        c->AddItem("");
        c->SetItemData(0, -1);
    }
    try {
        LoadSimChannelFile(m_Channel);
    } catch (const vb::VbError& e) {
        // The lists keep only their blank items; the window stays with both channels blank.
        m_Channel.fill({});
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
        return true;
    }
    AnalogCboSet(false);
    // Channel codes for the left and right list. The row is searched by its item data because a
    // row number is not a channel code. If a code is not offered, the loop ends without selecting
    // anything.
    const int wanted[2] = {1, 4};
    for (int i = 0; i < 2; ++i) {
        forms::ComboBox& box = *cboCH[static_cast<std::size_t>(i)];
        for (int n = 0; n < box.ListCount(); ++n) {
            if (box.ItemData(n) != wanted[i]) continue;
            box.SetListIndex(n);
            break;
        }
    }
    return true;
}

// Rebuilds both lists with the same rows. The code stored with a row is also the index into
// m_Channel, so cboCH_Click can get from the selected row to the channel entry. Clearing drops the
// selection; callers have to set it again.
void msimGraph_frm::AnalogCboSet(bool showAll) {
    const std::vector<int> codes = OfferedSimChannels(m_Channel, showAll);
    for (auto& c : cboCH) {
        c->Clear();
        c->AddItem("");
        c->SetItemData(0, -1);
        for (int code : codes) {
            c->AddItem(m_Channel[static_cast<std::size_t>(code)].Name);
            c->SetItemData(c->ListCount() - 1, code);
        }
    }
}

void msimGraph_frm::cboCH_KeyDown(int /*i*/, int keyCode, int shift) {
    // Ctrl and Meta must both be down, while other modifiers don't matter: a shift value of 11
    // passes because 11 & 10 is 10, a value of 2 does not. The shortcut switches the lists to the
    // set of channels requested with showAll.
    if (keyCode != kKeyK || (shift & (kCtrlMask | kMetaMask)) != (kCtrlMask | kMetaMask)) return;
    // Selections are remembered by row, so an entry stays selected only if it keeps its row in the
    // new list.
    const int keep0 = cboCH[0]->ListIndex(), keep1 = cboCH[1]->ListIndex();
    AnalogCboSet(true);
    cboCH[0]->SetListIndex(keep0);
    cboCH[1]->SetListIndex(keep1);
}

// Takes over a new channel choice for side i: stops the cursors' current state, sets up the
// vertical scale, copies the samples and redraws. Form_Activate also calls it directly to load the
// starting channels. It depends on the graph object existing, not on setupComplete_.
void msimGraph_frm::cboCH_Click(int i) {
    if (!m_clsGraph2) return;
    try {
        graph::clsGraph2& g = *m_clsGraph2;
        const auto k = static_cast<std::size_t>(i);
        g.SetCursorBtn(true);
        BtnCursor_Click();
        forms::ComboBox& list = *cboCH[k];
        const int at = list.ListIndex();
        // No selection and the blank row both give -1, the value that marks a channel as switched
        // off in the graph.
        const long code = at < 0 ? -1 : list.ItemData(at);
        g.SetAChSel(i, static_cast<std::int16_t>(code));
        forms::ComboBox& scale = *CmbYDiv[k];
        scale.Clear();
        // A blank channel loses its scale, unit and shift buttons. A chosen one gets its own list
        // of divisions, its default division and zero position 5, so settings of the channel shown
        // before don't carry over.
        if (code < 0) {
            scale.SetEnabled(false);
            LblChScl[k]->SetCaption("");
            BtnGraphUp[k]->SetEnabled(false);
            BtnGraphDown[k]->SetEnabled(false);
        } else {
            const SimChannelEntry& e = m_Channel[static_cast<std::size_t>(code)];
            LblChScl[k]->SetCaption(e.Unit + m_sDivSuffix);
            for (const std::string& item : SimDivChoices(e)) scale.AddItem(item);
            scale.SetText(e.DefaultDiv);
            scale.SetEnabled(true);
            g.SetGraphZeroPos(i, 5);
            BtnGraphUp[k]->SetEnabled(true);
            BtnGraphDown[k]->SetEnabled(true);
        }
        ForwardGraphBtn(i);
        // The arrays hold 50001 samples; a count beyond them is not taken.
        const double points = std::clamp(SimResultInfo[1], 0.0, static_cast<double>(kSimResultSize));
        // The count is set before the loop because the loop runs up to BuffSize. A stored count of
        // 60000 is cut to 50001 and a negative one becomes 0, which leaves the loop without a
        // pass.
        g.SetBuffSize(static_cast<std::int32_t>(vb::CLng(points)));
        lblSampling[2]->SetCaption(vb::Format(SimResultInfo[0] * 1000, "0.00"));
        // Both channels are copied again, not just the changed one, because they share one sample
        // count and one time row. A blank channel is skipped and its array keeps its old contents.
        // With an interval of 0.002 in SimResultInfo[0], the caption shows 2.00 and sample 3 lies
        // at time 6.
        const std::int16_t sel[2] = {g.AChSel(0), g.AChSel(1)};
        for (std::int32_t n = 0; n < g.BuffSize(); ++n) {
            for (int ch = 0; ch < 2; ++ch)
                if (sel[ch] != -1) g.SetACh(ch, n, ChannelValue(sel[ch], n));
            g.SetTimeSum(n, n * SimResultInfo[0] * 1000);
        }
        const bool dataOK = sel[0] != -1 || sel[1] != -1;
        g.SetGraphDataOK(dataOK);
        BtnYOptimaze->SetEnabled(dataOK);
        // Remembers the accepted texts of both scales, which CmbYDiv_LostFocus puts back after an
        // invalid entry.
        m_sLastYDiv = {CmbYDiv[0]->Text(), CmbYDiv[1]->Text()};
        // The new data can have a different length, so the time division and scroll range are
        // checked again. This call also redraws the graph.
        CmbXDiv_LostFocus();
    } catch (const vb::VbError& e) {
        ReportError(e);
    }
}

void msimGraph_frm::ForwardGraphBtn(int ch) { m_clsGraph2->BtnGraph(static_cast<std::int16_t>(ch)); }

// ---------------------------------------------------------------- scales and scrolling

void msimGraph_frm::SelectWhole(forms::ComboBox& box) {
    box.SetSelStart(0);
    box.SetSelLength(static_cast<int>(box.Text().size()));
}

// Checks the time division, applies it and adjusts the scroll range before redrawing. m_sLastXDiv
// is updated at the very end, so it holds the last text that went through completely. A text with
// a non-digit is replaced by it, selected and given the focus again, and the graph stays as it
// was.
void msimGraph_frm::CmbXDiv_LostFocus() {
    if (!m_clsGraph2 || !setupComplete_) return;
    try {
        graph::clsGraph2& g = *m_clsGraph2;
        forms::ComboBox& box = *CmbXDiv;
        const std::string typed = box.Text();
        if (app::HasNonDigit(typed, static_cast<std::int16_t>(typed.size())) == 1) {
            box.SetText(m_sLastXDiv);
            SelectWhole(box);
            box.SetFocus();
            return;
        }
        // Brings the number into the range 1 to 9999999. An empty box counts as 0 and therefore
        // becomes 1.
        const double v = vb::Val(box.Text());
        if (v > kMaxXDiv)
            box.SetText(std::to_string(kMaxXDiv));
        else if (v < 1)
            box.SetText("1");
        if (!box.Text().empty() && g.BuffSize() > 0) {
            const double last = g.TimeSum(g.BuffSize() - 1);
            // Raises the division if the data would span more than 32767 divisions, rounding up so
            // the end stays reachable. With a last time of 100000 and a division of 1, 100000 /
            // 32767 is 3 with a remainder, so the box becomes 4 and the data spans 25000
            // divisions.
            if (last / vb::Val(box.Text()) > kMaxDivisions) {
                const std::int32_t t = vb::CLng(last);
                box.SetText(std::to_string(t / kMaxDivisions + (t % kMaxDivisions != 0 ? 1 : 0)));
            }
        }
        std::int32_t d = vb::CLng(vb::Val(box.Text()));
        if (d < 1) {
            box.SetText("1");
            d = 1;
        }
        g.SetTimeDev(d);
        HScroll1->SetMin(0);
        // Limited to what the 16-bit graph position can hold. A maximum below 1 means there is
        // nothing to scroll: the position returns to 0 and the bar is disabled. Otherwise a
        // position beyond the new end is pulled back to it, in the graph as well as in the bar.
        const int max = static_cast<int>(std::clamp(g.HScrollMax(), 0.0, 32767.0));
        HScroll1->SetMax(max);
        if (max < 1) {
            g.SetGrapgXPos(0);
            HScroll1->SetEnabled(false);
            HScroll1->SetValue(0);
        } else {
            HScroll1->SetEnabled(true);
            if (g.GrapgXPos() > max) {
                g.SetGrapgXPos(static_cast<std::int16_t>(max));
                HScroll1->SetValue(max);
            }
        }
        ShowTimeLabels();
        g.DrawGraph();
        CursorsRedrawn(true);
        m_sLastXDiv = box.Text();
    } catch (const vb::VbError& e) {
        ReportError(e);
    }
}

// Labels the left edge, middle and right edge of a view ten divisions wide. The scroll position
// counts whole divisions: a division of 50 at position 3 gives 150, 400 and 650. The product is
// formed in 64 bits because 9999999 * 32767 does not fit into 32.
void msimGraph_frm::ShowTimeLabels() {
    const graph::clsGraph2& g = *m_clsGraph2;
    const std::int64_t left = static_cast<std::int64_t>(g.TimeDev()) * g.GrapgXPos();
    lblmsec[2]->SetCaption(std::to_string(left));
    lblmsec[0]->SetCaption(std::to_string(left + static_cast<std::int64_t>(g.TimeDev()) * 5));
    lblmsec[1]->SetCaption(std::to_string(left + static_cast<std::int64_t>(g.TimeDev()) * 10));
}

void msimGraph_frm::HScroll1_Change() {
    if (!m_clsGraph2 || !setupComplete_) return;
    graph::clsGraph2& g = *m_clsGraph2;
    // The cast keeps the value because the bar's maximum was limited to 32767.
    g.SetGrapgXPos(static_cast<std::int16_t>(HScroll1->Value()));
    ShowTimeLabels();
    // Scrolling changes the times in view, so both key input flags are cleared before drawing.
    // That is why CursorsRedrawn is then called with false.
    g.SetKeyInput(0, false);
    g.SetKeyInput(1, false);
    g.DrawGraph();
    CursorsRedrawn(false);
}

// Checks the vertical division of channel i and redraws. Invalid text is handled as for the time
// division, with a separate remembered text per channel. Values above 900000 are cut to that
// limit; 1, anything smaller and an empty box become 1.
void msimGraph_frm::CmbYDiv_LostFocus(int i) {
    if (!m_clsGraph2 || !setupComplete_) return;
    try {
        forms::ComboBox& box = *CmbYDiv[static_cast<std::size_t>(i)];
        box.SetSelLength(0);
        const std::string typed = box.Text();
        if (app::HasNonDigit(typed, static_cast<std::int16_t>(typed.size())) == 1) {
            box.SetText(m_sLastYDiv[static_cast<std::size_t>(i)]);
            SelectWhole(box);
            box.SetFocus();
            return;
        }
        const double v = vb::Val(typed);
        if (v > kMaxYDiv)
            box.SetText("900000");
        else if (v <= 1)
            box.SetText("1");
        ForwardGraphBtn(i);
        m_clsGraph2->DrawGraph();
        // The time axis has not changed, so the cursors' key input flags are kept and just the
        // readings are recalculated.
        CursorsRedrawn(false);
        m_sLastYDiv[static_cast<std::size_t>(i)] = box.Text();
    } catch (const vb::VbError& e) {
        ReportError(e);
    }
}

// The second argument is the direction: 0 for the Up button, 1 for the Down button.
void msimGraph_frm::BtnGraphUp_Click(int i) { m_clsGraph2->UpDownGraph(static_cast<std::int16_t>(i), 0); }
void msimGraph_frm::BtnGraphDown_Click(int i) { m_clsGraph2->UpDownGraph(static_cast<std::int16_t>(i), 1); }

void msimGraph_frm::BtnYOptimaze_Click() {
    m_clsGraph2->OptimazeGraph();
    // The graph object can write new divisions into the boxes through SetCmbYDivText. They are
    // remembered here so that a later invalid entry falls back to them and not to the values from
    // before.
    m_sLastYDiv = {CmbYDiv[0]->Text(), CmbYDiv[1]->Text()};
}

// ---------------------------------------------------------------- display, clipboard, cursors

void msimGraph_frm::BtnGray_Click() {
    graph::clsGraph2& g = *m_clsGraph2;
    // The mode is kept in the graph object's button state 1, which Setup starts as false. The dark
    // branch repeats Setup's colours, and the cursor colour contrasts with the ground in both
    // modes. Form_Resize then repaints the frame in the new mode at the unchanged size.
    const bool gray = !g.ButtonMode(1);
    g.SetButtonMode(1, gray);
    if (gray) {
        PicGraphBox->SetForeColor(forms::RGB(200, 200, 200));
        PicGraphBox->SetBackColor(forms::RGB(255, 255, 255));
        m_Cursors.SetColor(forms::RGB(0, 0, 0));
    } else {
        PicGraphBox->SetForeColor(forms::RGB(0, 128, 0));
        PicGraphBox->SetBackColor(forms::RGB(0, 0, 0));
        m_Cursors.SetColor(forms::RGB(255, 255, 255));
    }
    Form_Resize();
}

void msimGraph_frm::BtnClipboard_Click() {
    // These buttons are left out of the copied picture. DoEvents lets the window repaint without
    // them before the capture; without it they could still be in the image. The same array is used
    // to show them again.
    forms::Control* hidden[] = {BtnGray.get(), BtnClipboard.get(), BtnCursor.get(), BtnQuit.get(), BtnYOptimaze.get()};
    for (forms::Control* c : hidden) c->SetVisible(false);
    forms::DoEvents();
    app::CaptureToClipboard(*this, 0, 0, static_cast<int>(MsimGraphPx(ScaleWidth())) + 2,
                            static_cast<int>(MsimGraphPx(ScaleHeight())));
    for (forms::Control* c : hidden) c->SetVisible(true);
}

void msimGraph_frm::BtnCursor_Click() {
    if (!m_clsGraph2) return;
    // Each caption is the channel's unit followed by m_sDivSuffix, or empty for a blank channel.
    m_Cursors.Toggle(cursorWindow_.get(), {LblChScl[0]->Caption(), LblChScl[1]->Caption()}, m_sDivSuffix, *BtnCursor);
}

// Refreshes the cursor readings after a redraw and does nothing while the cursors are off. Pass
// true when the time division has changed, which also clears both key input flags; HScroll1_Change
// has already cleared them itself.
void msimGraph_frm::CursorsRedrawn(bool typedTimesToo) {
    graph::clsGraph2& g = *m_clsGraph2;
    if (!g.CursorBtn()) return;
    if (typedTimesToo) {
        g.SetKeyInput(0, false);
        g.SetKeyInput(1, false);
    }
    if (cursorWindow_) cursorWindow_->CursorRecalc(2);
}

// From here to PicCursorV_MouseUp the form just passes calls on, so the cursor logic and its state
// stay in m_Cursors.
void msimGraph_frm::CursorH() { m_Cursors.ShowH(); }
void msimGraph_frm::CursorV() { m_Cursors.ShowV(); }
void msimGraph_frm::CursorHSetup() { m_Cursors.SetupH(); }
void msimGraph_frm::CursorVSetup() { m_Cursors.SetupV(); }
void msimGraph_frm::CursorHMove(std::int16_t index, float step) { m_Cursors.MoveH(index, step); }
void msimGraph_frm::CursorVMove(std::int16_t index, float step) { m_Cursors.MoveV(index, step); }
void msimGraph_frm::BtnChainH_Click() { m_Cursors.ChainHClick(); }
void msimGraph_frm::BtnChainV_Click() { m_Cursors.ChainVClick(); }
void msimGraph_frm::PicCursorH_MouseDown(int n, double x, double y) { m_Cursors.MouseDownH(n, x, y); }
void msimGraph_frm::PicCursorH_MouseMove(int n, double x) { m_Cursors.MouseMoveH(n, x); }
void msimGraph_frm::PicCursorH_MouseUp(int n) { m_Cursors.MouseUpH(n); }
void msimGraph_frm::PicCursorV_MouseDown(int n, double x, double y) { m_Cursors.MouseDownV(n, x, y); }
void msimGraph_frm::PicCursorV_MouseMove(int n, double y) { m_Cursors.MouseMoveV(n, y); }
void msimGraph_frm::PicCursorV_MouseUp(int n) { m_Cursors.MouseUpV(n); }

// An index outside 0 to 2 raises std::out_of_range, not a VbError; a negative one becomes a huge
// unsigned value and is caught the same way.
std::string msimGraph_frm::TimeLabelCaption(int i) const { return lblmsec.at(static_cast<std::size_t>(i))->Caption(); }
// These sizes come from the drawing surface, which Setup creates, so they must not be asked for
// before that.
double msimGraph_frm::GraphWidth() const { return graphSurface_->Width(); }
double msimGraph_frm::GraphScaleWidth() const { return graphSurface_->ScaleWidth(); }
double msimGraph_frm::GraphScaleHeight() const { return graphSurface_->ScaleHeight(); }

// ---------------------------------------------------------------- layout

void msimGraph_frm::Form_Resize() {
    if (!m_clsGraph2 || !setupComplete_) return;
    if (!app::KeepMinimumSize(*this, forms::PixelsToTwips(kMinWidth), forms::PixelsToTwips(kMinHeight))) return;
    graph::clsGraph2& g = *m_clsGraph2;
    const double innerW = MsimGraphPx(ScaleWidth()), innerH = MsimGraphPx(ScaleHeight());
    // Taken before the graph box is resized, because KeepPlace at the end needs both the old and
    // the new size.
    const double oldW = W(*PicGraphBox), oldH = H(*PicGraphBox);
    SetL(*BtnCursor, innerW - W(*BtnCursor) - 2);
    SetL(*BtnGray, L(*BtnCursor) - W(*BtnGray) - 5);
    SetL(*BtnClipboard, L(*BtnGray) - W(*BtnClipboard) - 5);
    SetL(*BtnQuit, innerW - W(*BtnQuit) - 2);
    SetT(*BtnQuit, innerH - H(*BtnQuit) - 2);
    SetT(*BtnYOptimaze, innerH - H(*BtnYOptimaze) - 2);
    // Stacks the channel controls upwards from the optimise button: unit label, division box, Down
    // button. The top of that stack then limits the graph's height.
    for (std::size_t i = 0; i < 2; ++i) {
        SetT(*LblChScl[i], MsimGraphT(*BtnYOptimaze) - H(*LblChScl[i]) - 2);
        SetT(*CmbYDiv[i], MsimGraphT(*LblChScl[i]) - H(*CmbYDiv[i]) - 2);
        SetT(*BtnGraphDown[i], MsimGraphT(*CmbYDiv[i]) - H(*BtnGraphDown[i]) - 2);
    }
    // With the Down button at 450 and the graph's top at 76, the height is 450 - 76 - 10 = 364
    // pixels. The width leaves room for the scroll bar at the right. The lower limit of 10 keeps a
    // tiny window from giving a zero or negative size.
    const double graphH = std::max(10.0, MsimGraphT(*BtnGraphDown[0]) - MsimGraphT(*PicGraphBox) - 10);
    const double graphW = std::max(10.0, innerW - L(*PicGraphBox) - W(*HScroll1) - 10);
    PicGraphBox->Move(PicGraphBox->Left(), PicGraphBox->Top(), MsimGraphTw(graphW), MsimGraphTw(graphH));
    g.SetGrpSizeH(static_cast<std::int32_t>(graphH));
    g.SetGrpSizeW(static_cast<std::int32_t>(graphW));
    picTrigger->Move(PicGraphBox->Left(), picTrigger->Top(), PicGraphBox->Width(), picTrigger->Height());
    // Needs the new top and height of the graph box, so it can't run earlier.
    ScaleLayout();
    const double below = MsimGraphT(*PicGraphBox) + H(*PicGraphBox) + 1;
    // Label 2 starts at the graph's left edge, label 0 is centred on its middle and label 1 on its
    // right edge, matching the three times written by ShowTimeLabels.
    SetL(*lblmsec[2], L(*PicGraphBox));
    SetT(*lblmsec[2], below);
    SetL(*lblmsec[0], L(*PicGraphBox) + W(*PicGraphBox) / 2 - W(*lblmsec[0]) / 2);
    SetT(*lblmsec[0], below);
    SetL(*lblmsec[1], L(*PicGraphBox) + W(*PicGraphBox) - W(*lblmsec[1]) / 2);
    SetT(*lblmsec[1], below);
    SetL(*lblMsecUnit, L(*lblmsec[1]) - W(*lblMsecUnit));
    SetT(*lblMsecUnit, MsimGraphT(*lblmsec[1]) + H(*lblmsec[1]) - 3);
    SetT(*HScroll1, MsimGraphT(*PicGraphBox) + H(*PicGraphBox) - H(*HScroll1));
    SetL(*HScroll1, L(*PicGraphBox) + W(*PicGraphBox) + 5);
    for (auto& l : lblSampling) SetT(*l, innerH - H(*l) - 2);
    // The row is built from the Quit button to the left: unit, value, caption. The line drawn
    // afterwards underlines the value. The time division box and its unit form a second row above
    // this one.
    SetL(*lblSampling[1], L(*BtnQuit) - W(*lblSampling[1]) - 5);
    SetL(*lblSampling[2], L(*lblSampling[1]) - W(*lblSampling[2]) - 5);
    SetL(*lblSampling[0], L(*lblSampling[2]) - W(*lblSampling[0]) - 10);
    const double lineY = MsimGraphT(*lblSampling[2]) + H(*lblSampling[2]);
    lineSampling->SetPoints(lblSampling[2]->Left(), MsimGraphTw(lineY),
                            lblSampling[2]->Left() + lblSampling[2]->Width(), MsimGraphTw(lineY));
    SetL(*lblMsDev, L(*BtnQuit) - W(*lblMsDev) - 5);
    SetT(*lblMsDev, MsimGraphT(*lblSampling[0]) - H(*lblMsDev) - 2);
    SetL(*CmbXDiv, L(*lblMsDev) - W(*CmbXDiv) - 5);
    SetT(*CmbXDiv, MsimGraphT(*lblSampling[0]) - H(*CmbXDiv) - 2);
    SetL(*lblFileName, innerW - W(*lblFileName) - 2);
    SetL(*lblFile[0], L(*lblFileName) - W(*lblFile[0]) - 10);
    const double fileY = MsimGraphT(*lblFileName) + H(*lblFileName);
    Line1->SetPoints(lblFileName->Left(), MsimGraphTw(fileY), lblFileName->Left() + lblFileName->Width(),
                     MsimGraphTw(fileY));
    // Runs after the graph box has its new size, so the cursors can be placed for it; the frame is
    // redrawn last.
    m_Cursors.KeepPlace(oldW, graphW, oldH, graphH);
    const bool gray = g.ButtonMode(1);
    g.DrawGraphFrameGrayModeChange(*graphSurface_, gray);
}

// Places the axes, ticks and tick labels beside the graph. The scale box starts 10 pixels above
// the graph and is 20 pixels taller, which leaves room for half a label beyond the top and bottom
// ticks.
void msimGraph_frm::ScaleLayout() {
    PicScaleBox->Move(PicScaleBox->Left(), PicGraphBox->Top() - MsimGraphTw(10), PicScaleBox->Width(),
                      PicGraphBox->Height() + MsimGraphTw(20));
    const double h = PicGraphBox->ScaleHeight();
    std::array<double, 11> y{};
    // Eleven heights divide the graph into ten equal parts, rounded to whole pixels. The added 10
    // makes up for the box starting higher than the graph: for a height of 300, tick 0 is at 10,
    // tick 3 at 100 and tick 10 at 310.
    for (int k = 0; k <= 10; ++k) y[static_cast<std::size_t>(k)] = vb::CLng(k * h / 10 + 10);
    for (int k = 0; k <= 10; ++k) {
        const auto at = static_cast<std::size_t>(k);
        linCh1[at + 1]->SetPoints(MsimGraphTw(49), MsimGraphTw(y[at]), MsimGraphTw(57), MsimGraphTw(y[at]));
        linCh2[at + 1]->SetPoints(MsimGraphTw(110), MsimGraphTw(y[at]), MsimGraphTw(118), MsimGraphTw(y[at]));
        for (forms::Label* l : {lblCH1Zero[at].get(), lblCH2Zero[at].get()})
            l->Move(l->Left(), MsimGraphTw(y[at] - H(*l) / 2), l->Width(), l->Height());
    }
    linCh1[0]->SetPoints(MsimGraphTw(50), MsimGraphTw(y[0]), MsimGraphTw(50), MsimGraphTw(y[10]));
    linCh2[0]->SetPoints(MsimGraphTw(110), MsimGraphTw(y[0]), MsimGraphTw(110), MsimGraphTw(y[10]));
}

// ---------------------------------------------------------------- GraphWindowView

std::string msimGraph_frm::CmbYDivText(int ch) const {
    return ch < 2 ? CmbYDiv[static_cast<std::size_t>(ch)]->Text() : std::string();
}
bool msimGraph_frm::CmbYDivEnabled(int ch) const { return ch < 2 && CmbYDiv[static_cast<std::size_t>(ch)]->Enabled(); }
void msimGraph_frm::SetCmbYDivText(int ch, const std::string& text) {
    if (ch < 2) CmbYDiv[static_cast<std::size_t>(ch)]->SetText(text);
}
double msimGraph_frm::TriggerMarkWidth() const { return MsimGraphPx(lblTriggrPos->Width()); }
void msimGraph_frm::SetTriggerMarkLeft(double left) { lblTriggrPos->SetLeft(MsimGraphTw(left)); }
void msimGraph_frm::SetTriggerMarkVisible(bool /*visible*/) {
    // The simulation has no trigger: the mark stays hidden.
    lblTriggrPos->SetVisible(false);
}
void msimGraph_frm::SetSamplingCaption(const std::string& caption) { lblSampling[2]->SetCaption(caption); }

// Gives access to a scale label by channel and tick, 0 at the top and 10 at the bottom. Numbers
// outside these ranges raise the VB subscript error instead of reading past the array.
forms::Label& msimGraph_frm::ZeroLabel(int ch, int k) const {
    if (ch < 0 || ch > 1 || k < 0 || k > 10) throw vb::VbError(vb::VbErrSubscript);
    return ch == 0 ? *lblCH1Zero[static_cast<std::size_t>(k)] : *lblCH2Zero[static_cast<std::size_t>(k)];
}
// Here n runs from 0 to 11, one more than for the labels, because 0 is the axis and tick k is line
// k + 1.
forms::LineShape& msimGraph_frm::TickLine(int ch, int n) const {
    if (ch < 0 || ch > 1 || n < 0 || n > 11) throw vb::VbError(vb::VbErrSubscript);
    return ch == 0 ? *linCh1[static_cast<std::size_t>(n)] : *linCh2[static_cast<std::size_t>(n)];
}
// The channel test comes first: channels from 2 up are ignored, while a bad tick number for
// channel 0 or 1 raises the subscript error. The next two setters follow the same rule.
void msimGraph_frm::SetTickCaption(int ch, int k, const std::string& caption) {
    if (ch < 2) ZeroLabel(ch, k).SetCaption(caption);
}
void msimGraph_frm::SetTickBold(int ch, int k, bool bold) {
    if (ch < 2) ZeroLabel(ch, k).SetFontBold(bold);
}
void msimGraph_frm::SetTickLineColor(int ch, int n, graph::VbColor color) {
    if (ch < 2) TickLine(ch, n).SetBorderColor(color);
}
void msimGraph_frm::SetChannelLabelColor(graph::ChannelLabel label, int index, graph::VbColor color) {
    // The form has channel name labels for two channels and none of the other label kinds, so
    // other requests are dropped.
    if (label != graph::ChannelLabel::lblCH) return;
    if (index == 0) lblCH1->SetForeColor(color);
    if (index == 1) lblCH2->SetForeColor(color);
}
void msimGraph_frm::SetBtnClipboardEnabled(bool enabled) { BtnClipboard->SetEnabled(enabled); }
void msimGraph_frm::SetBtnGrayEnabled(bool enabled) { BtnGray->SetEnabled(enabled); }

}  // namespace twr::simulation
