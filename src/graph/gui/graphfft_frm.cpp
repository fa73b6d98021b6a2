#include "graph/gui/graphfft_frm.h"

#include <QApplication>
#include <QClipboard>
#include <QWidget>
#include <cmath>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/gui/window_capture.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shell.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "app/window_files.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "graph/gui/fft_cursor_panel.h"
#include "graph/time_base.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/printing.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_color.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

constexpr int kFftWindowKind = 20;
constexpr std::int16_t kFftMenuState = 12;
constexpr int kTextCount = 96;
constexpr VbColor kCursorGray = 0xC0C0C0;  // QBColor 7

int GraphfftTw(double pixels) { return static_cast<int>(std::lround(pixels * forms::kTwipsPerPixel)); }
double GraphfftPx(int twips) { return twips / static_cast<double>(forms::kTwipsPerPixel); }

void GraphfftPlace(forms::Control& c, double left, double top, double width, double height) {
    c.Move(GraphfftTw(left), GraphfftTw(top), GraphfftTw(width), GraphfftTw(height));
}
void GraphfftLine(forms::LineShape& l, double x1, double y1, double x2, double y2) {
    l.SetPoints(GraphfftTw(x1), GraphfftTw(y1), GraphfftTw(x2), GraphfftTw(y2));
}

template <class T, class... A>
std::unique_ptr<T> GraphfftMake(forms::Form& f, const char* name, int index, A&&... a) {
    return std::make_unique<T>(f, name, index, std::forward<A>(a)...);
}

forms::Control& GraphfftFind(const forms::Form& form, const std::string& name, int index) {
    forms::Control* c = const_cast<forms::Form&>(form).FindControl(name, index);
    if (!c) vb::RaiseVbError(vb::VbErrSubscript);
    return *c;
}
template <class T>
T& GraphfftFind(const forms::Form& form, const std::string& name, int index) {
    auto* c = dynamic_cast<T*>(&GraphfftFind(form, name, index));
    if (!c) vb::RaiseVbError(vb::VbErrSubscript);
    return *c;
}

graphFFT_frm* LoadedFftWindow() { return dynamic_cast<graphFFT_frm*>(forms::FindLoadedForm("graphFFT_frm")); }

}  // namespace

void RegisterFftWindow() {
    forms::RegisterFormType("graphFFT_frm", [] { return std::make_unique<graphFFT_frm>(); });
    app::WindowFileOperations operations;
    if (const app::WindowFileOperations* existing = app::FindWindowFileOperations(kFftWindowKind))
        operations = *existing;
    operations.saveJpeg = [](const std::string& path) {
        if (graphFFT_frm* window = LoadedFftWindow()) window->SaveJpeg(path);
    };
    operations.print = [] {
        if (graphFFT_frm* window = LoadedFftWindow()) PrintFftPage(*window);
    };
    app::RegisterWindowFileOperations(kFftWindowKind, std::move(operations));
}

// ---------------------------------------------------------------- the drawing's access to a window

VbColor FormFftTarget::BackColor() const { return form_.BackColor(); }
ControlBox FormFftTarget::Box(const std::string& name, int index) const {
    const forms::Control& c = GraphfftFind(form_, name, index);
    return {GraphfftPx(c.Left()), GraphfftPx(c.Top()), GraphfftPx(c.Width()), GraphfftPx(c.Height())};
}
void FormFftTarget::SetLeft(const std::string& name, int index, double left) {
    GraphfftFind(form_, name, index).SetLeft(GraphfftTw(left));
}
void FormFftTarget::SetTop(const std::string& name, int index, double top) {
    GraphfftFind(form_, name, index).SetTop(GraphfftTw(top));
}
void FormFftTarget::SetWidth(const std::string& name, int index, double width) {
    GraphfftFind(form_, name, index).SetWidth(GraphfftTw(width));
}
void FormFftTarget::SetBackColor(const std::string& name, int index, VbColor color) {
    GraphfftFind(form_, name, index).SetBackColor(color);
}
void FormFftTarget::SetLinePoints(const std::string& name, int index, double x1, double y1, double x2, double y2) {
    GraphfftLine(GraphfftFind<forms::LineShape>(form_, name, index), x1, y1, x2, y2);
}
void FormFftTarget::SetLineX(const std::string& name, int index, double x1, double x2) {
    auto& l = GraphfftFind<forms::LineShape>(form_, name, index);
    l.SetPoints(GraphfftTw(x1), l.Y1(), GraphfftTw(x2), l.Y2());
}
void FormFftTarget::SetBorderColor(const std::string& name, int index, VbColor color) {
    GraphfftFind<forms::LineShape>(form_, name, index).SetBorderColor(color);
}
void FormFftTarget::SetCaption(const std::string& name, int index, const std::string& text) {
    GraphfftFind(form_, name, index).SetCaption(text);
}
void FormFftTarget::SetVisible(const std::string& name, int index, bool visible) {
    GraphfftFind(form_, name, index).SetVisible(visible);
}
void FormFftTarget::SetFontBold(const std::string& name, int index, bool bold) {
    GraphfftFind(form_, name, index).SetFontBold(bold);
}
void FormFftTarget::SetRightAligned(const std::string& name, int index) {
    GraphfftFind<forms::Label>(form_, name, index).SetAlignment(1);
}
std::string FormFftTarget::CmbYDivText(int ch) const {
    forms::Control* c = form_.FindControl("CmbYDiv", ch);
    return c ? c->Caption() : std::string();
}
void FormFftTarget::SetCmbYDivText(int ch, const std::string& text) {
    forms::Control* c = form_.FindControl("CmbYDiv", ch);
    if (!c) return;
    c->SetCaption(text);
    if (accepted_) accepted_->at(static_cast<std::size_t>(ch)) = text;
}

