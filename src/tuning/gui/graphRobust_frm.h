// The robust compensation's Bode graph window: the measured machine when it opens, and after
// Compute the open loop with the amplifier's gains (dark red) and with the compensation applied
// (white), on gain and phase graphs whose zero lines and divisions the user moves. Opened by the
// tuning window's key chord in its file mode. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class ComboBox;
class CommandButton;
class Label;
class PictureBox;
class TextBox;
}  // namespace twr::forms

namespace twr::tuning {

class graphRobust_frm final : public forms::Form {
public:
    graphRobust_frm();
    ~graphRobust_frm() override;

    std::unique_ptr<forms::PictureBox> Picture1;                    // gain
    std::unique_ptr<forms::PictureBox> Picture2;                    // phase
    std::array<std::unique_ptr<forms::Label>, 7> Label15;           // gain scale, top to bottom
    std::array<std::unique_ptr<forms::Label>, 7> Label16;           // phase scale
    std::array<std::unique_ptr<forms::Label>, 6> Label3;            // frequencies under the gain graph
    std::array<std::unique_ptr<forms::Label>, 6> Label4;            // and under the phase graph
    std::array<std::unique_ptr<forms::ComboBox>, 2> CmbYDiv;        // dB and degrees per division
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command3;  // gain curves up / down
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command4;  // phase curves up / down
    std::unique_ptr<forms::Label> Label2, Label12, Label13, Label17, Label18, Label20, Label21;
    std::array<std::unique_ptr<forms::Label>, 13> Label1;   // captions of the value boxes
    std::array<std::unique_ptr<forms::TextBox>, 13> Text1;  // the values (display only)
    std::unique_ptr<forms::CommandButton> Command1;         // compute and draw
    std::unique_ptr<forms::CommandButton> Command2;         // close
    std::vector<std::string> texts;                         // block "CE01"

    std::int32_t GainDiv = 20, PhaseDiv = 90;
    std::int32_t GainLevel = 4, PhaseLevel = 2;
    std::vector<double> PlotGain, PlotPhase;
    std::array<std::string, 2> LastDivText;

    void Command1_Click();
    // Index 0 moves the curves of graph `gpflg` (1 gain, 2 phase) one division up, 1 down.
    void robustUpDwnBtn(int gpflg, int index);
    // The division box's check and its taking, on Enter or on a choice from its list.
    void CmbYDiv_LostFocus(int index);

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    class GraphView;
    void Init();
    void ShowScales();
    void Redraw();
    // The text of division box `index` checked while this window is the active one: false when it
    // was refused (the last text back, the focus kept in the box).
    bool CheckDivisionText(int index);
    // The last accepted texts and both divisions from the boxes, the scales and graphs again.
    void ApplyDivisions(int index);
    void RobustGraphPlot(const std::vector<double>& curve, std::int32_t level, std::int32_t perDiv, int gpflg,
                         int clrnum);
    std::unique_ptr<GraphView> view_;
};

}  // namespace twr::tuning
