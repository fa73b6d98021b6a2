// The gain search run window: Run, Pause/Resume and Stop of one gain search on the connected
// amplifier, the progress of each pass, and on closing the gains of the opening written back. The
// run itself is tuning::GainSearchRun, stepped by the window's timer.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "tuning/gain_search_run.h"

namespace twr::forms {
class Animation;
class CommandButton;
class Label;
class ProgressBar;
class Timer;
}  // namespace twr::forms

namespace twr::tuning {

class gainsearch_frm final : public forms::Form {
public:
    gainsearch_frm();
    ~gainsearch_frm() override;

    std::array<std::unique_ptr<forms::CommandButton>, 3> Command1;  // Run, Pause/Resume, Stop
    std::unique_ptr<forms::CommandButton> Command2;                 // close
    std::unique_ptr<forms::ProgressBar> ProgressBar1;
    std::unique_ptr<forms::Label> Label7;                 // "(k/total)"
    std::array<std::unique_ptr<forms::Label>, 4> Label1;  // instructions
    std::unique_ptr<forms::Timer> Timer1;                 // steps the run
    std::unique_ptr<forms::Animation> Animation1;         // plays while a run is in progress
    std::vector<std::string> texts;                       // block "6001"

    void Command1_Click(int index);
    void Command2_Click();
    GainSearchRun& Run() { return run_; }
    // The gains read at the opening: PG1, PG2, VG2, VIC.
    const std::array<std::string, 4>& SavedGains() const { return saved_; }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    void BefoGain();
    void StartRun();
    void Timer1_Timer();
    void ShowProgress();
    void EndAnimation();

    GainSearchRun run_;
    std::array<std::string, 4> saved_;
    std::int16_t menu2_ = 0, menu3_ = 0;  // items 2 and 3 were enabled at the activation
    std::int64_t clockMs_ = 0;
};

}  // namespace twr::tuning