namespace {

// The graph area both the window and its print page carry: the picture with its cursor and
// frame, the three scale pictures with their numbers and lines, the frequency numbers.
template <class W>
void MakeSpectrumGraphControls(forms::Form& f, W& w) {
    using namespace forms;
    for (int i = 2; i < 4; ++i) w.Shape1[i] = GraphfftMake<ShapeControl>(f, "Shape1", i);
    w.PicGraph = GraphfftMake<PictureBox>(f, "PicGraph", -1);
    w.FFTCursor = GraphfftMake<PictureBox>(f, "FFTCursor", -1, w.PicGraph->Widget());
    for (int i = 0; i < 2; ++i) w.Shape1[i] = GraphfftMake<ShapeControl>(f, "Shape1", i, w.PicGraph->Widget());
    for (int i = 0; i < 3; ++i) w.PicScale[i] = GraphfftMake<PictureBox>(f, "PicScale", i);
    for (int i = 0; i < 11; ++i) {
        w.lblCH1Y[i] = GraphfftMake<Label>(f, "lblCH1Y", i, w.PicScale[0]->Widget());
        w.lblCH2Y[i] = GraphfftMake<Label>(f, "lblCH2Y", i, w.PicScale[1]->Widget());
    }
    for (int i = 0; i < 12; ++i) {
        w.linCh1[i] = GraphfftMake<LineShape>(f, "linCh1", i, w.PicScale[0]->Widget());
        w.linCh2[i] = GraphfftMake<LineShape>(f, "linCh2", i, w.PicScale[1]->Widget());
    }
    for (int i = 0; i < 6; ++i) w.linCh3[i] = GraphfftMake<LineShape>(f, "linCh3", i, w.PicScale[2]->Widget());
    for (int i = 0; i < 5; ++i) w.lblCH1H[i] = GraphfftMake<Label>(f, "lblCH1H", i);
    w.lblHz = GraphfftMake<Label>(f, "lblHz", -1);
}

}  // namespace

// ---------------------------------------------------------------- controls at their designed places

