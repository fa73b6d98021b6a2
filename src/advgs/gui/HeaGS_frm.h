// The on-line gain search's run window `HeaGS_frm`: for each cell (one evaluation position and
// one command pattern) it writes every candidate gain set of the grid to the amplifier, runs one
// or two evaluation moves in the amplifier's test operation, reads their values back, optionally
// has the graph window record and save each move, judges the set and skips the sets that can only
// be worse, and rewrites the cell's result file after every set. One press of the run button runs
// one cell; after the last cell the results go back to the wizard. Modeless, one instance (the
// factory keeps it, so closing never deletes it inside its own handler). GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "advgs/online/online_run.h"
#include "advgs/records/hea_records.h"
#include "platform/forms/form.h"

namespace twr::forms {
class ComboBox;
class CommandButton;
class Label;
class PictureBox;
class ProgressBar;
}  // namespace twr::forms

namespace twr::advgs {

class HeaGS_frm final : public forms::Form {
public:
    HeaGS_frm();
    ~HeaGS_frm() override;

    // 2 loaded, no cell run yet; 0 a cell runs; 1 idle (after a cell, a step back, a stop or a
    // failure). The graph window gives up its wait for a recording when it reads 1.
    std::int32_t AdGsStateFlg = 1;
    std::int16_t NotGsFinishedFlg = 0;
    std::int16_t PosIndex = 1;  // 1-based
    std::int16_t CmdIndex = 1;  // 1-based
    GsResultTable ResultTable;
    HeaData WorkData;
    HeaData AmpData;  // the amplifier's parameters found at the first cell, put back after each
    OnGsEvalValues EvalValues{};
    std::string EncoderText;
    bool ActivatePending = true;  // until the first activation: nothing is drawn
    bool StopRequested = false;   // the window is closing: every wait ends at its next check
    std::vector<std::string> FormTexts;

    std::unique_ptr<forms::CommandButton> CommandActGS, CommandBack, CommandStopGS;
    std::unique_ptr<forms::ComboBox> ComboSelectResult;
    std::unique_ptr<forms::PictureBox> PictureGsSession, PictureGsColorBar, TChartGsSession;
    std::array<std::unique_ptr<forms::ProgressBar>, 2> ProgressBarGS;
    std::array<std::unique_ptr<forms::Label>, 6> Label1;
    // The colour bar's end labels and the chart's axis titles.
    std::array<std::unique_ptr<forms::Label>, 2> LabelColorBar;
    std::unique_ptr<forms::Label> LabelChartBottom, LabelChartLeft;

    void CommandActGS_Click();
    void CommandBack_Click();
    void CommandStopGS_Click();
    void ComboSelectResult_Click();

    bool ActOnlineGs(bool& unload);
    bool ProcessGS(std::int16_t position, std::int16_t command);
    bool WaitGSEnd(std::int16_t pattern, bool noRecording);
    bool WriteGsParam(std::int32_t index);
    bool SwitchGSCcwOrCw(std::int16_t pattern, std::int16_t position, std::int16_t command, std::int32_t index,
                         std::int32_t size);
    // 0 failure, 2 last cell finished (results handed back), -1 moved on to the next cell.
    std::int16_t SetPosiAndComIndex();
    bool CheckInitPara();
    bool CheckEncPulse();

    void ShowGsMessege(std::int16_t position, std::int16_t command);
    bool ShowOnGsResult();
    bool CopyDataToAll();
    bool SetDispersionNameDisplay();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

private:
    const std::string& Text(int k) const;
    void FailCell();
    void ShowGraphWindow();
    void EnableGraphWindow(bool enabled);
    // The map of the current cell: one square per gain set, coloured by the chosen value.
    void DrawCellMap(const std::vector<GsResult>& cell, int view, int set);
    // The chart: each measured set at its overshoot (across) and settling time (up).
    void DrawCellChart(const std::vector<GsResult>& cell, int set);
    void DrawColourBar();
};

}  // namespace twr::advgs
