// The frequency analysis window `graphFFT_frm`: the amplitude spectra in dB of analog channels 1
// and 2 of the span the graph window shows, on a logarithmic axis from 1 Hz to 1125 Hz. It takes
// the span handed over by the graph window's FFT button when it is activated; the user sets the
// dB per division, moves each 0 dB line, optimises the scales, switches gray mode, reads the
// spectra with a cursor and copies or saves the picture. The computation and drawing are the
// engine's (graph/fft_analysis.h).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graph/fft_analysis.h"
#include "graph/gui/picture_box_surface.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class ComboBox;
class Label;
class LineShape;
class PictureBox;
class ShapeControl;
class TextBox;
}  // namespace twr::forms

namespace twr::graph {

// Registers the window with the window factory and its picture save (window kind 20).
void RegisterFftWindow();

// The spectrum drawing's access to a window of the forms layer: its controls found by name and
// index, positions in pixels of their containers, and its PicGraph surface.
class FormFftTarget : public FftDrawTarget {
public:
    // `accepted`: where the window keeps the dB/div texts last accepted (the automatic scale's
    // texts count as accepted), or nullptr.
    FormFftTarget(forms::Form& form, DrawSurface& picGraph, std::array<std::string, 2>* accepted = nullptr)
        : form_(form), pic_(picGraph), accepted_(accepted) {}
    DrawSurface& PicGraph() override { return pic_; }
    VbColor BackColor() const override;
    ControlBox Box(const std::string& name, int index) const override;
    void SetLeft(const std::string& name, int index, double left) override;
    void SetTop(const std::string& name, int index, double top) override;
    void SetWidth(const std::string& name, int index, double width) override;
    void SetBackColor(const std::string& name, int index, VbColor color) override;
    void SetLinePoints(const std::string& name, int index, double x1, double y1, double x2, double y2) override;
    void SetLineX(const std::string& name, int index, double x1, double x2) override;
    void SetBorderColor(const std::string& name, int index, VbColor color) override;
    void SetCaption(const std::string& name, int index, const std::string& text) override;
    void SetVisible(const std::string& name, int index, bool visible) override;
    void SetFontBold(const std::string& name, int index, bool bold) override;
    void SetRightAligned(const std::string& name, int index) override;
    std::string CmbYDivText(int ch) const override;
    void SetCmbYDivText(int ch, const std::string& text) override;

private:
    forms::Form& form_;
    DrawSurface& pic_;
    std::array<std::string, 2>* accepted_;
};

class graphFFT_frm final : public forms::Form {
public:
    graphFFT_frm();
    ~graphFFT_frm() override;

    // ---- controls ----
    std::unique_ptr<forms::PictureBox> PicGraph, FFTCursor, Picture1;
    std::array<std::unique_ptr<forms::PictureBox>, 3> PicScale;
    std::array<std::unique_ptr<forms::ShapeControl>, 4> Shape1;
    std::array<std::unique_ptr<forms::Label>, 11> lblCH1Y, lblCH2Y;
    std::array<std::unique_ptr<forms::LineShape>, 12> linCh1, linCh2;
    std::array<std::unique_ptr<forms::LineShape>, 6> linCh3;
    std::array<std::unique_ptr<forms::Label>, 5> lblCH1H;
    std::unique_ptr<forms::Label> lblHz;
    std::array<std::unique_ptr<forms::ComboBox>, 2> CmbYDiv;
    std::array<std::unique_ptr<forms::Label>, 2> LblChScl;
    std::array<std::unique_ptr<forms::CommandButton>, 2> BtnGraphUp, BtnGraphDown;
    std::unique_ptr<forms::CommandButton> BtnYOptimaze, Command1, BtnClipboard, BtnGray, BtnQuit;
    std::unique_ptr<forms::Label> lblCH1, lblCH2;
    std::array<std::unique_ptr<forms::Label>, 2> LblCh, lblCHJK, lblChBar, lblFile, lblMsec;
    std::array<std::unique_ptr<forms::LineShape>, 2> linChBar;
    std::unique_ptr<forms::Label> lblFileName, lblMemo, Label6;
    std::unique_ptr<forms::TextBox> Text1;
    // The read-out panel's labels (Label1 to Label10; Label6 is the averaging caption).
    std::unique_ptr<forms::Label> Label1, Label2, Label3, Label4, Label5, Label7, Label8, Label9, Label10;

