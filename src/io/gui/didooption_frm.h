// The extension-unit I/O display `DidoOption_frm`: the extension I/O unit's input and output
// signals live, each row its designation coloured by its state, the fixed name the unit's
// selection parameter picks or the function its assignment parameter gives it, two further input
// and two further output rows, and five monitor values of the unit. Polls every 200 ms through
// Timer1; closes when the link is lost and marks the link lost when its own poll fails. The
// routines are Qt-free (io/unit_display.h); this window holds the controls and runs them.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "io/unit_display.h"
#include "monitor/gui/monitor_window.h"

namespace twr::forms {
class CommandButton;
class Control;
class Label;
class LineShape;
class ShapeControl;
}  // namespace twr::forms

namespace twr::io {

inline constexpr const char* kUnitDisplayWindow = "DidoOption_frm";

class DidoOption_frm final : public monitor::MonitorWindow, private FunctionDisplayView {
public:
    DidoOption_frm();
    ~DidoOption_frm() override;

    // A label of one of the window's label arrays (nullptr when there is none at that index).
    forms::Label* Lbl(const std::string& array, int index) const;

    std::vector<std::unique_ptr<forms::LineShape>> Line1;  // 0-29 inputs, 30-59 outputs, 60-63 further rows
    std::unique_ptr<forms::ShapeControl> Shape1;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // help, close
    std::unique_ptr<forms::CommandButton> Command3;                 // the I/O device setting
    std::unique_ptr<forms::CommandButton> Command4;                 // the diagnosis-values window

    UnitDisplayBoard board;
    std::vector<std::string> MoniUnit;  // slot k at k - 1
    bool LoadFailed = false;
    int ActState = 0;

    void Timer1_Timer();
    void Command1_Click(int index);
    void Command3_Click();
    void Command4_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    // FunctionDisplayView
    bool HasLabel(const std::string& array, int index) const override;
    std::string LabelCaption(const std::string& array, int index) const override;
    void SetLabelCaption(const std::string& array, int index, const std::string& caption) override;
    void SetLabelColour(const std::string& array, int index, std::int32_t colour) override;
    void Yield() override;
    void SetBusyPointer(bool busy) override;

    void AddLabels(const std::string& name, int count);
    void DesignLayout();
    bool FirstActivationWork();

    std::map<std::string, std::vector<std::unique_ptr<forms::Label>>> labels_;
};

}  // namespace twr::io
