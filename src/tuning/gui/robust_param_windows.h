// The robust compensation's parameter window and its on/off confirmation, both opened by the
// tuning window robust_frm. The parameter window lists PE27 to PE33 (with PB08 and PB10 while the
// compensation is on) and, opened for writing, writes them; the confirmation lists what switching
// the compensation on or off writes and writes it on OK. Each writes exactly what it shows: the
// writes are prepared when the cells are filled. GUI thread only.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "tuning/robust_writes.h"

namespace twr::forms {
class CommandButton;
class Label;
}  // namespace twr::forms

namespace twr::tuning {

class robust_paramet_frm final : public forms::Form {
public:
    robust_paramet_frm();
    ~robust_paramet_frm() override;

    std::array<std::unique_ptr<forms::Label>, 2> Label1;            // the top line
    std::array<std::unique_ptr<forms::Label>, 7> Label2;            // 0 PE heading; the PB rows
    std::array<std::unique_ptr<forms::Label>, 21> Label3;           // the PE rows
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // OK / write, Cancel
    std::vector<std::string> texts;                                 // block "CD01"

    void Command1_Click(int index);
    // What a click on the write button writes (empty until the cells are filled).
    const RobustParamPlan& Plan() const { return plan_; }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    void FillCells();
    bool writeMode_ = false;
    bool pbRows_ = false;
    RobustParamPlan plan_;
};

class robust_flg_frm final : public forms::Form {
public:
    robust_flg_frm();
    ~robust_flg_frm() override;

    std::array<std::unique_ptr<forms::Label>, 3> Label1;            // question, two headings
    std::array<std::unique_ptr<forms::Label>, 9> Label2;            // PB08, PB10, PE17 rows
    std::array<std::unique_ptr<forms::Label>, 21> Label3;           // PE27 to PE33 rows
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // OK, Cancel
    std::vector<std::string> texts;                                 // block "D001"

    void Command1_Click(int index);
    // The switch prepared at load: the state, the texts and the writes OK makes.
    const RobustSwitchPlan& Plan() const { return plan_; }

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    RobustSwitchPlan plan_;
};

}  // namespace twr::tuning