graphFFT_frm::graphFFT_frm() : forms::Form("graphFFT_frm", forms::FormKind::MdiChild) {
    using namespace forms;
    Form& f = *this;
    MakeSpectrumGraphControls(f, *this);
    for (int i = 0; i < 2; ++i) {
        CmbYDiv[i] = GraphfftMake<ComboBox>(f, "CmbYDiv", i, nullptr, 0);
        LblChScl[i] = GraphfftMake<Label>(f, "LblChScl", i);
        BtnGraphUp[i] = GraphfftMake<CommandButton>(f, "BtnGraphUp", i);
        BtnGraphDown[i] = GraphfftMake<CommandButton>(f, "BtnGraphDown", i);
        LblCh[i] = GraphfftMake<Label>(f, "LblCh", i);
        lblCHJK[i] = GraphfftMake<Label>(f, "lblCHJK", i);
        lblChBar[i] = GraphfftMake<Label>(f, "lblChBar", i);
        linChBar[i] = GraphfftMake<LineShape>(f, "linChBar", i);
        lblFile[i] = GraphfftMake<Label>(f, "lblFile", i);
        lblMsec[i] = GraphfftMake<Label>(f, "lblMsec", i + 1);
    }
    BtnYOptimaze = GraphfftMake<CommandButton>(f, "BtnYOptimaze", -1);
    Command1 = GraphfftMake<CommandButton>(f, "Command1", -1);
    BtnClipboard = GraphfftMake<CommandButton>(f, "BtnClipboard", -1);
    BtnGray = GraphfftMake<CommandButton>(f, "BtnGray", -1);
    BtnQuit = GraphfftMake<CommandButton>(f, "BtnQuit", -1);
    lblCH1 = GraphfftMake<Label>(f, "lblCH1", -1);
    lblCH2 = GraphfftMake<Label>(f, "lblCH2", -1);
    lblFileName = GraphfftMake<Label>(f, "lblFileName", -1);
    lblMemo = GraphfftMake<Label>(f, "lblMemo", -1);
    Label6 = GraphfftMake<Label>(f, "Label6", -1);
    Text1 = GraphfftMake<TextBox>(f, "Text1", -1);
    Picture1 = GraphfftMake<PictureBox>(f, "Picture1", -1);
    QWidget* panel = Picture1->Widget();
    Label1 = GraphfftMake<Label>(f, "Label1", -1, panel);
    Label2 = GraphfftMake<Label>(f, "Label2", -1, panel);
    Label3 = GraphfftMake<Label>(f, "Label3", -1, panel);
    Label4 = GraphfftMake<Label>(f, "Label4", -1, panel);
    Label5 = GraphfftMake<Label>(f, "Label5", -1, panel);
    Label7 = GraphfftMake<Label>(f, "Label7", -1, panel);
    Label8 = GraphfftMake<Label>(f, "Label8", -1, panel);
    Label9 = GraphfftMake<Label>(f, "Label9", -1, panel);
    Label10 = GraphfftMake<Label>(f, "Label10", -1, panel);

    // The designed places, for a client area of 760 x 540 pixels.
    const double W = 760, H = 540;
    Move(0, 0, GraphfftTw(W + 8), GraphfftTw(H + 30));
    GraphfftPlace(*lblCH1, 8, 8, 64, 14);
    GraphfftPlace(*lblCHJK[0], 76, 8, 120, 14);
    GraphfftPlace(*LblCh[0], 8, 26, 200, 14);
    GraphfftPlace(*lblCH2, 220, 8, 64, 14);
    GraphfftPlace(*lblCHJK[1], 288, 8, 120, 14);
    GraphfftPlace(*LblCh[1], 220, 26, 200, 14);
    for (int i = 0; i < 2; ++i) {
        GraphfftPlace(*lblChBar[i], 8 + 212 * i, 46, 64, 14);
        GraphfftLine(*linChBar[i], 76 + 212 * i, 53, 140 + 212 * i, 53);
        GraphfftPlace(*lblFile[i], 8, 66 + 18 * i, 56, 14);
        GraphfftPlace(*lblMsec[i], 440 + 100 * i, 90, 60, 14);
        lblMsec[i]->SetVisible(false);  // kept for the printed page
    }
    GraphfftPlace(*lblFileName, 68, 66, 340, 14);
    GraphfftPlace(*lblMemo, 68, 84, 340, 14);
    GraphfftPlace(*Label6, 440, 90, 60, 14);
    GraphfftPlace(*Text1, 504, 88, 40, 18);
    GraphfftPlace(*Picture1, 430, 4, 240, 66);
    const double rowTop[3] = {4, 24, 44};
    forms::Label* panelRows[3][3] = {{Label2.get(), Label7.get(), Label5.get()},
                                     {Label3.get(), Label8.get(), Label1.get()},
                                     {Label4.get(), Label9.get(), Label10.get()}};
    for (int r = 0; r < 3; ++r) {
        GraphfftPlace(*panelRows[r][0], 4, rowTop[r], 76, 14);
        GraphfftPlace(*panelRows[r][1], 84, rowTop[r], 96, 14);
        GraphfftPlace(*panelRows[r][2], 184, rowTop[r], 50, 14);
        panelRows[r][1]->SetAlignment(1);
    }
    GraphfftPlace(*BtnClipboard, W - 71, 2, 69, 38);
    GraphfftPlace(*BtnGray, W - 71, 42, 69, 38);
    GraphfftPlace(*Command1, W - 71, 82, 69, 38);

    const double graphLeft = 126, graphTop = 128, graphWidth = 550, graphHeight = 300;
    GraphfftPlace(*PicGraph, graphLeft, graphTop, graphWidth, graphHeight);
    GraphfftPlace(*FFTCursor, 0, 0, 3, graphHeight);
    for (int i = 0; i < 2; ++i) {
        GraphfftPlace(*Shape1[i], 0, 0, 9, 13);
        GraphfftPlace(*PicScale[i], 62.0 * i, graphTop - 8, 62, graphHeight + 16);
        auto& labels = i == 0 ? lblCH1Y : lblCH2Y;
        auto& lines = i == 0 ? linCh1 : linCh2;
        GraphfftLine(*lines[0], 52, 8, 52, graphHeight + 8);
        for (int j = 0; j <= 10; ++j) {
            const double y = 8 + j * graphHeight / 10;
            GraphfftPlace(*labels[j], 0, j == 0 ? 0 : y - 6.5, 50, 13);
            labels[j]->SetAlignment(1);
            GraphfftLine(*lines[j + 1], 52, y, 60, y);
        }
    }
    GraphfftPlace(*PicScale[2], graphLeft, graphTop + graphHeight + 2, graphWidth, 10);
    for (int i = 0; i < 6; ++i) GraphfftLine(*linCh3[i], 2, i == 0 ? 1 : 1, 2, i == 0 ? 1 : 8);
    GraphfftPlace(*lblCH1H[0], graphLeft, graphTop + graphHeight + 14, 30, 13);
    // The decade numbers stand under their lines from the start; the axis drawing places them
    // again on the picture's own width.
    for (int i = 1; i <= 3; ++i) {
        const double x = graphWidth * i * std::log(10.0) / std::log(kFftAxisTopHz);
        GraphfftPlace(*lblCH1H[i], graphLeft + x - 17, graphTop + graphHeight + 14, 34, 13);
        lblCH1H[i]->SetAlignment(2);
    }
    // 1125 Hz lies a few pixels from 1000 Hz: its number goes one row lower.
    GraphfftPlace(*lblCH1H[4], graphLeft + graphWidth - 17, graphTop + graphHeight + 28, 34, 13);
    lblCH1H[4]->SetAlignment(2);
    GraphfftPlace(*lblHz, graphLeft + graphWidth + 22, graphTop + graphHeight + 28, 40, 13);

    const double rowY = 478;
    for (int i = 0; i < 2; ++i) {
        const double x = 8 + 112 * i;
        GraphfftPlace(*Shape1[2 + i], x - 4, rowY - 6, 108, 56);
        GraphfftPlace(*BtnGraphUp[i], x, rowY, 18, 18);
        GraphfftPlace(*BtnGraphDown[i], x, rowY + 22, 18, 18);
        GraphfftPlace(*CmbYDiv[i], x + 22, rowY, 76, 22);
        GraphfftPlace(*LblChScl[i], x + 22, rowY + 26, 76, 14);
    }
    GraphfftPlace(*BtnYOptimaze, 240, rowY + 8, 130, 24);
    GraphfftPlace(*BtnQuit, W - 103, H - 28, 101, 24);

    for (int i = 0; i < 2; ++i) {
        BtnGraphUp[i]->SetCaption("+");
        BtnGraphDown[i]->SetCaption("-");
        BtnGraphUp[i]->Click = [this, i] {
            if (spectrum.fft_dsp_flg == 1) FttUpDwnBtn(i, 1);
        };
        BtnGraphDown[i]->Click = [this, i] {
            if (spectrum.fft_dsp_flg == 1) FttUpDwnBtn(i, -1);
        };
        forms::ComboBox* box = CmbYDiv[i].get();
        box->GotFocus = [box] {
            box->SetSelStart(0);
            box->SetSelLength(static_cast<int>(box->Text().size()));
        };
        box->KeyPress = [this, i](int& key) {
            key = fftKeyCaptureNumeric(i, key);
            if (key == forms::vbKeyReturn) {
                key = 0;
                CmbYDiv_LostFocus(i);
            }
        };
        box->Click = [this, i] { CmbYDiv_LostFocus(i); };
        box->LostFocus = [this, i] { CmbYDiv_LostFocus(i); };
    }
    BtnYOptimaze->Click = [this] { BtnYOptimaze_Click(); };
    BtnGray->Click = [this] { BtnGray_Click(); };
    Command1->Click = [this] { Command1_Click(); };
    BtnClipboard->Click = [this] { BtnClipboard_Click(); };
    BtnQuit->Click = [this] { BtnQuit_Click(); };
    FFTCursor->MouseDown = [this](int, int, double x, double) {
        if (fft_curs_flg != 1) return;
        fft_drag_flg = 1;
        spectrum.fft_down_x = static_cast<float>(x);
    };
    FFTCursor->MouseMove = [this](int, int, double x, double) {
        if (fft_curs_flg == 1 && fft_drag_flg == 1) CursorMove(x, 0);
    };
    FFTCursor->MouseUp = [this](int, int, double, double) { fft_drag_flg = 0; };
    FFTCursor->Widget()->setCursor(Qt::SizeHorCursor);
    FFTCursor->Widget()->setFocusPolicy(Qt::StrongFocus);
    PicGraph->Widget()->setFocusPolicy(Qt::StrongFocus);
    SetKeyPreview(true);

    graphSurface_ = std::make_unique<PictureBoxSurface>(*PicGraph);
    target_ = std::make_unique<FormFftTarget>(*this, *graphSurface_, &fft_div_txt);
    spectrum.SetOwner(target_.get());
}

