#include "app/selection_state.h"

namespace twr::app {

std::int16_t HostToolKind = 0;
std::int16_t SpecialSetActive = 0;
std::array<std::int16_t, 2> AccessTmpShift{};
std::int16_t AxisIndex = 0;
std::int16_t SkipStationConfirm = 0;
std::int16_t ForceStationSwitch = 0;
std::string SpecialModelName;
std::int16_t SpecialEntryIndex = 0;
std::string StationChar = "0";
std::int16_t SelectedStationNumber = 0;
std::int16_t SpecialSettingsAccepted = 0;
std::vector<std::array<std::string, 2>> SpecialSettingsTable;

void ResetSelectionState() {
    HostToolKind = 0;
    SpecialSetActive = 0;
    AccessTmpShift = {};
    AxisIndex = 0;
    StationChar = "0";
    SelectedStationNumber = 0;
    SpecialSettingsAccepted = 0;
    SpecialSettingsTable.clear();
    SkipStationConfirm = 0;
    ForceStationSwitch = 0;
    SpecialModelName.clear();
    SpecialEntryIndex = 0;
}

}  // namespace twr::app
