// The two dialogs between the analyzer window's start and the measurement window: the run
// dialog with the safety cautions (Run starts the measurement log), and the caution dialog about
// vertical axes (OK opens the measurement window). Cancel in either leaves test operation and
// writes back the parameters changed for the run.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Label;
class Timer;
}  // namespace twr::forms

namespace twr::analyzer {

class manaope_frm final : public forms::Form {
public:
    manaope_frm();
    ~manaope_frm() override;

    std::array<std::unique_ptr<forms::Label>, 11> Label;  // Label1 to Label11 at 0 to 10
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;
    // The activation's checks run from here once the dialog is on the screen.
    std::unique_ptr<forms::Timer> ActivateTimer;
    bool Activated = false;
    std::vector<std::string> FormTexts;

    void Command1_Click(int index);
    void ActivationChecks();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    void CloseDialog();
};

class manamsg_frm final : public forms::Form {
public:
    manamsg_frm();
    ~manamsg_frm() override;

    std::unique_ptr<forms::Label> Label1;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;
    std::vector<std::string> FormTexts;

    void Command1_Click(int index);

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    void CloseDialog();
};

// The leave-test-mode sequence of both Cancels: -1 the calls were skipped (type 14 sub-kind 2),
// 0 a call failed (reported), 1 the restore failed, 2 left and restored.
int LeaveForCancel();

}  // namespace twr::analyzer
