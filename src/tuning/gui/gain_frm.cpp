#include "tuning/gui/gain_frm.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/gui/window_capture.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "graph/cls_graph2.h"
#include "params/control_mode.h"
#include "params/param_definition.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/twips.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "project/gain_search_file.h"
#include "project/project_state.h"
#include "tuning/tuning_state.h"

namespace twr::tuning {

using project::GainSearchData;

namespace {

// Layout in pixels (the map 400 x 400, the legend one pixel per colour index).
constexpr int GainT(int pixels) { return forms::PixelsToTwips(pixels); }
constexpr int kMapLeft = 60, kMapTop = 50, kMapSize = 400;
constexpr int kLegendLeft = kMapLeft, kLegendTop = 482, kLegendWidth = 258, kLegendHeight = 20;
constexpr int kSideLeft = 475, kSideWidth = 230;
constexpr int kGainFormWidth = 725, kFormHeight = 590;

constexpr int kGainTextCount = 42;

bool GainReadSucceeded(LONG result, LONG valueType) { return (result == -1 || result > 0) && valueType != 0; }

const std::string& GainTableCell(int row, int column) { return app::ParamListCell(app::GainParamTable, row, column); }

// "min-max": the trimmed parts before and after the first "-".
std::pair<std::string, std::string> RangeEnds(const std::string& range) {
    const std::size_t dash = range.find('-');
    if (dash == std::string::npos) return {text::Trim(range), ""};
    return {text::Trim(range.substr(0, dash)), text::Trim(range.substr(dash + 1))};
}

}  // namespace

gain_frm::gain_frm() : Form("gain_frm", forms::FormKind::MdiChild) {
    using namespace forms;
    for (int i = 0; i < 2; ++i) Label10[i] = std::make_unique<Label>(*this, "Label10", i);
    Label10[0]->Move(GainT(10), GainT(10), GainT(45), GainT(17));
    Label10[1]->Move(GainT(60), GainT(10), GainT(kGainFormWidth - 75), GainT(17));

    // The map with its axis titles and ends.
    Label7[0] = std::make_unique<Label>(*this, "Label7", 0);
    Label7[0]->Move(GainT(10), GainT(30), GainT(45), GainT(17));
    for (int i = 0; i < 2; ++i) {
        Label8[i] = std::make_unique<Label>(*this, "Label8", i);
        Label9[i] = std::make_unique<Label>(*this, "Label9", i);
    }
    Label8[1]->Move(GainT(5), GainT(kMapTop), GainT(50), GainT(17));
    Label8[0]->Move(GainT(5), GainT(kMapTop + kMapSize - 17), GainT(50), GainT(17));
    Label8[0]->SetAlignment(1);
    Label8[1]->SetAlignment(1);
    Label9[0]->Move(GainT(kMapLeft), GainT(kMapTop + kMapSize + 4), GainT(70), GainT(17));
    Label9[1]->Move(GainT(kMapLeft + kMapSize - 70), GainT(kMapTop + kMapSize + 4), GainT(70), GainT(17));
    Label9[1]->SetAlignment(1);
    Label7[1] = std::make_unique<Label>(*this, "Label7", 1);
    Label7[1]->Move(GainT(kMapLeft + kMapSize / 2 - 30), GainT(kMapTop + kMapSize + 4), GainT(60), GainT(17));
    Label7[1]->SetAlignment(2);

    Picture1 = std::make_unique<PictureBox>(*this, "Picture1");
    Picture1->Move(GainT(kMapLeft), GainT(kMapTop), GainT(kMapSize), GainT(kMapSize));
    PicCursorH = std::make_unique<PictureBox>(*this, "PicCursorH", -1, Picture1->Widget());
    PicCursorV = std::make_unique<PictureBox>(*this, "PicCursorV", -1, Picture1->Widget());
    Shape1 = std::make_unique<ShapeControl>(*this, "Shape1", -1, Picture1->Widget());
    PicCursorH->Move(0, 0, GainT(1), GainT(kMapSize));
    PicCursorV->Move(0, 0, GainT(kMapSize), GainT(1));
    // The map takes the mouse wherever the cursor lines are.
    PicCursorH->Widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
    PicCursorV->Widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
    Picture1->MouseDown = [this](int b, int s, double x, double y) { Picture1_MouseDown(b, s, x, y); };
    Picture1->MouseMove = [this](int b, int s, double x, double y) { Picture1_MouseMove(b, s, x, y); };

    // The legend, its ends and the two-level switch.
    Picture2 = std::make_unique<PictureBox>(*this, "Picture2");
    Picture2->Move(GainT(kLegendLeft), GainT(kLegendTop), GainT(kLegendWidth), GainT(kLegendHeight));
    Picture4 = std::make_unique<PictureBox>(*this, "Picture4", -1, Picture2->Widget());
    Picture4->Move(0, 0, GainT(2), GainT(kLegendHeight));
    Picture4->Widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
    Picture2->MouseDown = [this](int b, int s, double x, double y) { Picture2_MouseDown(b, s, x, y); };
    Picture2->MouseMove = [this](int b, int s, double x, double y) { Picture2_MouseMove(b, s, x, y); };
    Picture2->MouseUp = [this](int b, int s, double x, double y) { Picture2_MouseUp(b, s, x, y); };
    for (int i = 0; i < 2; ++i) {
        Label11[i] = std::make_unique<Label>(*this, "Label11", i);
        Label12[i] = std::make_unique<Label>(*this, "Label12", i);
    }
    Label11[0]->Move(GainT(kLegendLeft), GainT(kLegendTop + kLegendHeight + 4), GainT(60), GainT(17));
    Label12[0]->Move(GainT(kLegendLeft + 62), GainT(kLegendTop + kLegendHeight + 4), GainT(50), GainT(17));
    Label11[1]->Move(GainT(kLegendLeft + kLegendWidth - 112), GainT(kLegendTop + kLegendHeight + 4), GainT(60),
                     GainT(17));
    Label11[1]->SetAlignment(1);
    Label12[1]->Move(GainT(kLegendLeft + kLegendWidth - 50), GainT(kLegendTop + kLegendHeight + 4), GainT(50),
                     GainT(17));
    Picture3 = std::make_unique<PictureBox>(*this, "Picture3");
    Picture3->Move(GainT(kLegendLeft + kLegendWidth + 12), GainT(kLegendTop + 2), GainT(16), GainT(16));
    Command7 = std::make_unique<CommandButton>(*this, "Command7");
    Command7->Move(GainT(kLegendLeft + kLegendWidth + 34), GainT(kLegendTop - 3),
                   GainT(kMapLeft + kMapSize - kLegendLeft - kLegendWidth - 34), GainT(26));

    // The display choices.
    Frame1 = std::make_unique<Frame>(*this, "Frame1");
    Frame1->Move(GainT(kSideLeft), GainT(40), GainT(kSideWidth), GainT(100));
    for (int i = 0; i < 5; ++i) {
        Option1[i] = std::make_unique<OptionButton>(*this, "Option1", i, Frame1->Container());
        Option1[i]->Move(GainT(10), GainT(20 + 25 * std::min(i, 2)), GainT(kSideWidth - 20), GainT(22));
        Option1[i]->Click = [this, i] { Option1_Click(i); };
    }
    Check1 = std::make_unique<CheckBox>(*this, "Check1");
    Check1->Move(GainT(kSideLeft + 10), GainT(146), GainT(kSideWidth - 10), GainT(22));
    Check1->Click = [this] { Check1_Click(); };

    // The read-out: gains on tab 0, results on tab 1.
    SSTab1 = std::make_unique<TabControl>(*this, "SSTab1", -1, nullptr, 2);
    SSTab1->Move(GainT(kSideLeft), GainT(174), GainT(kSideWidth), GainT(150));
    SSTab1->Click = [this](int previous) { SSTab1_Click(previous); };
    for (int f = 0; f < 2; ++f) Frame2[f] = std::make_unique<Frame>(*this, "Frame2", f);
    for (int i = 0; i < 4; ++i) {
        Label1[i] = std::make_unique<Label>(*this, "Label1", i, Frame2[0]->Container());
        Label2[i] = std::make_unique<Label>(*this, "Label2", i, Frame2[0]->Container());
        Label3[i] = std::make_unique<Label>(*this, "Label3", i, Frame2[0]->Container());
        Label4[i] = std::make_unique<Label>(*this, "Label4", i, Frame2[1]->Container());
        Label5[i] = std::make_unique<Label>(*this, "Label5", i, Frame2[1]->Container());
        const int top = GainT(8 + 26 * i);
        Label1[i]->Move(GainT(5), top, GainT(80), GainT(18));
        Label2[i]->Move(GainT(90), top, GainT(70), GainT(18));
        Label2[i]->SetAlignment(1);
        Label3[i]->Move(GainT(165), top, GainT(40), GainT(18));
        Label4[i]->Move(GainT(5), top, GainT(100), GainT(18));
        Label5[i]->Move(GainT(110), top, GainT(55), GainT(18));
        Label5[i]->SetAlignment(1);
    }
    for (int i = 0; i < 2; ++i) {
        Label6[i] = std::make_unique<Label>(*this, "Label6", i, Frame2[1]->Container());
        Label6[i]->Move(GainT(170), GainT(8 + 26 * i), GainT(38), GainT(18));
    }

    // The buttons.
    const auto button = [this](const char* name, int left, int top, int width, int height) {
        auto b = std::make_unique<CommandButton>(*this, name);
        b->Move(GainT(left), GainT(top), GainT(width), GainT(height));
        return b;
    };
    Command2 = button("Command2", kSideLeft, 334, 40, 36);
    Command4 = button("Command4", kSideLeft + 46, 334, 40, 36);
    Command3 = button("Command3", kSideLeft + 92, 334, 40, 36);
    Command1 = button("Command1", kSideLeft + 138, 334, kSideWidth - 138, 36);
    Command5 = button("Command5", kSideLeft, 380, 110, 28);
    Command8 = button("Command8", kSideLeft + 120, 380, 110, 28);
    Command9 = button("Command9", kSideLeft + 120, 414, 110, 28);
    Command10 = button("Command10", kSideLeft + 120, 520, 110, 28);
    Command1->Click = [this] { Command1_Click(); };
    Command2->Click = [this] { Command2_Click(); };
    Command3->Click = [this] { Command3_Click(); };
    Command4->Click = [this] { Command4_Click(); };
    Command5->Click = [this] { Command5_Click(); };
    Command7->Click = [this] { Command7_Click(); };
    Command8->Click = [this] { Command8_Click(); };
    Command9->Click = [this] { Command9_Click(); };
    Command10->Click = [this] { Command10_Click(); };
    Move(0, 0, GainT(kGainFormWidth), GainT(kFormHeight));
}

gain_frm::~gain_frm() = default;

// ---- the view of the drawing routines ----

void gain_frm::SetGainText(int i, const std::string& text) {
    if (i >= 0 && i < 4) Label2[static_cast<std::size_t>(i)]->SetCaption(text);
}

void gain_frm::SetResultText(int i, const std::string& text) {
    if (i >= 0 && i < 4) Label5[static_cast<std::size_t>(i)]->SetCaption(text);
}

void gain_frm::SetLegendEnd(int i, const std::string& text) {
    if (i >= 0 && i < 2) Label11[static_cast<std::size_t>(i)]->SetCaption(text);
}

forms::CommandButton* gain_frm::CommandNumber(int number) const {
    switch (number) {
    case 1: return Command1.get();
    case 2: return Command2.get();
    case 3: return Command3.get();
    case 4: return Command4.get();
    case 5: return Command5.get();
    case 7: return Command7.get();
    case 8: return Command8.get();
    case 9: return Command9.get();
    case 10: return Command10.get();
    default: return nullptr;
    }
}

void gain_frm::SetCommandEnabled(int number, bool enabled) {
    if (forms::CommandButton* b = CommandNumber(number)) b->SetEnabled(enabled);
}

bool gain_frm::CursorLinesVisible() const { return PicCursorH->Visible() && PicCursorV->Visible(); }

void gain_frm::HideCursor() {
    PicCursorH->SetVisible(false);
    PicCursorV->SetVisible(false);
    Shape1->SetVisible(false);
    if (graph_) graph_->SetCursorBtn(false);
}

int gain_frm::ShownQuantity() const {
    for (int i = 0; i < 3; ++i)
        if (Option1[static_cast<std::size_t>(i)]->Value()) return i;
    return -1;
}

int gain_frm::CheckValue() const { return Check1->Value() == 1 ? 1 : 0; }

// ---- lifecycle ----

void gain_frm::Form_Load() {
    try {
        closeOnActivation_ = false;
        loaded_ = true;
        offlineNoticeShown_ = false;
        activated_ = false;
        menuItem2_ = menuItem3_ = 0;
        app::ApplyFormLook(*this, -1);
        graph_ = std::make_unique<graph::clsGraph2>();
        for (forms::PictureBox* p : {Picture1.get(), PicCursorH.get(), PicCursorV.get(), Picture2.get()})
            p->SetScaleMode(forms::vbPixels);
        surface_ = std::make_unique<graph::PictureBoxSurface>(*Picture1);
        PicCursorH->SetBackColor(forms::vbBlack);
        PicCursorV->SetBackColor(forms::vbBlack);
        Picture4->SetBackColor(forms::vbBlack);
        Picture4->SetVisible(false);
        Shape1->SetVisible(false);
        Shape1->SetBorderColor(forms::vbWhite);
        Shape1->SetBorderWidth(2);

        auto& d = GainSearchData;
        ClearGainResults(*this);
        d.ResultValid = false;
        d.BaseKind = 0;
        d.AverageCount = 1;
        d.GridChoice = 1;

        texts.assign(kGainTextCount + 1, "");
        if (app::LoadFormTexts(texts, "C501") != -1) {
            Unload();
            return;
        }
        SetCaption(texts[1]);
        Label10[0]->SetCaption(texts[2]);
        Frame1->SetCaption(texts[3]);
        for (int i = 0; i < 5; ++i)
            Option1[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(4 + i)]);
        Check1->SetCaption(texts[9]);
        Check1->SetValueQuiet(0);  // each opening starts without the in-position break map
        Label7[0]->SetCaption(texts[10]);
        Label7[1]->SetCaption(texts[11]);
        SSTab1->SetTabCaption(0, texts[12]);
        SSTab1->SetTabCaption(1, texts[13]);
        for (int i = 0; i < 4; ++i) {
            Label1[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(14 + i)]);
            Label4[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(18 + i)]);
        }
        for (int i = 0; i < 3; ++i) Label3[static_cast<std::size_t>(i)]->SetCaption(texts[22]);
        Label3[3]->SetCaption(texts[23]);
        Label6[0]->SetCaption(texts[23]);
        Label6[1]->SetCaption(texts[24]);
        d.InpBreakOnText = texts[25];
        d.InpBreakOffText = texts[26];
        Command1->SetCaption(texts[27]);
        Command5->SetCaption(texts[29]);
        Command7->SetCaption(texts[31]);
        Command8->SetCaption(texts[32]);
        Command9->SetCaption(texts[33]);
        Command10->SetCaption(texts[34]);

        d.SettleMin = "0", d.SettleMax = "100", d.SettleThreshold = "100";
        d.OvershootMin = "0", d.OvershootMax = "100", d.OvershootThreshold = "100";
        d.EvalMin = "0", d.EvalMax = "1000", d.EvalThreshold = "500";
        d.ExtMin = "0", d.ExtMax = "10", d.ExtThreshold = "1";
        if (Option1[2]->Value())
            Option1_Click(2);
        else
            Option1[2]->SetValue(true);
        Option1[3]->SetVisible(false);
        Option1[4]->SetVisible(false);

        d.TwoLevelDisplay = false;
        Picture3->SetPicture(forms::LoadPicture(app::DataFolder + "OFF.bmp"));
        DrawLegend();

        d.GridPoints = 10;
        ClearGainMap(*this);
        Command4->SetEnabled(false);
        Command5->SetEnabled(false);

        if (app::IsOnline) {
            LoadSteps();
        } else {
            Command1->SetEnabled(false);
            Command3->SetEnabled(false);
            std::string symbol, abbrev, name, unit, range, initial;
            params::LookupParameterDefinition("1", "7", symbol, abbrev, name, unit, range, initial);
            const auto [pg1Low, pg1High] = RangeEnds(range);
            Label8[0]->SetCaption(pg1Low);
            Label8[1]->SetCaption(pg1High);
            range.clear();
            params::LookupParameterDefinition("1", "9", symbol, abbrev, name, unit, range, initial);
            const auto [vg2Low, vg2High] = RangeEnds(range);
            Label9[0]->SetCaption(vg2Low);
            Label9[1]->SetCaption(vg2High);
        }
        if (closeOnActivation_ || !loaded_) return;

        // The read-out frames laid over the tab pages, borderless.
        for (auto& f : Frame2) {
            f->Move(SSTab1->Left() + GainT(5), SSTab1->Top() + GainT(25), SSTab1->Width() - GainT(20),
                    SSTab1->Height() - GainT(30));
            f->SetCaption("");
        }
        SSTab1->SetTab(0);
        Frame2[0]->SetVisible(true);
        Frame2[1]->SetVisible(false);
        Command2->SetPicture(forms::LoadPicture(app::DataFolder + "plotset.bmp"));
        Command3->SetPicture(forms::LoadPicture(app::DataFolder + "SearchStart.bmp"));
        Command4->SetPicture(forms::LoadPicture(app::DataFolder + "Cursor2.bmp"));
        graph_->SetCursorBtn(true);
        graph_->SetCursorPosH(0, 10);
        graph_->SetCursorPosV(0, 10);
        Command4_Click();
        Command8->SetEnabled(false);
        Command9->SetEnabled(false);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// The online part of the load: the control mode, the link and the search limits of the
