// The analyzer's closed-loop window: the speed loop closed around the measured machine with the
// VG2 and VIC kept with the result, computed by the math library and drawn as gain and phase
// graphs on the analyzer window's scales, with its own scales, a black-and-white mode, a frequency
// cursor and a copy to the clipboard.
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
}  // namespace twr::forms

namespace twr::analyzer {

class macanacl_frm final : public forms::Form {
public:
    macanacl_frm();
    ~macanacl_frm() override;

    std::unique_ptr<forms::PictureBox> Picture1;  // gain
    std::unique_ptr<forms::PictureBox> Picture2;  // phase
    // The cursor lines over the gain (0) and phase (1) graphs.
    std::array<std::unique_ptr<forms::PictureBox>, 2> Picture5;
    std::array<std::unique_ptr<forms::Label>, 7> Label15;           // gain scale captions, item 0 the top
    std::array<std::unique_ptr<forms::Label>, 7> Label16;           // phase scale captions
    std::array<std::unique_ptr<forms::Label>, 6> Label3;            // frequency labels under the gain graph
    std::array<std::unique_ptr<forms::Label>, 6> Label4;            // and under the phase graph
    std::unique_ptr<forms::ComboBox> Combo1;                        // gain per division
    std::unique_ptr<forms::ComboBox> Combo2;                        // phase per division
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command3;  // gain scale shift (index = direction)
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command4;  // phase scale shift
    std::unique_ptr<forms::CommandButton> Command5;                 // scale optimisation
    // The button panel: black-and-white, clipboard, cursor; the close button below the read-out.
    std::unique_ptr<forms::PictureBox> Picture6;
    std::unique_ptr<forms::CommandButton> Command1;   // black-and-white drawing
    std::unique_ptr<forms::CommandButton> Command2;   // picture to the clipboard
    std::unique_ptr<forms::CommandButton> Command12;  // cursor on/off
    std::unique_ptr<forms::PictureBox> Picture8;
    std::unique_ptr<forms::CommandButton> Command6;  // close
    // The cursor read-out: names, values and units of frequency, gain and phase.
    std::array<std::unique_ptr<forms::PictureBox>, 2> Picture3;  // item 1 used
    std::array<std::unique_ptr<forms::Label>, 3> Label31;
    std::array<std::unique_ptr<forms::Label>, 3> Label30;
    std::array<std::unique_ptr<forms::Label>, 3> Label23;
    std::unique_ptr<forms::Label> Label12;  // gain graph caption
    std::unique_ptr<forms::Label> Label13;  // phase graph caption
    std::unique_ptr<forms::Label> Label17;  // gain title
    std::unique_ptr<forms::Label> Label18;  // gain unit
    std::unique_ptr<forms::Label> Label20;  // phase title
    std::unique_ptr<forms::Label> Label21;  // phase unit

    std::vector<std::string> FormTexts;
    // 1 while the cursor lines and read-out are shown.
    std::int16_t CursorShown = 0;
    // 1 once a computation succeeded: resizes and division changes draw only then.
    std::int16_t Ready = 0;
    std::int32_t GainZeroY = 0;
    std::int32_t GainPerDiv = 20;
    std::int32_t PhaseZeroY = 0;
    std::int32_t PhasePerDiv = 90;
    // The speed-loop period of the computation (s): that of 4500 Hz data, doubled for older data.
    double AnalyzerSamplePeriod = 0;

    // The frequency labels and the value-per-division boxes and scale captions from the analyzer
    // window.
    void Init();
    // Toggles the black-and-white drawing and redraws both graphs.
    void Command1_Click();
    // The window without its buttons to the clipboard.
    void Command2_Click();
    void Command12_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload(int& cancel) override;

private:
    // The closed loop computed into ClosedLoopGain/Phase/Freq; false after "0270".
    bool Compute();
    bool loadFailed_ = false;
    class GraphView;
    std::unique_ptr<GraphView> graphView_;
};

}  // namespace twr::analyzer
