// The machine analyzer window: the set-up of a measurement (excitation torque, stroke limit,
// axis direction, random excitation, measured signals), the start, and the measured gain and
// phase over a logarithmic frequency axis with the resonance and anti-resonance markers.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analyzer/analyzer_file.h"
#include "analyzer/analyzer_start.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CheckBox;
class ComboBox;
class CommandButton;
class Frame;
class Label;
class OptionButton;
class PictureBox;
class TabControl;
class TextBox;
}  // namespace twr::forms

namespace twr::tuning {
class AnalyzerButtonsView;
}  // namespace twr::tuning

namespace twr::analyzer {

class macana_frm final : public forms::Form, public AnalyzerStartView {
public:
    macana_frm();
    ~macana_frm() override;

    std::array<std::unique_ptr<forms::Label>, 2> Label1;
    std::array<std::unique_ptr<forms::Label>, 2> Label2;  // file path, amplifier name
    std::unique_ptr<forms::TabControl> SSTab1;
    std::array<std::unique_ptr<forms::Label>, 2> Label8;
    std::array<std::unique_ptr<forms::TextBox>, 2> Text1;  // torque, stroke limit
    std::array<std::unique_ptr<forms::Label>, 2> Label19;
    std::array<std::unique_ptr<forms::OptionButton>, 2> Option1;  // horizontal, vertical
    std::array<std::unique_ptr<forms::Label>, 1> Label10;
    std::unique_ptr<forms::CheckBox> Check1;  // random excitation
    std::array<std::unique_ptr<forms::Frame>, 2> Frame1;
    std::array<std::unique_ptr<forms::OptionButton>, 6> Option2;
    std::unique_ptr<forms::TextBox> Text2;  // unit coefficient (hidden)
    // Marker legends: item 0 the swatch and title, 1 the unit, 2 the gain and 3 the phase at the
    // marker (Label7 marker 1, Label6 marker 2); Label6(4..7) the units of the gain and phase
    // values (dB, deg: items 4, 5 in the resonance row, 6, 7 in the anti-resonance row).
    std::array<std::unique_ptr<forms::Label>, 8> Label6;
    std::array<std::unique_ptr<forms::Label>, 4> Label7;
    // The marker panel's column titles: frequency, gain, phase, marker.
    std::array<std::unique_ptr<forms::Label>, 4> Label5;
    // The frequency labels under the gain (Label3) and phase (Label4) graphs: "0.1" ... "4.5kHz".
    std::array<std::unique_ptr<forms::Label>, 6> Label3;
    std::array<std::unique_ptr<forms::Label>, 6> Label4;
    std::unique_ptr<forms::TextBox> Text4;                          // resonance (Hz)
    std::unique_ptr<forms::TextBox> Text3;                          // anti-resonance (Hz)
    std::unique_ptr<forms::Label> Label12;                          // gain graph caption
    std::unique_ptr<forms::Label> Label13;                          // phase graph caption
    std::unique_ptr<forms::Label> Label11;                          // shown while the model's curves are on display
    std::unique_ptr<forms::Label> Label33;                          // shown while an older file is on display
    std::unique_ptr<forms::PictureBox> Picture1;                    // gain
    std::unique_ptr<forms::PictureBox> Picture2;                    // phase
    std::array<std::unique_ptr<forms::CommandButton>, 1> Command1;  // Start
    std::unique_ptr<forms::CommandButton> Command6;                 // End
    std::unique_ptr<forms::CommandButton> Command8;                 // redisplay
    std::unique_ptr<forms::CommandButton> Command10;                // parameter list
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command2;  // simulation, gain search
    std::unique_ptr<forms::CommandButton> Command15;                // picture to the clipboard
    std::unique_ptr<forms::Label> Label34;                          // comment title
    std::unique_ptr<forms::TextBox> Text5;                          // comment (at most 50 bytes)
    // The right-hand column: the marker and cursor read-out tabs (tab 0 the markers, 1 the
    // cursor), the button panel Picture6 and the bottom panel Picture7.
    std::unique_ptr<forms::TabControl> SSTab2;
    std::array<std::unique_ptr<forms::Label>, 3> Label31;  // cursor read-out names
    std::array<std::unique_ptr<forms::Label>, 3> Label30;  // cursor read-out: Hz, dB, degrees
    std::array<std::unique_ptr<forms::Label>, 3> Label23;  // their units
    std::unique_ptr<forms::PictureBox> Picture6;
    std::unique_ptr<forms::PictureBox> Picture7;
    // The scales: captions of the seven grid lines (item 0 the top one), the axis titles and
    // units, the value-per-division boxes and the shift buttons (index = direction).
    std::array<std::unique_ptr<forms::Label>, 7> Label15;
    std::array<std::unique_ptr<forms::Label>, 7> Label16;
    std::unique_ptr<forms::Label> Label17;  // gain title
    std::unique_ptr<forms::Label> Label18;  // gain unit
    std::unique_ptr<forms::Label> Label20;  // phase title
    std::unique_ptr<forms::Label> Label21;  // phase unit
    std::unique_ptr<forms::ComboBox> Combo1;
    std::unique_ptr<forms::ComboBox> Combo2;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command3;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command4;
    std::unique_ptr<forms::CommandButton> Command5;   // scale optimisation
    std::unique_ptr<forms::CommandButton> Command11;  // closed-loop graph
    std::unique_ptr<forms::CommandButton> Command12;  // cursor
    std::unique_ptr<forms::CommandButton> Command14;  // velocity loop (hidden until Ctrl+Meta+Q)
    std::unique_ptr<forms::CommandButton> Command16;  // black-and-white drawing
    // The overlay: its button, and the slot buttons Command13(1..7) on Picture8.
    std::unique_ptr<forms::CommandButton> Command9;
    std::unique_ptr<forms::PictureBox> Picture10;  // the overlay's on/off lamp
    std::unique_ptr<forms::Label> Label29;         // title of the colour order
    std::unique_ptr<forms::PictureBox> Picture8;
    std::array<std::unique_ptr<forms::CommandButton>, 8> Command13;  // items 1..7
    std::array<std::unique_ptr<forms::Label>, 8> Label32;            // items 1..7: the slots' colours
    // The cursor lines over the gain (0) and phase (1) graphs.
    std::array<std::unique_ptr<forms::PictureBox>, 2> Picture5;
    // 1 while the cursor lines and read-out are shown.
    std::int16_t CursorShown = 0;

