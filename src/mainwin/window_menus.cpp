// The window menus of the main window (Monitor, Alarm, Diagnosis, Parameters, Test operation,
// Advanced and Data): each handler finds the function of the clicked item, checks what must hold
// before its window opens, and opens the window by name. The toolbar, the project tree and
// feature windows call the same handlers with the item index of the function they want.
#include <array>
#include <initializer_list>
#include <string>

#include "advgs/gui/hea_forms.h"
#include "app/app_state.h"
#include "app/help_topics.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "app/station_caption.h"
#include "app/value_text.h"
#include "comm/direct_serial.h"
#include "comm/identity_checks.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "mainwin/menu_sets.h"
#include "params/control_mode.h"
#include "params/gui/paramet_frm.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/block_access.h"
#include "tuning/gui/window_guards.h"
#include "tuning/tuning_state.h"

namespace twr::mainwin {

namespace {

constexpr int kWindowMenusMonitor = 3;
constexpr int kAlarm = 4;
constexpr int kWindowMenusDiagnosis = 5;
constexpr int kWindowMenusParameters = 6;
constexpr int kTestOperation = 7;
constexpr int kAdvanced = 8;
constexpr int kWindowMenusData = 10;

// The first row of `order` whose entry in the column is the item index; -1 when none is.
int WindowMenusFindRow(int column, int index, std::initializer_list<int> order) {
    for (int row : order) {
        if (MenuIndexTable[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)] == index) return row;
    }
    return -1;
}

// The first loaded window with one of the names, in load order.
forms::Form* FirstLoaded(std::initializer_list<const char*> names) {
    for (forms::Form* form : forms::LoadedForms()) {
        for (const char* name : names) {
            if (form->Name() == name) return form;
        }
    }
    return nullptr;
}

forms::Form* LoadedNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    for (forms::Form* form : forms::LoadedForms()) {
        if (form->Name() == name) return form;
    }
    return nullptr;
}

// Shows the message, then brings the window that caused it forward.
void RefuseAndFocus(const char* message, forms::Form& window) {
    app::ShowMessage(message, "", app::kStyleExclamation, 0);
    window.Show();
}

void CloseIfLoaded(const char* name) {
    if (forms::Form* window = forms::FindLoadedForm(name)) window->Unload();
}

// A parameter read through the tuning list's row: true when it succeeded with a value type; a
// failure with a nonzero result goes to the result checker first.
bool ReadTuningRow(int row, std::string& value) {
    const std::string& group = app::ParamListCell(app::TuningParamTable, row, 4);
    const std::string& number = app::ParamListCell(app::TuningParamTable, row, 1);
    LONG valueType = 0;
    const LONG result = comm::ReadParameter(group, number, valueType, value);
    if ((result == -1 || result > 0) && valueType != 0) return true;
    if (result != 0) comm::CheckComResult(result, "", nullptr, nullptr, nullptr, 0);
    return false;
}

// The initial value of a tuning list row from the parameter definitions; false when the
// definition could not be read.
bool DefinedTuningValue(int row, std::string& value) {
    std::string minimum, maximum;
    std::int16_t base = 0;
    return params::ReadParameterDefinition(app::ParamListCell(app::TuningParamTable, row, 4),
                                           app::ParamListCell(app::TuningParamTable, row, 1), minimum, maximum, value,
                                           base) != 0;
}

// Numeric value of one character of a text (1-based; a missing character counts as 0).
std::int16_t DigitAt(const std::string& value, long long position) {
    return static_cast<std::int16_t>(vb::Val(text::Mid(value, position, 1)));
}

std::int16_t LastDigit(const std::string& value) {
    return value.empty() ? 0 : DigitAt(value, static_cast<long long>(text::Len(value)));
}

void ReportError(const vb::VbError& e) {
    app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
}

}  // namespace

bool mdimain_frm::OpenFeatureWindow(int column, int row, const std::string& windowName) {
    forms::Form* window = forms::FormInstance(windowName);
    if (!window) {
        NotAvailable(column, row, windowName);
        return false;
    }
    window->Show();
    return true;
}

void mdimain_frm::RefreshCaption() { SetCaption(ComposeMainCaption()); }

// ---- Monitor menu