// amplifier's response level.
void gain_frm::LoadSteps() {
    std::int16_t use = 5;
    if (params::CheckControlMode(use).empty()) {
        closeOnActivation_ = true;
        return;
    }
    const auto read = [this](const char* group, const char* number, std::string& value) {
        LONG valueType = 0;
        const LONG result = comm::ReadParameter(group, number, valueType, value);
        if (GainReadSucceeded(result, valueType)) return true;
        if (result != 0) comm::CheckComResult(result, "", nullptr, nullptr, nullptr, 0);
        loaded_ = false;
        return false;
    };
    std::string value;
    if (!read("1", "7", value)) return;
    std::string& level = app::TuningValue[25];
    if (!read("0", "9", level)) return;
    const std::int32_t v = static_cast<std::int32_t>(vb::Val(level));
    const std::int32_t lower = v - 4 <= 0 ? 1 : v - 4;
    if (GainLimitsFromResponse(vb::CStr(lower), level) != -1) {
        loaded_ = false;
        return;
    }
    const auto& d = GainSearchData;
    Label8[0]->SetCaption(d.PG1Low);
    Label8[1]->SetCaption(d.PG1High);
    Label9[0]->SetCaption(d.VG2Low);
    Label9[1]->SetCaption(d.VG2High);
}

