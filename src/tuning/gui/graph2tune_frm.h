// The graph tuning pane `graph2Tune_frm` beside the waveform graph window: the fifteen tuning
// values that belong to the recording on display (read before it, or loaded from its graph
// file), with their names and units. Read-only; it talks to no amplifier.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Label;
}  // namespace twr::forms

namespace twr::tuning {

class graph2Tune_frm final : public forms::Form {
public:
    static constexpr int kRows = 15;
    // The tuning item of each row, in the order of the graph's tuning texts.
    static constexpr std::array<int, kRows> kRowItems = {2, 25, 29, 30, 8, 3, 4, 6, 7, 9, 26, 10, 27, 32, 33};

    graph2Tune_frm();
    ~graph2Tune_frm() override;

    std::array<std::unique_ptr<forms::Label>, kRows> Label2, Label3, Label4;  // name, value, unit
    std::unique_ptr<forms::CommandButton> Command2;                           // Close
    std::vector<std::string> texts;

    void Command2_Click();
    // Greys out one row: its labels disabled, its value emptied.
    void nonLbl(int row);

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void Refill();
};

}  // namespace twr::tuning