void mdimain_frm::submenu4_Click(int index) {
    try {
        switch (WindowMenusFindRow(kWindowMenusMonitor, index, {0, 1, 6, 2, 3, 4, 5})) {
        case 0: OpenFeatureWindow(kWindowMenusMonitor, 0, "monidsp_frm"); break;
        case 1: OpenFeatureWindow(kWindowMenusMonitor, 1, "DidoFunc_frm"); break;
        case 2: OpenFeatureWindow(kWindowMenusMonitor, 2, "highmoni_frm"); break;
        case 3: GraphItem(false); break;
        case 4: OpenFeatureWindow(kWindowMenusMonitor, 4, "moniMlt_frm"); break;
        case 5: GraphItem(true); break;
        case 6:
            OpenFeatureWindow(kWindowMenusMonitor, 6,
                              app::SpecialFlag != 0 && app::ExtUnitType != 0 ? "didodsp_frm" : "DidoOption_frm");
            break;
        default: break;
        }
    } catch (const vb::VbError& e) {
        ReportError(e);
    }
}

void mdimain_frm::GraphItem(bool multiAxis) {
    const int row = multiAxis ? 5 : 3;
    if (!multiAxis) {
        app::GraphMultiAxisRequest = false;
        std::int16_t loaded = 0;
        advgs::IsHeaFormOpen(1, loaded);
        if (loaded == -1) {
            forms::Form* graph = forms::FindLoadedForm("graph2_frm");
            if (graph && !graph->Enabled()) return;
        }
    } else {
        if (app::HostStartMode == 2 && !app::GraphMultiAxisRequest) {
            // The graph window is open for a single axis: it must close first.
            if (forms::Form* graph = LoadedNamed("graph2_frm")) {
                RefuseAndFocus("0328", *graph);
                return;
            }
        }
        app::GraphMultiAxisRequest = true;
    }
    OpenFeatureWindow(kWindowMenusMonitor, row, "graph2_frm");
}

// ---- Alarm menu

void mdimain_frm::submenu5_Click(int index) {
    try {
        static constexpr std::array<const char*, 3> kWindows = {"alarm_frm", "alarmhis_frm", "alarmdsp_frm"};
        const int row = WindowMenusFindRow(kAlarm, index, {0, 1, 2});
        if (row >= 0) OpenFeatureWindow(kAlarm, row, kWindows[static_cast<std::size_t>(row)]);
    } catch (const vb::VbError& e) {
        ReportError(e);
    }
}

// ---- Diagnosis menu

void mdimain_frm::submenu6_Click(int index) {
    try {
        switch (const int row = WindowMenusFindRow(kWindowMenusDiagnosis, index, {0, 1, 2, 3, 4, 5, 8, 6, 7}); row) {
        case 0: OpenFeatureWindow(kWindowMenusDiagnosis, row, "rotrea_frm"); break;
        case 1: OpenFeatureWindow(kWindowMenusDiagnosis, row, "sysinfo_frm"); break;
        case 2: OpenFeatureWindow(kWindowMenusDiagnosis, row, "inertia_frm"); break;
        case 3: OpenFeatureWindow(kWindowMenusDiagnosis, row, "absdata_frm"); break;
        case 4: OpenFeatureWindow(kWindowMenusDiagnosis, row, "name_frm"); break;
        case 5:
            // Only an accepted block setting opens the window; a failed read refuses too.
            if (app::IsOnline && tuning::ChkParamBlockAccess(1, 0) != -1) return;
            OpenFeatureWindow(kWindowMenusDiagnosis, row, "closedfc_frm");
            break;
        case 6: AmplifierDiagnosisItem(); break;
        case 7: OpenFeatureWindow(kWindowMenusDiagnosis, row, "sysMklist_frm"); break;
        case 8:
            if (app::IsOnline && comm::CheckParameterBlockSetting(1, 0) != 1) return;
            OpenFeatureWindow(kWindowMenusDiagnosis, row, "closedre_frm");
            break;
        default: break;
        }
    } catch (const vb::VbError& e) {
        ReportError(e);
    }
}

void mdimain_frm::AmplifierDiagnosisItem() {
    if (forms::Form* running =
            FirstLoaded({"AmpChk_frm", "AmpChkAns_frm", "AmpChkDetl_frm", "AmpChkRun_frm", "AmpChkStop_frm"})) {
        RefuseAndFocus("9712", *running);
        return;
    }
    if (app::IsOnline && comm::CheckAmplifierSoftware() != 0) return;
    OpenFeatureWindow(kWindowMenusDiagnosis, 6, "AmpChk_frm");
}

// ---- Parameters menu

void mdimain_frm::submenu7_Click(int index) {
    try {
        switch (const int row = WindowMenusFindRow(kWindowMenusParameters, index, {0, 2, 3, 4, 5, 1, 6, 7}); row) {
        case 0: ParameterSettingItem(); break;
        case 1: DeviceSettingItem(); break;
        case 2: TuningItem(); break;
        case 3: ParameterListItem(); break;
        case 4: ParameterHelpItem(); break;
        case 5: OpenFeatureWindow(kWindowMenusParameters, row, "PrCnv_frm"); break;
        case 6: OpenFeatureWindow(kWindowMenusParameters, row, "ParaCopy_frm"); break;
        case 7: OpenFeatureWindow(kWindowMenusParameters, row, "ParaMlt_frm"); break;
        default: break;
        }
    } catch (const vb::VbError& e) {
        ReportError(e);
    }
}

