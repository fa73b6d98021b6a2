// The electronic-gear and command-pulse-input dialogs the basic-settings page opens: they show the
// values of ParamTable, store them there on accept (nothing on cancel) and write them to the
// amplifier with a read-back (params/gear_pulse.h). Write is enabled exactly while online.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    // The speed figure: its caption and its value with the unit.
    std::unique_ptr<forms::Label> Label3;
    std::unique_ptr<forms::Label> Label2;
    // 0 accept, 1 cancel, 2 write to the amplifier.
    std::array<std::unique_ptr<forms::CommandButton>, 3> Command1;
    std::vector<std::string> FormTexts;  // the block "BA01"
    std::int32_t Resolution = 262144;    // the encoder resolution the figure uses
    void Command1_Click(int index);
    // A field's entry check: digits within its parameter's range, else "0014" and the focus stays.
    void Text1_Validate(int index, bool& cancel);
    // Label2 from the fields.
    void ShowSpeedFigure();

protected:
    void Form_Load() override;
    void Form_Activate() override;
};

class Pulse_frm final : public forms::Form {
public:
    Pulse_frm();
    ~Pulse_frm() override;
    // 0-2: positive logic with forms 0-2; 3-5: negative logic with forms 0-2.
    std::array<std::unique_ptr<forms::OptionButton>, 6> Option1;
    std::array<std::unique_ptr<forms::CommandButton>, 3> Command1;
    void Command1_Click(int index);
    // The option chosen, -1 none.
    int Choice() const;

protected:
    void Form_Load() override;
    void Form_Activate() override;
};

void RegisterGearPulseDialogs();

}  // namespace twr::params