void gain_frm::DrawLegend() {
    forms::PictureBox& p = *Picture2;
    p.SetDrawWidth(2);
    const double h = p.ScaleHeight();
    p.Line(0, 0, 0, h, forms::RGB(0, 0, 255));
    // x = 128 is drawn twice, the second time in the colour of index 128.
    for (int i = 0; i < 256; ++i) {
        const double x = i <= 127 ? i + 1 : i;
        p.Line(x, 0, x, h, GainScaleColor(i));
    }
}

void gain_frm::Form_Activate() {
    GainSearchWindowName = Name();
    if (closeOnActivation_ || !loaded_) {
        Unload();
        return;
    }
    if (!activated_) {
        activated_ = true;
        if (!app::IsOnline && !offlineNoticeShown_) {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            offlineNoticeShown_ = true;
            BotanSet(false);
        }
    }
    const auto& d = GainSearchData;
    Command4->SetEnabled(d.ResultValid);
    Command5->SetEnabled(d.ResultValid);
    app::ShellSetMenuState(d.ResultValid ? 1 : 2, 0);
    // The items are disabled at every activation; an item found enabled once is enabled again at
    // the unload, whatever a later activation finds (its own earlier disabling).
    std::int16_t previous = 0;
    app::ShellSetMainMenuEnabled(2, 0, previous);
    if (previous == -1) menuItem2_ = -1;
    app::ShellSetMainMenuEnabled(3, 0, previous);
    if (previous == -1) menuItem3_ = -1;
    app::ShellSetMainMenuEnabled(13, 0, previous);
    app::ShellSetMenuState(6, 0);
    if (app::IsOnline) {
        Label8[0]->SetCaption(d.PG1Low);
        Label8[1]->SetCaption(d.PG1High);
        Label9[0]->SetCaption(d.VG2Low);
        Label9[1]->SetCaption(d.VG2High);
    }
    if (GainRunWindowOpen) return;
    Command10->SetEnabled(true);
    if (app::IsOnline) Command1->SetEnabled(true);
}