void mdimain_frm::ParameterSettingItem() {
    // The restricted block opens the block page, the last page after the basic page and one page
    // per group.
    const bool restricted = params::CurrentBlockValue == "000A" || params::CurrentBlockValue == "00A";
    const int tab = restricted ? app::ParamGroupCount + 2 : 1;
    if (!OpenFeatureWindow(kWindowMenusParameters, 0, "paramet_frm")) return;
    if (auto* window = dynamic_cast<params::paramet_frm*>(forms::FindLoadedForm("paramet_frm"))) {
        // As a click on the tab: the window's own tab handling runs when the tab changes.
        window->TabStrip1->SetTab(tab - 1);
    }
}

void mdimain_frm::DeviceSettingItem() {
    const std::int16_t type = app::AmplifierType;
    if (type == 12 || type == 14 || type == 20 || type == 23) app::DevSetClosed = false;
    if (type != 20 && type != 23) return;
    if (app::IsOnline) {
        std::int16_t use = static_cast<std::int16_t>(app::ControlModeCheckBase + 1);
        if (params::CheckControlMode(use).empty()) return;
    }
    forms::Form* settings = forms::FormInstance("DidoDevSet_frm");
    if (!settings) {
        NotAvailable(kWindowMenusParameters, 1, "DidoDevSet_frm");
        return;
    }
    settings->Show();
    // The list window beside the board; a program without it says so once the board is open.
    forms::Form* list = forms::FormInstance("DidoDevLst_frm");
    if (!list) {
        NotAvailable(kWindowMenusParameters, 1, "DidoDevLst_frm");
        return;
    }
    list->Show();
    if (settings->IsLoaded()) settings->Show();
}

void mdimain_frm::ParameterListItem() {
    if (app::AmplifierType == 12 || app::AmplifierType == 13) {
        app::RefreshStationCaption();
        app::ParamListStation = std::to_string(app::SelectedStationNumber);
    }
    OpenFeatureWindow(kWindowMenusParameters, 3, "paralist2_frm");
}

void mdimain_frm::ParameterHelpItem() {
    std::int32_t topic = 400;
    if (app::AmplifierType == 12) topic = app::StationChar != "0" ? 401 : 402;
    if (app::AmplifierType == 13) topic = vb::Val(app::StationChar) != 0 ? 401 : 402;
    app::FindHelpTopic(topic, 0, 0, 0);
}

void mdimain_frm::TuningItem() {
    using tuning::TuningModeCodes;
    const std::int16_t type = app::AmplifierType;
    // 1. The older types answer over the direct serial link: their block setting first.
    if (type < 20) {
        const std::string block = comm::DirectSerialRead("05", app::TuningTableHex(1));
        if (block.empty()) return;
        bool accepted = false;
        if (type == 10 || type == 12 || type == 14 || type == 15) {
            for (const char* v : {"000E", "000F", "00AB", "0ABC", "ABCD"}) accepted = accepted || block == v;
        } else if (type == 11 || type == 13) {
            for (const char* v : {"000E", "000F", "0010", "00AB", "0ABC", "ABCD"}) accepted = accepted || block == v;
        }
        if (!accepted) {
            app::ShowMessage("0076", "", app::kStyleOk, 0);
            return;
        }
    }
    // 2. The meaning of the tuning-mode digit.
    if (type == 10 || type == 12 || type == 14 || type == 15)
        TuningModeCodes = {1, 2, 3, 4, 0};
    else if (type == 11 || type == 13)
        TuningModeCodes = {1, 3, 4, 2, 0};
    else if (type >= 20)
        TuningModeCodes = {1, 2, 3, 3, 0};
    // 3. The tuning mode and the control-mode digit.
    std::string mode;
    if (app::IsOnline && type >= 20) {
        std::int16_t use = 3;
        if (params::CheckControlMode(use).empty()) return;
        if (type == 20 || type == 25) {
            std::string selection;
            if (!ReadTuningRow(24, selection)) return;
            tuning::ControlModeDigit = LastDigit(text::Trim(selection));
        } else {
            tuning::ControlModeDigit = 0;
        }
        if (!ReadTuningRow(2, mode)) return;
        std::string readable;
        if (!ReadTuningRow(41, readable)) return;
    } else if (app::IsOnline) {
        if (type == 10 || type == 12 || type == 14 || type == 15) {
            tuning::ControlModeDigit = DigitAt(comm::DirectSerialRead("05", app::TuningTableHex(24)), 4);
        }
        mode = comm::DirectSerialRead("05", app::TuningTableHex(2));
    } else {
        if (type == 20 || type == 25) {
            std::string selection;
            if (!DefinedTuningValue(24, selection)) return;
            tuning::ControlModeDigit = LastDigit(selection);
        } else {
            tuning::ControlModeDigit = 0;
        }
        if (!DefinedTuningValue(2, mode)) return;
    }
    // 4. An open tuning window closes first.
    if (tuning::TuningWindowMode != 0) {
        CloseIfLoaded("TunAuto_frm");
        CloseIfLoaded("TunMnul_frm");
        tuning::TuningWindowMode = 0;
    }
    // 5. and 6. The digit decides.
    const std::int16_t digit = DigitAt(text::Trim(mode), tuning::TuningModeDigitPos);
    const auto open = [&](const char* window, std::int16_t windowMode) {
        if (OpenFeatureWindow(kWindowMenusParameters, 2, window)) tuning::TuningWindowMode = windowMode;
    };
    if (digit == TuningModeCodes.Auto1)
        open("TunAuto_frm", TuningModeCodes.Auto1);
    else if (digit == TuningModeCodes.Auto2)
        open("TunAuto_frm", TuningModeCodes.Auto2);
    else if (digit == TuningModeCodes.Manual)
        open("TunMnul_frm", TuningModeCodes.Manual);
    else if (digit == TuningModeCodes.Off)
        app::ShowMessage(type >= 20 ? "0258" : "0123", "", app::kStyleExclamation, 0);
}

