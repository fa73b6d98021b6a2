/*
 * Lets the user choose the machine to simulate: a listed motor with a typed inertia ratio and
 * resonance, or a machine analyzer result, measured or from a file. Form_Load fills the controls
 * from the shared simulation state, and the option handlers keep SimMachineSource in step with the
 * choice. Command3_Click hands over to SetAnalyzerData, SetManualInput or ApplyTwoMassModel, which
 * store the machine and close the window. A refused entry normally leaves the window open for
 * correction. Motor data is cut by column from the motor constant line in SimMotorLine, so that
 * line has to be set before values that depend on it are checked.
 */
#include "simulation/gui/msimumot_frm.h"

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shell.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "graph/motor_constants.h"
#include "platform/forms/controls.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"
#include "simulation/simulation_records.h"
#include "simulation/simulation_state.h"
#include "simulation/simulator_rules.h"
#include "tuning/analyzer_result.h"

namespace twr::simulation {

namespace {

constexpr int kMsimumotButtonHeight = 375;
// The File menu's open item (MenuIndexTable (0, 5)) and the Advanced menu's machine analyzer
// (MenuIndexTable (8, 0)).
constexpr int kMsimumotOpenMenuColumn = 0, kMsimumotOpenMenuRow = 5;
constexpr int kAnalyzerMenuColumn = 8, kAnalyzerMenuRow = 0;

std::string NumberText(double value) { return text::Trim(vb::CStr(value)); }

// The motor constant lines through the user's symbol.
std::vector<std::string> MotorLines() {
    // Every line is converted here because SrchMotName searches the list and then reads numbers
    // from the same strings.
    std::vector<std::string> lines = graph::ReadMotorConstantLines();
    for (std::string& line : lines) app::ToLocaleDecimal(line);
    return lines;
}
// The line of a motor named whole (through the user's symbol); empty when none.
std::string MotorLineOf(const std::string& name) {
    // The name is searched in the lines as read; the decimal symbol is changed just in the line
    // found. Callers treat an empty result as an unknown motor.
    const std::vector<std::string> lines = graph::ReadMotorConstantLines();
    const int found = graph::FindMotorConstantLine(lines, name);
    if (found < 0) return {};
    std::string line = lines[static_cast<std::size_t>(found)];
    app::ToLocaleDecimal(line);
    return line;
}

}  // namespace

msimumot_frm::msimumot_frm() : Form("msimumot_frm", forms::FormKind::MdiChild) {
    SSTab1 = std::make_unique<forms::TabControl>(*this, "SSTab1", -1, nullptr, 2);
    SSTab1->Move(120, 120, 6800, 4200);
    // The handler needs the tab being left, because it acts on leaving the machine page.
    SSTab1->Click = [this](int previous) { SSTab1_Click(previous); };
    QWidget* motor = SSTab1->Page(0);
    Label1 = std::make_unique<forms::Label>(*this, "Label1", -1, motor);
    Label1->Move(240, 300, 2000, 255);
    Combo1 = std::make_unique<forms::ComboBox>(*this, "Combo1", -1, motor, 2);
    Combo1->Move(2400, 260, 2400, 315);
    Combo1->Click = [this] { Combo1_Click(); };
    // Label11 takes the same place as Combo1. One of the two is visible at a time: the list for a
    // manual motor, the label for the motor of an analyzer result.
    Label11 = std::make_unique<forms::Label>(*this, "Label11", -1, motor);
    Label11->Move(2400, 300, 2400, 255);
    Label2 = std::make_unique<forms::Label>(*this, "Label2", -1, motor);
    Label2->Move(240, 800, 2000, 255);
    Text1 = std::make_unique<forms::TextBox>(*this, "Text1", -1, motor);
    Text1->Move(2400, 760, 1000, 300);
    Label6 = std::make_unique<forms::Label>(*this, "Label6", -1, motor);
    Label6->Move(3480, 800, 400, 255);
    Label6->SetCaption("%");

    QWidget* machine = SSTab1->Page(1);
    for (int k = 0; k < 2; ++k) {
        auto& o = Option1[static_cast<std::size_t>(k)];
        o = std::make_unique<forms::OptionButton>(*this, "Option1", k, machine);
        o->Move(240, 200 + k * 1500, 2550, 300);
        o->Click = [this, k] { Option1_Click(k); };
    }
    Frame1 = std::make_unique<forms::Frame>(*this, "Frame1", -1, machine);
    Frame1->Move(480, 520, 5400, 1120);
    for (int k = 0; k < 2; ++k) {
        auto& o = Option2[static_cast<std::size_t>(k)];
        o = std::make_unique<forms::OptionButton>(*this, "Option2", k, Frame1->Container());
        o->Move(120, 120 + k * 330, 2600, 300);
        o->Click = [this, k] { Option2_Click(k); };
    }
    Text2 = std::make_unique<forms::TextBox>(*this, "Text2", -1, Frame1->Container());
    Text2->Move(120, 760, 3900, 300);
    Command2 = std::make_unique<forms::CommandButton>(*this, "Command2", -1, Frame1->Container());
    Command2->Move(4100, 720, 1100, kMsimumotButtonHeight);
    Command2->Click = [this] { Command2_Click(); };
    Label5 = std::make_unique<forms::Label>(*this, "Label5", -1, machine);
    Label5->Move(2900, 240, 2350, 255);
    Text5 = std::make_unique<forms::TextBox>(*this, "Text5", -1, machine);
    Text5->Move(5300, 200, 700, 300);
    Label10 = std::make_unique<forms::Label>(*this, "Label10", -1, machine);
    Label10->Move(6050, 240, 300, 255);
    Label10->SetCaption("%");
    // Builds one entry line of caption, box, unit and note. The labels sit 40 lower than the box
    // so that their text lines up with it. The references are used during construction alone.
    auto row = [&](std::unique_ptr<forms::Label>& caption, const char* captionName,
                   std::unique_ptr<forms::TextBox>& box, const char* boxName, std::unique_ptr<forms::Label>& unit,
                   const char* unitName, std::unique_ptr<forms::Label>& note, const char* noteName, int top) {
        caption = std::make_unique<forms::Label>(*this, captionName, -1, machine);
        caption->Move(480, top + 40, 2000, 255);
        box = std::make_unique<forms::TextBox>(*this, boxName, -1, machine);
        box->Move(2500, top, 900, 300);
        unit = std::make_unique<forms::Label>(*this, unitName, -1, machine);
        unit->Move(3450, top + 40, 700, 255);
        note = std::make_unique<forms::Label>(*this, noteName, -1, machine);
        note->Move(4200, top + 40, 1800, 255);
    };
    row(Label9, "Label9", Text3, "Text3", Label3, "Label3", Label7, "Label7", 2100);
    row(Label20, "Label20", Text4, "Text4", Label4, "Label4", Label8, "Label8", 2550);
    // Both pages get their own pair of buttons with shared handlers, so the whole window can be
    // accepted or cancelled from either tab.
    for (int k = 0; k < 2; ++k) {
        QWidget* page = SSTab1->Page(k);
        auto& set = Command3[static_cast<std::size_t>(k)];
        set = std::make_unique<forms::CommandButton>(*this, "Command3", k, page);
        set->Move(2800, 3200, 1400, kMsimumotButtonHeight);
        set->Click = [this] { Command3_Click(); };
        auto& cancel = Command4[static_cast<std::size_t>(k)];
        cancel = std::make_unique<forms::CommandButton>(*this, "Command4", k, page);
        cancel->Move(4400, 3200, 1400, kMsimumotButtonHeight);
        cancel->Click = [this] { Command4_Click(); };
    }
    Move(0, 0, 7300, 5000);
}

msimumot_frm::~msimumot_frm() = default;

// Controls are restored from the shared state, so the window reopens with the last accepted
// machine. An error on the way is reported and leaves the remaining controls unfilled.
void msimumot_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, 0);
        m_sTexts.assign(66, "");
        // As with the other windows, -1 means that the texts were loaded.
        if (app::LoadFormTexts(m_sTexts, "6401") != -1) {
            Unload();
            return;
        }
        auto t = [this](int k) { return m_sTexts[static_cast<std::size_t>(k)]; };
        SetCaption(t(1));
        SSTab1->SetTabCaption(0, t(2));
        SSTab1->SetTabCaption(1, t(3));
        Label1->SetCaption(t(4));
        Label2->SetCaption(t(5));
        Option1[0]->SetCaption(t(8));
        Option1[1]->SetCaption(t(9));
        Option2[0]->SetCaption(t(10));
        Option2[1]->SetCaption(t(11));
        Command2->SetCaption(t(12));
        Label5->SetCaption(t(13));
        Label9->SetCaption(t(14));
        Label3->SetCaption(t(15));
        Label7->SetCaption(t(16));
        Label20->SetCaption(t(17));
        Label8->SetCaption(t(18));
        Label4->SetCaption(t(19));
        for (auto& b : Command3) b->SetCaption(t(6));
        for (auto& b : Command4) b->SetCaption(t(20));
        app::CenterForm(*this);
        // The window stays above others; RefuseHidden and SetAnalyzerData hide it while certain
        // messages are up.
        SetStayOnTop(true);

        for (forms::TextBox* box : {Text1.get(), Text2.get(), Text3.get(), Text4.get(), Text5.get()}) box->SetText("");
        Text3->SetText(NumberText(SimLoadInertiaRatio));
        m_sSavedMotorName.clear();
        // The measured source without a measurement has no motor to name, so a name left from
        // earlier is dropped.
        if (!tuning::AnalyzerMeasured && SimMachineSource == 1) tuning::SimMotorName.clear();
        Combo1->Clear();
        // Blank lines of the motor list are skipped. A list with no entry at all raises error 62,
        // in Visual Basic "Input past end of file", which ends the load through the handler below.
        for (const std::string& name : text::ReadAllLines(app::DataFolder + "motidx.dat")) {
            const std::string entry = text::Trim(name);
            if (!entry.empty()) Combo1->AddItem(entry);
        }
        if (Combo1->ListCount() == 0) vb::RaiseVbError(62);
        // Sources 1 and 2 take the motor from the analyzer result, so its name is shown as fixed
        // text. Source 0 offers the list.
        if (SimMachineSource == 1 || SimMachineSource == 2) {
            Label11->SetCaption(text::Trim(tuning::SimMotorName));
            Combo1->SetVisible(false);
            Label11->SetVisible(true);
        } else {
            Combo1->SetVisible(true);
            Label11->SetVisible(false);
            const std::string manual = text::Trim(SimManualMotorName);
            // The stored name is trimmed and has to equal a list entry exactly; without a match
            // the selection is left alone.
            for (int i = 0; i < Combo1->ListCount(); ++i) {
                if (Combo1->List(i) == manual) Combo1->SetListIndexQuiet(i);
            }
            const std::string line = MotorLineOf(manual);
            // A motor missing from the constant file leaves the motor line and inertia in use
            // untouched.
            if (!line.empty()) {
                SimMotorLine = line;
                SimMotorInertia = MotorLineNumber(line, 60, 68);
            }
        }
        SSTab1->SetTab(0);
        // A limit of 0 means that none is set, and the motor's own value from columns 24 to 29
        // takes its place. TorqueLimitAccepted writes this 0 when it refuses an entry.
        if (SimTorqueLimit == 0 && !SimMotorLine.empty()) SimTorqueLimit = MotorLineNumber(SimMotorLine, 24, 29);
        if (SimMachineSource == 1) {
            Option1[0]->SetValue(true);
            Option2[0]->SetValue(true);
            // Set after the option buttons, because Option1_Click(0) enables Command2.
            Command2->SetEnabled(false);
        } else if (SimMachineSource == 2) {
            Option1[0]->SetValue(true);
            Option2[1]->SetValue(true);
            Command2->SetEnabled(true);
        } else {
            Option1[1]->SetValue(true);
        }
        Text4->SetText(NumberText(SimResonanceFreq));
        // An unset limit shows as an empty box, not as 0; TorqueLimitAccepted takes an empty box
        // as no entry.
        Text1->SetText(SimTorqueLimit != 0 ? NumberText(SimTorqueLimit) : std::string());
        Text5->SetText(NumberText(SimFrictionPercent));
        Text2->SetText(SimAnalyzerFile);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// The flag is still down while Form_Load sets the option buttons, which keeps Option2_Click from
