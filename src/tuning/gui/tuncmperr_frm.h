// The verification result window `TunCmpErr_frm`: the tuning parameters a verification found
// different (MismatchList), each with its symbol and abbreviation, the value the amplifier holds
// (read again as the row is filled) and the PC-side value; two column groups of 16 rows, and the
// rows past 32 below the second group. Built once while it loads.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "tuning/tuning_state.h"

namespace twr::forms {
class CommandButton;
class Label;
}  // namespace twr::forms

namespace twr::tuning {

class TunCmpErr_frm final : public forms::Form {
public:
    TunCmpErr_frm();
    ~TunCmpErr_frm() override;

    static constexpr int kRows = kMismatchCapacity;
    std::unique_ptr<forms::CommandButton> Command1;  // OK (index 0)
    std::array<std::unique_ptr<forms::Label>, 4> Label1;
    // Headers of the two column groups: parameter, amplifier value, PC value.
    std::array<std::unique_ptr<forms::Label>, 2> Label2, Label5, Label6;
    std::array<std::unique_ptr<forms::Label>, kRows> Label7, Label8, Label9;
    std::vector<std::string> texts;  // block "8101"

    // Fills row i for tuning item `tno` with the PC-side value `nowpr` and the amplifier's value
    // read now. false when the read failed with a code the checker reported: the window closed.
    bool FuicchiDisp(int i, const std::string& nowpr, int tno);
    void Command1_Click();

protected:
    void Form_Load() override;
};

}  // namespace twr::tuning
