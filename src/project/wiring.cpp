#include "project/wiring.h"

#include "app/hooks.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "params/hooks.h"
#include "params/param_tables.h"
#include "project/device_file.h"
#include "project/file_dialogs.h"
#include "project/gain_search_file.h"
#include "project/gui/close_child_windows.h"
#include "project/gui/host_window_control.h"
#include "project/gui/makepro_frm.h"
#include "project/gui/pronewmake_frm.h"
#include "project/gui/station_selection.h"
#include "project/hooks.h"
#include "project/project_state.h"
#include "project/project_tree.h"

namespace twr::project {

void Wire() {
    RegisterDeviceWindowFiles();
    WireGainSearchData();
    Hooks().closeChildWindows = [](std::int16_t mode) { return CloseChildWindows(mode); };
    RegisterProjectWindows();
    RegisterNewProjectWindow();
    WireProjectTree();
    // The parameter tools' file dialogs.
    auto& paramHooks = params::Hooks();
    paramHooks.openFileDialog = [](const std::string& filter, const std::string& defaultExt,
                                   const std::array<std::string, 2>& extensions, std::string& startFolder) {
        DialogExtensionList = extensions;
        return ShowOpenDialog(filter, defaultExt, startFolder);
    };
    paramHooks.saveFileDialog = [](const std::string& filter, const std::string& defaultExt,
                                   const std::array<std::string, 2>& extensions, std::string& startFolder) {
        DialogExtensionList = extensions;
        return ShowSaveDialog(filter, defaultExt, startFolder);
    };
    Hooks().selectTreeStation = [](std::int16_t position) { SelectTreeStation(position); };
    // The project routines of the host link's commands.
    auto& link = app::Hooks();
    link.setHostProjectName = [] { SetHostProjectName(app::HostProjectPath); };
    link.buildProjectCaption = [] { RefreshProjectTree(params::CurrentBlockValue, 0, ""); };
    link.disableAllWindows = [] { DisableAllWindows(); };
    link.enableAllWindows = [] { EnableAllWindows(); };
    link.selectTreeStation = [] { SelectTreeStation(app::HostStationIndex); };
    // The high-speed monitor's remembered choices: one entry per special data set of the catalogue.
    link.resizeSpecialSetTables.Add([](std::int16_t count) {
        SpecialHighMonitorSelections.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
    });
}

}  // namespace twr::project
