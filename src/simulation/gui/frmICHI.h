// The operation pattern table: up to ten positioning moves typed into five columns of boxes,
// checked as a whole, drawn as a speed-time chart, confirmed into the simulator's pattern and
// loaded from or saved to pattern files. The window edits its own copy of the pattern.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "project/pattern_file.h"

namespace twr::forms {
class CommandButton;
class Label;
class PictureBox;
class TextBox;
}  // namespace twr::forms

namespace twr::simulation {

class frmICHI final : public forms::Form {
public:
    frmICHI();
    ~frmICHI() override;

    using BoxColumn = std::array<std::unique_ptr<forms::TextBox>, project::kPatternMoves>;
    BoxColumn TxtSend, TxtUp, TxtFix, TxtDown, TxtDwell;
    std::array<std::unique_ptr<forms::Label>, project::kPatternMoves> lblNO;
    std::array<std::unique_ptr<forms::Label>, 15> lblICHI;
    std::array<std::unique_ptr<forms::Label>, 6> lblWScal;
    std::array<std::unique_ptr<forms::Label>, 5> lblHscal;
    std::unique_ptr<forms::PictureBox> PicGra;
    std::unique_ptr<forms::CommandButton> cmdCALC, cmdGRA, cmdCLR, Command1, Command2;
    std::array<std::unique_ptr<forms::CommandButton>, 2> cmdOK;

    // The window's table and its check state.
    project::PatternTable PatternWork{};
    bool WorkChecked = false;

    // The box of column `box` (0 speed .. 4 dwell) in `row`.
    forms::TextBox& Box(int box, int row) const;
    void DataSet();
    // True when the check failed (its message shown).
    bool DataChk();
    void GraphInit();
    void GraphDsp();

    void cmdCALC_Click();
    void cmdCLR_Click();
    void cmdGRA_Click();
    void cmdOK_Click(int index);
    void Command1_Click();
    void Command2_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    void BoxGotFocus(int box, int row);
    void BoxKeyPress(int box, int row, int& keyAscii);
    void BoxKeyDown(int keyCode);
    void BoxValidate(int box, int row, bool& cancel);
    void Unchecked();
    void SetDialogChoices();

    std::vector<std::string> texts_;
    bool activated_ = false;
};

}  // namespace twr::simulation