    std::vector<std::string> FormTexts;
    AnalyzerSetupFields Fields;
    bool Activated = false;
    bool LoadFailed = false;

    void Init();
    // A finished measurement shown: into its overlay slot, both graphs redrawn, the marker boxes
    // enabled for a measured result.
    void macanaEnd();
    // A measurement window that has closed hands its run over: online its result is drawn, offline
    // the offline display is shown, and End is enabled again. The end of the run calls it whether
    // or not this window is the active one, and the next activation does when it has not yet run.
    // True when the result was drawn.
    bool TakeOverClosedRun();
    // A measurement the gain-search wizard asked for is handed over once, at the end of its run
    // (saved and registered, and this window closed when the wizard took it); nothing otherwise.
    void HandOverToWizard();
    // Unloads the windows opened from the analyzer.
    void ClsMacanaDsp();
    // End: the related windows closed, the analyzer's test mode left when online, the unload.
    void Command6_Click();
    void DspDmyMcn();
    void InSigDsp(std::int16_t show);
    void RandomEnable();
    // Draws axes and curves of both graphs (the curves only with a result).
    void DrawResult();
    // The graph scale for the pictures' present height: 0 dB at 4/6, 0 degrees at 2/6.
    void ResetGraphScale();
    void Command8_Click();
    void Command10_Click();
    void Command15_Click();
    void Command9_Click();
    void Command11_Click();
    void Command13_Click(int slot);
    void ShowOverlayLamp(const std::string& file);
    void Command14_Click();
    void Command16_Click();
    // A file dropped on either graph.
    void DropFile(const std::vector<std::string>& paths);
    // Whether activation switched main-menu entries 5 and 6 off (they are switched on again at
    // the unload).
    std::int16_t MenuChanged5 = 0;
    std::int16_t MenuChanged6 = 0;
    // A JPEG picture of the window (File > Save as picture).
    void SaveJpeg(const std::string& path);
    // The result buttons the curve drawing switches, also when it draws the print page.
    tuning::AnalyzerButtonsView& ResultButtons();
    // The window as the machine-analyzer file's writer and readers reach it.
    AnalyzerFileView& FileView();
    // File > Open (and a dropped file): reads SelectedFilePath and shows it; false when refused.
    bool OpenFile();

    // AnalyzerStartView
    std::string EntryText(const std::string& name, int index) const override;
    void SelectRefusedEntry(const std::string& name, int index) override;
    bool FocusOpenRunWindow() override;
    void ShowMarkerPanel() override {}
    bool VerticalAxisChosen() const override;
    bool RandomChosen() const override;
    void Beep() override;
    std::int32_t Ch1Code() const override;
    std::int32_t Ch2Code() const override;
    void ShowAmplifierName(const std::string& name) override;
    void ShowOffline() override { DspDmyMcn(); }
    void OpenRunDialog() override;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_Resize() override;
    void Form_KeyDown(int& keyCode, int shift) override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

private:
    forms::TextBox* Entry(const std::string& name, int index) const;
    void EntryChecked(forms::TextBox& box, const std::string& name, int index, bool& cancel);
    void CommentChanged();
    void BuildGraphControls();
    void ResetScales();
    // Both division boxes checked before a loop window opens; false when one was refused.
    bool DivisionBoxesAccepted();
    void SSTab2_Click();
    bool togglingCursor_ = false;
    bool fillingBoxes_ = false;
    bool scalesReady_ = false;
    bool offline_ = false;
    class GraphView;
    std::unique_ptr<GraphView> graphView_;
    class FileWindowView;
    std::unique_ptr<FileWindowView> fileView_;
    bool trimmingComment_ = false;
};

}  // namespace twr::analyzer
