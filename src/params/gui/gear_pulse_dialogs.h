// The electronic-gear and command-pulse-input dialogs the basic-settings page opens: they show the
// values of ParamTable, store them there on accept (nothing on cancel) and write them to the
// amplifier with a read-back (params/gear_pulse.h). Write is enabled exactly while online.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "params/gear_pulse.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Label;
class Frame;
class LineShape;
class OptionButton;
class PictureBox;
class TextBox;
}  // namespace twr::forms

namespace twr::params {

class EleGear_frm final : public forms::Form {
public:
    EleGear_frm();
    ~EleGear_frm() override;
    // The mode: 0 pulses per revolution (PA05), 1 electronic gear (PA06 over PA07).
    std::array<std::unique_ptr<forms::OptionButton>, 2> Option1;
    // 0 the PA05 frame, 1 the gear frame.
    std::array<std::unique_ptr<forms::Frame>, 2> Frame1;
    std::unique_ptr<forms::TextBox> Text1;                 // PA05
    std::array<std::unique_ptr<forms::TextBox>, 2> Text2;  // PA06 (CMX), PA07 (CDV)
    // 0-2 the PA05 caption, unit and range; 3 the speed figure's caption, 4 its unit.
    std::array<std::unique_ptr<forms::Label>, 5> Label1;
    std::unique_ptr<forms::Label> Label2;  // the speed figure
    // The gear captions: 0 numerator, 1 denominator, 2 "CMX", 3 "CDV", 4 the range.
    std::array<std::unique_ptr<forms::Label>, 5> Label3;
    std::array<std::unique_ptr<forms::LineShape>, 2> Line1;  // the fraction lines
    std::unique_ptr<forms::CommandButton> Command1;          // OK
    std::unique_ptr<forms::CommandButton> Command2;          // Write
    std::vector<std::string> FormTexts;                      // the block "BA01"
    std::int32_t Resolution = 262144;                        // the encoder resolution the figure uses
    // A gear entry was refused: the focus goes back to it until it is corrected.
    bool GearRejected = false;
    int LastGearField = 0;  // the gear field validated last

    void Option1_Click(int index);
    // Enables the controls of the chosen mode and disables the other's.
    void OptionDsp();
    void Text1_Validate(bool& cancel);
    void Text2_Validate(int index, bool& cancel);
    void Command1_Click();
    void Command2_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    // Both mode options are in use (not on types 21 to 25 nor on type 20 of sub-kind 2).
    bool OptionsShown() const;
    void DesignLayout();
    GearFigureInput FigureInput() const;
    void ShowFigure(const std::string& figure);
    void HoldGearFocus();
};

class Pulse_frm final : public forms::Form {
public:
    Pulse_frm();
    ~Pulse_frm() override;
    // 0-2: positive logic with forms 0-2; 3-5: negative logic with forms 0-2.
    std::array<std::unique_ptr<forms::OptionButton>, 6> Option1;
    std::array<std::unique_ptr<forms::PictureBox>, 6> Picture1;  // the pulse trains of each choice
    // Captions of the picture area; Label1(16) names the first row of the lower block, as
    // Label1(5) does the upper one's.
    std::array<std::unique_ptr<forms::Label>, 17> Label1;
    std::unique_ptr<forms::CommandButton> Command1;  // OK
    std::unique_ptr<forms::CommandButton> Command2;  // Write
    void Option1_Click(int index);
    void Command1_Click();
    void Command2_Click();
    // The choice, -1 none.
    int Choice() const { return choice_; }

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    int choice_ = -1;
};

void RegisterGearPulseDialogs();

}  // namespace twr::params
