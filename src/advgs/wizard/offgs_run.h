// The off-line search's grid run: every gain set of the off-line record simulated at every
// evaluation position and command pattern, one result per gain set in each cell of
// OffGsResultTable and, when files are wanted, a result file per cell and a graph file per
// simulation in the off-line work folder.
//
// The simulations run at once on all cores (OfflineSimPool); the window's thread takes them back
// strictly in the order position, command, gain set and does there what a one-by-one run does
// after each simulation: store the result, rewrite the cell's file, report the progress, let
// pending events run and look at the cancel flag. A run stopped by a cancel or a failure leaves
// the table, the files, the progress reports and the messages a one-by-one run leaves at the same
// simulation. GUI thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "advgs/records/sim_inputs.h"
#include "advgs/wizard/wizard_state.h"
#include "graph/graph_file.h"

namespace twr::advgs {

// What the grid run asks of the window while it runs.
class OffGsRunView {
public:
    virtual ~OffGsRunView() = default;
    // A progress step: gain set `gsIndex` of `lastIndex` done in cell `indexOffGs` of
    // `countTotalOffGs` (position `machineIndex`, command `commandIndex`).
    virtual void UpDateProgressBarOffGS(std::int32_t gsIndex, std::int32_t lastIndex, std::int16_t indexOffGs,
                                        std::int16_t countTotalOffGs, std::int16_t machineIndex,
                                        std::int16_t commandIndex) {
        (void)gsIndex;
        (void)lastIndex;
        (void)indexOffGs;
        (void)countTotalOffGs;
        (void)machineIndex;
        (void)commandIndex;
    }
};

// The result file of cell (position, command) in the off-line work folder.
std::string OffGsResultFilePath(std::int16_t position, std::int16_t command);

// The grid run of s.OffGsHea into s.OffGsResultTable, `machines` per position, `commandFiles` per
// command. With `doGetGpf` the cell files and graph files are written, else nothing is written
// and "-1" stands for the path. True when every cell was evaluated (the last simulation warning,
// if any, then shown); false after a failure (its message shown) or a cancel (the event pass set
// AutoTuneCancelFlg in an automatic run, else OffGsCancelFlg). s.OffGsHea is not changed.
bool ActOffGs(WizardState& s, OffGsRunView& view, bool doGetGpf, const std::vector<HeaMachineData>& machines,
              const HeaMotorConstants& motor, const std::vector<graph::GraphFileRecord>& commandFiles);

}  // namespace twr::advgs
