// The velocity-loop simulation window: speed loop gains (typed, or from a response level and the
// load-inertia ratio) and filters tried against the machine response the analyzer holds, shown
// as the open loop with its margins and as the closed loop, each on its page with its own scales
// and cursor. Opened from the analyzer window; nothing is sent to the amplifier.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analyzer/velocity_loop.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CheckBox;
class ComboBox;
class CommandButton;
class Label;
class PictureBox;
class TabControl;
class TextBox;
class UpDown;
}  // namespace twr::forms

namespace twr::analyzer {

class Vloop_frm final : public forms::Form {
public:
    Vloop_frm();
    ~Vloop_frm() override;

    std::unique_ptr<forms::TabControl> SSTab1;                      // 0 open loop, 1 closed loop
    std::unique_ptr<forms::PictureBox> Picture9;                    // the graph area over the pages
    std::unique_ptr<forms::PictureBox> Picture1;                    // gain
    std::unique_ptr<forms::PictureBox> Picture2;                    // phase
    std::array<std::unique_ptr<forms::PictureBox>, 2> Picture5;     // cursor lines
    std::array<std::unique_ptr<forms::Label>, 7> Label15;           // gain scale captions, 3 the middle
    std::array<std::unique_ptr<forms::Label>, 7> Label16;           // phase scale captions
    std::array<std::unique_ptr<forms::Label>, 6> Label3;            // frequency labels under the gain graph
    std::array<std::unique_ptr<forms::Label>, 6> Label4;            // and under the phase graph
    std::unique_ptr<forms::ComboBox> Combo1;                        // gain per division
    std::unique_ptr<forms::ComboBox> Combo2;                        // phase per division
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command3;  // gain scale shift
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command4;  // phase scale shift
    std::unique_ptr<forms::Label> Label12, Label13, Label17, Label18, Label20, Label21;
    std::unique_ptr<forms::Label> Label5;  // the note line
    // The gain entries: 0 response level, 1 VG2, 2 VIC, 3 GD2; captions and the two units.
    std::unique_ptr<forms::PictureBox> Picture10;
    std::array<std::unique_ptr<forms::TextBox>, 4> Text1;
    std::array<std::unique_ptr<forms::Label>, 6> Label1;
    std::unique_ptr<forms::UpDown> UpDown1;
    // The switches: 0 and 1 the loop and the machine (always on, hidden), 2 notch 1, 3 notch 2,
    // 4 the low-pass.
    std::array<std::unique_ptr<forms::CheckBox>, 5> Check1;
    std::unique_ptr<forms::CommandButton> Command7;  // the filter dialog
    // The margins: headings, values (0 gain crossover Hz, 1 phase margin, 2 phase crossover Hz,
    // 3 gain margin) and units.
    std::unique_ptr<forms::PictureBox> Picture8;
    std::array<std::unique_ptr<forms::Label>, 2> Label6;
    std::array<std::unique_ptr<forms::Label>, 4> Label8;
    std::array<std::unique_ptr<forms::Label>, 4> Label7;
    std::unique_ptr<forms::CommandButton> Command12;             // cursor on/off
    std::array<std::unique_ptr<forms::PictureBox>, 2> Picture3;  // item 1: the cursor read-out
    std::array<std::unique_ptr<forms::Label>, 3> Label31, Label30, Label23;
    std::unique_ptr<forms::PictureBox> Picture7;
    std::unique_ptr<forms::CommandButton> Command1;  // close
    std::unique_ptr<forms::CommandButton> Command2;  // optimise the scales

    std::vector<std::string> FormTexts;
    // The filter settings the filter dialog edits; the dialog enables and ticks Check1(2..4).
    VloopFilters Filters;
    VloopGainTables GainTables;
    // 1 once a computation reached its end.
    std::int16_t GraphReady = 0;
    std::array<std::int16_t, 2> CursorShown{};
    std::array<std::int32_t, 2> CursorSavedLeft{960, 960};
    std::array<std::int32_t, 2> CursorSavedWidth{5865, 5865};
    std::array<std::int32_t, 2> GainDiv{}, PhaseDiv{}, GainZeroY{}, PhaseZeroY{}, GainMid{}, PhaseMid{};

    // The page shown (0 open loop, 1 closed loop).
    int ShownPage() const;
    // The frequency labels, the division boxes and the scale captions from the analyzer window.
    void Init();
    // VG2 and VIC of a response level into Text1(1), Text1(2), which are then locked; "0039" and
    // the boxes unchanged on a run-time error.
    void TextGainSet(std::int16_t RespCnt, double gd2_in);
    // The computation and, at its end, the redraw.
    VloopOutcome Compute();
    void UpDown1_Click(bool up);
    void SSTab1_Click(int previousTab);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload(int& cancel) override;

private:
    void Text1_Validate(int index, bool& cancel);
    void Command12_Click();
    void RecomputeCaptions(int page);
    class GraphView;
    class LoopView;
    std::unique_ptr<GraphView> graphView_;
    bool loadFailed_ = false;
    // True while the page change or Init writes the division boxes (not a user's division).
    bool switchingPage_ = false;
};

}  // namespace twr::analyzer