void gain_frm::Form_Deactivate() { app::ShellSetMenuState(0, 0); }

void gain_frm::Form_QueryUnload(int& cancel, int /*unloadMode*/) {
    // Hosted, a closed link or the closing of all windows lets the window go even during a run.
    if (app::HostStartMode == 2 && (!comm::DeviceLinkOpened || project::ClosingWindows)) GainRunWindowOpen = false;
    if (GainRunWindowOpen) cancel = 1;
}

void gain_frm::Form_Unload(int& /*cancel*/) {
    for (const char* name : {"bfgainserch_frm", "gainplot_frm", "gainsearchmsg_frm"})
        if (forms::Form* w = forms::FindLoadedForm(name)) w->Unload();
    app::ShellSetMenuState(0, 0);
    std::int16_t previous = 0;
    if (menuItem2_ == -1) app::ShellSetMainMenuEnabled(2, -1, previous);
    if (menuItem3_ == -1) app::ShellSetMainMenuEnabled(3, -1, previous);
    app::ShellSetMainMenuEnabled(13, -1, previous);
    menuItem2_ = menuItem3_ = 0;
    auto& d = GainSearchData;
    d.LevelLow.clear();
    d.LevelHigh.clear();
    d.PercentLow.clear();
    d.PercentHigh.clear();
}

