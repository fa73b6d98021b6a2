// The test-operation selector: six picture buttons, one per test operation (JOG, positioning,
// motor-less operation, forced output, program operation, step feed). A click closes the selector
// and runs the main window's Test operation menu item of the same index; the buttons whose menu
// item is disabled for the amplifier are disabled with their labels.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Label;
class ShapeControl;
}  // namespace twr::forms

namespace twr::testrun {

class TestSel_frm final : public forms::Form {
public:
    TestSel_frm();
    ~TestSel_frm() override;

    std::array<std::unique_ptr<forms::CommandButton>, 6> Command1;
    std::array<std::unique_ptr<forms::Label>, 12> Label1;        // button i: labels 2i and 2i + 1
    std::array<std::unique_ptr<forms::ShapeControl>, 6> Label2;  // the frame of each button
    std::unique_ptr<forms::CommandButton> Command2;
    std::vector<std::string> FormTexts;  // the "B3" block from 1

    void Command1_Click(int index);
    void Command2_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;
};

}  // namespace twr::testrun