graphFFT_frm::~graphFFT_frm() = default;

// ---------------------------------------------------------------- load, activation, unload

void graphFFT_frm::ReportFailure() const {
    app::ShowMessage("0039", std::to_string(spectrum.fft_ret), app::kStyleExclamation, 0);
}

void graphFFT_frm::Form_Load() {
    m_sDspText.assign(kTextCount + 1, std::string());
    try {
        app::ApplyFormLook(*this, -1);
        // The channel captions take the curves' colours (white, green) or, in gray mode, white:
        // both are read on a dark ground, as on the graph.
        for (forms::Label* l :
             {lblCH1.get(), lblCH2.get(), LblCh[0].get(), LblCh[1].get(), lblCHJK[0].get(), lblCHJK[1].get()})
            l->SetBackColor(forms::vbBlack);
        if (app::LanguageCode != "JP") {
            for (auto& l : lblCH1Y) l->SetFontSize(8);
            for (auto& l : lblCH2Y) l->SetFontSize(8);
            for (auto& l : lblCH1H) l->SetFontSize(8);
            for (auto& c : CmbYDiv) c->SetFontSize(8);
        }
        spectrum.fft_dsp_flg = 0;
        spectrum.fft_curs_no = 0;
        spectrum.DtRsize();
        Init();
        fft_curs_left0 = static_cast<float>(GraphfftPx(FFTCursor->Left()));
        app::ShellSetMenuState(kFftMenuState, 0);
        if (app::LoadFormTexts(m_sDspText, "9501") != -1) {
            forms::SetMousePointer(forms::vbDefault);
            Unload();
            return;
        }
        const auto text = [this](int n) { return m_sDspText.at(static_cast<std::size_t>(n)); };
        SetCaption(text(1));
        Label6->SetCaption(text(7));
        LblChScl[0]->SetCaption(text(15));
        LblChScl[1]->SetCaption(text(16));
        lblHz->SetCaption(text(17));
        lblFile[0]->SetCaption(text(18));
        lblFile[1]->SetCaption(text(19));
        BtnYOptimaze->SetCaption(text(20));
        Label2->SetCaption(text(22));
        Label3->SetCaption(text(23));
        Label4->SetCaption(text(24));
        Label5->SetCaption(text(25));
        Label1->SetCaption(text(26));
        Label10->SetCaption(text(27));
        BtnQuit->SetCaption(app::CommonButtonTexts[2]);
        if (const Graph2Window* source = LoadedGraph2Window()) {
            const Graph2Captions captions = source->Captions();
            lblFileName->SetCaption(captions.lblFileName);
            lblMemo->SetCaption(captions.txtHardName);
        }
        lblMsec[1]->SetCaption(lblCH1H[0]->Caption());  // lblMsec(2)
        lblMsec[0]->SetCaption(lblCH1H[4]->Caption());  // lblMsec(1)
        for (int i = 0; i < 2; ++i) {
            BtnGraphUp[i]->SetVisible(true);
            BtnGraphDown[i]->SetVisible(true);
            CmbYDiv[i]->SetVisible(true);
        }
        BtnYOptimaze->SetVisible(true);
        Label6->SetVisible(false);
        Text1->SetVisible(false);
        const std::string& folder = app::DataFolder;
        BtnClipboard->SetPicture(forms::LoadPicture(folder + "GraphClip.bmp"));
        BtnGray->SetPicture(forms::LoadPicture(folder + "GraphGrayOff.bmp"));
        Command1->SetPicture(forms::LoadPicture(folder + "Cursor1.bmp"));
        iniCursor();
    } catch (const vb::VbError&) {
        ReportFailure();
    }
    forms::SetMousePointer(forms::vbDefault);
}

