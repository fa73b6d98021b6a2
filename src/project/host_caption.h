// The main-window caption of a host start (host-start modes 1 and 2): the host tool, the host
// project or the motion board, the current station with its model, and the controller route.
// GUI thread only.
#pragma once
#include <string>

namespace twr::project {

// The main window's own texts the host caption is built from.
struct HostCaptionTitles {
    std::string title1;          // title texts 1 and 2 of the menu caption file
    std::string title2;
    std::string boardUnitLabel;  // labels put before BoardUnit and BoardHead
    std::string boardHeadLabel;
};

// The caption text of a host start from the host-start values (app), the current station
// (comm::CurrentStationKey, comm::CurrentKindTypeText), ProjectLabel and app::HostRouteText.
// In host-start mode 2 it also sets ProjectFolderName to the board unit and head. Any other
// mode gives an empty base (" - " and the route still follow unless HostToolKind is not 0).
std::string BuildHostCaption(const HostCaptionTitles& titles);

}  // namespace twr::project
