/*
 * Switches the program to another station of the host's or board's list and brings the tree and
 * caption into line with it. SelectTreeStation decides whether a real change is needed and leaves
 * that to ChangeStation, which asks, closes windows, re-points communication and loads the tables,
 * or goes back to the previous station when loading fails. Only after that are the station key,
 * node colours, label and model text set, and the caption is composed last. The state is shared
 * through globals of the app, comm and params folders, so the order of these steps matters.
 */
#include "project/gui/station_selection.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/variant_sets.h"
#include "comm/comm_objects.h"
#include "comm/result_checker.h"
#include "comm/station_selection.h"
#include "params/host_words.h"
#include "params/param_tables.h"
#include "platform/forms/form.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "project/project_folder.h"
#include "project/project_state.h"
#include "project/project_tree.h"

namespace twr::project {

namespace {

constexpr std::int16_t kStyleOkCancelQuestion = 33;

// Parallel lists: one position describes the same station in all four.
struct StationList {
    std::vector<std::string> keys, models, types, subKinds;
};

// Returns copies, so references taken from the result stay valid while the globals change. In
// other start modes the lists are empty and any position except -1 ends in a subscript error.
StationList CurrentStationList() {
    if (app::HostStartMode == 1) {
        return {app::HostStationList, app::HostStationModels, app::HostStationTypes, app::HostStationSubKinds};
    }
    if (app::HostStartMode == 2) {
        const app::BoardAxisListSet& b = app::BoardAxisList;
        return {b.axisNumbers, b.models, b.types, b.subKinds};
    }
    return {};
}

// A bad position raises the run-time error that SelectTreeStation catches and shows as "0315". The
// reference lives only as long as the list passed in.
const std::string& At(const std::vector<std::string>& list, std::int16_t position) {
    if (position < 0 || position >= static_cast<int>(list.size())) vb::RaiseVbError(vb::VbErrSubscript);
    return list[static_cast<std::size_t>(position)];
}

// The model text names a station kind other than the current amplifier's.
bool NamesAnotherKind(const std::string& model) {
    const std::int16_t type = app::AmplifierType;
    const std::int16_t sub = app::AmplifierSubKind;
    // The first kind whose text equals the model decides. Kinds with an empty text are skipped, so
    // an empty model matches nothing and gives false.
    for (int k = 1; k <= 6; ++k) {
        if (app::KindTypeText[static_cast<std::size_t>(k)].empty() ||
            model != app::KindTypeText[static_cast<std::size_t>(k)]) {
            continue;
        }
        switch (k) {
        case 1: return type != 21;
        case 2: return type != 22;
        case 3:
        case 4:
        // Kinds 3 to 5 are sub-kinds 1 to 3 of type 21: kind 4 with type 21 and sub-kind 2 is the
        // current one, with sub-kind 1 it is another.
        case 5: return !(type == 21 && sub == k - 2);
        case 6: return type != 24;
        default: return false;
        }
    }
    return false;
}

void StationSelectionSetCaption() {
    if (app::MainShell* shell = app::Shell()) shell->SetCaption(shell->HostCaption());
}

// Every window but the main window and the dialog host, last loaded first.
void CloseStationWindows() {
    std::vector<forms::Form*> collected;
    for (forms::Form* form : forms::LoadedForms()) {
        if (form->Name() != "mdimain_frm" && form->Name() != "cmddialo_frm") collected.push_back(form);
    }
    ClosingWindows = true;
    for (auto it = collected.rbegin(); it != collected.rend(); ++it) {
        // The loaded list is fetched afresh each time because unloading one window can take others
        // with it, and a collected pointer may then be stale.
        const std::vector<forms::Form*> loaded = forms::LoadedForms();
        if (std::find(loaded.begin(), loaded.end(), *it) != loaded.end()) (*it)->Unload();
    }
    ClosingWindows = false;
}

// What a station change replaces, to put the previous station back when the new one's tables
// cannot be loaded.
struct StationState {
    std::int16_t type, subKind, specialFlag, specialEntry, tableSpecialNo;
    std::string specialName, specialCode, specialVersion, workFolder, tableModelName, tableModelCode;
    // The values are matched by position, so their order must follow the member declarations. A
    // new member needs a line here and in Restore.
    static StationState Take() {
        return {app::AmplifierType,     app::AmplifierSubKind,  app::SpecialFlag,      app::SpecialEntryIndex,
                params::TableSpecialNo, app::SpecialModelName,  app::SpecialModelCode, app::SpecialVersionText,
                app::SpecialWorkFolder, params::TableModelName, params::TableModelCode};
    }
    void Restore() const {
        app::AmplifierType = type;
        app::AmplifierSubKind = subKind;
        app::SpecialFlag = specialFlag;
        app::SpecialEntryIndex = specialEntry;
        params::TableSpecialNo = tableSpecialNo;
        app::SpecialModelName = specialName;
        app::SpecialModelCode = specialCode;
        app::SpecialVersionText = specialVersion;
        app::SpecialWorkFolder = workFolder;
        params::TableModelName = tableModelName;
        params::TableModelCode = tableModelCode;
    }
};

void ChangeStation(std::int16_t position, const StationList& list, bool different, bool& ended) {
    // Set first so that every early return reports an ended change; only the last line, after the
    // tables are loaded, clears it.
    ended = true;
    if (different) {
        // The skip flag serves for one change only and is cleared as it is used.
        if (app::HostStartMode == 1 && app::SkipStationConfirm) {
            app::SkipStationConfirm = false;
        } else if (app::ShowMessage("0302", "", kStyleOkCancelQuestion, 0) != app::kButtonOk) {
            return;
        }
        if (app::AxisIndex >= 0 && app::AxisIndex < 32)
            comm::AxisAlarmShown[static_cast<std::size_t>(app::AxisIndex)] = 0;
        comm::LastAlarmNo.clear();
    }
    if (app::HostStartMode == 1) {
        // A copy is passed, so position still names the chosen station below whatever the call
        // does with its argument.
        std::int16_t at = position;
        if (params::SelectParamWordTable(at) != -1) return;
    }
    // Taken before the special-set values are overwritten; later it would save the new station's
    // values.
    const StationState previous = StationState::Take();
    // Stays -1 when there is no current station or its key is not in the list; of duplicate keys
    // the last one counts.
    std::int16_t previousPosition = -1;
    for (std::size_t i = 0; i < list.keys.size(); ++i) {
        if (!comm::CurrentStationKey.empty() && list.keys[i] == comm::CurrentStationKey)
            previousPosition = static_cast<std::int16_t>(i);
    }
    const std::string& key = At(list.keys, position);
    if (app::SpecialSetActive) {
        std::int16_t count = 0;
        for (const app::SpecialStationEntry& entry : app::SpecialStationTable) {
            // Counts the entries with a special number up to and including the station's own: with
            // numbers 0, 5, 0, 7 and the station in the fourth entry the index becomes 2.
            if (entry.specialNumber != 0) ++count;
            if (entry.key == key) {
                app::SpecialFlag = entry.specialNumber;
                app::SpecialModelName = entry.specialName;
                app::SpecialModelCode = text::Left(entry.modelCode, 11);
                app::SpecialVersionText = entry.versionText;
                app::SpecialWorkFolder = entry.workFolder;
                break;
            }
        }
        app::SpecialEntryIndex = count;
        params::TableModelName.clear();
        params::TableSpecialNo = -1;
        params::TableModelCode.clear();
    }
    if (!comm::SelectHostStation(position)) return;
    CloseStationWindows();
    if (!comm::CurrentStationKey.empty()) {
        // The lists hold numbers as text; Val gives 0 for text that does not start with a number.
        app::AmplifierType = static_cast<std::int16_t>(vb::Val(At(list.types, position)));
        app::AmplifierSubKind = static_cast<std::int16_t>(vb::Val(At(list.subKinds, position)));
    }
    std::int16_t error = 0;
    if (app::LoadModelTables(error, 0) != -1) {
        app::ShowMessage("0315", "", app::kStyleExclamation, 0);
        // The previous station stays current: its values, target, tables and menus again.
        previous.Restore();
        // Comes after Restore and before the second load, so that the tables are loaded with the
        // previous values and target in place.
        if (previousPosition >= 0) comm::SelectHostStation(previousPosition);
        app::LoadModelTables(error, 0);
        if (app::MainShell* shell = app::Shell()) shell->BuildMainMenu();
        return;
    }
    if (app::MainShell* shell = app::Shell()) shell->BuildMainMenu();
    // Reached only with the new tables loaded; a failed change keeps the monitor selections.
    HighMonitorSelections = {};
    if (app::SpecialSetActive) {
        for (auto& row : SpecialHighMonitorSelections) row = {};
    }
    ended = false;
}

}  // namespace

void SelectTreeStation(std::int16_t position) {
    try {
        if ((params::WindowBusyFlags[0] || params::ParamWriteBusy) && !params::TreeRebuildAnyway) {
            app::ShowMessage("9737", "", app::kStyleExclamation, 0);
            return;
        }
        const StationList list = CurrentStationList();
        const std::string previousModel = comm::CurrentKindTypeText;
        // Cleared until the outcome is known; previousModel fills it again if the change ends
        // early.
        comm::CurrentKindTypeText.clear();
        if (position != -1) {
            const std::string& key = At(list.keys, position);
            const std::string& model = At(list.models, position);
            // An empty key does not count as another station, so it brings up no question.
            const bool different = !key.empty() && key != comm::CurrentStationKey;
            const bool kindChange = NamesAnotherKind(model);
            // A forced switch or a kind change runs the whole change even for the same station,
            // but without the question. During a tree refresh the change is skipped and only the
            // key, colours, label and model below are set.
            if ((different || app::ForceStationSwitch || kindChange) && !params::TreeRefreshing) {
                bool ended = false;
                ChangeStation(position, list, different, ended);
                if (ended) {
                    // The station stays the one it was, with its model: an empty model would
                    // take the program offline at the next re-pointing of the current object.
                    if (comm::CurrentKindTypeText.empty()) comm::CurrentKindTypeText = previousModel;
                    return;
                }
            }
            // The nodes of the station coloured; its node's text before ":" is the label.
            comm::CurrentStationKey = key;
            if (ProjectTreeView* tree = TreeView()) {
                // If the station's character is "1", the prefix is "P21": that three-character key
                // is the station's own node, and longer keys starting with it are coloured along
                // with it.
                const std::string prefix =
                    "P2" + std::string(1, StationChars.size() > static_cast<std::size_t>(position)
                                              ? StationChars[static_cast<std::size_t>(position)]
                                              : '?');
                for (int i = 0; i < tree->NodeCount(); ++i) {
                    const std::string nodeKey = tree->NodeKey(i);
                    const bool ofStation = nodeKey.rfind(prefix, 0) == 0;
                    tree->SetNodeBackColor(i, ofStation ? kCurrentStationColor : kTreeBackColor);
                    if (ofStation && nodeKey.size() == 3) {
                        const std::string nodeText = tree->NodeText(i);
                        // A text such as "01:abc" gives "01"; without a colon find returns npos
                        // and the whole text becomes the label.
                        ProjectLabel = text::Trim(nodeText.substr(0, nodeText.find(':')));
                    }
                }
            }
            comm::CurrentKindTypeText = model;
        }
        // Must come last, since BuildHostCaption reads the station key, label and model text set
        // above. For -1 the model text is empty by now.
        StationSelectionSetCaption();
    } catch (const vb::VbError&) {
        app::ShowMessage("0315", "", app::kStyleExclamation, 0);
    }
}

}  // namespace twr::project
