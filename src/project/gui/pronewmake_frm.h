// The new-project window: the location, name and label of a new project, a browse button that
// chooses the location with the project dialog, OK that creates the project (project/
// new_project.h) and Cancel. Shown without blocking the other windows. The window factory's
// "ProNewMake_frm".
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Label;
class TextBox;
}  // namespace twr::forms

namespace twr::project {

// Registers the new-project window with the window factory.
void RegisterNewProjectWindow();

class ProNewMake_frm final : public forms::Form {
public:
    ProNewMake_frm();
    ~ProNewMake_frm() override;

    // ---- controls (the window's own names) ----
    std::array<std::unique_ptr<forms::Label>, 3> Label1;
    std::array<std::unique_ptr<forms::TextBox>, 3> Text1;           // location, name, label
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // OK, Cancel
    std::unique_ptr<forms::CommandButton> Command2;                 // browse

    std::vector<std::string> FormTexts;  // entries 1 to 7 of the block "0301"

    void Text1_KeyPress(int index, int& key);
    void Command1_Click(int index);
    void Command2_Click();

protected:
    void Form_Load() override;
};

}  // namespace twr::project