// ---- quantity, marks, buttons ----

void gain_frm::Option1_Click(int index) {
    const auto& d = GainSearchData;
    if (index == 0) {
        Label11[0]->SetCaption(d.SettleMin);
        Label11[1]->SetCaption(d.SettleMax);
        Label12[0]->SetCaption(texts.size() > 23 ? texts[23] : "");
        Label12[1]->SetCaption(texts.size() > 23 ? texts[23] : "");
    } else if (index == 1) {
        Label11[0]->SetCaption(d.OvershootMin);
        Label11[1]->SetCaption(d.OvershootMax);
        Label12[0]->SetCaption(texts.size() > 24 ? texts[24] : "");
        Label12[1]->SetCaption(texts.size() > 24 ? texts[24] : "");
    } else if (index == 2) {
        Label11[0]->SetCaption(d.EvalMin);
        Label11[1]->SetCaption(d.EvalMax);
        Label12[0]->SetCaption("");
        Label12[1]->SetCaption("");
    } else {
        return;
    }
    RedrawGainMap(*this);
}

void gain_frm::Check1_Click() { RedrawGainMap(*this); }

void gain_frm::BotanSet(bool state) {
    Command1->SetEnabled(state);
    Command3->SetEnabled(state);
    Command8->SetEnabled(state);
    Command9->SetEnabled(state);
}

