#include "tuning/gui/tuning_mode_windows.h"

#include <QApplication>
#include <cmath>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/host_link.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "params/param_definition.h"
#include "platform/forms/controls.h"
#include "platform/forms/key_codes.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/gui/tuning_windows.h"
#include "tuning/gui/window_guards.h"
#include "tuning/tuning_controller.h"
#include "tuning/tuning_state.h"
#include "tuning/tuning_window_rules.h"

namespace twr::tuning {

namespace {

// The Parameters menu's tuning item and the Advanced menu's gain search.
constexpr int kParametersColumn = 6, kTuningRow = 2;
constexpr int kAdvancedColumn = 8, kGainSearchRow = 4;
constexpr forms::VbColor kSystemButtonColor = static_cast<forms::VbColor>(0x80000000U);

const std::string& Cell(int row, int col) { return app::ParamListCell(app::TuningParamTable, row, col); }
std::string& Value(int row) { return app::TuningValue[static_cast<std::size_t>(row)]; }
std::string Text(const std::vector<std::string>& texts, std::size_t n) { return n < texts.size() ? texts[n] : ""; }

forms::Picture Picture(const std::string& file) { return forms::LoadPicture(app::DataFolder + file); }

// Reads a tuning row's value: true when the read succeeded with a value type (a failure other
// than a bare success code goes to the result checker).
bool ReadRow(int row, std::string& value) {
    LONG valueType = 0;
    const LONG code = comm::ReadParameter(Cell(row, 4), Cell(row, 1), valueType, value);
    if ((code == -1 || code > 0) && valueType != 0) return true;
    if (code != 0 && code != -1) comm::CheckComResult(code);
    return false;
}

// A row's value offline: its definition's initial value.
bool DefinedRow(int row, std::string& value) {
    std::string minimum, maximum;
    std::int16_t base = 0;
    return params::ReadParameterDefinition(Cell(row, 4), Cell(row, 1), minimum, maximum, value, base) == -1;
}

bool LookupRow(int row, std::string& initial) {
    std::string symbol, abbrev, name, unit, range;
    return params::LookupParameterDefinition(Cell(row, 4), Cell(row, 1), symbol, abbrev, name, unit, range, initial) ==
           -1;
}

void SetMenuItems(std::int16_t flag) {
    std::int16_t previous = 0;
    for (std::int16_t item : {9, 10, 12}) app::ShellSetMainMenuEnabled(item, flag, previous);
}

// The advanced gain search button's state at activation.
void UpdateGainSearchButton(forms::CommandButton& button) {
    const bool operation = IsOperationWindowOpen();
    if ((operation && app::HostStartMode != 1) || app::AmplifierType == 25 || app::AmplifierSubKind == 3)
        button.SetEnabled(false);
    else if (!operation && app::HostStartMode != 1)
        button.SetEnabled(true);
}

std::unique_ptr<forms::CommandButton> Button(forms::Form& w, const char* name, int left, int top, int width, int height,
                                             QWidget* container = nullptr) {
    auto b = std::make_unique<forms::CommandButton>(w, name, -1, container);
    b->Move(left, top, width, height);
    return b;
}
std::unique_ptr<forms::Label> MakeLabel(forms::Form& w, const char* name, int index, int left, int top, int width,
                                        QWidget* container = nullptr, int height = 255) {
    auto l = std::make_unique<forms::Label>(w, name, index, container);
    l->Move(left, top, width, height);
    return l;
}

// The column of buttons at the right of both windows.
constexpr int kButtonsLeft = 6480, kButtonWidth = 1800, kButtonHeight = 375, kButtonStep = 435;

}  // namespace

bool IsTuningRevealChord(int keyCode, int shift) {
    const int chord = forms::vbCtrlMask | forms::kShiftMeta;
    return keyCode == 'K' && (shift & chord) == chord;
}

// ============================================================== TunMnul_frm

TunMnul_frm::TunMnul_frm() : Form("TunMnul_frm", forms::FormKind::MdiChild) {
    Frame2 = std::make_unique<forms::Frame>(*this, "Frame2");
    Frame2->Move(120, 120, 6240, 3150);
    QWidget* frame = Frame2->Widget();
    for (int i = 0; i < 5; ++i) {
        const int top = 360 + i * 480;
        Label1[static_cast<std::size_t>(i)] = MakeLabel(*this, "Label1", i, 120, top, 1800, frame);
        Label3[static_cast<std::size_t>(i)] = MakeLabel(*this, "Label3", i, 1980, top, 2100, frame);
        Text8[static_cast<std::size_t>(i)] = std::make_unique<forms::TextBox>(*this, "Text8", i, frame);
        Text8[static_cast<std::size_t>(i)]->Move(4140, top - 30, 900, 315);
        Label4[static_cast<std::size_t>(i)] = MakeLabel(*this, "Label4", i, 5400, top, 720, frame);
        auto& box = *Text8[static_cast<std::size_t>(i)];
        box.Validate = [this, i](bool& cancel) { Text8_Validate(i, cancel); };
        box.KeyDown = [this, i](int& key, int) {
            if (i == 4 && key >= 48 && key <= 57) VicLast = static_cast<float>(key - 48);
            if (key == 13) {
                bool cancel = false;
                Text8_Validate(i, cancel);
            }
        };
        if (i == 0) continue;
        auto spin = std::make_unique<forms::UpDown>(*this, "UpDown1", i - 1, frame);
        spin->Move(5070, top - 30, 240, 315);
        const int k = i - 1;
        spin->Change = [this, k] {
            if (syncing_) return;
            syncing_ = true;
            Text8[static_cast<std::size_t>(k + 1)]->SetText(
                std::to_string(UpDown1[static_cast<std::size_t>(k)]->Value()));
            syncing_ = false;
            UpDown1_Change(k);
        };
        spin->UpClick = [this, k] { UpDn(k); };
        spin->DownClick = [this, k] { UpDn(k); };
        // The spinner steps from the value its box shows.
        box.Change = [this, k] {
            if (syncing_) return;
            auto& s = *UpDown1[static_cast<std::size_t>(k)];
            syncing_ = true;
            s.SetValue(static_cast<int>(std::trunc(vb::Val(Text8[static_cast<std::size_t>(k + 1)]->Text()))));
            syncing_ = false;
        };
        UpDown1[static_cast<std::size_t>(k)] = std::move(spin);
    }
    Picture2 = std::make_unique<forms::PictureBox>(*this, "Picture2", -1, frame);
    Picture2->Move(120, 2760, 240, 240);
    Check1 = std::make_unique<forms::CheckBox>(*this, "Check1", -1, frame);
    Check1->Move(480, 2745, 2400, 285);
    Command2 = Button(*this, "Command2", 3000, 2700, 1800, kButtonHeight, frame);
    Check2 = std::make_unique<forms::CheckBox>(*this, "Check2");
    Check2->Move(120, 4500, 200, 200);
    Label16 = MakeLabel(*this, "Label16", -1, 120, 3390, 2400);
    Command14 = Button(*this, "Command14", 120, 3720, 1080, 600);
    Command5 = Button(*this, "Command5", 1320, 3720, 1080, 600);
    Command15 = Button(*this, "Command15", 2520, 3720, 1080, 600);
    int top = 120;
    for (auto* b : {&Command1, &Command8, &Command9, &Command10, &Command11, &Command17, &Command18}) {
        static const char* names[] = {"Command1",  "Command8",  "Command9", "Command10",
                                      "Command11", "Command17", "Command18"};
        const std::size_t n = static_cast<std::size_t>((top - 120) / kButtonStep);
        *b = Button(*this, names[n], kButtonsLeft, top, kButtonWidth, kButtonHeight);
        top += kButtonStep;
    }
    Picture10 = std::make_unique<forms::PictureBox>(*this, "Picture10");
    Picture10->Move(kButtonsLeft + kButtonWidth + 60, 120 + 2 * kButtonStep + 67, 240, 240);
    Command7 = Button(*this, "Command7", kButtonsLeft, 3945, kButtonWidth, kButtonHeight);
    TmrMoniVrfFlt = std::make_unique<forms::Timer>(*this, "TmrMoniVrfFlt");
    TmrMoniVrfFlt->TimerEvent = [this] {
        if (Closing) return;
        try {
            // The watch of the amplifier's own tuning is not built: nothing to poll yet.
        } catch (const vb::VbError& e) {
            app::ReportRunTimeError(e);
        }
    };

    Command1->Click = [this] { Command1_Click(); };
    Command8->Click = [this] {
        if (ChkLine() && !OpenTuningWriteWindow()) DspDmyTunMnul();
    };
    Command9->Click = [this] { Command9_Click(); };
    Command10->Click = [this] {
        if (ChkLine() && !VerifyTuningParams(GainSwitchingCheck(), 2)) DspDmyTunMnul();
    };
    Command11->Click = [this] {
        if (ChkLine() && !OpenParamMonitorWindow()) DspDmyTunMnul();
    };
    Command2->Click = [this] {
        if (ChkLine() && !OpenGainSwitchWindow()) DspDmyTunMnul();
    };
    Command14->Click = [this] {
        if (ChkLine() && !OpenCommandFilterWindow()) DspDmyTunMnul();
    };
    Command5->Click = [this] {
        if (!ChkLine()) return;
        if (!OpenVibrationWindow()) DspDmyTunMnul();
        VibrationTuningRunning = false;
    };
    Command15->Click = [this] {
        if (!ChkLine()) return;
        if (!OpenNotchFilterWindow()) DspDmyTunMnul();
        FilterTuningRunning = false;
    };
    Command17->Click = [this] {
        if (ChkLine() && !OpenOvershootWindow()) DspDmyTunMnul();
    };
    Command18->Click = [] { app::ShellRunMenuCommand(kAdvancedColumn, kGainSearchRow); };
    Command7->Click = [this] {
        UnloadTuningSubWindows();
        Unload();
    };
    Command7->SetCausesValidation(false);
    SetKeyPreview(true);
    Move(0, 0, kButtonsLeft + kButtonWidth + 480, 4320 + 780);
}

TunMnul_frm::~TunMnul_frm() = default;

void TunMnul_frm::Form_Load() {
    SetTuningHost(this);
    VibrationTuningRunning = false;
    FilterTuningRunning = false;
    Closing = false;
    Activated = false;
    LoadFailed = false;
    try {
        app::ApplyFormLook(*this, -1);
        CreateNotchDetailForm();
        texts.assign(101, "");
        if (app::LoadFormTexts(texts, "6701") != -1) {
            LoadFailed = true;
            return;
        }
        SetCaption(Text(texts, 1));
        Frame2->SetCaption(Text(texts, 2));
        static constexpr int kRows[5] = {8, 3, 4, 6, 7};
        for (std::size_t i = 0; i < 5; ++i) {
            Label1[i]->SetCaption(Text(texts, 3 + i));
            Label3[i]->SetCaption(Cell(kRows[i], 5) + ":" + Cell(kRows[i], 6));
            Label4[i]->SetCaption(Text(texts, 22 + i));
        }
        Check1->SetCaption(Text(texts, 8));
        Command2->SetCaption(Text(texts, 9));
        Label16->SetCaption(Text(texts, 10));
        Command1->SetCaption(Text(texts, 12));
        Command8->SetCaption(Text(texts, 13));
        Command9->SetCaption(Text(texts, 14));
        Command10->SetCaption(Text(texts, 15));
        Command11->SetCaption(Text(texts, 16));
        Command17->SetCaption(Text(texts, 28));
        Command18->SetCaption(Text(texts, 29));
        Command7->SetCaption(app::CommonButtonTexts[3]);
        Command14->SetPicture(Picture("Tun_CmdFlt.bmp"));
        Command5->SetPicture(Picture("Tun_Vrf.bmp"));
        Command15->SetPicture(Picture("Tun_Flt.bmp"));
        Check2->SetVisible(false);
        Command17->SetVisible(false);
        // The variable gain box and the gain switching button are revealed by the key chord.
        Check1->SetVisible(false);
        Command2->SetVisible(false);
        app::ClearTuningValueTexts();
        const ManualRowsDisabled rows = ManualWindowDisabledRows(ControlModeDigit);
        auto disableRow = [&](std::size_t i) {
            Label1[i]->SetEnabled(false);
            Label3[i]->SetEnabled(false);
            Label4[i]->SetEnabled(false);
            Text8[i]->SetEnabled(false);
            if (i > 0) UpDown1[i - 1]->SetEnabled(false);
        };
        if (rows.pg2) disableRow(2);
        if (rows.all) {
            for (std::size_t i = 0; i < 5; ++i) disableRow(i);
            Check1->SetEnabled(false);
            Command14->SetEnabled(false);
        }
        ContinuousWrite = 0;
        PendingChangeNotice = false;
        std::string initial;
        if (!LookupRow(8, initial) || !LookupRow(7, initial)) {
            LoadFailed = true;
            return;
        }
        VicDecimals = CountDecimals(initial);
        std::string gd2;
        if (app::IsOnline) {
            if (!ReadRow(8, gd2)) {
                LoadFailed = true;
                return;
            }
        } else if (!DefinedRow(8, gd2)) {
            LoadFailed = true;
            return;
        }
        Value(8) = gd2;
        ChkLine();
        dspmode();
        UpDnInit();
        const std::int16_t type = app::AmplifierType;
        if (type >= 21 && type <= 24) Command14->SetEnabled(false);
        if (type == 22 || type == 24) Command5->SetEnabled(false);
        if (app::HostStartMode == 1 || IsOperationWindowOpen()) Command18->SetEnabled(false);
        if (app::HostStartMode != 0) Command9->SetEnabled(false);
        if (app::HostStartMode == 1) {
            if (app::IsOnline) ++app::HostEditWindowCount;
            SetMenuItems(0);
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        LoadFailed = true;
    }
}

void TunMnul_frm::Form_Activate() {
    if (LoadFailed) {
        LoadFailed = false;
        Unload();
        return;
    }
    try {
        AnalyzerActive = false;
        GainMark();
        UpdateGainSearchButton(*Command18);
        if (!Activated && app::IsOnline) {
            Activated = true;
            Command1_Click();
            if (!IsLoaded() || IsUnloading()) return;
            GainMark();
        }
        if (Text8[0]->Enabled()) Text8[0]->SetFocus();
        if (!Value(7).empty()) VicLast = static_cast<float>(vb::Val(Value(7)));
        for (std::size_t i = 0; i < 4; ++i)
            if (Text8[i + 1]->Text().find(',') != std::string::npos) UpDown1[i]->SetVisible(false);
        Activated = true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunMnul_frm::Form_KeyDown(int& keyCode, int shift) {
    if (!IsTuningRevealChord(keyCode, shift)) return;
    Command17->SetVisible(true);
    if (app::AmplifierType == 11 || app::AmplifierType == 13) {
        Check1->SetVisible(true);
        Command2->SetVisible(true);
    }
}

void TunMnul_frm::Form_QueryUnload(int& cancel, int) {
    if (!cancel) UnloadTuningSubWindows();
}

void TunMnul_frm::Form_Unload(int&) {
    TuningWindowMode = 0;
    Closing = true;
    TmrMoniVrfFlt->SetEnabled(false);
    TmrMoniVrfFlt->SetInterval(0);
    if (app::HostStartMode == 1) {
        if (app::IsOnline && app::HostEditWindowCount > 0) --app::HostEditWindowCount;
        SetMenuItems(-1);
    }
    if (TuningHost() == this) SetTuningHost(nullptr);
}

bool TunMnul_frm::ChkLine() {
    if (app::IsOnline) return true;
    app::ShowMessage("0221", "", app::kStyleInformation, 0);
    DspDmyTunMnul();
    return false;
}

void TunMnul_frm::DspDmyTunMnul() {
    for (auto* c : std::initializer_list<forms::Control*>{
             Command14.get(), Command5.get(), Command17.get(), Check1.get(), Command2.get(), Command15.get(),
             Command1.get(), Command8.get(), Command9.get(), Command10.get(), Command11.get()})
        c->SetEnabled(false);
    for (auto& s : UpDown1) s->SetEnabled(false);
    for (auto& t : Text8) t->SetEnabled(false);
}

void TunMnul_frm::GainMark() {
    Check1->SetValueQuiet(1);
    if (!app::IsOnline) return;
    const std::string v = text::Trim(Value(16));
    const bool on = !v.empty() && vb::Val(v.substr(v.size() - 1)) != 0;
    try {
        Picture2->SetPicture(Picture(on ? "ON.bmp" : "OFF.bmp"));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunMnul_frm::dspmode() {
    Picture10->SetPicture(Picture("OFF.bmp"));
    Command8->SetEnabled(true);
    Command9->SetBackColor(kSystemButtonColor);
}

void TunMnul_frm::Command1_Click() {
    if (!ChkLine()) return;
    try {
        if (!ReadTuningParams(2)) {
            DspDmyTunMnul();
            return;
        }
        static constexpr int kRows[5] = {8, 3, 4, 6, 7};
        syncing_ = false;
        for (std::size_t i = 0; i < 5; ++i) Text8[i]->SetText(Value(kRows[i]));
        GainMark();
        const std::int16_t mode = ModeDigitAt(text::Trim(Value(2)), TuningModeDigitPos);
        switch (ManualWindowModeAction(mode, TuningModeCodes)) {
        case ModeAction::Reopen: app::ShellRunMenuCommand(kParametersColumn, kTuningRow); break;
        case ModeAction::NoWindow:
            app::ShowMessage("0258", "", app::kStyleExclamation, 0);
            Unload();
            break;
        case ModeAction::Stay: break;
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunMnul_frm::Command9_Click() {
    Command9->SetEnabled(false);
    if (!ChkLine()) return;
    std::int16_t stop = -1;
    const bool done = ToggleContinuousWrite(*this, stop);
    if (!done && stop == -1)
        DspDmyTunMnul();
    else
        Command9->SetEnabled(true);
}

void TunMnul_frm::Text8_Validate(int index, bool& cancel) {
    if (forms::ActiveForm() != this) return;
    // Closing never fails on a bad entry.
    if (QWidget* focus = QApplication::focusWidget(); focus && focus == Command7->Widget()) return;
    auto& box = *Text8[static_cast<std::size_t>(index)];
    if (index == 0) {
        if (!WriteInertiaRatio(box)) cancel = true;
        return;
    }
    static constexpr int kRows[5] = {8, 3, 4, 6, 7};
    const int row = kRows[index];
    std::string text = box.Text();
    bool valid = app::RangeText(static_cast<std::int16_t>(row), text);
    if (index == 4) {
        if (valid) {
            const int decimals = std::max(0, static_cast<int>(vb::Val(VicDecimals)));
            text = vb::Format(vb::Val(text), "0." + std::string(static_cast<std::size_t>(decimals), '0'));
            syncing_ = true;
            box.SetText(text);
            syncing_ = false;
            VicLast = static_cast<float>(vb::Val(text));
        } else if (vb::IsNumeric(text) && vb::Val(text) > vb::Val(Cell(7, 2))) {
            VicLast = static_cast<float>(vb::Val(Cell(7, 3)));
        }
    }
    if (valid) Value(row) = text;
    if (valid && ContinuousWrite == 1) {
        const std::string& group = Cell(row, 4);
        const std::string& number = Cell(row, 1);
        const LONG code = comm::WriteParameter(group, {number}, {text}, 1);
        if (!(code == -1 || code > 0)) {
            if (code != 0) comm::CheckComResult(code);
            ShowTuningWindowsOffline();
            return;
        }
        if (VerifyWrittenParam(group, number, text) != -1) valid = false;
    }
    if (!valid) {
        box.SetSelStart(0);
        box.SetSelLength(static_cast<int>(box.Text().size()));
        box.SetFocus();
        cancel = true;
    }
}

void TunMnul_frm::UpDnInit() {
    static constexpr int kRows[4] = {3, 4, 6, 7};
    syncing_ = true;
    for (std::size_t i = 0; i < 4; ++i) {
        const int row = kRows[i];
        auto& s = *UpDown1[i];
        const double minimum = vb::Val(Cell(row, 2));
        s.SetMax(static_cast<int>(std::lround(vb::Val(Cell(row, 3)))));
        s.SetMin(i == 3 && minimum < 1 ? 0 : static_cast<int>(std::lround(minimum)));
        s.SetIncrement(1);
    }
    syncing_ = false;
}

void TunMnul_frm::UpDn(int index) {
    auto& box = *Text8[static_cast<std::size_t>(index + 1)];
    const auto& s = *UpDown1[static_cast<std::size_t>(index)];
    const double v = vb::Val(box.Text());
    syncing_ = true;
    if (v > s.Max()) box.SetText(std::to_string(s.Max()));
    if (v < s.Min()) box.SetText(std::to_string(s.Min()));
    syncing_ = false;
    if (index == 3) VicLast = static_cast<float>(vb::Val(box.Text()));
}

void TunMnul_frm::UpDown1_Change(int index) {
    auto& box = *Text8[static_cast<std::size_t>(index + 1)];
    if (!box.Enabled() || forms::ActiveForm() != this) return;
    if (index == 3) StepVic();
    box.SetFocus();
    bool cancel = false;
    Text8_Validate(index + 1, cancel);
}

void TunMnul_frm::StepVic() {
    auto& box = *Text8[4];
    const double minimum = vb::Val(Cell(7, 2));
    double v = VicStepValue(vb::Val(box.Text()), static_cast<double>(VicLast), minimum);
    const int decimals = std::max(0, static_cast<int>(vb::Val(VicDecimals)));
    std::string shown = v == std::trunc(v) && !(v > 1 || (v > 0 && v < 1))
                            ? std::to_string(static_cast<long>(v))
                            : vb::Format(v, "0." + std::string(static_cast<std::size_t>(decimals), '0'));
    if (v <= minimum && v == minimum)
        shown = vb::Format(v, "0." + std::string(static_cast<std::size_t>(decimals), '0'));
    syncing_ = true;
    box.SetText(shown);
    syncing_ = false;
    VicLast = static_cast<float>(vb::Val(shown));
}

void TunMnul_frm::SetContinuousWritePicture(const std::string& path) {
    Picture10->SetPicture(forms::LoadPicture(path));
}
void TunMnul_frm::SetWriteButtonEnabled(bool enabled) { Command8->SetEnabled(enabled); }
void TunMnul_frm::SetContinuousWriteButtonColor(std::int32_t color) {
    Command9->SetBackColor(static_cast<forms::VbColor>(color));
}
std::int16_t TunMnul_frm::GainSwitchingCheck() const { return static_cast<std::int16_t>(Check1->Value()); }
void TunMnul_frm::SetMonitorTimer(bool enabled, int intervalMs) {
    TmrMoniVrfFlt->SetInterval(intervalMs);
    TmrMoniVrfFlt->SetEnabled(enabled);
}

}  // namespace twr::tuning
