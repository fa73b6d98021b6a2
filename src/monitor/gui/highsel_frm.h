// The high-speed monitor's item selection `highsel_frm`: a modal list of the model's shown monitor
// items in which up to four are chosen; the choice goes into the shared slots and the monitor
// window's rows, whose polling starts again when this window closes while online.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Label;
class ListBox;
}  // namespace twr::forms

namespace twr::monitor {

class highsel_frm final : public forms::Form {
public:
    highsel_frm();
    ~highsel_frm() override;

    std::unique_ptr<forms::ListBox> List1;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // confirm, cancel
    std::unique_ptr<forms::Label> Label1;                           // the hint

    // The listed entries, in list order; `code` is the item number (the amplifier's index + 1).
    struct Entry {
        std::string name, unit, code;
    };
    std::vector<Entry> Entries;
    bool UnloadRequested = false;
    bool Activated = false;

    void Command1_Click(int index);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    std::vector<std::string> texts_;
};

}  // namespace twr::monitor
