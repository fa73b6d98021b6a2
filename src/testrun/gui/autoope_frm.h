// The automatic operation setting: whether the program operation window opens by itself at the
// next start of the program with the program file it had open when it was last closed.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Label;
class OptionButton;
}  // namespace twr::forms

namespace twr::testrun {

class autoope_frm final : public forms::Form {
public:
    autoope_frm();
    ~autoope_frm() override;

    std::array<std::unique_ptr<forms::Label>, 3> Label1;            // what the choice does
    std::array<std::unique_ptr<forms::OptionButton>, 2> Option1;    // on, off
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command2;  // OK, Cancel

    // 1 while the first option (automatic operation on) is chosen.
    std::int16_t AutoStartChoice = 0;

    void Command2_Click(int index);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    bool loadFailed_ = false;
    std::int16_t menuFlag_ = 0;
};

}  // namespace twr::testrun
