#include "app/selection_state.h"

namespace twr::app {

std::int16_t HostToolKind = 0;
std::int16_t SpecialSetActive = 0;
std::array<std::int16_t, 2> AccessTmpShift{};
std::int16_t AxisIndex = 0;
std::int16_t SpecialSettingsAccepted = 0;
std::vector<std::array<std::string, 2>> SpecialSettingsTable;

void ResetSelectionState() {
    HostToolKind = 0;
    SpecialSetActive = 0;
    AccessTmpShift = {};
    AxisIndex = 0;
    SpecialSettingsAccepted = 0;
    SpecialSettingsTable.clear();
}

}  // namespace twr::app