// ---- Test operation menu

void mdimain_frm::submenu8_Click(int index) {
    try {
        static constexpr std::array<const char*, 6> kWindows = {"jogope_frm", "posope_frm", "motor_frm",
                                                                "TestDo_frm", "prgope_frm", "stepsend_frm"};
        const int row = WindowMenusFindRow(kTestOperation, index, {0, 1, 2, 3, 4, 5});
        if (row >= 0) OpenFeatureWindow(kTestOperation, row, kWindows[static_cast<std::size_t>(row)]);
    } catch (const vb::VbError& e) {
        if (e.number == vb::VbErrDeviceUnavailable)
            app::ShowMessage("0003", "", app::kStyleExclamation, 0);
        else
            ReportError(e);
    }
}

// ---- Advanced menu

void mdimain_frm::submenu9_Click(int index) {
    try {
        switch (const int row = WindowMenusFindRow(kAdvanced, index, {0, 1, 2, 3, 4}); row) {
        case 0:
            if (tuning::ChkAnalyzerWindowBusy(3) != -1) return;
            OpenFeatureWindow(kAdvanced, row, "macana_frm");
            break;
        case 1: GainSearchItem(); break;
        case 2: OpenFeatureWindow(kAdvanced, row, "msimu_frm"); break;
        case 3: RobustWizardItem(); break;
        case 4: OpenFeatureWindow(kAdvanced, row, "DivoDevUDE_frm"); break;
        default: break;
        }
    } catch (const vb::VbError& e) {
        ReportError(e);
    }
}

void mdimain_frm::GainSearchItem() {
    if (tuning::IsOperationWindowOpen()) {
        app::ShowMessage("0318", "", app::kStyleExclamation, 0);
        return;
    }
    tuning::GainRunCloseRequest = false;
    if (forms::Form* open = LoadedNamed(tuning::GainSearchWindowName)) {
        RefuseAndFocus("0158", *open);
        return;
    }
    // The wizard's first page is shown without being given the focus: its own activation sets it.
    forms::Form* wizard = forms::FormInstance("gainsearchwiz1_frm");
    if (!wizard) {
        NotAvailable(kAdvanced, 1, "gainsearchwiz1_frm");
        return;
    }
    wizard->SetVisible(true);
}

void mdimain_frm::RobustWizardItem() {
    if (forms::Form* open = LoadedNamed(tuning::RobustWindowName)) {
        RefuseAndFocus("9734", *open);
        return;
    }
    OpenFeatureWindow(kAdvanced, 3, "robustwiz_frm");
}

// ---- Data menu

void mdimain_frm::submenu10_Click(int index) {
    try {
        static constexpr std::array<const char*, 2> kWindows = {"PointDt_frm", "prgope2_frm"};
        const int row = WindowMenusFindRow(kWindowMenusData, index, {0, 1});
        if (row >= 0) OpenFeatureWindow(kWindowMenusData, row, kWindows[static_cast<std::size_t>(row)]);
    } catch (const vb::VbError& e) {
        ReportError(e);
    }
}

}  // namespace twr::mainwin
