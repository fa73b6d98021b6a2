// The electronic-gear and command-pulse-input dialogs the basic-settings page opens: the least
// they need for now (show the values, store them in ParamTable on accept, nothing on cancel).
// Writing to the amplifier from them is not available in this build yet.
#pragma once
#include <array>
#include <memory>

#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Label;
class OptionButton;
class TextBox;
}  // namespace twr::forms

namespace twr::params {

class EleGear_frm final : public forms::Form {
public:
    EleGear_frm();
    ~EleGear_frm() override;
    // 0 FBP (PA05), 1 CMX (PA06), 2 CDV (PA07).
    std::array<std::unique_ptr<forms::Label>, 3> Label1;
    std::array<std::unique_ptr<forms::TextBox>, 3> Text1;
    // 0 accept, 1 cancel, 2 write to the amplifier.
    std::array<std::unique_ptr<forms::CommandButton>, 3> Command1;
    void Command1_Click(int index);

protected:
    void Form_Load() override;
};

class Pulse_frm final : public forms::Form {
public:
    Pulse_frm();
    ~Pulse_frm() override;
    // 0-2: positive logic with forms 0-2; 3-5: negative logic with forms 0-2.
    std::array<std::unique_ptr<forms::OptionButton>, 6> Option1;
    std::array<std::unique_ptr<forms::CommandButton>, 3> Command1;
    void Command1_Click(int index);
    // The new PA13 text for the chosen option (the characters before the logic digit kept).
    static std::string PulseValue(const std::string& pa13, int option, int amplifierType);

protected:
    void Form_Load() override;
};

void RegisterGearPulseDialogs();

}  // namespace twr::params
