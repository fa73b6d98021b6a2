// The machine simulator window: the servo gains of the simulation (typed with spinners, read from
// the amplifier or from a parameter file, or taken from a response level), the entry to the
// operation pattern table and to the motor and machine window.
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
class PictureBox;
class TabControl;
class TextBox;
class UpDown;
}  // namespace twr::forms

namespace twr::simulation {

constexpr std::int16_t kSimulatorWindowKind = 12;
// The File menu's kind of the motor and machine window.
constexpr std::int16_t kMotorWindowKind = 13;

class msimu_frm final : public forms::Form {
public:
    msimu_frm();
    ~msimu_frm() override;

    std::unique_ptr<forms::TabControl> SSTab1;
    std::array<std::unique_ptr<forms::TextBox>, 4> Text1;
    std::array<std::unique_ptr<forms::UpDown>, 4> UpDown1;
    std::unique_ptr<forms::Label> Label1, Label5, Label8, Label10, Label2, Label16;
    std::unique_ptr<forms::CommandButton> Command12, Command13;
    std::unique_ptr<forms::PictureBox> Picture8;
    std::unique_ptr<forms::Frame> Frame2;
    std::unique_ptr<forms::CommandButton> Command4;
    std::unique_ptr<forms::ComboBox> Combo1;
    std::unique_ptr<forms::CommandButton> Command5;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command3;
    std::unique_ptr<forms::CommandButton> Command1, Command2;

    // 1 steps the response level up, anything else down.
    void MsimRealUpDn(std::int16_t direction);
    // Checks gain box `index` and stores its value; false (the box keeps the focus) when refused.
    bool MsimInputChk(int index);
    // Keeps gain box `index` within its spinner's range after an arrow click.
    void UpDn(int index);
    // 0 when the amplifier's parameter-block setting lets its gains be read; 1 when refused and
    // acknowledged; after a failed read, what the result check answered.
    std::int16_t ChkAmpSetting();

    // The simulation run: the gains checked, then the run, then the graph window shown.
    void Command1_Click();
    void Command2_Click();
    void Command3_Click(int index);
    void Command4_Click();
    void Command5_Click();
    void Command12_Click() { MsimRealUpDn(0); }
    void Command13_Click() { MsimRealUpDn(1); }
    void SSTab1_Click();

    // The last accepted VIC; the VIC spinner steps from it.
    float m_sngVIC = 0;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_Unload(int& cancel) override;

private:
    void UpDown1_Change(int index);
    void ReadGainsFromAmplifier();
    void ShowOfflineAfterFailure();

    std::vector<std::string> m_sTexts;
    bool m_bShown = false;
    bool settingReadFailed_ = false;
};

// Registers the window with the window factory and its File-menu entry (gains from a parameter
// file).
void RegisterWindows();

}  // namespace twr::simulation
