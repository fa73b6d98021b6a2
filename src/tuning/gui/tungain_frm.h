// The sampling interval dialog `TunGain_frm` of the auto tuning window: the seconds between two
// reads of the load inertia ratio, chosen from a list or typed, checked and kept in
// `InertiaReadInterval`. It talks to no amplifier.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class ComboBox;
class CommandButton;
class Label;
}  // namespace twr::forms

namespace twr::tuning {

class TunGain_frm final : public forms::Form {
public:
    TunGain_frm();
    ~TunGain_frm() override;

    std::unique_ptr<forms::ComboBox> Combo2;
    std::array<std::unique_ptr<forms::Label>, 4> Label1;       // (1) caption, (3) unit
    std::unique_ptr<forms::CommandButton> Command1, Command2;  // OK, Cancel
    std::vector<std::string> texts;

    void Combo2_KeyPress(int& keyAscii);
    void Command1_Click();
    void Command2_Click();

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
};

}  // namespace twr::tuning
