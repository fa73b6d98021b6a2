// The I/O function display `DidoFunc_frm`: the connected amplifier's connector with the live
// ON/OFF state of every input and output pin, the names of the functions the assignment
// parameters give each pin in each control mode, the active mode marked, a few monitor values and
// (type 20) the two analog command inputs. Polls every 200 ms through its Timer1 (the graph window
// slows it while it records); closes when the link is lost and marks the link lost when its own
// poll fails. The board's decisions are Qt-free (io/function_display*.h); this window holds the
// controls and runs them. Follows the monitoring windows' pattern (monitor_window.h).
#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "io/function_display_board.h"
#include "monitor/gui/monitor_window.h"

namespace twr::forms {
class CommandButton;
class Control;
class Label;
class LineShape;
class ShapeControl;
}  // namespace twr::forms

namespace twr::io {

inline constexpr const char* kFunctionDisplayWindow = "DidoFunc_frm";

class DidoFunc_frm final : public monitor::MonitorWindow, private FunctionDisplayView {
public:
    DidoFunc_frm();
    ~DidoFunc_frm() override;

    // A label of one of the window's label arrays (nullptr when there is none at that index).
    forms::Label* Lbl(const std::string& array, int index) const;
    // Any control of the window's arrays by name and index (Line1, Line2 and the labels).
    forms::Control* Ctl(const std::string& array, int index) const;

    std::vector<std::unique_ptr<forms::LineShape>> Line1, Line2;
    std::unique_ptr<forms::ShapeControl> Shape1;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // help, close
    std::unique_ptr<forms::CommandButton> Command2;                 // clear the monitor data
    std::unique_ptr<forms::CommandButton> Command3;                 // the I/O device setting
    std::unique_ptr<forms::CommandButton> Command4;                 // the diagnosis-values window

    // The window's state: the texts are the monitor pattern's `texts` (FormText).
    FunctionDisplayBoard board;  // CmdText, MotorConst, MoniCode, ... and the board fields
    std::string MotorType;
    std::vector<std::string> MoniUnit;  // slot k at k - 1
    bool LoadFailed = false;
    int ActState = 0;

    void DspDmyDioFunc();
    void Timer1_Timer();
    void Command1_Click(int index);
    void Command2_Click();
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
    void LoadMonitorSlots();
    bool FirstActivationWork();
    void SingleColumnLayout();

    std::map<std::string, std::vector<std::unique_ptr<forms::Label>>> labels_;
};

}  // namespace twr::io
