#include "mainwin/menu_sets.h"

#include <initializer_list>
#include <utility>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "mainwin/older_menu_sets.h"
#include "mainwin/system_tables.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "project/host_caption.h"
#include "project/project_state.h"

namespace twr::mainwin {

std::int16_t MultiDropStation = 0;

namespace {

using Cell = std::pair<int, int>;  // (column, row) of MenuIndexTable

// Menu functions by their place in the menu model.
constexpr Cell kNewProject{0, 0}, kOpenProject{0, 1}, kCloseProject{0, 2}, kSaveProject{0, 3}, kSaveProjectAs{0, 4};
constexpr Cell kAutoOperation{2, 1}, kReconnect{2, 2};
constexpr Cell kGraph{3, 3}, kMultiAxisMonitor{3, 4}, kGraphSecond{3, 5}, kIoSignalDisplay{3, 6};
constexpr Cell kAbsPosition{5, 3}, kClosedLoopFc{5, 5}, kAmpDiagnosis{5, 6}, kMultiAxisList{5, 7}, kClosedLoopRe{5, 8};
constexpr Cell kParamSetting{6, 0}, kIoDevice{6, 1}, kTuning{6, 2}, kParamList{6, 3}, kParamListHelp{6, 4},
    kParamConversion{6, 5}, kParamCopy{6, 6}, kMultiAxisParams{6, 7};
constexpr Cell kJog{7, 0}, kPositioning{7, 1}, kMotorLess{7, 2}, kForcedOutput{7, 3}, kProgramOperation{7, 4},
    kSingleStep{7, 5};
constexpr Cell kAnalyzer{8, 0}, kGainSearch{8, 1}, kSimulator{8, 2}, kRobustWizard{8, 3}, kAdvGainWizard{8, 4};
constexpr Cell kPointTable{10, 0}, kProgramData{10, 1};

constexpr int kTestMenu = 7, kAdvancedMenu = 8, kDataMenu = 9;

// The menu item of a function; a function the loaded menu lacks raises 340.
forms::Control& Item(mdimain_frm& w, Cell cell) {
    const auto column = static_cast<std::size_t>(cell.first);
    const auto row = static_cast<std::size_t>(cell.second);
    forms::Control* control = w.FindControl(MenuColumnNames[column], MenuIndexTable[column][row]);
    if (!control) throw vb::VbError(340, "Control array element does not exist");
    return *control;
}

forms::MenuItem& Top(mdimain_frm& w, int k) {
    forms::MenuItem* top = w.MainMenu(k);
    if (!top) throw vb::VbError(vb::VbErrSubscript);
    return *top;
}

void Set(mdimain_frm& w, std::initializer_list<Cell> cells, bool enabled) {
    for (Cell c : cells) Item(w, c).SetEnabled(enabled);
}

std::int16_t Truth(bool b) { return b ? -1 : 0; }

// A lock code: changes the item only when it is not yet as asked; true when it changed it.
bool Lock(mdimain_frm& w, Cell cell, bool want, std::int16_t& previous) {
    forms::Control& item = Item(w, cell);
    const bool current = item.Enabled();
    if (current == want) return false;
    previous = Truth(current);
    item.SetEnabled(want);
    return true;
}

void BuildMainMenuOn(mdimain_frm& w) {
    using namespace app;
    // 1 and 2: everything on, then the state without an active child window.
    for (int k = 0; k < kTopMenuCount; ++k) {
        Top(w, k).SetEnabled(true);
        if (static_cast<std::size_t>(k) >= MenuItemCounts.size()) throw vb::VbError(vb::VbErrSubscript);
        for (int j = 0; j < MenuItemCounts[static_cast<std::size_t>(k)]; ++j) {
            forms::MenuItem* item = w.SubMenu(k + 1, j);
            if (!item) throw vb::VbError(340, "Control array element does not exist");
            item->SetEnabled(true);
        }
    }
    w.SetMenuState(0, 0);

    // 3: every type.
    Set(w, {kClosedLoopFc, kClosedLoopRe}, false);
    Top(w, kDataMenu).SetEnabled(false);
    Set(w, {kPointTable, kSingleStep, kIoSignalDisplay}, false);
    if (AmplifierSubKind == 3) Set(w, {kAdvGainWizard}, false);
    Set(w, {kProgramData}, false);
    w.SetToolbarButton(18, -1);

    // 4: by type.
    switch (AmplifierType) {
    case 20:
        if (AmplifierSubKind == 1) {
            Set(w, {kClosedLoopFc}, true);
            Set(w, {kAmpDiagnosis, kParamConversion, kParamCopy}, false);
        } else if (AmplifierSubKind == 2) {
            Set(w, {kClosedLoopRe}, true);
            Set(w, {kAmpDiagnosis, kParamConversion, kParamCopy, kJog, kMotorLess}, false);
        }
        break;
    case 21:
        Set(w, {kMotorLess}, false);
        if (AmplifierSubKind == 1) Set(w, {kClosedLoopFc}, true);
        if (AmplifierSubKind == 2) {
            Set(w, {kClosedLoopRe}, true);
            Set(w, {kJog}, false);
        }
        break;
    case 22:
    case 24: Set(w, {kMotorLess, kRobustWizard}, false); break;
    case 23:
        Top(w, kDataMenu).SetEnabled(true);
        Set(w, {kPointTable, kSingleStep}, true);
        break;
    case 25:
        Top(w, kDataMenu).SetEnabled(true);
        Set(w, {kPointTable, kProgramData, kSingleStep}, true);
        break;
    default: break;
    }

    // 5: the extension I/O unit.
    if (ExtUnitType != 0) Set(w, {kIoSignalDisplay}, true);

    if (HostStartMode == 0) {
        // 6: normal start.
        Set(w, {kReconnect, kMultiAxisMonitor, kGraphSecond, kMultiAxisList, kMultiAxisParams}, false);
        switch (AmplifierType) {
        case 21:
        case 22:
        case 24: Set(w, {kAmpDiagnosis, kParamConversion, kParamCopy, kIoDevice}, false); break;
        case 23: Set(w, {kAmpDiagnosis, kParamConversion}, false); break;
        case 25:
            Set(w, {kAutoOperation, kAbsPosition, kAmpDiagnosis, kIoDevice, kParamConversion, kParamCopy}, false);
            Top(w, kAdvancedMenu).SetEnabled(false);
            Set(w, {kAnalyzer, kGainSearch, kSimulator, kRobustWizard, kAdvGainWizard}, false);
            w.SetToolbarButton(18, 0);
            break;
        default: break;
        }
        return;
    }

    // 7: started by a host tool or for a motion board; the type plays no part.
    Set(w,
        {kNewProject, kOpenProject, kCloseProject, kSaveProject, kSaveProjectAs, kAutoOperation, kGraph, kAmpDiagnosis,
         kParamConversion, kParamCopy, kIoDevice},
        false);
    for (std::int16_t button : {2, 3, 4}) w.SetToolbarButton(button, 0);
    if (HostStartMode == 1) {
        Set(w, {kReconnect}, false);
        Top(w, kTestMenu).SetEnabled(false);
        Set(w, {kJog, kPositioning, kMotorLess, kForcedOutput, kProgramOperation}, false);
        Top(w, kAdvancedMenu).SetEnabled(false);
        Set(w, {kAnalyzer, kGainSearch, kSimulator, kRobustWizard}, false);
        w.SetToolbarButton(14, 0);
        w.SetToolbarButton(18, 0);
    } else if (HostStartMode == 2) {
        Set(w,
            {kParamSetting, kMultiAxisParams, kParamList, kParamListHelp, kClosedLoopFc, kClosedLoopRe, kAdvGainWizard},
            false);
    }
}

// The fully-closed-loop item of type 21's sub-kind (none for other sub-kinds).
const Cell* ClosedLoopOfSubKind() {
    if (app::AmplifierSubKind == 1) return &kClosedLoopFc;
    if (app::AmplifierSubKind == 2) return &kClosedLoopRe;
    return nullptr;
}

}  // namespace

void SetMainMenuEnabled(std::int16_t code, std::int16_t flag, std::int16_t& previous) {
    if (mdimain_frm* w = LoadedMainWindow()) SetMainMenuEnabled(*w, code, flag, previous);
}

void SetMainMenuEnabled(mdimain_frm& window, std::int16_t code, std::int16_t flag, std::int16_t& previous) {
    mdimain_frm* w = &window;
    const bool on = flag != 0;
    const std::int16_t button = Truth(on);
    using app::AmplifierType;
    using app::HostStartMode;
    switch (code) {
    case 1:
        Set(*w, {kAnalyzer}, on);
        w->SetToolbarButton(18, button);
        // The analyzer button of type 25 stays off.
        if (AmplifierType == 25) w->SetToolbarButton(18, 0);
        break;
    case 2: Lock(*w, kProgramOperation, on, previous); break;
    case 3: Lock(*w, kAutoOperation, on, previous); break;
    case 4: Lock(*w, kGainSearch, on, previous); break;
    case 5:
        if (Lock(*w, kGraph, on, previous)) w->SetToolbarButton(16, button);
        break;
    case 6:
        if (Lock(*w, kGraphSecond, on, previous)) w->SetToolbarButton(16, button);
        break;
    case 7:
        Set(*w, {kParamSetting, kParamList, kParamListHelp}, on);
        if (AmplifierType == 21) {
            if (const Cell* c = ClosedLoopOfSubKind()) Set(*w, {*c}, on);
        }
        break;
    case 8:
        Set(*w, {kTuning}, on);
        w->SetToolbarButton(17, button);
        break;
    case 9: Set(*w, {kMultiAxisParams}, on); break;
    case 10: Set(*w, {kParamSetting}, on); break;
    case 11:
        if (HostStartMode == 2) {
            Top(*w, kTestMenu).SetEnabled(on);
            w->SetToolbarButton(14, button);
        }
        break;
    case 12:
        if (HostStartMode == 1 && AmplifierType == 21) {
            if (const Cell* c = ClosedLoopOfSubKind()) Set(*w, {*c}, on);
        }
        break;
    case 13:
        if (app::AmplifierSubKind == 3) break;
        // For a motion board the wizard stays off once anything touched it.
        if (Lock(*w, kAdvGainWizard, on, previous) && HostStartMode == 2) Set(*w, {kAdvGainWizard}, false);
        break;
    default: break;
    }
}

void BuildMainMenu() {
    if (mdimain_frm* w = LoadedMainWindow()) BuildMainMenu(*w);
}

void BuildMainMenu(mdimain_frm& w) {
    try {
        BuildMainMenuOn(w);
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
    }
}

std::string ComposeMainCaption() {
    using namespace app;
    const std::int16_t type = AmplifierType;
    if ((type >= 1 && type <= 6) || type == 8) StationFlag = 0;
    if (type == 7 || type == 9 || type == 12 || type == 13 || type == 21) StationFlag = 1;

    // Model name: the first record of the type and sub-kind; a missing or empty kinds file names none.
    std::string modelName;
    try {
        for (const KindRow& row : ReadKindRows()) {
            if (row.kindCode == type && row.subKind == AmplifierSubKind) {
                modelName = text::RTrim(row.name);
                break;
            }
        }
    } catch (const vb::VbError& e) {
        if (e.number != vb::VbErrFileNotFound && e.number != vb::VbErrInputPastEnd) throw;
    }
    if (SpecialFlag != 0) {
        for (const SpecialKindRow& row : ReadSpecialKindRows()) {
            if (row.specialNumber == SpecialFlag) {
                modelName = text::Trim(row.name);
                break;
            }
        }
    }
    std::string baudText;
    for (const BaudRecord& row : BaudTable) {
        if (row.index == BaudIndex) {
            baudText = std::to_string(row.rate);
            break;
        }
    }

    std::string s = TitleText[1] + " " + TitleText[2] + " - " + project::ProjectFolderName + " - " + ProjectFolder;
    if (StationFlag == 1) {
        // A saved station beyond the station table shows an empty station part.
        const std::vector<std::string> stations = ReadStationLabels();
        const int index = SavedStationNumber;
        const std::string label = index >= 0 && index < static_cast<int>(stations.size())
                                      ? text::RTrim(stations[static_cast<std::size_t>(index)])
                                      : "";
        const std::string suffix = CaptionTexts[1];
        const std::string blanks(4, ' ');
        if (type == 11) {
            s = text::RTrim(s) + blanks;
        } else if (type == 12 || type == 13) {
            s = text::RTrim(s) + blanks + CaptionTexts[2] + "[" + label + suffix + "]" + blanks + CaptionTexts[3] +
                "[" + label + suffix + "]";
        } else {
            s = text::RTrim(s) + blanks + "[" + label + suffix + "]";
        }
        const std::int16_t v = vb::CInt(vb::Val(label));
        app::StationChar =
            v <= 9 ? std::string(1, static_cast<char>('0' + v)) : std::string(1, static_cast<char>('A' + (v - 10)));
        app::SelectedStationNumber = v;
        MultiDropStation = (type == 12 || type == 13) ? v : 0;
    } else {
        app::StationChar = "0";
    }

    // Connection text: the first row that qualifies. In a normal start the row of the connection
    // device; in any start a route row of the host controller, the direct route (3) only by its
    // row ending in "USB".
    std::string connection;
    const std::vector<ComRow> rows = ReadComRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool deviceRow = HostStartMode == 0 && ConnectDevice.device == static_cast<int>(i);
        const bool routeRow =
            rows[i].code == HostControllerType && (ControllerRouteKind != 3 || text::Right(rows[i].text, 3) == "USB");
        if (deviceRow || routeRow) {
            connection = rows[i].text;
            break;
        }
    }
    if (ConnectDevice.device == 1) {
        s = text::RTrim(s) + "    " + text::RTrim(modelName) + "    " + text::RTrim(connection);
    } else if (ConnectDevice.device == 0) {
        s = text::RTrim(s) + "    " + text::RTrim(modelName) + "    " + text::RTrim(baudText) + "bps";
    }
    if (ExtUnitType != 0) s += "  " + ExtUnitLabel + text::Trim(CurrentUnitRecord.unitDisplayName);
    if (HostStartMode == 1 || HostStartMode == 2) {
        HostRouteText = connection;
        // The current station's model from the station list of the start mode.
        const std::vector<std::string>& stations = HostStartMode == 1 ? HostStationList : BoardAxisList.axisNumbers;
        const std::vector<std::string>& models = HostStartMode == 1 ? HostStationModels : BoardAxisList.models;
        for (std::size_t i = 0; i < stations.size() && i < models.size(); ++i) {
            if (stations[i] == comm::CurrentStationKey) {
                comm::CurrentKindTypeText = models[i];
                break;
            }
        }
        s = project::BuildHostCaption({TitleText[1], TitleText[2], BoardUnitLabel, BoardHeadLabel});
    }
    return s;
}

void ApplySystemToMainWindow() {
    if (mdimain_frm* w = LoadedMainWindow()) ApplySystemToMainWindow(*w);
}

void ApplySystemToMainWindow(mdimain_frm& w) {
    w.SetCaption(ComposeMainCaption());
    const std::int16_t type = app::AmplifierType;
    if (type >= 20 && type <= 25)
        BuildMainMenu(w);
    else
        ApplyOlderMenuSet(w);
}

void ResetMenuSets() {
    app::StationChar = "0";
    app::SelectedStationNumber = 0;
    MultiDropStation = 0;
}

}  // namespace twr::mainwin
