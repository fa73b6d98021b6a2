// The parameter copy between two stations of a host project: a station's parameter node of the
// project tree dropped on another station's parameter node copies the parameter groups both
// stations' blocks list into the data shared with the host tool.
#include <cstdio>

#include "app/host_link.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shared_station_regions.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/project_tree_pane.h"
#include "params/block_check.h"
#include "params/param_tables.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "project/project_state.h"
#include "project/project_tree.h"

namespace twr::mainwin {

namespace {

constexpr std::size_t kBlockWordOffset = 36;
constexpr long kParamWordsInRegion = 239;

std::string BlockCode(const std::string& region) {
    char buffer[5];
    std::snprintf(buffer, sizeof buffer, "%02X%02X", static_cast<unsigned char>(region[kBlockWordOffset]),
                  static_cast<unsigned char>(region[kBlockWordOffset + 1]));
    return buffer;
}

// A start index or count of the tables as a number; anything but digits raises 13.
long TableNumber(const std::string& text) {
    const std::string t = text::Trim(text);
    if (t.empty()) vb::RaiseVbError(vb::VbErrTypeMismatch);
    for (char c : t) {
        if (c < '0' || c > '9') vb::RaiseVbError(vb::VbErrTypeMismatch);
    }
    return vb::CLng(vb::Val(t));
}

template <typename List>
typename List::value_type EntryOr(const List& list, std::size_t i) {
    return i < list.size() ? list[i] : typename List::value_type{};
}

// The position of a station node's station character in StationChars (0 when it has none).
std::size_t StationPosition(const std::string& stationKey) {
    const std::string part = stationKey.size() > 2 ? stationKey.substr(2) : std::string();
    std::size_t position = 0;
    for (std::size_t i = 0; i < project::StationChars.size(); ++i) {
        if (part == std::string(1, project::StationChars[i])) position = i;
    }
    return position;
}

}  // namespace

void mdimain_frm::tv_DragDrop(int x, int y) {
    (void)x;
    (void)y;
    if (app::HostStartMode == 0 || !DragArmed) return;
    ProjectTreePane& pane = TreePane();
    DropTargetNode = pane.DropHighlight();
    const std::string& target = DropTargetNode;
    if (!target.empty() && target != DragSourceNode && target.size() == 4 && target.back() == '1') {
        const std::string sourceStation = pane.ParentKey(DragSourceNode);
        const std::string targetStation = pane.ParentKey(target);
        const std::size_t a = StationPosition(sourceStation);
        const std::size_t b = StationPosition(targetStation);
        const std::string drop = pane.TextOf(sourceStation) + " -> " + pane.TextOf(targetStation);
        const bool differentSets = app::SpecialSetActive && EntryOr(app::SpecialStationTable, a).specialNumber !=
                                                                EntryOr(app::SpecialStationTable, b).specialNumber;
        if (app::HostEditWindowCount != 0 || app::HostTransferBusy) {
            app::ShowMessage("0308", "", app::kStyleExclamation, 0);
        } else if (EntryOr(app::HostStationModels, a) != EntryOr(app::HostStationModels, b) || differentSets) {
            app::ShowMessage("9740", drop, app::kStyleExclamation, 0);
        } else if (app::ShowMessage("0303", drop, app::kStyleOkCancel + app::kStyleInformation, 0) == 1) {
            const auto number = [](const std::string& text) {
                return static_cast<std::int16_t>(vb::CInt(vb::Val(text)));
            };
            if (!TvPrCpy(number(EntryOr(app::HostStationList, a)), number(EntryOr(app::HostStationList, b))))
                app::ShowMessage("0305", drop, app::kStyleExclamation, 0);
        }
    }
    // The tree may have been rebuilt by the copy: its highlight is cleared either way.
    TreePane().SetDropHighlight("");
}

// Copies within the shared data from station `source` to station `destination` (numbers from 1):
// the groups both blocks list, or only the block word for the blocks that have no groups of
// their own. The destination's new region is made whole before it is written once, so a failure
// (a failed block check, a station or a group range outside the data, a group without start
// index or count, a file error) writes nothing; it is shown and gives false.
bool mdimain_frm::TvPrCpy(std::int16_t source, std::int16_t destination) {
    app::HostTransferBusy = true;
    try {
        const std::string from = app::ReadSharedStationRegion(source);
        std::string to = app::ReadSharedStationRegion(destination);

        std::vector<std::string> sourceGroups, sourceStarts, sourceCounts;
        std::vector<std::string> destGroups, destStarts, destCounts;
        // A block check that failed has shown its message: the copy ends as a failure, nothing
        // written.
        const auto checkFailed = [] {
            app::HostTransferBusy = false;
            return false;
        };
        bool wordOnly = BlockCode(from) == "000A";
        if (!wordOnly && !params::MTPrBlkChk(BlockCode(from), sourceGroups, sourceStarts, sourceCounts))
            return checkFailed();
        const std::string destCode = BlockCode(to);
        if (destCode.front() == '1' || destCode.back() == 'A')
            wordOnly = true;
        else if (!params::MTPrBlkChk(destCode, destGroups, destStarts, destCounts))
            return checkFailed();

        if (wordOnly) {
            to.replace(kBlockWordOffset, 2, from, kBlockWordOffset, 2);
        } else {
            for (std::size_t i = 0; i < destGroups.size(); ++i) {
                std::size_t j = 0;
                while (j < sourceGroups.size() && (sourceGroups[j].empty() || sourceGroups[j] != destGroups[i])) ++j;
                if (j == sourceGroups.size()) continue;
                const long n = TableNumber(sourceCounts[j]);
                const long shift = vb::CLng(vb::Val("&H" + sourceGroups[j] + "&")) >= 9 ? 126 : 1;
                const long s = TableNumber(sourceStarts[j]) - shift;
                const long d = TableNumber(EntryOr(destStarts, i)) - shift;
                // Each group must lie within the station's parameter words.
                if (s < 0 || d < 0 || s + n > kParamWordsInRegion || d + n > kParamWordsInRegion)
                    vb::RaiseVbError(vb::VbErrSubscript);
                to.replace(static_cast<std::size_t>(2 * d), static_cast<std::size_t>(2 * n), from,
                           static_cast<std::size_t>(2 * s), static_cast<std::size_t>(2 * n));
            }
        }
        app::WriteSharedStationRegion(destination, to);
        if (app::HostToolKind != 0) app::SendHostReply();
    } catch (const vb::VbError& e) {
        app::HostTransferBusy = false;
        app::ReportFileError(e);
        return false;
    }
    app::HostTransferBusy = false;
    // The copy has ended; the tree is built anew over the changed data.
    try {
        project::BuildProjectCaption(app::ProjectFolder, app::HostProjectName, params::CurrentBlockValue, 0, "");
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
    return true;
}

}  // namespace twr::mainwin