void graphFFT_frm::Init() {
    for (forms::PictureBox* p : {PicGraph.get(), PicScale[0].get(), PicScale[1].get()})
        p->SetScaleMode(forms::vbPixels);
    spectrum.fft_start_flg = 1;
    spectrum.fft_data_flg = 1;
    const Graph2Window* source = LoadedGraph2Window();
    const Graph2Captions captions = source ? source->Captions() : Graph2Captions{};
    for (int i = 0; i < 2; ++i) {
        CmbYDiv[i]->Clear();
        for (int v = 10; v <= 100; v += 10) CmbYDiv[i]->AddItem(std::to_string(v));
        CmbYDiv[i]->SetText(i == 0 ? captions.CmbYDiv0 : captions.CmbYDiv1);
    }
    for (std::size_t i = 0; i < 11; ++i) {
        lblCH1Y[i]->SetCaption(captions.lblChZero[0][i]);
        lblCH2Y[i]->SetCaption(captions.lblChZero[1][i]);
    }
    const char* numbers[5] = {"1", "10", "100", "1000", "1125"};
    for (int i = 0; i < 5; ++i) lblCH1H[i]->SetCaption(numbers[i]);
}

void graphFFT_frm::iniCursor() {
    fft_drag_flg = 0;
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             FFTCursor.get(), Shape1[0].get(), Shape1[1].get(), Label1.get(), Label2.get(), Label3.get(), Label4.get(),
             Label5.get(), Label7.get(), Label8.get(), Label9.get(), Label10.get(), Picture1.get()})
        c->SetVisible(false);
    fft_curs_flg = 0;
    gray_flg = 0;
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{lblFile[0].get(), lblFile[1].get(), lblFileName.get(), lblMemo.get()})
        c->SetVisible(false);
    for (int i = 0; i < 2; ++i) {
        lblChBar[i]->SetCaption(m_sDspText.size() > 24 ? m_sDspText[static_cast<std::size_t>(23 + i)] : "");
        lblChBar[i]->SetVisible(false);
        linChBar[i]->SetBorderWidth(i + 1);
        linChBar[i]->SetVisible(false);
    }
}

void graphFFT_frm::SetGraph2Dt() {
    const Graph2Window* source = LoadedGraph2Window();
    if (!source) return;
    const Graph2Captions c = source->Captions();
    lblCH1->SetCaption(c.lblCH1.text);
    lblCH2->SetCaption(c.lblCH2.text);
    // The signal's name and unit on the one line the window gives them.
    for (std::size_t i = 0; i < 2; ++i) {
        std::string caption;
        for (const char ch : c.LblCh[i].text) {
            const bool lineEnd = ch == '\r' || ch == '\n';
            if (!lineEnd)
                caption += ch;
            else if (!caption.empty() && caption.back() != ' ')
                caption += ' ';
        }
        if (!caption.empty() && caption.back() == ' ') caption.pop_back();
        LblCh[i]->SetCaption(caption);
    }
    const bool multi = GraphMltMode != 0;
    for (std::size_t i = 0; i < 2; ++i) {
        lblCHJK[i]->SetVisible(multi);
        if (multi) lblCHJK[i]->SetCaption(c.lblCHJK[i].text);
    }
    for (int ch = 0; ch < 2; ++ch) {
        const VbColor color = FftSpectrum::SpectrumColor(ch, kFftColourMode);
        (ch == 0 ? lblCH1 : lblCH2)->SetForeColor(color);
        LblCh[static_cast<std::size_t>(ch)]->SetForeColor(color);
        if (multi) lblCHJK[static_cast<std::size_t>(ch)]->SetForeColor(color);
    }
}

void graphFFT_frm::Form_Activate() {
    app::ShellSetMenuState(kFftMenuState, 0);
    if (!FftGraphPending) return;
    try {
        spectrum.fft_dsp_flg = 0;
        spectrum.DtRsize();
        iniCursor();
        SetGraph2Dt();
        SetMarkerColours();
        FFTCursor->SetLeft(GraphfftTw(fft_curs_left0));
        spectrum.GrhInit(Target(), kFftColourMode);
        spectrum.DspGrhCall(Target(), kFftColourMode);
        FftGraphPending = false;
        spectrum.fft_dsp_flg = 1;
    } catch (const vb::VbError&) {
        FftGraphPending = false;
        ReportFailure();
    }
}

void graphFFT_frm::Form_Deactivate() { app::ShellSetMenuState(0, 0); }

void graphFFT_frm::Form_Unload(int&) {
    app::SelectedFilePath.clear();
    if (Graph2Window* source = LoadedGraph2Window()) source->SetButtonEnabled(Graph2Button::BtnFFT, true);
}

// ---------------------------------------------------------------- scales

std::int16_t graphFFT_frm::LookMode() const {
    return PicGraph->BackColor() != forms::vbBlack ? kFftGrayMode : kFftColourMode;
}

void graphFFT_frm::FTTChgCmb(FftDrawTarget& frm, std::int16_t modnum) { spectrum.FTTChgCmb(frm, modnum); }

void graphFFT_frm::CursorMove(double x, std::int16_t flg) {
    try {
        spectrum.fft_curs_move(Target(), x, flg);
    } catch (const vb::VbError&) {
        ReportFailure();
    }
}

void graphFFT_frm::CmbYDiv_LostFocus(int index) {
    forms::ComboBox& box = *CmbYDiv[static_cast<std::size_t>(index)];
    std::string& accepted = fft_div_txt[static_cast<std::size_t>(index)];
    box.SetSelLength(0);
    // Leaving a box as it was accepted (also the automatic scale's fraction) changes nothing.
    if (box.Text() == accepted && !accepted.empty()) return;
    if (forms::ActiveForm() == this && box.Enabled()) {
        const std::string text = box.Text();
        if (fftAscchk(text, static_cast<std::int16_t>(text.size())) == 1) {
            box.SetText(accepted);
            box.SetSelStart(0);
            box.SetSelLength(static_cast<int>(accepted.size()));
            box.SetFocus();
            return;
        }
        const double value = vb::Val(text);
        if (value > 900000)
            box.SetText("900000");
        else if (value <= 1)
            box.SetText("1");
    }
    accepted = box.Text();
    try {
        FTTChgCmb(Target(), LookMode());
    } catch (const vb::VbError&) {
        ReportFailure();
        return;
    }
    CursorMove(0, 0);
}

