/*
 * Names the host project and makes the station the host asks for current. Both end in
 * BuildProjectCaption, which does nothing while there is no shell. The station switch overwrites
 * the shared station, model and amplifier values, loads the model tables and puts the old values
 * back when that load fails.
 */
#include "project/host_project.h"

#include <cstdint>
#include <string>

#include "app/app_state.h"
#include "app/host_link.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "comm/comm_objects.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::project {

void SetHostProjectName() {
    app::HostProjectName = text::Trim(text::FileNamePart(app::HostProjectPath));
    BuildProjectCaption();
}

void BuildProjectCaption() {
    if (app::MainShell* shell = app::Shell()) shell->ApplySystem();
}

void SelectTreeStation() {
    // Cleared before the index check, so the request is used up even when the index fits no
    // station.
    app::SkipStationConfirm = 0;
    const int index = app::HostStationIndex;
    if (index < 0 || index >= static_cast<int>(app::HostStationList.size())) return;
    const auto i = static_cast<std::size_t>(index);
    // The model, type and sub-kind lists may be shorter than the station list; a missing entry
    // reads as empty text, and an empty type or sub-kind keeps the present number.
    auto at = [i](const std::vector<std::string>& list) { return i < list.size() ? list[i] : std::string(); };

    const std::string previousKey = comm::CurrentStationKey;
    const std::string previousKind = comm::CurrentKindTypeText;
    const std::int16_t previousType = app::AmplifierType;
    const std::int16_t previousSubKind = app::AmplifierSubKind;
    comm::CurrentStationKey = app::HostStationList[i];
    comm::CurrentKindTypeText = at(app::HostStationModels);
    if (!at(app::HostStationTypes).empty())
        app::AmplifierType = static_cast<std::int16_t>(vb::Val(at(app::HostStationTypes)));
    if (!at(app::HostStationSubKinds).empty()) {
        app::AmplifierSubKind = static_cast<std::int16_t>(vb::Val(at(app::HostStationSubKinds)));
    }
    std::int16_t errorNumber = 0;
    if (app::LoadModelTables(errorNumber, 0) == 0) {
        app::ShowMessage("0315", "", app::kStyleExclamation, 0);
        comm::CurrentStationKey = previousKey;
        comm::CurrentKindTypeText = previousKind;
        app::AmplifierType = previousType;
        app::AmplifierSubKind = previousSubKind;
        // Runs after the four values are back, so the tables are loaded for the previous station
        // again.
        app::LoadModelTables(errorNumber, 0);
        return;
    }
    BuildProjectCaption();
}

}  // namespace twr::project
