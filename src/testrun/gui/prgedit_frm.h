// The program editor: the program operation window's list as text to change, checked and taken
// over with OK (the runner's list and step table then hold it), given up with Cancel (the
// program of the opening comes back). Copy, Paste and Cut work on the clipboard's text; the
// check box switches the runner's continuous run.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "testrun/test_program.h"

namespace twr::forms {
class CheckBox;
class CommandButton;
class Frame;
class Label;
class MultiLineTextBox;
}  // namespace twr::forms

namespace twr::testrun {

class prgedit_frm final : public forms::Form, public ProgramFileView {
public:
    prgedit_frm();
    ~prgedit_frm() override;

    std::unique_ptr<forms::Label> Label1;                           // what a program holds
    std::unique_ptr<forms::Label> Label2;                           // the program file path
    std::unique_ptr<forms::Frame> Picture1;                         // holds the text
    std::unique_ptr<forms::MultiLineTextBox> Text1;                 // the program
    std::unique_ptr<forms::CheckBox> Check1;                        // continuous run
    std::array<std::unique_ptr<forms::CommandButton>, 5> Command1;  // Copy, Paste, Cut, OK, Cancel

    void Command1_Click(int index);
    void Check1_Click();

    // ProgramFileView: the editor's text.
    std::string EditorText() const override;
    void SetEditorText(const std::string& text) override;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    void Copy();
    std::vector<std::string> openingLines_;
    int openingCheck_ = 0;
    bool loadFailed_ = false;
    std::int16_t menuFlag_ = 0;
};

}  // namespace twr::testrun
