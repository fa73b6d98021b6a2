// The amplifier name window `name_frm`: the short name stored in the amplifier, read at the first
// activation, and the entry of a new one (at most four characters, three on type 25, of "0"-"9",
// "A"-"F", "a"-"f", "-" and blank), written filled with blanks to four characters and read back.
// Follows the monitoring windows' pattern (monitor_window.h).
#pragma once
#include <array>
#include <memory>
#include <string>

#include "monitor/gui/monitor_window.h"

namespace twr::forms {
class CommandButton;
class Label;
class TextBox;
}  // namespace twr::forms

namespace twr::monitor {

class name_frm final : public MonitorWindow {
public:
    name_frm();
    ~name_frm() override;

    std::array<std::unique_ptr<forms::Label>, 3> Label1;
    std::unique_ptr<forms::Label> Label2;  // the name read from the amplifier
    std::unique_ptr<forms::Label> Label3;
    std::unique_ptr<forms::TextBox> Text1;                          // the new name
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // Write, Close

    // True with the name the amplifier answered (also after a warning the result checker let
    // pass); false after the result checker reported a failure or a trapped error.
    bool GetAmpName(std::string& name);
    bool PutAmpName(const std::string& name);
    void DspDmyName();
    // The entry check: a bad entry shows "0014", selects the entry and keeps the focus.
    void Text1_Validate(bool& cancel);
    void Text1_KeyPress(int& keyAscii);
    void Command1_Click(int index);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;
};

}  // namespace twr::monitor