int graphFFT_frm::fftKeyCaptureNumeric(int, int keyAscii) const { return DigitKeyFilter(keyAscii); }
std::int16_t graphFFT_frm::fftAscchk(const std::string& text, std::int16_t n) const {
    return app::HasNonDigit(text, n);
}

void graphFFT_frm::FttUpDwnBtn(int index, int step) {
    std::int16_t& zero = spectrum.ch[static_cast<std::size_t>(index)].zero_point;
    const int next = zero + step;
    if (next > 10 || next < 0) return;
    zero = static_cast<std::int16_t>(next);
    try {
        FTTChgCmb(Target(), LookMode());
    } catch (const vb::VbError&) {
        ReportFailure();
        return;
    }
    CursorMove(0, 0);
}

void graphFFT_frm::BtnYOptimaze_Click() {
    try {
        const std::int16_t mode = LookMode();
        spectrum.GrhInit(Target(), mode);
        spectrum.DspGrhCall(Target(), mode);
    } catch (const vb::VbError&) {
        ReportFailure();
        return;
    }
    CursorMove(0, 0);
}

// ---------------------------------------------------------------- gray mode and cursor

void graphFFT_frm::SetMarkerColours() {
    for (int i = 0; i < 2; ++i)
        Shape1[static_cast<std::size_t>(i)]->SetBorderColor(
            gray_flg == 1 ? forms::vbBlack : FftSpectrum::SpectrumColor(i, kFftColourMode));
}

void graphFFT_frm::BtnGray_Click() {
    try {
        const std::int16_t mode = PicGraph->BackColor() == forms::vbBlack ? kFftGrayMode : kFftColourMode;
        gray_flg = gray_flg == 1 ? 0 : 1;
        const bool gray = mode == kFftGrayMode;
        SetMarkerColours();
        FFTCursor->SetBackColor(gray ? forms::vbBlack : forms::vbWhite);
        std::vector<forms::Label*> labels{lblCH1.get(),   lblCH2.get(),     LblCh[0].get(),
                                          LblCh[1].get(), lblCHJK[0].get(), lblCHJK[1].get()};
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const int ch = i == 1 || i == 3 || i == 5 ? 1 : 0;
            labels[i]->SetForeColor(gray ? forms::vbWhite : FftSpectrum::SpectrumColor(ch, kFftColourMode));
        }
        for (int i = 0; i < 2; ++i) {
            lblChBar[i]->SetVisible(gray);
            linChBar[i]->SetVisible(gray);
        }
        spectrum.GrhInit(Target(), mode);
        FTTChgCmb(Target(), LookMode());
    } catch (const vb::VbError&) {
        ReportFailure();
    }
}

void graphFFT_frm::Command1_Click() {
    try {
        FFTCursor->SetScaleMode(PicGraph->ScaleMode());
        ToggleFFTCursorPanel(*this, fft_curs_flg);
        if (gray_flg == 1) {
            for (int i = 0; i < 2; ++i) Shape1[i]->SetBorderColor(vb::QBColor(0));
            FFTCursor->SetBackColor(vb::QBColor(0));
        } else {
            SetMarkerColours();
            FFTCursor->SetBackColor(kCursorGray);
        }
    } catch (const vb::VbError&) {
        ReportFailure();
        return;
    }
    spectrum.fft_down_x = 0;
    CursorMove(0, 0);
}

void graphFFT_frm::Form_KeyDown(int& keyCode, int) {
    if (fft_curs_flg != 1) return;
    QWidget* focus = QApplication::focusWidget();
    if (focus != FFTCursor->Widget() && focus != PicGraph->Widget()) return;
    if (keyCode != forms::vbKeyRight && keyCode != forms::vbKeyLeft) return;
    spectrum.fft_down_x = 0;
    CursorMove(keyCode == forms::vbKeyRight ? 1 : -1, 1);
    keyCode = 0;
}

// ---------------------------------------------------------------- capture and closing

void graphFFT_frm::CapSE(bool dspflg) {
    for (forms::Control* c : std::initializer_list<forms::Control*>{BtnGray.get(), BtnClipboard.get(), Command1.get(),
                                                                    BtnQuit.get(), BtnYOptimaze.get()})
        c->SetVisible(dspflg);
}

void graphFFT_frm::BtnClipboard_Click() {
    CapSE(false);
    forms::DoEvents();
    if (QClipboard* clipboard = QApplication::clipboard()) clipboard->clear();
    try {
        app::CaptureToClipboard(*this, 0, 0, static_cast<int>(std::lround(GraphfftPx(ScaleWidth()) + 2)),
                                static_cast<int>(std::lround(GraphfftPx(ScaleHeight()))));
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
    }
    CapSE(true);
}

void graphFFT_frm::SaveJpeg(const std::string& path) {
    const int height = static_cast<int>(std::lround(GraphfftPx(ScaleHeight())));
    const int width = static_cast<int>(std::lround(GraphfftPx(ScaleWidth())));
    CapSE(false);
    if (QClipboard* clipboard = QApplication::clipboard()) clipboard->clear();
    if (Window()) Window()->activateWindow();
    forms::DoEvents();
    app::SaveCaptureJpeg(*this, 0, 0, width, height, path);
    CapSE(true);
}

