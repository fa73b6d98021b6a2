// The progress dialog of an off-line search started by hand from the wizard's page 4
// ("HeaRunOffGs_frm", modal): its activation runs the wizard's off-line search once, its bar
// follows the search's progress steps, and its Cancel button or close box stop the search at its
// next check. It closes itself when the search has ended, after "0480" for a cancelled search or
// "0400" for one without a usable result. GUI thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Label;
class ProgressBar;
}  // namespace twr::forms

namespace twr::advgs {

class DivoDevUDE_frm;

class HeaRunOffGs_frm final : public forms::Form {
public:
    HeaRunOffGs_frm();
    ~HeaRunOffGs_frm() override;

    std::unique_ptr<forms::Label> Label1;
    std::unique_ptr<forms::ProgressBar> ProgressBar;
    std::unique_ptr<forms::CommandButton> Command;

    // A progress step of the search (the arguments of UpDateProgressBarOffGS).
    void UpdateProgBar(std::int32_t gsIndex, std::int32_t gsCount, std::int16_t cellIndex, std::int16_t cellCount,
                       std::int16_t positionIndex, std::int16_t commandIndex);
    void Command_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

private:
    bool searched_ = false;  // the search runs at the first activation only
    bool running_ = false;
};

}  // namespace twr::advgs