    // ---- window state ----
    std::vector<std::string> m_sDspText;     // block "9501", text n at n
    FftSpectrum spectrum;                    // the spectra, scales and cursor position
    std::int16_t fft_curs_flg = 0;           // 1 while the cursor panel is shown
    std::int16_t fft_drag_flg = 0;           // 1 while the cursor is dragged
    float fft_curs_left0 = 0;                // the cursor's designed left position
    std::int16_t gray_flg = 0;               // 1 in gray mode
    std::array<std::string, 2> fft_div_txt;  // last accepted dB/div texts

    // ---- operations ----
    FftDrawTarget& Target() { return *target_; }
    // The drawing mode of the current look: 2 when the graph is not black (gray), else 1.
    std::int16_t LookMode() const;
    void SetGraph2Dt();
    void FTTChgCmb(FftDrawTarget& frm, std::int16_t modnum);
    void FttUpDwnBtn(int index, int step);
    void BtnYOptimaze_Click();
    void BtnGray_Click();
    void Command1_Click();
    void BtnClipboard_Click();
    void SaveJpeg(const std::string& path);
    void CapSE(bool dspflg);
    void BtnQuit_Click();
    // Ends a dB/div entry of box `index` (focus lost, Enter, a list choice).
    void CmbYDiv_LostFocus(int index);
    // The rules of the dB/div boxes: a key of box `index` passed or dropped (0), and 1 when one of
    // the first n characters of a text is not a digit.
    int fftKeyCaptureNumeric(int index, int keyAscii) const;
    std::int16_t fftAscchk(const std::string& text, std::int16_t n) const;
    // The cursor step with its error report.
    void CursorMove(double x, std::int16_t flg);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_Unload(int& cancel) override;
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    void Init();
    void iniCursor();
    void ReportFailure() const;
    void SetMarkerColours();
    std::unique_ptr<PictureBoxSurface> graphSurface_;
    std::unique_ptr<FormFftTarget> target_;
};

}  // namespace twr::graph

namespace twr::graph {

// The frequency analysis window's print layout `graphFFTprt_frm`: a hidden, page-sized copy of
// the window's legends, scales, spectra, cursor and read-out on white, filled from the window
// when it loads (the spectra redrawn by the window in the print mode). Never shown on screen.
class graphFFTprt_frm final : public forms::Form {
public:
    explicit graphFFTprt_frm(graphFFT_frm& source);
    ~graphFFTprt_frm() override;

    std::unique_ptr<forms::PictureBox> PicGraph, FFTCursor, Picture1;
    std::array<std::unique_ptr<forms::PictureBox>, 3> PicScale;
    std::array<std::unique_ptr<forms::ShapeControl>, 4> Shape1;
    std::array<std::unique_ptr<forms::Label>, 11> lblCH1Y, lblCH2Y;
    std::array<std::unique_ptr<forms::LineShape>, 12> linCh1, linCh2;
    std::array<std::unique_ptr<forms::LineShape>, 6> linCh3;
    std::array<std::unique_ptr<forms::LineShape>, 2> linCh;
    std::array<std::unique_ptr<forms::Label>, 5> lblCH1H;
    std::unique_ptr<forms::Label> lblHz, lblCH1, lblCH2, lblFileName, lblMemo;
    std::array<std::unique_ptr<forms::Label>, 2> CmbYDiv, LblChScl, LblCh, lblCHJK, lblFile;
    std::unique_ptr<forms::Label> Label1, Label2, Label3, Label4, Label5, Label7, Label8, Label9, Label10;

    FftDrawTarget& Target() { return *target_; }

protected:
    void Form_Load() override;

private:
    void Init();
    graphFFT_frm& source_;
    std::unique_ptr<PictureBoxSurface> graphSurface_;
    std::unique_ptr<FormFftTarget> target_;
};

// Prints the window as one page on the current printer through a freshly loaded layout, which is
// unloaded in every outcome. A failed fill shows "0039" and the page is still printed; a failed
// print raises VbError 482.
void PrintFftPage(graphFFT_frm& window);

}  // namespace twr::graph