void graphFFT_frm::BtnQuit_Click() { Unload(); }

// ---------------------------------------------------------------- the print layout

namespace {

// Design places in twips.
void PlaceTw(forms::Control& c, int left, int top, int width, int height) { c.Move(left, top, width, height); }

}  // namespace

graphFFTprt_frm::graphFFTprt_frm(graphFFT_frm& source)
    : forms::Form("graphFFTprt_frm", forms::FormKind::TopLevel), source_(source) {
    using namespace forms;
    Form& f = *this;
    MakeSpectrumGraphControls(f, *this);
    lblCH1 = GraphfftMake<Label>(f, "lblCH1", -1);
    lblCH2 = GraphfftMake<Label>(f, "lblCH2", -1);
    lblFileName = GraphfftMake<Label>(f, "lblFileName", -1);
    lblMemo = GraphfftMake<Label>(f, "lblMemo", -1);
    for (int i = 0; i < 2; ++i) {
        linCh[i] = GraphfftMake<LineShape>(f, "linCh", i);
        CmbYDiv[i] = GraphfftMake<Label>(f, "CmbYDiv", i);
        LblChScl[i] = GraphfftMake<Label>(f, "LblChScl", i);
        LblCh[i] = GraphfftMake<Label>(f, "LblCh", i);
        lblCHJK[i] = GraphfftMake<Label>(f, "lblCHJK", i);
        lblFile[i] = GraphfftMake<Label>(f, "lblFile", i);
    }
    Picture1 = GraphfftMake<PictureBox>(f, "Picture1", -1);
    QWidget* panel = Picture1->Widget();
    Label1 = GraphfftMake<Label>(f, "Label1", -1, panel);
    Label2 = GraphfftMake<Label>(f, "Label2", -1, panel);
    Label3 = GraphfftMake<Label>(f, "Label3", -1, panel);
    Label4 = GraphfftMake<Label>(f, "Label4", -1, panel);
    Label5 = GraphfftMake<Label>(f, "Label5", -1, panel);
    Label7 = GraphfftMake<Label>(f, "Label7", -1, panel);
    Label8 = GraphfftMake<Label>(f, "Label8", -1, panel);
    Label9 = GraphfftMake<Label>(f, "Label9", -1, panel);
    Label10 = GraphfftMake<Label>(f, "Label10", -1, panel);

    // The page: a client area of 10575 x 7410 twips.
    for (int i = 0; i < 2; ++i) {
        const int dx = 1080 * i;
        PlaceTw(*Shape1[2 + i], dx, 0, 1095, 960);
        PlaceTw(*(i == 0 ? lblCH1 : lblCH2), 45 + dx, 120, 390, 195);
        linCh[i]->SetPoints(435 + dx, 240, 675 + dx, 240);
        linCh[i]->SetBorderWidth(i + 1);
        PlaceTw(*lblCHJK[i], 720 + dx, 120, 360, 195);
        PlaceTw(*LblCh[i], dx, 480, 1065, 450);
        PlaceTw(*CmbYDiv[i], 240 + dx, 5880, 735, 255);
        PlaceTw(*LblChScl[i], 120 + dx, 6240, 900, 255);
    }
    PlaceTw(*lblFile[0], 2400, 465, 1400, 195);
    PlaceTw(*lblFile[1], 2880, 705, 900, 195);
    PlaceTw(*lblFileName, 3840, 465, 3150, 195);
    PlaceTw(*lblMemo, 3840, 705, 3150, 195);
    PlaceTw(*PicScale[0], 0, 1080, 975, 4635);
    PlaceTw(*PicScale[1], 1080, 1080, 1095, 4635);
    PlaceTw(*PicGraph, 2280, 1080, 7455, 4455);
    PlaceTw(*FFTCursor, 0, 0, 30, 4455);
    for (int i = 0; i < 2; ++i) PlaceTw(*Shape1[i], 0, 0, 150, 255);
    for (int i = 0; i < 11; ++i) {
        PlaceTw(*lblCH1Y[i], 0, 0, 750, 195);
        PlaceTw(*lblCH2Y[i], 0, 0, 750, 195);
    }
    PlaceTw(*PicScale[2], 2280, 5640, 7695, 255);
    for (int i = 0; i < 6; ++i) linCh3[i]->SetPoints(30, 15, 30, 120);
    for (int i = 0; i < 5; ++i) {
        PlaceTw(*lblCH1H[i], i == 0 ? 2280 : 2280 + 1500 * i, i == 4 ? 6090 : 5895, 510, 195);
        lblCH1H[i]->SetAlignment(i == 0 ? 0 : 2);
    }
    PlaceTw(*lblHz, 10320 - 300, 6000 + 90, 500, 195);
    PlaceTw(*Picture1, 4800, 6165, 2535, 1215);
    forms::Label* rows[3][3] = {{Label2.get(), Label7.get(), Label5.get()},
                                {Label3.get(), Label8.get(), Label1.get()},
                                {Label4.get(), Label9.get(), Label10.get()}};
    for (int r = 0; r < 3; ++r) {
        PlaceTw(*rows[r][0], 60, 120 + 360 * r, 990, 240);
        PlaceTw(*rows[r][1], 1080, 120 + 360 * r, 735, 240);
        PlaceTw(*rows[r][2], 1920, 120 + 360 * r, 540, 240);
        rows[r][1]->SetAlignment(1);
    }
    Move(0, 0, 10575, 7410);
    graphSurface_ = std::make_unique<PictureBoxSurface>(*PicGraph);
    target_ = std::make_unique<FormFftTarget>(*this, *graphSurface_);
}

graphFFTprt_frm::~graphFFTprt_frm() = default;

