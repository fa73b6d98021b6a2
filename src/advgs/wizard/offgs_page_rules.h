// What the off-line page's buttons decide and what the final page's summary shows, apart from
// the window: taking the chosen gain set on to the on-line search, the choice between the graph
// of one result and the graph-choice dialog, the result a list row names, and the summary labels
// of the on-line record. GUI thread.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "advgs/wizard/offgs_search.h"
#include "advgs/wizard/wizard_nav.h"

namespace twr::advgs {

enum class OffGsTakeOutcome {
    NothingChosen,  // neither a user's choice nor a recommended result: "0481", nothing asked or changed
    Declined,       // the discard of the later pages was declined
    Taken,
};
// The gain-selection button: SelectedResult from the user's choice or the recommended result, its
// values from the shown cell (list indices of the position and command selectors), its gains into
// the off-line record and its grid, and the on-line record made a copy with its ranges reset.
OffGsTakeOutcome TakeOffGsGains(WizardState& s, WizardPageView& pages, OffGsPageView& page,
                                std::int16_t positionListIndex, std::int16_t commandListIndex);

// The graph button opens the graph-choice dialog when either selector shows all (entry 0) or
// nothing (-1), else the graph of the chosen result of the shown cell.
bool OffGsGraphNeedsChoice(int positionListIndex, int commandListIndex);

// The result a result-list row names by its first cell (the result's number, from 1): false for
// an empty cell.
bool ResultOfListRow(const std::string& firstCell, std::int32_t& result);

// The final page's summary from the on-line record, as (index of LabelLast, text): the targets,
// the chosen result's evaluation, and the 15 parameter values (labels 30, 32, ... 58) of
// GD2 ... VFBF. A parameter none of the gain, filter and vibration-suppression tables holds has
// no entry: its label keeps what it shows.
std::vector<std::pair<int, std::string>> HeaResultLabels(const HeaData& onGs);

}  // namespace twr::advgs
