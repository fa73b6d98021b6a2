// The motor and machine window of the simulation: the motor picked from the motor list with its
// torque limit, and the machine either typed as a load inertia ratio and a resonance frequency
// (a two-mass model) or taken from the machine analyzer's result with the friction at rated
// speed. Set hands the choice to the simulation run through the shared simulation values.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class ComboBox;
class CommandButton;
class Frame;
class Label;
class OptionButton;
class TabControl;
class TextBox;
}  // namespace twr::forms

namespace twr::simulation {

class msimumot_frm final : public forms::Form {
public:
    msimumot_frm();
    ~msimumot_frm() override;

    std::unique_ptr<forms::TabControl> SSTab1;
    std::unique_ptr<forms::Label> Label1, Label11, Label2, Label6;
    std::unique_ptr<forms::ComboBox> Combo1;
    std::unique_ptr<forms::TextBox> Text1, Text2, Text3, Text4, Text5;
    std::array<std::unique_ptr<forms::OptionButton>, 2> Option1, Option2;
    std::unique_ptr<forms::Frame> Frame1;
    std::unique_ptr<forms::CommandButton> Command2;
    std::unique_ptr<forms::Label> Label9, Label3, Label7, Label20, Label4, Label8, Label5, Label10;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command3, Command4;

    void Combo1_Click();
    void Option1_Click(int index);
    void Option2_Click(int index);
    void Command2_Click();
    void Command3_Click();
    void Command4_Click() { Unload(); }
    void SrchMotName();
    bool MsimFlChk();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    void SSTab1_Click(int previousTab);
    // Message "0014" naming the entry by its label; Refuse also brings the box to the front.
    void Refuse(int tab, forms::TextBox& box, const forms::Label& field);
    void RefuseHidden(const forms::Label& field);
    bool TorqueLimitAccepted();
    bool SetAnalyzerData();
    bool SetManualInput();
    void ApplyTwoMassModel();

    std::vector<std::string> m_sTexts;
    std::string m_sSavedMotorName;
};

}  // namespace twr::simulation