void graphFFTprt_frm::Init() {
    for (forms::PictureBox* p : {PicGraph.get(), PicScale[0].get(), PicScale[1].get()})
        p->SetScaleMode(forms::vbPixels);
    PicScale[2]->SetBackColor(forms::vbWhite);
    Picture1->SetBackColor(forms::vbWhite);
}

void graphFFTprt_frm::Form_Load() {
    graphFFT_frm& w = source_;
    try {
        app::ApplyFormLook(*this, -1);
        SetBackColor(forms::vbWhite);
        if (app::LanguageCode != "JP") {
            for (auto& l : lblCH1Y) l->SetFontSize(8);
            for (auto& l : lblCH2Y) l->SetFontSize(8);
            for (auto& l : lblCH1H) l->SetFontSize(8);
            for (auto& l : CmbYDiv) l->SetFontSize(8);
            // A signal's name and unit in its channel box, as narrow as the box.
            for (auto& l : LblCh) l->SetFontSize(8);
        }
        FFTCursor->Widget()->setStyleSheet("border: none;");
        const auto copy = [](forms::Control& to, const forms::Control& from) { to.SetCaption(from.Caption()); };
        copy(*lblCH1, *w.lblCH1);
        copy(*lblCH2, *w.lblCH2);
        copy(*Label2, *w.Label2);
        copy(*Label3, *w.Label3);
        copy(*Label4, *w.Label4);
        copy(*Label5, *w.Label5);
        copy(*Label1, *w.Label1);
        copy(*Label10, *w.Label10);
        copy(*lblHz, *w.lblHz);
        for (std::size_t i = 0; i < 2; ++i) {
            if (GraphMltMode != 0)
                copy(*lblCHJK[i], *w.lblCHJK[i]);
            else
                lblCHJK[i]->SetVisible(false);
        }
        for (std::size_t i = 0; i < 11; ++i) {
            copy(*lblCH1Y[i], *w.lblCH1Y[i]);
            copy(*lblCH2Y[i], *w.lblCH2Y[i]);
        }
        for (std::size_t i = 0; i < 5; ++i) copy(*lblCH1H[i], *w.lblCH1H[i]);
        for (std::size_t i = 0; i < 2; ++i) {
            CmbYDiv[i]->SetCaption(w.CmbYDiv[i]->Text());
            copy(*LblChScl[i], *w.LblChScl[i]);
            copy(*lblFile[i], *w.lblFile[i]);
        }
        copy(*lblFileName, *w.lblFileName);
        copy(*lblMemo, *w.lblMemo);
        Init();
        w.FTTChgCmb(Target(), kFftPrintMode);
        const std::pair<forms::Control*, forms::Control*> shown[] = {
            {Shape1[0].get(), w.Shape1[0].get()}, {Shape1[1].get(), w.Shape1[1].get()},
            {FFTCursor.get(), w.FFTCursor.get()}, {Label1.get(), w.Label1.get()},
            {Label2.get(), w.Label2.get()},       {Label3.get(), w.Label3.get()},
            {Label4.get(), w.Label4.get()},       {Label5.get(), w.Label5.get()},
            {Label7.get(), w.Label7.get()},       {Label8.get(), w.Label8.get()},
            {Label9.get(), w.Label9.get()},       {Label10.get(), w.Label10.get()},
            {Picture1.get(), w.Picture1.get()}};
        for (const auto& [to, from] : shown) to->SetVisible(from->Visible());
        for (std::size_t i = 0; i < 2; ++i) Shape1[i]->Move(w.Shape1[i]->Left(), w.Shape1[i]->Top());
        FFTCursor->SetLeft(w.FFTCursor->Left());
        for (std::size_t i = 0; i < 2; ++i) Shape1[i]->SetBorderColor(forms::vbBlack);
        FFTCursor->SetBackColor(forms::vbBlack);
        copy(*Label7, *w.Label7);
        copy(*Label8, *w.Label8);
        copy(*Label9, *w.Label9);
        copy(*LblCh[0], *w.LblCh[0]);
        copy(*LblCh[1], *w.LblCh[1]);
        // The page's narrow channel boxes take the signal's name and unit on their own lines.
        if (const Graph2Window* graph = LoadedGraph2Window()) {
            const Graph2Captions c = graph->Captions();
            for (std::size_t i = 0; i < 2; ++i) LblCh[i]->SetCaption(c.LblCh[i].text);
        }
        for (forms::Control* c : std::initializer_list<forms::Control*>{lblFile[0].get(), lblFile[1].get(),
                                                                        lblFileName.get(), lblMemo.get()})
            c->SetVisible(false);
        for (std::size_t i = 1; i <= 11; ++i) {
            linCh1[i]->SetBorderColor(forms::vbBlack);
            linCh2[i]->SetBorderColor(forms::vbBlack);
            lblCH1Y[i - 1]->SetFontBold(false);
            lblCH2Y[i - 1]->SetFontBold(false);
        }
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
    }
}

void PrintFftPage(graphFFT_frm& window) {
    auto layout = std::make_unique<graphFFTprt_frm>(window);
    struct UnloadGuard {
        graphFFTprt_frm& page;
        ~UnloadGuard() {
            if (page.IsLoaded()) page.Unload();
        }
    } guard{*layout};
    layout->Load();
    // The drawn spectra become the surface's picture, part of the page.
    const QImage drawn = layout->PicGraph->Image().copy();
    layout->PicGraph->SetPicture(app::CreateBitmapPicture(drawn));
    const QImage image = forms::GrabWidget(layout->Widget());
    std::string error;
    if (!forms::PrintImage(image, forms::CurrentPrinter(), &error))
        throw vb::VbError(482, error.empty() ? vb::VbErrorText(482) : error);
}

}  // namespace twr::graph
