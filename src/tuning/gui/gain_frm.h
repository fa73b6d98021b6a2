// The gain map window `gain_frm`, home of the gain search: the N x N result map coloured by
// settling time, overshoot or evaluation value (graded colours or two levels), the best cell
// circled, the cell read-out under a cursor, the colour legend whose ends are dragged, and the
// write and verify of the chosen cell's gains on the amplifier. The map itself is drawn by the
// routines of tuning/gain_map.h through the window's GainMapView (MapView()); the conditions
// dialog, the plot settings and the run window reach the window through the window factory and
// use the members below. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graph/gui/picture_box_surface.h"
#include "platform/forms/form.h"
#include "tuning/gain_map.h"

namespace twr::forms {
class CheckBox;
class CommandButton;
class Frame;
class Label;
class OptionButton;
class PictureBox;
class ShapeControl;
class TabControl;
}  // namespace twr::forms

namespace twr::graph {
class clsGraph2;
}

namespace twr::tuning {

// The File menu's kind of the window.
inline constexpr std::int16_t kGainMapWindowKind = 101;

class gain_frm final : public forms::Form, private GainMapView {
public:
    gain_frm();
    ~gain_frm() override;

    // The drawing routines' view of this window.
    GainMapView& MapView() { return *this; }
    // The cursor properties of the window's graph object: CursorBtn, CursorPosH, CursorPosV.
    graph::clsGraph2& Graph() { return *graph_; }

    std::array<std::unique_ptr<forms::Label>, 2> Label10;  // file-name caption, path of the file
    std::unique_ptr<forms::Frame> Frame1;
    std::array<std::unique_ptr<forms::OptionButton>, 5> Option1;
    std::unique_ptr<forms::CheckBox> Check1;
    std::array<std::unique_ptr<forms::Label>, 2> Label7;                  // axis titles
    std::array<std::unique_ptr<forms::Label>, 2> Label8, Label9;          // PG1 and VG2 axis ends
    std::unique_ptr<forms::TabControl> SSTab1;                            // gains, results
    std::array<std::unique_ptr<forms::Frame>, 2> Frame2;                  // laid over the tabs
    std::array<std::unique_ptr<forms::Label>, 4> Label1, Label2, Label3;  // gains: names, values, units
    std::array<std::unique_ptr<forms::Label>, 4> Label4, Label5;          // results: names, values
    std::array<std::unique_ptr<forms::Label>, 2> Label6;                  // units of settling, overshoot
    std::unique_ptr<forms::PictureBox> Picture1;                          // the map
    std::unique_ptr<forms::PictureBox> PicCursorH, PicCursorV;            // cursor lines
    std::unique_ptr<forms::ShapeControl> Shape1;                          // the cursor cell's frame
    std::unique_ptr<forms::PictureBox> Picture2;                          // the colour legend
    std::unique_ptr<forms::PictureBox> Picture4;                          // the legend drag's marker
    std::array<std::unique_ptr<forms::Label>, 2> Label11, Label12;        // legend ends, units
    std::unique_ptr<forms::PictureBox> Picture3;                          // two-level lamp
    std::unique_ptr<forms::CommandButton> Command1, Command2, Command3, Command4, Command5, Command7, Command8,
        Command9, Command10;
    std::vector<std::string> texts;  // block "C501"

    void Option1_Click(int index);
    void Check1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command7_Click();
    void Command8_Click();
    void Command9_Click();
    void Command10_Click();
    void Picture1_MouseDown(int button, int shift, double x, double y);
    void Picture1_MouseMove(int button, int shift, double x, double y);
    void Picture2_MouseDown(int button, int shift, double x, double y);
    void Picture2_MouseMove(int button, int shift, double x, double y);
    void Picture2_MouseUp(int button, int shift, double x, double y);
    void SSTab1_Click(int previousTab);
    // Enabled of Command1, Command3, Command8 and Command9.
    void BotanSet(bool state);
    // A picture of the window as a JPEG file.
    void SaveJpeg(const std::string& path);
    // File > Open: the gain search file SelectedFilePath into the window; the menu state to
    // leave, or -1 when the file was refused.
    std::int16_t OpenFile();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

private:
    // GainMapView.
    graph::DrawSurface* MapSurface() override { return surface_.get(); }
    void SetGainText(int i, const std::string& text) override;
    void SetResultText(int i, const std::string& text) override;
    void SetLegendEnd(int i, const std::string& text) override;
    void SetCommandEnabled(int number, bool enabled) override;
    bool CursorLinesVisible() const override;
    void HideCursor() override;
    int ShownQuantity() const override;
    std::int16_t BreakMarks() const override { return static_cast<std::int16_t>(CheckValue()); }

    int CheckValue() const;
    forms::CommandButton* CommandNumber(int number) const;
    void LoadSteps();
    void DrawLegend();
    void PlaceCursorOnMarkedCell();
    // The legend value at x: Int(L + (U - L) x / W).
    double LegendValue(double x) const;
    void PreviewLegend(int button, double x, bool store);
    // After a refused code: offline now shows "0221" and disables the amplifier's buttons.
    void OfflineAfterFailure();

    std::unique_ptr<graph::clsGraph2> graph_;
    std::unique_ptr<graph::PictureBoxSurface> surface_;
    // Window variables, reset at every load.
    bool closeOnActivation_ = false;
    bool loaded_ = true;
    bool offlineNoticeShown_ = false;
    bool activated_ = false;
    std::int16_t menuItem2_ = 0;
    std::int16_t menuItem3_ = 0;
};

}  // namespace twr::tuning
