#include "io/gui/didodevchk_frm.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/identity_checks.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "io/device_setting.h"
#include "io/device_setting_save.h"
#include "io/device_tables.h"
#include "io/dido_check_list.h"
#include "io/gui/device_windows.h"
#include "io/gui/didodevset_frm.h"
#include "params/control_mode.h"
#include "params/param_transfer.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::io {

namespace {

using text::Trim;

constexpr int kShiftCtrl = 2, kShiftWin = 8;
constexpr int kKeyK = 'K';
constexpr int kRowsPerColumn = 21;
constexpr int kRowTop = 690;
constexpr int kRowStep = 240;
constexpr int kNameWidth = 960;  // up to the cell beside it
constexpr int kCellWidth = 720;  // up to the next name column
const char* const kCrLf = "\r\n";

DidoDevSet_frm* SettingWindow() { return dynamic_cast<DidoDevSet_frm*>(forms::FindLoadedForm(kDeviceSettingWindow)); }

bool AssignmentComplete() {
    DidoDevSet_frm* board = SettingWindow();
    return board && board->ChkSetData();
}

// The board rebuilds the device-setting table from the flags.
void SaveSettings() { DevDtSv(); }

struct Hourglass {
    Hourglass() { forms::SetMousePointer(forms::vbHourglass); }
    ~Hourglass() { forms::SetMousePointer(forms::vbDefault); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

bool IsGrey(const forms::Label& name) { return name.ForeColor() == kCheckGrey; }

}  // namespace

DidoDevChk_frm::DidoDevChk_frm() : Form(kDeviceCheckWindow, forms::FormKind::MdiChild) {
    auto make = [this](const char* name, int index, int left, int top, int width, int height) {
        auto label = std::make_unique<forms::Label>(*this, name, index);
        label->Move(left, top, width, height);
        return label;
    };
    Label7 = std::make_unique<forms::ShapeControl>(*this, "Label7");
    Label7->SetShape(0);
    Label7->SetBorderStyle(1);
    Label7->Move(7440, 1455, 1935, 1815);
    Label1[0] = make("Label1", 0, 120, 45, 3375, 255);
    Label1[1] = make("Label1", 1, 3600, 45, 3375, 255);
    const int nameLefts[4] = {120, 1800, 3600, 5280};
    for (int c = 0; c < 4; ++c) {
        Label2[static_cast<std::size_t>(c)] = make("Label2", c, nameLefts[c], 330, kNameWidth, 360);
        Label3[static_cast<std::size_t>(c)] = make("Label3", c, nameLefts[c] + kNameWidth, 330, kCellWidth, 360);
    }
    for (int k = 0; k < kCheckRows; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const int column = k / kRowsPerColumn;
        const int top = kRowTop + kRowStep * (k % kRowsPerColumn);
        Label4[i] = make("Label4", k, nameLefts[column], top, kNameWidth, kRowStep);
        Label5[i] = make("Label5", k, nameLefts[column] + kNameWidth, top, kCellWidth, kRowStep);
        Label8[i] = make("Label8", k, nameLefts[column + 2], top, kNameWidth, kRowStep);
        Label9[i] = make("Label9", k, nameLefts[column + 2] + kNameWidth, top, kCellWidth, kRowStep);
        Label5[i]->SetAlignment(2);
        Label9[i]->SetAlignment(2);
        Label5[i]->Click = [this, k] { Label5_Click(k); };
        Label9[i]->Click = [this, k] { Label9_Click(k); };
    }
    const int legendTops[4] = {120, 360, 720, 960};
    for (int j = 0; j < 4; ++j) {
        Label10[static_cast<std::size_t>(j)] = make("Label10", j, 8640, legendTops[j], 735, kRowStep);
        Label11[static_cast<std::size_t>(j)] = make("Label11", j, 7080, legendTops[j], 1500, kRowStep);
        Label10[static_cast<std::size_t>(j)]->SetAlignment(2);
    }
    Label6 = make("Label6", -1, 7560, 1200, 1700, 240);
    for (int b = 0; b < 5; ++b) {
        auto& c = Command1[static_cast<std::size_t>(b)];
        c = std::make_unique<forms::CommandButton>(*this, "Command1", b);
        c->Move(7560, b < 4 ? 1695 + 360 * b + (b > 0 ? 5 * b : 0) : 5450, 1700, 355);
        c->Click = [this, b] { Command1_Click(b); };
    }
    Label12 = make("Label12", -1, 105, 5825, 7335, 270);
    Move(0, 0, 9600, 6900);
    SetKeyPreview(true);
}

DidoDevChk_frm::~DidoDevChk_frm() = default;

std::string DidoDevChk_frm::Mark() const { return FrmMsg.size() > 22 ? FrmMsg[22] : std::string(); }

void DidoDevChk_frm::CloseAfterFailure() {
    if (!IsLoaded() || IsUnloading()) return;
    Unload();
}

void DidoDevChk_frm::Form_Load() {
    LoadErr = false;
    try {
        app::ApplyFormLook(*this, -1);
        SetDevUndrFrm();
        UntType = app::SpecialFlag != 0 ? 0 : app::ExtUnitType;
        FrmMsg.assign(101, std::string());
        if (app::LoadFormTexts(FrmMsg, "A301") != -1) {
            CloseAfterFailure();
            return;
        }
        SetCaption(FrmMsg[1]);
        Label1[0]->SetCaption(FrmMsg[2]);
        Label1[1]->SetCaption(FrmMsg[3]);
        for (std::size_t j = 0; j < 4; ++j) {
            Label11[j]->SetCaption(FrmMsg[6 + j]);
            Label2[j]->SetCaption(FrmMsg[20]);
            Label3[j]->SetCaption(FrmMsg[21]);
            Command1[j]->SetCaption(FrmMsg[11 + j]);
        }
        Command1[4]->SetCaption(app::CommonButtonTexts[3]);
        Label6->SetCaption(FrmMsg[22]);
        Label12->SetCaption(FrmMsg[23]);
        Label10[0]->SetBackColor(kCheckUsed);
        Label10[1]->SetBackColor(kCheckGrey);
        Label10[2]->SetBackColor(kCheckSelectable);
        Label10[3]->SetBackColor(kCheckSelectable);
        Label10[3]->SetCaption(Mark());
        for (std::size_t k = 0; k < kCheckRows; ++k)
            for (forms::Label* l : {Label4[k].get(), Label5[k].get(), Label8[k].get(), Label9[k].get()})
                l->SetVisible(false);
        // The second columns' headers only over a second column.
        const bool secondInputs = InputDeviceTable.size() >= 20, secondOutputs = OutputDeviceTable.size() >= 20;
        Label2[1]->SetVisible(secondInputs);
        Label3[1]->SetVisible(secondInputs);
        Label2[3]->SetVisible(secondOutputs);
        Label3[3]->SetVisible(secondOutputs);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        LoadErr = true;
    }
}

void DidoDevChk_frm::Form_Activate() {
    if (LoadErr) {
        CloseAfterFailure();
        return;
    }
    try {
        if (app::HostStartMode == 1) {
            BuildDidoCheckList();
            if (ReadDeviceParameters(kFromDeviceSettings) != -1) {
                CloseAfterFailure();
                return;
            }
        }
        DspDevName();
        DspDevAsgn();
        DevAutoDsp(2);
        if (!app::IsOnline) DspDmyDioDevChk();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
    app::ShellSetMenuState(AssignmentComplete() ? 3 : 2, 0);
}

void DidoDevChk_frm::Refresh() {
    if (IsLoaded()) Form_Activate();
}

void DidoDevChk_frm::DspDevName() {
    std::vector<std::string> symbols, names;
    std::string noFunction;
    if (!SplitDeviceTable(InputDeviceTable, symbols, names, DiDevName, noFunction)) return;
    // Element e in row e - 1; a table longer than the rows shows its first 42 functions.
    for (std::size_t e = 1; e < InputDeviceTable.size() && e <= kCheckRows; ++e) {
        forms::Label& name = *Label4[e - 1];
        name.SetForeColor(Trim(DeviceDisplayClass(InputDeviceTable[e])) == "1" ? kCheckGrey : kCheckBlack);
        name.SetCaption(Trim(DiDevName[e]));
        name.SetVisible(true);
        Label5[e - 1]->SetVisible(true);
    }
    if (!SplitDeviceTable(OutputDeviceTable, symbols, names, DoDevName, noFunction)) return;
    for (std::size_t e = 1; e < OutputDeviceTable.size() && e <= kCheckRows; ++e) {
        if (DeviceFunctionCode(OutputDeviceTable[e]) == noFunction) continue;
        forms::Label& name = *Label8[e - 1];
        name.SetForeColor(Trim(DeviceDisplayClass(OutputDeviceTable[e])) == "1" ? kCheckGrey : kCheckBlack);
        name.SetCaption(Trim(DoDevName[e]));
        name.SetVisible(true);
        Label9[e - 1]->SetVisible(true);
    }
}

void DidoDevChk_frm::DspDevAsgn() {
    for (std::size_t k = 0; k < kCheckRows; ++k)
        for (forms::Label* l : {Label4[k].get(), Label5[k].get(), Label8[k].get(), Label9[k].get()})
            l->SetBackColor(kCheckGrey);
    const DeviceUse use = FunctionsInUse(app::AmplifierType, app::AmplifierSubKind, UntType);
    for (std::size_t e = 1; e < InputDeviceTable.size() && e <= kCheckRows; ++e) {
        forms::Label& name = *Label4[e - 1];
        if (use.inputs[e]) {
            name.SetBackColor(kCheckUsed);
            name.SetForeColor(kCheckBlack);
        }
        if (IsGrey(name)) continue;
        if (HasSelectionBit(InputDeviceTable[e])) Label5[e - 1]->SetBackColor(kCheckSelectable);
        if (e < DeviceOnFlags.size() && DeviceOnFlags[e] == 1) Label5[e - 1]->SetCaption(Mark());
    }
    for (std::size_t e = 1; e < OutputDeviceTable.size() && e <= kCheckRows; ++e) {
        if (!use.outputs[e]) continue;
        Label8[e - 1]->SetBackColor(kCheckUsed);
        Label8[e - 1]->SetForeColor(kCheckBlack);
    }
}

void DidoDevChk_frm::DevAutoDsp(std::int16_t RdFlg) {
    const Hourglass hourglass;
    try {
        if (RdFlg == 1) {
            std::int16_t use = static_cast<std::int16_t>(app::ControlModeCheckBase + 1);
            if (params::CheckControlMode(use).empty()) return;
        }
        if (RdFlg != 2) ReadDeviceParameters(RdFlg);
        for (std::size_t e = 1; e < InputDeviceTable.size() && e <= kCheckRows; ++e) {
            forms::Label& cell = *Label5[e - 1];
            cell.SetCaption("");
            if (e < DeviceOnFlags.size() && DeviceOnFlags[e] == 1 && !IsGrey(*Label4[e - 1])) cell.SetCaption(Mark());
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void DidoDevChk_frm::Label5_Click(int index) {
    if (index < 0 || index >= kCheckRows) return;
    const auto k = static_cast<std::size_t>(index);
    const std::size_t e = k + 1;
    if (e >= DeviceOnFlags.size()) return;
    forms::Label& cell = *Label5[k];
    if (cell.BackColor() == kCheckSelectable && cell.Caption().empty()) {
        cell.SetCaption(Mark());
        DeviceOnFlags[e] = 1;
    } else {
        cell.SetCaption("");
        DeviceOnFlags[e] = 0;
    }
    SaveSettings();
}

void DidoDevChk_frm::Label9_Click(int index) {
    if (index < 0 || index >= kCheckRows) return;
    forms::Label& cell = *Label9[static_cast<std::size_t>(index)];
    // Output cells are never selectable: the cell only ends empty.
    if (!(cell.BackColor() == kCheckSelectable && cell.Caption().empty())) cell.SetCaption("");
}

void DidoDevChk_frm::Command1_Click(int index) {
    try {
        if (index <= 2) {
            if (!app::IsOnline) {
                app::ShowMessage("0221", "", app::kStyleInformation, 0);
                DspDmyDioDevChk();
                return;
            }
            DevAmpRead = true;
            std::int16_t match = 0;
            std::string typeText;
            if (comm::CheckAmplifierModel(match, typeText) == 0) return;
            if (match == 0) {
                app::ShowMessage("9738", "", app::kStyleExclamation, 0);
                return;
            }
        }
        switch (index) {
        case 0:
            DevAutoDsp(kFromAmplifier);
            SaveSettings();
            break;
        case 1: AllAutoWrite(); break;
        case 2: AllComp(); break;
        case 3:
            DevAutoDsp(kFromDefinitions);
            SaveSettings();
            break;
        default: Unload(); return;
        }
        if (index <= 2 && !app::IsOnline) DspDmyDioDevChk();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void DidoDevChk_frm::AllAutoWrite() {
    try {
        if (app::ShowMessage("0175", "", app::kStyleOkCancelExclamation, 0) == app::kButtonCancel) return;
        const std::string servo = params::GetServoOnState(1);
        if (servo.empty()) return;
        if ((static_cast<long>(vb::Val(servo)) & 1) != 0 &&
            app::ShowMessage("0201", "", app::kStyleOkCancelExclamation, 0) == app::kButtonCancel)
            return;
        const Hourglass hourglass;
        std::int16_t use = static_cast<std::int16_t>(app::ControlModeCheckBase + 2);
        if (params::CheckControlMode(use).empty()) return;
        SelectionWrite write;
        // Only the two models these windows open for have a selection write.
        if (!SelectionWriteOf(app::AmplifierType, write)) return;
        const LONG count = std::min<LONG>(write.count, static_cast<LONG>(write.numbers.size()));
        std::vector<std::int16_t> changedIndexes;
        std::vector<std::string> changedNames, readBack;
        std::int16_t notVerified = -1;
        const LONG r = comm::WriteParameterChecked(changedIndexes, changedNames, readBack, write.group, write.numbers,
                                                   write.values, count, 1, notVerified);
        if (r > 0 || r == -1) {
            if (!changedNames.empty() && !changedNames[0].empty()) {
                std::string list;
                if (!DspComp(static_cast<std::int16_t>(count), readBack, list)) {
                    app::ShowMessage("0177", kCrLf + list, app::kStyleExclamation, 0);
                    return;
                }
            }
            app::ShowMessage("0178", "", app::kStyleInformation, 0);
        } else if (r != 0) {
            comm::CheckComResult(r, "", nullptr, nullptr, nullptr, 0);
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void DidoDevChk_frm::AllComp() {
    const Hourglass hourglass;
    try {
        std::int16_t use = static_cast<std::int16_t>(app::ControlModeCheckBase + 1);
        if (params::CheckControlMode(use).empty()) return;
        const std::int64_t n = DeviceParamCount(5, 6);
        const std::string group = Trim(app::DeviceParamGroups.at(5));
        const std::int64_t first = static_cast<std::int64_t>(vb::Val(app::DeviceParamNumbers.at(5)));
        std::vector<std::string> words;
        for (std::int64_t i = 0; i < n; ++i) {
            LONG valueType = 0;
            std::string value;
            const LONG r = comm::ReadParameter(group, std::to_string(first + i), valueType, value);
            if (!((r > 0 || r == -1) && valueType != 0)) {
                if (r != 0) comm::CheckComResult(r, "", nullptr, nullptr, nullptr, 0);
                return;
            }
            words.push_back(value);
        }
        std::string list;
        if (DspComp(static_cast<std::int16_t>(n), words, list)) {
            app::ShowMessage("0174", "", app::kStyleInformation, 0);
        } else {
            app::ShowMessage("0010", kCrLf + list, app::kStyleExclamation, 0);
        }
    } catch (const std::out_of_range&) {
        app::ReportRunTimeError(vb::VbError(vb::VbErrSubscript));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void DidoDevChk_frm::Form_KeyDown(int& keyCode, int shift) {
    if (keyCode != kKeyK || !(shift & kShiftCtrl) || !(shift & kShiftWin)) return;
    // Functions the model does not offer become selectable until the next activation.
    for (auto& name : Label4) name->SetForeColor(kCheckBlack);
    DspDevAsgn();
    for (auto& name : Label8) name->SetForeColor(kCheckBlack);
}

void DidoDevChk_frm::SetDevUndrFrm() {
    DidoDevSet_frm* board = SettingWindow();
    forms::Form* main = forms::FindLoadedForm("mdimain_frm");
    if (board) {
        int top = board->Height() + 5;
        if (main) top = std::min(top, main->ScaleHeight() - Height());
        SetTop(std::max(top, 0));
    }
    SetLeft(0);
}

void DidoDevChk_frm::DspDmyDioDevChk() {
    for (std::size_t b = 0; b < 3; ++b) Command1[b]->SetEnabled(false);
}

void DidoDevChk_frm::Form_Deactivate() { app::ShellSetMenuState(0, 0); }

void DidoDevChk_frm::Form_Unload(int& /*cancel*/) { app::ShellSetMenuState(0, 0); }

}  // namespace twr::io
