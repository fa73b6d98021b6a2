// The no-rotation reasons window `rotrea_frm`: the reasons why the motor does not turn, as the
// amplifier reports them, one per line in the order of their index, read at the first
// activation and again by a button. Follows the monitoring windows' pattern (monitor_window.h).
#pragma once
#include <array>
#include <memory>

#include "monitor/gui/monitor_window.h"

namespace twr::forms {
class CommandButton;
class Label;
class ListBox;
}  // namespace twr::forms

namespace twr::monitor {

class rotrea_frm final : public MonitorWindow {
public:
    rotrea_frm();
    ~rotrea_frm() override;

    std::unique_ptr<forms::ListBox> List1;
    std::array<std::unique_ptr<forms::Label>, 2> Label1;
    std::unique_ptr<forms::CommandButton> Command1;  // Close
    std::unique_ptr<forms::CommandButton> Command2;  // Read again

    // Reads and lists the reasons; false when reading a reason failed (the window is then
    // unloaded). A failed size read unloads the window too, with true.
    bool RotreaProc();
    void DspDmyRot();
    void Command1_Click();
    void Command2_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;
};

}  // namespace twr::monitor
