/*
 * Runs the simulator's main window, where four gain boxes and a response level feed a machine
 * simulation. Form_Load resets the shared simulation state and puts default gains there; the first
 * Form_Activate copies them into the boxes, and MsimInputChk carries typed values back. Gains read
 * from the amplifier land in the boxes first and reach the shared state through the same check.
 * Command1_Click checks the boxes, runs the simulation and brings up the graph window. Flags for
 * the dependent windows hold back a run or a reload of the gains. RegisterWindows has to run
 * before these windows can be created by name.
 */
#include "simulation/gui/msimu_frm.h"

#include <QApplication>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "app/window_files.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "params/sim_files.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "project/pattern_file.h"
#include "simulation/gui/frmICHI.h"
#include "simulation/gui/msimGraph_frm.h"
#include "simulation/gui/msimumot_frm.h"
#include "simulation/simulation_run.h"
#include "simulation/simulation_state.h"
#include "simulation/simulator_rules.h"
#include "tuning/analyzer_result.h"
#include "tuning/gui/sim_level_picture.h"
#include "tuning/hgf_file.h"

namespace twr::simulation {

namespace {

// The gain boxes' rows of TuningParamTable (range, spinner) and of SimParamTable (reads).
constexpr std::array<std::int16_t, 4> kGainRows = {3, 4, 6, 7};
// Row of SimParamTable read after the four gains; its value is kept as text and drives the level
// picture.
constexpr std::int16_t kLevelRow = 8;
// Row of SimParamTable that ChkAmpSetting reads before any gain is requested.
constexpr std::int16_t kSettingRow = 1;
// The File menu's item that opens a file (MenuIndexTable (0, 5)).
constexpr int kMsimuOpenMenuColumn = 0;
constexpr int kMsimuOpenMenuRow = 5;

constexpr int kRowHeight = 450;
constexpr int kMsimuButtonHeight = 375;

// Null stands for a row outside the table, negative ones included. Callers that need the row raise
// the subscript error themselves; the others carry on without its limits.
const app::ParamListRow* TableRow(const app::ParamListTable& table, std::int16_t row) {
    if (row < 0 || row >= static_cast<std::int16_t>(table.size())) return nullptr;
    return &table[static_cast<std::size_t>(row)];
}

// A box's value as the user's number; 0 for a text that is not one.
double BoxValue(const forms::TextBox& box) {
    double value = 0;
    return vb::TryParseNumber(text::Trim(box.Text()), value) ? value : 0;
}

// A result of -1 or above 0 counts as a read, but a value type of 0 means that no usable value
// came with it. A result of 0 is not covered here, so callers test it separately.
bool ReadSucceeded(LONG result, LONG valueType) { return (result == -1 || result > 0) && valueType != 0; }

}  // namespace

msimu_frm::msimu_frm() : Form("msimu_frm", forms::FormKind::MdiChild) {
    Label16 = std::make_unique<forms::Label>(*this, "Label16");
    Label16->Move(120, 120, 4600, 255);
    SSTab1 = std::make_unique<forms::TabControl>(*this, "SSTab1", -1, nullptr, 2);
    SSTab1->Move(120, 420, 4700, 2550);
    SSTab1->Click = [this](int) { SSTab1_Click(); };
    QWidget* gains = SSTab1->Page(0);
    std::unique_ptr<forms::Label>* captions[4] = {&Label1, &Label5, &Label8, &Label10};
    const char* captionNames[4] = {"Label1", "Label5", "Label8", "Label10"};
    for (int k = 0; k < 4; ++k) {
        // The four gain rows start at 180, 630, 1080 and 1530.
        const int top = 180 + k * kRowHeight;
        *captions[k] = std::make_unique<forms::Label>(*this, captionNames[k], -1, gains);
        (*captions[k])->Move(120, top + 30, 3200, 255);
        auto& box = Text1[static_cast<std::size_t>(k)];
        box = std::make_unique<forms::TextBox>(*this, "Text1", k, gains);
        box->Move(3350, top, 900, 300);
        // A refused value cancels the change of focus, so the user stays in the box until the text
        // passes the check.
        box->Validate = [this, k](bool& cancel) { cancel = !MsimInputChk(k); };
        // Enter checks the value without leaving the box. The key is set to 0 first so that it is
        // not processed further as typed input.
        box->KeyPress = [this, k](int& key) {
            if (key != 13) return;
            key = 0;
            MsimInputChk(k);
        };
        // Runs on typed text and on text set by code. The text is brought to a decimal point
        // before Val reads it, because Val stops at a comma; "48,0" and "48.0" both give the
        // spinner 48.
        box->Change = [this, k] {
            // The spinner steps from what the box shows.
            auto& spinner = UpDown1[static_cast<std::size_t>(k)];
            // The box is built before its spinner, so the pointer can still be null when the text
            // changes.
            if (spinner)
                spinner->SetValueQuiet(
                    vb::CLng(vb::Val(text::ToPointDecimalText(Text1[static_cast<std::size_t>(k)]->Text()))));
        };
        auto& spinner = UpDown1[static_cast<std::size_t>(k)];
        spinner = std::make_unique<forms::UpDown>(*this, "UpDown1", k, gains);
        spinner->Move(4260, top, 255, 300);
        // Change moves the VIC text or the focus, while the two click handlers afterwards pull the
        // text back into the spinner's range.
        spinner->Change = [this, k] { UpDown1_Change(k); };
        spinner->UpClick = [this, k] { UpDn(k); };
        spinner->DownClick = [this, k] { UpDn(k); };
    }
    QWidget* level = SSTab1->Page(1);
    Label2 = std::make_unique<forms::Label>(*this, "Label2", -1, level);
    Label2->Move(120, 210, 2600, 255);
    Command12 = std::make_unique<forms::CommandButton>(*this, "Command12", -1, level);
    Command12->Move(120, 600, 500, kMsimuButtonHeight);
    Command12->SetCaption("<");
    Command12->Click = [this] { Command12_Click(); };
    Command13 = std::make_unique<forms::CommandButton>(*this, "Command13", -1, level);
    Command13->Move(680, 600, 500, kMsimuButtonHeight);
    Command13->SetCaption(">");
    Command13->Click = [this] { Command13_Click(); };
    Picture8 = std::make_unique<forms::PictureBox>(*this, "Picture8", -1, level);
    Picture8->Move(1300, 600, 3000, 1400);
    Frame2 = std::make_unique<forms::Frame>(*this, "Frame2");
    Frame2->Move(5000, 420, 2700, 1300);
    Combo1 = std::make_unique<forms::ComboBox>(*this, "Combo1", -1, Frame2->Container());
    Combo1->Move(120, 300, 2460, 315);
    Command4 = std::make_unique<forms::CommandButton>(*this, "Command4", -1, Frame2->Container());
    Command4->Move(120, 780, 2460, kMsimuButtonHeight);
    Command4->Click = [this] { Command4_Click(); };
    Command5 = std::make_unique<forms::CommandButton>(*this, "Command5");
    Command5->Move(5000, 1860, 2700, kMsimuButtonHeight);
    Command5->Click = [this] { Command5_Click(); };
    for (int k = 0; k < 2; ++k) {
        auto& b = Command3[static_cast<std::size_t>(k)];
        b = std::make_unique<forms::CommandButton>(*this, "Command3", k);
        b->Move(5000, 2340 + k * (kMsimuButtonHeight + 120), 2700, kMsimuButtonHeight);
        b->Click = [this, k] { Command3_Click(k); };
    }
    Command1 = std::make_unique<forms::CommandButton>(*this, "Command1");
    Command1->Move(120, 3420, 2700, kMsimuButtonHeight);
    Command1->Click = [this] { Command1_Click(); };
    Command2 = std::make_unique<forms::CommandButton>(*this, "Command2");
    Command2->Move(5000, 3420, 2700, kMsimuButtonHeight);
    Command2->Click = [this] { Command2_Click(); };
    Move(0, 0, 8100, 4600);
}

msimu_frm::~msimu_frm() = default;

// The order matters: captions come first, since a failed text load closes the window before any
// shared state is touched. Then the state, the spinner ranges and the default gains are set. The
// gain boxes stay unfilled until the first activation.
void msimu_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, -1);
        m_sTexts.assign(101, "");
        // LoadFormTexts answers -1 on success; any other answer closes the window again.
        if (app::LoadFormTexts(m_sTexts, "6301") != -1) {
            Unload();
            return;
        }
        auto text = [this](int k) { return m_sTexts[static_cast<std::size_t>(k)]; };
        SetCaption(text(1));
        Label16->SetCaption(text(2));
        Command4->SetCaption(text(4));
        Label2->SetCaption(text(5));
        Command3[0]->SetCaption(text(6));
        Command3[1]->SetCaption(text(7));
        Command5->SetCaption(text(8));
        Command1->SetCaption(text(9));
        Label1->SetCaption(text(10));
        Label5->SetCaption(text(11));
        Label8->SetCaption(text(13));
        Label10->SetCaption(text(14));
        Combo1->Clear();
        Combo1->AddItem(text(15));
        Combo1->SetListIndexQuiet(0);
        Command2->SetCaption(app::CommonButtonTexts[3]);
        SSTab1->SetTabCaption(0, text(17));
        SSTab1->SetTabCaption(1, text(18));

        // The level text is set before the picture is loaded, the same order as in MsimRealUpDn
        // and ReadGainsFromAmplifier.
        params::SimResponseLevelText = "1";
        tuning::LoadSimLevelPicture();
        SSTab1->SetTab(0);
        SimTuningMode = 0;
        Move(0, 0);

        // Makes the next activation copy the default gains into the boxes.
        m_bShown = false;
        // 0 is the manually entered machine, 1 the measured analyzer result and 2 an analyzer
        // file; the motor window switches between them.
        SimMachineSource = 0;
        SimPatternWindowOpen = false;
        SimMotorWindowOpen = false;
        SimGraphWindowOpen = false;
        SimMotorFound = false;
        SimMotorWindowActive = false;
        SimResonanceFreq = 2000.0;
        SimAnalyzerFile.clear();

        LookUpSimMotor();

        SimManualMotorName = ProposedManualMotorName(app::AmplifierType);
        SimFrictionPercent = 20;
        SimLoadInertiaRatio = 1.0;

        for (std::size_t k = 0; k < 4; ++k) {
            UpDown1[k]->SetBuddy(Text1[k].get());
            if (const app::ParamListRow* row = TableRow(app::TuningParamTable, kGainRows[k])) {
                const double minimum = vb::Val((*row)[2]);
                // The VIC spinner counts in whole numbers, so a lower limit under 1 becomes 0.
                // Without this, a limit such as 0.8 would be rounded up to 1 and the spinner could
                // not go below it.
                UpDown1[k]->SetMin(k == 3 && minimum < 1 ? 0 : vb::CLng(minimum));
                UpDown1[k]->SetMax(vb::CLng(vb::Val((*row)[3])));
            }
        }

        SimMoveSpeed.fill(0);
        SimMoveSpeed[0] = 2000;
        // One default move fills columns 1 to 5 of the first pattern row, and the other rows are
        // zeroed in those columns. Column 2 of row 0, for example, takes firstMove[1], which is
        // 0.06. Column 0 is left as it is.
        const std::array<double, 5> firstMove = {2000, 0.06, 0.08, 0.06, 0.3};
        for (int row = 0; row < project::kPatternMoves; ++row) {
            for (int column = 1; column <= 5; ++column) {
                project::SimPattern[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
                    row == 0 ? firstMove[static_cast<std::size_t>(column - 1)] : 0;
            }
        }

        // Default gains in the shared state; Form_Activate shows them as 35, 35, 817 and 48.0 in
        // the user's number format.
        SimPG1 = 35;
        SimPG2 = 35;
        SimVG2 = 817;
        SimVIC = 48.0;
        SimInertiaRatioInUse = 5.0F;
        SimResonanceInUse = 29.8604F;

        // Offline, the button that reads from the amplifier is switched off; Command3[1], which
        // reads a file, stays available.
        if (!app::IsOnline) {
            app::ShowMessage("0221", "", 64, 0);
            Command3[0]->SetEnabled(false);
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// The boxes are filled once per load, so coming back from another window does not overwrite what
// the user typed.
void msimu_frm::Form_Activate() {
    if (!m_bShown) {
        Text1[0]->SetText(vb::CStr(SimPG1));
        Text1[1]->SetText(vb::CStr(SimPG2));
        Text1[2]->SetText(vb::CStr(SimVG2));
        Text1[3]->SetText(vb::Format(SimVIC, "#0.0"));
        m_bShown = true;
    }
    // A text with a decimal comma, such as "48,0", hides its spinner. The test is repeated at each
    // activation because the text may have changed meanwhile.
    for (std::size_t k = 0; k < 4; ++k) {
        if (Text1[k]->Text().find(',') != std::string::npos) UpDown1[k]->SetVisible(false);
    }
    // The spinner's base follows the stored VIC again, dropping a base left by a refused entry.
    m_sngVIC = static_cast<float>(SimVIC);
}

void msimu_frm::Form_Deactivate() { app::ShellSetMenuState(0, 0); }

void msimu_frm::Form_Unload(int& /*cancel*/) {
    // The dependent windows work on the same shared state, so those still loaded are closed along
    // with this one.
    for (const char* name : {"frmICHI", "msimumot_frm", "msimGraph_frm"}) {
        if (forms::Form* w = forms::FindLoadedForm(name)) w->Unload();
    }
    SimFromAnalyzer = false;
    SimMotorWindowActive = false;
    app::EmptyHandler(*this);
}

// The number is stepped first, within what SteppedSimLevel allows for the amplifier type; the text
// and the picture then follow from it.
void msimu_frm::MsimRealUpDn(std::int16_t direction) {
    try {
        params::SimResponseLevel = SteppedSimLevel(params::SimResponseLevel, direction == 1, app::AmplifierType);
        params::SimResponseLevelText = std::to_string(params::SimResponseLevel);
        tuning::LoadSimLevelPicture();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Mode 0 belongs to the gains page and mode 1 to the response level page.
void msimu_frm::SSTab1_Click() { SimTuningMode = SSTab1->Tab() == 0 ? 0 : 1; }

// An index outside 0 to 3 counts as accepted, since there is nothing to check. On success the
// shared gain is replaced; on refusal it keeps its last accepted value.
bool msimu_frm::MsimInputChk(int index) {
    if (index < 0 || index > 3) return true;
    forms::TextBox& box = *Text1[static_cast<std::size_t>(index)];
    const std::string typed = box.Text();
    const std::int16_t row = kGainRows[static_cast<std::size_t>(index)];
    if (app::RangeText(row, typed)) {
        // VIC is stored as typed, but shown with one decimal: 48.26 stays 48.26 in SimVIC while
        // the box reads 48.3. A run with the manual machine then takes the 48.3 from the box.
        if (index == 3) {
            SimVIC = vb::CDbl(text::Trim(typed));
            m_sngVIC = static_cast<float>(SimVIC);
            box.SetText(vb::Format(SimVIC, "###0.0"));
        } else {
            double& gain = index == 0 ? SimPG1 : index == 1 ? SimPG2 : SimVG2;
            gain = vb::Val(typed);
        }
        return true;
    }
    // The refused text is selected whole, so the next key typed replaces it.
    box.SetSelStart(0);
    box.SetSelLength(static_cast<int>(typed.size()));
    box.SetFocus();
    // A numeric VIC that was refused although it lies above the row's minimum puts the spinner's
    // base at the row's maximum. With a maximum of 1000, a typed 5000 makes the next spinner step
    // start from 1000. SimVIC itself does not change.
    if (index == 3) {
        double value = 0;
        const app::ParamListRow* r = TableRow(app::TuningParamTable, row);
        if (r && vb::TryParseNumber(text::Trim(typed), value) &&
            static_cast<float>(value) > static_cast<float>(vb::Val((*r)[2])))
            m_sngVIC = static_cast<float>(vb::Val((*r)[3]));
    }
    return false;
}

// With a spinner range of 1 to 1000, 1500 becomes "1000" and a text that is no number counts as 0
// and becomes "1". A value inside the range keeps its text, decimals included.
void msimu_frm::UpDn(int index) {
    forms::TextBox& box = *Text1[static_cast<std::size_t>(index)];
    forms::UpDown& spinner = *UpDown1[static_cast<std::size_t>(index)];
    const double value = BoxValue(box);
    if (value > spinner.Max())
        box.SetText(std::to_string(spinner.Max()));
    else if (value < spinner.Min())
        box.SetText(std::to_string(spinner.Min()));
    if (index == 3) m_sngVIC = static_cast<float>(BoxValue(box));
}

// Spinner changes are ignored while the box is disabled or another window is active, so they
// cannot rewrite the text or pull the focus over.
void msimu_frm::UpDown1_Change(int index) {
    forms::TextBox& box = *Text1[static_cast<std::size_t>(index)];
    if (!box.Enabled() || forms::ActiveForm() != this) return;
    if (index == 3) {
        const app::ParamListRow* row = TableRow(app::TuningParamTable, kGainRows[3]);
        // Without a table row the lower limit is taken as 0.
        const std::string minimumText = row ? (*row)[2] : std::string("0");
        const float minimum = static_cast<float>(vb::Val(minimumText));
        // VicSpinnerText works from the shown value and the last base. The base is then read back
        // from the box, so that it matches the text the user sees.
        box.SetText(VicSpinnerText(BoxValue(box), m_sngVIC, minimum, text::ToLocaleDecimalText(minimumText)));
        m_sngVIC = static_cast<float>(BoxValue(box));
    }
    box.SetFocus();
}

// The return value alone cannot tell a failed read from an answered message, so settingReadFailed_
// carries that difference to ReadGainsFromAmplifier. It is cleared at the start of each call.
std::int16_t msimu_frm::ChkAmpSetting() {
    settingReadFailed_ = false;
    const app::ParamListRow* row = TableRow(app::SimParamTable, kSettingRow);
    if (!row) vb::RaiseVbError(vb::VbErrSubscript);
    LONG valueType = 0;
    std::string value;
    const LONG result = comm::ReadParameter(text::Trim((*row)[4]), text::Trim((*row)[1]), valueType, value);
    // A result of 0 is no failure here: the value goes on to the comparison with the accepted
    // settings below.
    if (!(ReadSucceeded(result, valueType) || result == 0)) {
        settingReadFailed_ = true;
        return comm::CheckComResult(result);
    }
    // Which settings are accepted, and which message is shown for others, depends on the
    // amplifier's type and sub-kind.
    const AcceptedSettings accepted = AcceptedSimSettings(app::AmplifierType, app::AmplifierSubKind);
    for (const std::string& v : accepted.values) {
        if (v == value) return 0;
    }
    return app::ShowMessage(accepted.message, "", 0, 0);
}

// Does nothing while the connection still counts as online, so one failed read does not by itself
// disable the button.
void msimu_frm::ShowOfflineAfterFailure() {
    if (app::IsOnline) return;
    app::ShowMessage("0221", "", 64, 0);
    Command3[0]->SetEnabled(false);
}

// Reads the setting, then the four gains, then the response level. The values go into the boxes as
// text; they reach the shared gains when MsimInputChk accepts them.
void msimu_frm::ReadGainsFromAmplifier() {
    const std::int16_t check = ChkAmpSetting();
    if (check == 1) return;
    // A setting that could not be read ends the read here too: every read after it would fail
    // the same way.
    if (settingReadFailed_) {
        ShowOfflineAfterFailure();
        return;
    }
    // Answers 1 for a usable value, 0 for a read that brought no value type and -1 for a failure.
    // A result of 0 also ends as -1, but without a call to CheckComResult.
    auto read = [this](std::int16_t tableRow, std::string& value) {
        const app::ParamListRow* row = TableRow(app::SimParamTable, tableRow);
        if (!row) vb::RaiseVbError(vb::VbErrSubscript);
        LONG valueType = 0;
        const LONG result = comm::ReadParameter(text::Trim((*row)[4]), text::Trim((*row)[1]), valueType, value);
        if (result == -1 || result > 0) return valueType != 0 ? 1 : 0;
        if (result != 0) comm::CheckComResult(result);
        ShowOfflineAfterFailure();
        return -1;
    };
    for (std::size_t k = 0; k < 4; ++k) {
        std::string value;
        const int got = read(kGainRows[k], value);
        // A failure ends the whole read; boxes filled before it keep their new text.
        if (got < 0) return;
        if (got == 1) Text1[k]->SetText(value);
    }
    std::string level;
    const int got = read(kLevelRow, level);
    if (got == 1) {
        params::SimResponseLevelText = level;
        tuning::LoadSimLevelPicture();
    }
}

void msimu_frm::Command3_Click(int index) {
    try {
        // New gains are refused while the pattern, motor or graph window is flagged as open.
        if (SimPatternWindowOpen || SimMotorWindowOpen || SimGraphWindowOpen) {
            app::ShowMessage("0330", "", 64, 0);
            QApplication::beep();
            return;
        }
        if (index == 0)
            ReadGainsFromAmplifier();
        else
            app::ShellRunMenuCommand(kMsimuOpenMenuColumn, kMsimuOpenMenuRow);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void msimu_frm::Command4_Click() {
    // The flag goes up before the window is shown and comes down again if the window did not stay
    // loaded. Left up, it would block Command1_Click and Command3_Click.
    SimPatternWindowOpen = true;
    forms::Form* table = forms::ShowForm("frmICHI");
    if (!table || !table->IsLoaded()) {
        SimPatternWindowOpen = false;
        return;
    }
    table->Activate();
}

void msimu_frm::Command5_Click() {
    // The motor and machine window comes with the simulation run; until it is registered the
    // flag stays down, so that nothing waits for a window that never opened.
    forms::Form* motor = forms::FormInstance("msimumot_frm");
    if (!motor) return;
    SimMotorWindowOpen = true;
    motor->Show();
    // The motor window unloads itself in Form_Load when its texts cannot be read, so being shown
    // does not prove that it is loaded.
    if (!motor->IsLoaded()) {
        SimMotorWindowOpen = false;
        return;
    }
    motor->Activate();
}

void msimu_frm::Command1_Click() {
    try {
        // MsimInputChk also stores the values it accepts. The first refused box ends the run, and
        // the gains page is brought forward so that the selected text is visible.
        for (int k = 0; k < 4; ++k) {
            if (MsimInputChk(k)) continue;
            if (SSTab1->Tab() != 0) SSTab1->SetTab(0);
            return;
        }
        // An open graph window does not stop a run; it receives the new result instead.
        if (SimPatternWindowOpen || SimMotorWindowOpen) {
            QApplication::beep();
            return;
        }
        if (SimMachineSource == 0) {
            // The gains as the boxes show them.
            SimPG1 = vb::Val(Text1[0]->Text());
            SimPG2 = vb::Val(Text1[1]->Text());
            SimVIC = vb::CDbl(text::Trim(Text1[3]->Text()));
        }
        if (!RunMachineSimulation()) return;
        auto* graph = dynamic_cast<msimGraph_frm*>(forms::FormInstance("msimGraph_frm"));
        // Lowering the flag on each path where no graph appears keeps Command3_Click from being
        // blocked by a window that is not there.
        if (!graph) {
            SimGraphWindowOpen = false;
            return;
        }
        // The new result is loaded at the window's next activation.
        graph->m_bDrawGraph = true;
        graph->Show();
        if (!graph->IsLoaded()) {
            SimGraphWindowOpen = false;
            return;
        }
        graph->Activate();
    } catch (const vb::VbError& e) {
        SimGraphWindowOpen = false;
        app::ReportRunTimeError(e);
    }
}

void msimu_frm::Command2_Click() { Unload(); }

// Makes the windows available by name and ties the open operation to each window kind: a parameter
// file for the simulator window, an analyzer file for the motor window.
void RegisterWindows() {
    forms::RegisterFormType("msimu_frm", [] { return std::make_unique<msimu_frm>(); });
    forms::RegisterFormType("frmICHI", [] { return std::make_unique<frmICHI>(); });
    forms::RegisterFormType("msimumot_frm", [] { return std::make_unique<msimumot_frm>(); });
    RegisterGraphWindow();
    app::WindowFileOperations operations;
    operations.open = [] {
        params::SimPrmLoad();
        return app::kMenuStateUnchanged;
    };
    app::RegisterWindowFileOperations(kSimulatorWindowKind, std::move(operations));
    // The motor and machine window's analyzer file: its path into the file box, then the file
    // read as the simulated machine.
    app::WindowFileOperations machineFile;
    machineFile.open = [] {
        if (auto* w = dynamic_cast<msimumot_frm*>(forms::FindLoadedForm("msimumot_frm")))
            w->Text2->SetText(app::SelectedFilePath);
        // The flag is raised after a successful load; SetAnalyzerData refuses the file option
        // while it is down.
        if (tuning::LoadHgfForSim()) tuning::AnalyzerFileLoaded = true;
        return app::kMenuStateUnchanged;
    };
    app::RegisterWindowFileOperations(kMotorWindowKind, std::move(machineFile));
}

}  // namespace twr::simulation
