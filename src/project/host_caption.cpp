#include "project/host_caption.h"

#include <vector>

#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "comm/comm_objects.h"
#include "platform/text/vb_string.h"
#include "project/project_state.h"

namespace twr::project {

namespace {

// The first entry of a station list is empty when the host project or the board has no station.
bool FirstStationEmpty(const std::vector<std::string>& list) {
    return list.empty() || text::Trim(list.front()).empty();
}

}  // namespace

std::string BuildHostCaption(const HostCaptionTitles& titles) {
    using namespace app;
    // The station's model, or the model name of the special data set it uses.
    std::string model = comm::CurrentKindTypeText;
    if (SpecialSetActive) {
        for (const SpecialStationEntry& entry : SpecialStationTable) {
            if (entry.key == comm::CurrentStationKey) {
                if (entry.specialNumber != 0) model = entry.specialName;
                break;
            }
        }
    }

    std::string part;
    std::string base;
    if (HostStartMode == 1 && HostToolKind == 0) {
        if (!FirstStationEmpty(HostStationList)) part = "[" + ProjectLabel + ":" + model + "]";
        base = titles.title2 + " - " + HostToolCode + " - " + HostProjectName;
    } else if (HostStartMode == 1) {
        base = titles.title2 + " - " + HostToolKindText + " - " + HostProjectPath;
    } else if (HostStartMode == 2) {
        const std::string board = titles.boardUnitLabel + BoardUnit + "-" + titles.boardHeadLabel + BoardHead;
        part = "[" + board;
        if (!FirstStationEmpty(BoardAxisList.axisNumbers)) part += "-" + ProjectLabel + ":" + model;
        part += "]";
        base = titles.title1 + " " + titles.title2;
        ProjectFolderName = board;
    }

    if (HostToolKind != 0) return text::RTrim(base);
    return text::RTrim(base) + " - " + part + "    " + HostRouteText;
}

}  // namespace twr::project