// exchanging the motor name at that stage.
void msimumot_frm::Form_Activate() { SimMotorWindowActive = true; }

void msimumot_frm::Form_Unload(int& /*cancel*/) {
    // Clearing the flag lets the simulator window start runs and read gains again.
    SimMotorWindowOpen = false;
    SimMotorWindowActive = false;
}

void msimumot_frm::Combo1_Click() {
    try {
        // An emptied list text falls back to the last manual motor before the lookup.
        if (Combo1->Text().empty()) Combo1->SetText(text::Trim(SimManualMotorName));
        const std::string line = MotorLineOf(Combo1->Text());
        // A name the motor constant file does not hold keeps the motor in use.
        if (line.empty()) {
            app::ShowMessage("0151", "", 48, 0);
            return;
        }
        // All four numbers are cut from the line before any shared value changes, so an error in
        // one of them cannot leave a mix of two motors.
        const double inertia = MotorLineNumber(line, 60, 68);
        const double rated = MotorLineNumber(line, 100, 105);
        const double maximum = MotorLineNumber(line, 106, 111);
        const double torque = MotorLineNumber(line, 24, 29);
        SimMotorLine = line;
        // The stored name is the first 13 positions of the line and may end in blanks, so it is
        // trimmed wherever it is compared or shown.
        SimManualMotorName = app::JpnLeft(line, 13);
        SimMotorInertia = inertia;
        SimRatedSpeed = rated;
        SimMaxSpeed = maximum;
        // Choosing a motor replaces a torque limit typed earlier with the motor's own.
        SimTorqueLimit = torque;
        Text1->SetText(NumberText(SimTorqueLimit));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Index 0 is the analyzer result and index 1 the manual machine. Each choice enables its own
// entries and disables those of the other.
void msimumot_frm::Option1_Click(int index) {
    if (index == 0) {
        Text3->SetEnabled(false);
        Text4->SetEnabled(false);
        for (auto& o : Option2) o->SetEnabled(true);
        Text5->SetEnabled(true);
        Command2->SetEnabled(true);
        // Coming from the manual machine, the measured result is preselected. With source 1 or 2
        // already in use, as when the window loads, the present choice is kept.
        if (SimMachineSource == 0) {
            Option2[0]->SetValue(true);
            SimMachineSource = 1;
        }
        Label11->SetCaption(tuning::SimMotorName);
        return;
    }
    for (auto& o : Option2) {
        o->SetValue(false);
        o->SetEnabled(false);
    }
    Text5->SetEnabled(false);
    Command2->SetEnabled(false);
    Text3->SetEnabled(true);
    Text4->SetEnabled(true);
    SimMachineSource = 0;
    // Applies the listed motor again, because an analyzer file may have put another motor's line,
    // speeds and torque limit into the shared state.
    if (Combo1->ListIndex() >= 0) Combo1_Click();
}

void msimumot_frm::Option2_Click(int index) {
    if (index == 0) {
        Text2->SetEnabled(false);
        Command2->SetEnabled(false);
        // Returning from the file option brings back the name set aside when that option was
        // chosen. If motor A was shown and a file brought motor B, the label reads A again. With
        // nothing set aside, the file's name is cleared, since it does not belong to the
        // measurement.
        if (SimMotorWindowActive) {
            if (!m_sSavedMotorName.empty())
                tuning::SimMotorName = m_sSavedMotorName;
            else if (SimMachineSource == 2)
                tuning::SimMotorName.clear();
            Label11->SetCaption(tuning::SimMotorName);
        }
        SimMachineSource = 1;
        return;
    }
    Text2->SetEnabled(true);
    Command2->SetEnabled(true);
    SimMachineSource = 2;
    // Kept before a file can replace it, so that Option2_Click(0) can restore it.
    m_sSavedMotorName = tuning::SimMotorName;
}

void msimumot_frm::Command2_Click() {
    // The menu's open item runs first: SrchMotName looks at the selected path and the motor name
    // as they stand after it.
    app::ShellRunMenuCommand(kMsimumotOpenMenuColumn, kMsimumotOpenMenuRow);
    SrchMotName();
}

void msimumot_frm::SSTab1_Click(int previousTab) {
    // The choice between analyzer and manual machine is made on page 1, so the motor page is
    // brought up to date when that page is left.
    if (previousTab != 1) return;
    if (Option1[0]->Value()) {
        Combo1->SetVisible(false);
        Label11->SetVisible(true);
        Label11->SetCaption(tuning::SimMotorName);
    } else {
        Label11->SetVisible(false);
        Combo1->SetVisible(true);
    }
}

// Takes over the motor that belongs to an analyzer file: its line, name, torque limit and speeds.
void msimumot_frm::SrchMotName() {
    try {
        const std::vector<std::string> lines = MotorLines();
        const int found = FindSimMotorLine(tuning::SimMotorName, lines);
        // Without a selected path or a known motor the name is emptied, and SetAnalyzerData then
        // refuses to go on. The motor line and the limits in use stay as they were, so the old
        // torque limit is shown again below.
        if (!app::SelectedFilePath.empty() && found >= 0) {
            const std::string& line = lines[static_cast<std::size_t>(found)];
            const double torque = MotorLineNumber(line, 24, 29);
            const double rated = MotorLineNumber(line, 100, 105);
            const double maximum = MotorLineNumber(line, 106, 111);
            SimMotorLine = line;
            tuning::SimMotorName = app::JpnLeft(line, 13);
            SimTorqueLimit = torque;
            SimRatedSpeed = rated;
            SimMaxSpeed = maximum;
            tuning::AnalyzerFileLoaded = true;
        } else {
            tuning::SimMotorName.clear();
        }
        Label11->SetCaption(tuning::SimMotorName);
        Text1->SetText(NumberText(SimTorqueLimit));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Tests the path in Text2 by opening it for reading and closing it at once; no content is read.
bool msimumot_frm::MsimFlChk() {
    int file = 0;
    try {
        file = vb::FreeFile();
        vb::Open(Text2->Text(), vb::OpenMode::Input, file);
        vb::Close(file);
        return true;
    } catch (const vb::VbError&) {
        // The number is 0 if FreeFile itself failed, and the file may not be open if Open failed,
        // so both are tested before closing.
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        return false;
    }
}

void msimumot_frm::RefuseHidden(const forms::Label& field) {
    // The message names the entry it is about: the window holds several on two tabs.
    Hide();
    app::ShowMessage("0014", text::Trim(field.Caption()), 48, 0);
    Show();
}

// The tab is changed before the focus is set, because a box on a hidden page cannot take it. The
// selected text is then replaced by the next key.
void msimumot_frm::Refuse(int tab, forms::TextBox& box, const forms::Label& field) {
    RefuseHidden(field);
    SSTab1->SetTab(tab);
    box.SetFocus();
    box.SetSelStart(0);
    box.SetSelLength(static_cast<int>(box.Text().size()));
}

// The upper bound comes from SimMotorLine, so callers store the chosen motor's line first. With a
// motor value of 292.31, an entry of 292.31 passes and 292.32 is refused.
bool msimumot_frm::TorqueLimitAccepted() {
    const std::string typed = text::Trim(Text1->Text());
    // An empty box is accepted and leaves the limit in use as it is.
    if (typed.empty()) return true;
    double value = 0;
    const bool number = vb::TryParseNumber(typed, value);
    const double maximum = MotorLineNumber(SimMotorLine, 24, 29);
    // A limit with decimals is taken: the motor constants give the motor's own with decimals
    // (292.31), which fills this box.
    if (!number || value < 0 || value > maximum || app::HasNonDecimalChar(typed, app::JpnLen(typed))) {
        // The limit becomes 0, "none set", so the next load of the window offers the motor's own
        // value.
        SimTorqueLimit = 0;
        Refuse(0, *Text1, *Label2);
        return false;
    }
    SimTorqueLimit = value;
    return true;
}

// Returns true once a complete analyzer machine is stored and the window is closed. False covers
// refused entries, and also the case where the window closes to let the analyzer measure first.
bool msimumot_frm::SetAnalyzerData() {
    if (Option2[0]->Value() && !tuning::AnalyzerMeasured) {
        Hide();
        // Style 49 includes OK and Cancel; the answer 2 is Cancel and brings the window back
        // unchanged.
        if (app::ShowMessage("0081", "", 49, 0) == 2) {
            Show();
            return false;
        }
        // The analyzer is not started while one of these graph windows is loaded.
        if (forms::FindLoadedForm("graph2_frm") || forms::FindLoadedForm("graphMltAx_frm")) {
            app::ShowMessage("0363", "", 48, 0);
            Show();
            return false;
        }
        // No machine has been accepted yet, so the flag goes down before the analyzer is started
        // and this window closes.
        SimMotorFound = false;
        app::ShellRunMenuCommand(kAnalyzerMenuColumn, kAnalyzerMenuRow);
        SimUseAnalyzerModel = true;
        Unload();
        return false;
    }
    if (text::Trim(tuning::SimMotorName).empty()) {
        app::ShowMessage("0151", "", 48, 0);
        SSTab1->SetTab(1);
        return false;
    }
    if (Option2[1]->Value()) {
        // The file option needs a path and a loaded result; after that the file is also opened
        // once to see that it can still be read.
        if (text::Trim(Text2->Text()).empty() || !tuning::AnalyzerFileLoaded) {
            app::ShowMessage("0082", "", 48, 0);
            SSTab1->SetTab(1);
            return false;
        }
        if (!MsimFlChk()) {
            app::ShowMessage("0157", "", 48, 0);
            SSTab1->SetTab(1);
            return false;
        }
    }
    // An empty friction entry is told apart from one out of range: the message is the same, but
    // the box is not selected.
    if (text::Trim(Text5->Text()).empty()) {
        RefuseHidden(*Label5);
        return false;
    }
    if (app::IsOutOfRange(text::Trim(Text5->Text()), 0, 100)) {
        Refuse(1, *Text5, *Label5);
        return false;
    }
    SimFrictionPercent = vb::CInt(vb::Val(Text5->Text()));
    const std::string line = MotorLineOf(tuning::SimMotorName);
    if (line.empty()) {
        app::ShowMessage("0151", "", 48, 0);
        SSTab1->SetTab(1);
        return false;
    }
    // Stored ahead of the torque check, which reads its maximum from this line.
    SimMotorLine = line;
    if (!TorqueLimitAccepted()) return false;
    SimUseAnalyzerModel = true;
    SimMotorFound = true;
    SimAnalyzerFile = Text2->Text();
    Unload();
    return true;
}

// Turns the inertia ratio, the resonance and the motor's inertia into two inertias and the
// stiffness between them. SetManualInput stores those inputs first; called straight from
// Command3_Click, it works with the values already in use.
void msimumot_frm::ApplyTwoMassModel() {
    // With a resonance of 0 nothing is computed and the window stays open.
    if (SimResonanceInUse == 0) {
        app::ShowMessage("0111", "", 16, 0);
        SimMotorFound = true;
        return;
    }
    const TwoMassMachine m = TwoMassModel(SimInertiaRatioInUse, SimResonanceInUse, SimMotorInertia);
    SimInertia1 = m.inertia1;
    SimInertia2 = m.inertia2;
    SimStiffness = m.stiffness;
    SimUseAnalyzerModel = false;
    // The manual model replaces an analyzer file, so the file's path is dropped from the box and
    // from the shared state.
    Text2->SetText("");
    SimAnalyzerFile.clear();
    Unload();
    SimMotorFound = true;
}

// Checks in the order motor, torque limit, inertia ratio, resonance, and stops at the first
// refusal. The motor line, its inertia and the torque limit are stored on the way, so a refused
// ratio does not undo them.
bool msimumot_frm::SetManualInput() {
    SimUseAnalyzerModel = false;
    const std::string line = MotorLineOf(SimManualMotorName);
    const std::string chosen = text::Trim(Combo1->Text());
    bool listed = false;
    for (int i = 0; i < Combo1->ListCount(); ++i) listed = listed || Combo1->List(i) == chosen;
    // The line is looked up by the stored manual name, the list by the text now shown. Message
    // "0151" goes with a missing line, "0014" with a text that is not in the list.
    if (line.empty() || !listed) {
        app::ShowMessage(line.empty() ? "0151" : "0014", "", 48, 0);
        SSTab1->SetTab(0);
        Combo1->SetFocus();
        return false;
    }
    SimMotorLine = line;
    SimMotorInertia = MotorLineNumber(line, 60, 68);
    if (!TorqueLimitAccepted()) return false;
    const std::string ratio = text::Trim(Text3->Text());
    if (ratio.empty()) {
        RefuseHidden(*Label9);
        return false;
    }
    double r = 0;
    // Both ends are allowed: a ratio of 0 and one of 300 pass, while 300.1 is refused.
    if (!vb::TryParseNumber(ratio, r) || r < 0 || r > 300) {
        Refuse(1, *Text3, *Label9);
        return false;
    }
    const std::string frequency = text::Trim(Text4->Text());
    if (frequency.empty()) {
        RefuseHidden(*Label20);
        return false;
    }
    if (app::IsOutOfRange(frequency, 10, 2000)) {
        Refuse(1, *Text4, *Label20);
        return false;
    }
    // Stored after both texts have passed. SimLoadInertiaRatio and SimResonanceFreq refill the
    // boxes at the next load; the two single-precision values feed the model.
    SimLoadInertiaRatio = vb::CDbl(ratio);
    SimInertiaRatioInUse = vb::CSng(ratio);
    SimResonanceInUse = vb::CSng(frequency);
    SimResonanceFreq = vb::CDbl(frequency);
    ApplyTwoMassModel();
    return true;
}

// Serves the accept button of both pages. The answers of the two checks are not needed here,
// because they show their own messages and close the window themselves.
void msimumot_frm::Command3_Click() {
    try {
        if (Option1[0]->Value())
            SetAnalyzerData();
        else if (Option1[1]->Value())
            SetManualInput();
        else
            ApplyTwoMassModel();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

}  // namespace twr::simulation