void gain_frm::OfflineAfterFailure() {
    if (app::IsOnline) return;
    app::ShowMessage("0221", "", app::kStyleInformation, 0);
    BotanSet(false);
}

void gain_frm::Command1_Click() {
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        BotanSet(false);
        return;
    }
    if (forms::Form* w = forms::ShowForm("bfgainserch_frm")) w->Activate();
}

void gain_frm::Command2_Click() {
    if (forms::Form* w = forms::ShowForm("gainplot_frm")) w->Activate();
}

void gain_frm::Command3_Click() {
    try {
        GainRunCloseRequest = false;
        const auto axis = static_cast<std::size_t>(app::AxisIndex);
        if (axis < comm::AxisAlarmShown.size()) comm::AxisAlarmShown[axis] = 0;
        LONG valueType = 0;
        std::string value;
        const LONG result = comm::ReadParameter(GainTableCell(3, 4), GainTableCell(3, 1), valueType, value);
        // Only a plain success starts the run; a warning does not.
        if (result == -1 && valueType != 0) {
            Command1->SetEnabled(false);
            if (forms::Form* w = forms::ShowForm("gainsearch_frm")) w->Activate();
            return;
        }
        if (result == 0) return;
        comm::CheckComResult(result, "", nullptr, nullptr, nullptr, 0);
        BotanSet(false);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void gain_frm::Command4_Click() {
    if (graph_->CursorBtn()) {
        HideCursor();
        if (GainSearchData.ResultValid) {
            ShowCellValues(*this);
        } else {
            for (int i = 0; i < 4; ++i) {
                SetGainText(i, "---");
                SetResultText(i, "---");
            }
        }
    } else {
        PicCursorH->SetVisible(true);
        PicCursorV->SetVisible(true);
        Shape1->SetVisible(true);
        graph_->SetCursorBtn(true);
        ShowCellValues(*this);
    }
    PlaceCursorOnMarkedCell();
}

void gain_frm::PlaceCursorOnMarkedCell() {
    const auto& d = GainSearchData;
    const int n = d.GridPoints;
    if (n < 2 || n > kGainMaxGridPoints) return;
    const GainCellSize size = GainMapCellSize(*surface_, n);
    const int w = size.w, h = size.h;
    // Positions in pixels of the map, the controls placed in twips.
    const int cx = w / 2 + w * (d.MarkCol - 1);
    const int cy = (n - d.MarkRow + 1) * h - h / 2;
    PicCursorH->Move(GainT(cx), 0, PicCursorH->Width(), Picture1->Height());
    PicCursorV->Move(0, GainT(cy), Picture1->Width(), PicCursorV->Height());
    Shape1->Move(GainT(w * (d.MarkCol - 1)), GainT((n - d.MarkRow) * h), GainT(w), GainT(h));
}

void gain_frm::Command5_Click() {
    auto& d = GainSearchData;
    const int n = d.GridPoints;
    const int q = ShownQuantity();
    if (q < 0) {
        Label11[0]->SetCaption("");
        Label11[1]->SetCaption("");
    } else {
        const project::GainArray& map = q == 0 ? d.SettleMap : q == 1 ? d.OvershootMap : d.EvalMap;
        std::string& low = q == 0 ? d.SettleMin : q == 1 ? d.OvershootMin : d.EvalMin;
        std::string& high = q == 0 ? d.SettleMax : q == 1 ? d.OvershootMax : d.EvalMax;
        std::tie(low, high) = FindMatrixMinMax(map, n, n);
        Label11[0]->SetCaption(low);
        Label11[1]->SetCaption(high);
    }
    RedrawGainMap(*this);
}

void gain_frm::Command7_Click() {
    auto& d = GainSearchData;
    d.TwoLevelDisplay = !d.TwoLevelDisplay;
    try {
        Picture3->SetPicture(forms::LoadPicture(app::DataFolder + (d.TwoLevelDisplay ? "ON.bmp" : "OFF.bmp")));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
    d.KeepEvalRange = true;
    RedrawGainMap(*this);
    d.KeepEvalRange = false;
}

void gain_frm::Command8_Click() {
    try {
        if (app::ShowMessage("0096", "", app::kStyleOkCancel, 0) != app::kButtonOk) return;
        const std::string& group = GainTableCell(2, 4);
        LONG valueType = 0;
        std::string mode;
        const LONG result = comm::ReadParameter(group, app::GainTableHex(2), valueType, mode);
        if (!GainReadSucceeded(result, valueType)) {
            if (result == 0) return;
            if (comm::CheckComResult(result, "", nullptr, nullptr, nullptr, 0) != -1) {
                OfflineAfterFailure();
                return;
            }
        }
        // The manual mode makes the written gains the ones the loops use.
        const std::pair<int, std::string> writes[] = {
            {2, text::Left(mode, 3) + "3"}, {3, Label2[0]->Caption()}, {4, Label2[1]->Caption()},
            {6, Label2[2]->Caption()},      {7, Label2[3]->Caption()},
        };
        for (const auto& [row, value] : writes) {
            const LONG written = comm::WriteParameter(GainTableCell(row, 4), {GainTableCell(row, 1)}, {value}, 1);
            if (written == -1 || written >= 0) continue;
            if (comm::CheckComResult(written, "", nullptr, nullptr, nullptr, 0) != -1) {
                OfflineAfterFailure();
                return;
            }
        }
        app::ShowMessage("0097", "", app::kStyleInformation, 0);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void gain_frm::Command9_Click() {
    try {
        if (app::ShowMessage("0098", "", app::kStyleOkCancel, 0) != app::kButtonOk) return;
        static constexpr int kRows[4] = {3, 4, 6, 7};
        std::array<double, 4> held{};
        for (std::size_t k = 0; k < 4; ++k) {
            LONG valueType = 0;
            std::string value;
            const LONG result =
                comm::ReadParameter(GainTableCell(kRows[k], 4), GainTableCell(kRows[k], 1), valueType, value);
            if (!GainReadSucceeded(result, valueType)) {
                if (result != 0) comm::CheckComResult(result, "", nullptr, nullptr, nullptr, 0);
                OfflineAfterFailure();
                return;
            }
            held[k] = vb::Val(value);
        }
        std::vector<std::size_t> differing;
        for (std::size_t k = 0; k < 4; ++k)
            if (held[k] != vb::Val(Label2[k]->Caption())) differing.push_back(k);
        if (differing.empty()) {
            app::ShowMessage("0099", "", app::kStyleInformation, 0);
            return;
        }
        forms::Form* list = forms::ShowForm("gainsearchmsg_frm");
        if (!list) return;
        for (std::size_t i = 0; i < differing.size(); ++i) {
            const std::size_t k = differing[i];
            const auto fill = [list](std::size_t index, const std::string& caption) {
                if (forms::Control* c = list->FindControl("Label4", static_cast<int>(index))) c->SetCaption(caption);
            };
            fill(3 * i, texts[39 + k]);
            fill(3 * i + 1, vb::CStr(held[k]));
            fill(3 * i + 2, text::Trim(Label2[k]->Caption()));
        }
        if (forms::Control* ok = list->FindControl("Command1")) ok->SetFocus();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void gain_frm::Command10_Click() { Unload(); }

void gain_frm::SSTab1_Click(int /*previousTab*/) {
    const bool results = SSTab1->Tab() == 1;
    Frame2[1]->SetVisible(results);
    Frame2[0]->SetVisible(!results);
}

// ---- the cursor over the map ----

void gain_frm::Picture1_MouseDown(int button, int /*shift*/, double x, double y) {
    if (button != 1 || !CursorLinesVisible()) return;
    PicCursorH->SetLeft(GainT(static_cast<int>(x)));
    PicCursorV->SetTop(GainT(static_cast<int>(y)));
}

void gain_frm::Picture1_MouseMove(int button, int /*shift*/, double x, double y) {
    if (button != 1 || !CursorLinesVisible()) return;
    PicCursorH->SetLeft(GainT(static_cast<int>(x)));
    PicCursorV->SetTop(GainT(static_cast<int>(y)));
    const int n = GainSearchData.GridPoints;
    if (n < 2 || n > kGainMaxGridPoints) return;
    // The nearest cell centre; on equal distances the first (left, upper) one.
    const auto nearest = [n](double at, int outer) {
        const int pitch = static_cast<int>(std::nearbyint(static_cast<double>(outer) / n));
        const int half = static_cast<int>(std::nearbyint(pitch / 2.0));
        int best = 1;
        double bestDistance = -1;
        for (int k = 1; k <= n; ++k) {
            const double distance = std::abs(at - (half + pitch * (k - 1)));
            if (bestDistance < 0 || distance < bestDistance) {
                best = k;
                bestDistance = distance;
            }
        }
        return std::pair{best, pitch};
    };
    const auto [c, pitchX] = nearest(x, forms::TwipsToPixels(Picture1->Width()));
    const auto [u, pitchY] = nearest(y, forms::TwipsToPixels(Picture1->Height()));
    ShowCellValuesAt(*this, n - u + 1, c);
    Shape1->Move(GainT(pitchX * (c - 1)), GainT(pitchY * (u - 1)), GainT(pitchX), GainT(pitchY));
}

// ---- the legend's ends ----

double gain_frm::LegendValue(double x) const {
    const double low = vb::Val(Label11[0]->Caption());
    const double high = vb::Val(Label11[1]->Caption());
    return vb::Int(low + (high - low) * x / forms::TwipsToPixels(Picture2->Width()));
}

void gain_frm::Picture2_MouseDown(int /*button*/, int /*shift*/, double x, double /*y*/) {
    Picture4->SetLeft(GainT(static_cast<int>(x)));
    Picture4->SetVisible(true);
}

// The map in graded colours with the end the button moves at x; with store the end is kept.
void gain_frm::PreviewLegend(int button, double x, bool store) {
    auto& d = GainSearchData;
    const int q = ShownQuantity();
    if ((button != 1 && button != 2) || q < 0) return;
    const double low = vb::Val(Label11[0]->Caption());
    const double high = vb::Val(Label11[1]->Caption());
    const double v = std::clamp(LegendValue(x), low, high);
    std::string upper = Label11[1]->Caption();
    std::string lower = Label11[0]->Caption();
    if (button == 1)
        upper = vb::CStr(v);
    else
        lower = vb::CStr(v);
    if (store) {
        std::string& low0 = q == 0 ? d.SettleMin : q == 1 ? d.OvershootMin : d.EvalMin;
        std::string& high0 = q == 0 ? d.SettleMax : q == 1 ? d.OvershootMax : d.EvalMax;
        if (button == 1) {
            high0 = text::Trim(upper);
            Label11[1]->SetCaption(high0);
        } else {
            low0 = text::Trim(lower);
            Label11[0]->SetCaption(low0);
        }
    }
    const project::GainArray& map = q == 0 ? d.SettleMap : q == 1 ? d.OvershootMap : d.EvalMap;
    DrawColorMap(*this, map, d.InpBreakMap, upper, lower, static_cast<std::int16_t>(CheckValue()));
}

void gain_frm::Picture2_MouseMove(int button, int /*shift*/, double x, double /*y*/) {
    Picture4->SetLeft(GainT(static_cast<int>(x)));
    PreviewLegend(button, std::max(x, 1.0), false);
}

void gain_frm::Picture2_MouseUp(int button, int /*shift*/, double x, double /*y*/) {
    Picture4->SetVisible(false);
    PreviewLegend(button, x, true);
    if (GainSearchData.TwoLevelDisplay) Command7_Click();
}

// ---- files and pictures ----

void gain_frm::SaveJpeg(const std::string& path) {
    Activate();
    forms::DoEvents();
    app::SaveCaptureJpeg(*this, 0, 0, forms::TwipsToPixels(ScaleWidth()), forms::TwipsToPixels(ScaleHeight()), path);
}

std::int16_t gain_frm::OpenFile() {
    Label10[1]->SetCaption(app::SelectedFilePath);
    if (!project::GanFileLoad()) return -1;
    FitSettleRange();
    const auto& d = GainSearchData;
    Command4->SetEnabled(true);
    Command5->SetEnabled(true);
    ClearGainMap(*this);
    Label8[0]->SetCaption(d.PG1Low);
    Label8[1]->SetCaption(d.PG1High);
    Label9[0]->SetCaption(d.VG2Low);
    Label9[1]->SetCaption(d.VG2High);
    RedrawGainMap(*this);
    return 11;
}

}  // namespace twr::tuning
