// The measurement window: four progress bars, the stage indicators and Stop, around the run
// controller of one machine-analyzer measurement, which its timer steps.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "analyzer/measurement_run.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Label;
class ProgressBar;
class Timer;
}  // namespace twr::forms

namespace twr::analyzer {

class manadat_frm final : public forms::Form, public MeasurementRunView {
public:
    manadat_frm();
    ~manadat_frm() override;

    std::unique_ptr<forms::CommandButton> Command1;                  // Stop
    std::array<std::unique_ptr<forms::ProgressBar>, 4> ProgressBar;  // ProgressBar1 to 4 at 0 to 3
    // Label1(0..1), Label2(0..1), Label3(0..1): stage captions and indicators.
    std::array<std::array<std::unique_ptr<forms::Label>, 2>, 3> StageLabel;
    std::unique_ptr<forms::Label> Label4;
    std::unique_ptr<forms::Label> Label5;
    std::unique_ptr<forms::Label> Label7;
    std::array<std::unique_ptr<forms::Label>, 4> Label6;
    std::unique_ptr<forms::Timer> Timer1;    // the random excitation's 50 ms tick
    std::unique_ptr<forms::Timer> RunTimer;  // steps the run
    std::vector<std::string> FormTexts;

    MeasurementRun* Run() const { return run_.get(); }
    void Command1_Click();
    void RunTimer_Timer();
    void Timer1_Timer();

    // MeasurementRunView
    void SetBar(int bar, int percent) override;
    void MarkStage(int stage) override;
    void SetAnalyzerMarkerText(int box, const std::string& text) override;
    void ClearAnalyzerFileLabel() override;
    void StartRandomTimer() override;
    void StopRandomTimer() override;
    void ShowActivity(int counter, int maximum) override;
    void HandOverClosedRun() override;
    void FocusAnalyzerWindow() override;

    // The run's step interval (ms).
    static constexpr int kStepInterval = 15;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

private:
    // Unloads once no step of the run is on the stack.
    void CloseWhenIdle();
    std::unique_ptr<MeasurementRun> run_;
    bool activated_ = false;
};

}  // namespace twr::analyzer
