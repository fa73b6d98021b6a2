// The tuning-parameter write window `TunWtPr_frm`: the tuning items the open tuning window would
// write, with their PC-side values, and the write of them all (the shared writer,
// tuning_writer.h); and the read-back monitor `TunAmpPrMoni_frm`: the same items with the values
// the amplifier holds, read every 500 ms. Both show the tuning-item panel (tuning_panel_form.h);
// the key chord Ctrl+Win+K reveals its hidden rows.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "tuning/gui/tuning_panel_form.h"
#include "tuning/tuning_lists.h"

namespace twr::forms {
class CommandButton;
class Timer;
}  // namespace twr::forms

namespace twr::tuning {

class TunWtPr_frm final : public forms::Form {
public:
    TunWtPr_frm();
    ~TunWtPr_frm() override;

    TuningPanelControls panel{*this};
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // 0 write, 1 close
    std::vector<std::string> texts;                                 // block "7401", texts 1 to 75

    void Command1_Click(int index);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyDown(int& keyCode, int shift) override;
};

class TunAmpPrMoni_frm final : public forms::Form {
public:
    TunAmpPrMoni_frm();
    ~TunAmpPrMoni_frm() override;

    TuningPanelControls panel{*this};
    std::unique_ptr<forms::CommandButton> Command1;  // close (index 0)
    // The polling timer keeps the name `Timer1`: the graph window slows it while it records.
    std::unique_ptr<forms::Timer> Timer1;
    std::vector<std::string> texts;  // block "6901", texts 1 to 70
    TuningParamLists lists;
    // The amplifier's value of each tuning item, by item number; made again at every poll.
    std::vector<std::string> values;
    bool closing = false;    // set once the window unloads
    bool firstPoll = false;  // the first values were shown
    bool polling = false;    // a poll runs (it yields to the window loop between its reads)

    // Reads every tuning item's parameter into `values`; false after a failed read (reported),
    // when the window is closing, or after a run-time error.
    bool AmpRd();
    void Timer1_Timer();
    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;
    void Form_KeyDown(int& keyCode, int shift) override;
};

}  // namespace twr::tuning
