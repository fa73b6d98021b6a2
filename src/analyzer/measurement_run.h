// One machine-analyzer measurement from the run window: the link and filter checks, the ready
// interlock, three sine stages (or random excitation until Stop), the fetch and scaling of the
// measured torque and speed, the computation and the hand-over of the result; and the unload
// sequence that puts the amplifier back as it was. The controller is stepped by its window's
// timer: a step never runs inside another, and Stop, the close box and a lost link only record a
// request that the next step acts on. GUI thread only.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "analyzer/analysis.h"
#include "params/param_list_file.h"
#include "platform/wintypes.h"

namespace twr::analyzer {

// --- The scaling of the measured points -------------------------------------------------------

// A current reading c (1/2000 of the rated torque) in N m, with the rated torque scale r / 10000.
double ScaledTorque(SHORT reading, double ratedTorqueScale);
// A speed reading s in 0.1 r/min (the external signals divided by `extSignalScale` first): false
// when it lies beyond +-3000 r/min after the division by ten; otherwise `radPerSecond` is set.
bool ScaledSpeed(SHORT reading, std::int16_t signalCode, double extSignalScale, double& radPerSecond);
// The torque of stages 2 and 3: the excitation torque x fifths / 5, half to even, at least 1.
SHORT StageTorque(double excitationTorque, int fifths);

// The run log's first line: the date and time in the general date format, quoted.
std::string RunLogDateLine(const std::tm& now);
// Makes the work folder when it is missing and starts "manadat.log" in it with the date line
// (an earlier content is gone). False when the folder cannot be made (reported); nothing written.
bool StartRunLog();

// What the run asks of its window (and, through it, of the analyzer window).
class MeasurementRunView : public AnalysisView {
public:
    // Progress bars 1 to 3 (the stages) and 4 (the computation), 0 to 100.
    virtual void SetBar(int /*bar*/, int /*percent*/) {}
    // The stage indicator of stage 1 to 3 is lit.
    virtual void MarkStage(int /*stage*/) {}
    // The analyzer window's marker boxes: Text4 (resonance) and Text3 (anti-resonance).
    virtual void SetAnalyzerMarkerText(int /*box*/, const std::string& /*text*/) {}
    // The analyzer window's file label Label2(0) is cleared (a measurement, not a file).
    virtual void ClearAnalyzerFileLabel() {}
    // Random excitation: the 50 ms tick starts, stops; the activity bar shows the counter.
    virtual void StartRandomTimer() {}
    virtual void StopRandomTimer() {}
    virtual void ShowActivity(int /*counter*/, int /*maximum*/) {}
    // The run has ended and its flags are set: the analyzer window shows what it left (its
    // result, or the offline display) and enables End, whether or not it is the active window.
    virtual void HandOverClosedRun() {}
    // The analyzer window takes the focus (the filters were written back).
    virtual void FocusAnalyzerWindow() {}
};

class MeasurementRun {
public:
    enum class State {
        Checking,
        Interlock,
        StageSetup,
        StageLeadIn,  // the second before stage 1
        Measuring,
        Fetching,
        FetchPause,  // the second after a stage's fetch
        Analysis,
        Publishing,
        RandomRunning,
        Finished,  // the window unloads; Unload() then puts the amplifier back
    };

    explicit MeasurementRun(MeasurementRunView& view);

    // Runs the next step of the run. False once the run has ended: the window then unloads.
    bool Step();
    // A tick of the random excitation's 50 ms timer. False when the window must unload.
    bool RandomTick();
    // Stop, the close box or a lost link: the next step leaves the run.
    void RequestStop() { stop_ = true; }
    // The unload sequence: test mode left, random excitation stopped, torque and test input
    // restored, parameters and filters written back; RunWindowClosed set, AnalyzerRunActive
    // cleared. Runs once.
    void Unload();

    State CurrentState() const { return state_; }
    int Stage() const { return stage_; }
    bool Stepping() const { return stepping_; }
    bool StopRequested() const { return stop_; }
    bool RunFailed() const { return failed_; }
    bool ErrorFlag() const { return errorFlag_; }
    int ActivityCounter() const { return activity_; }

    // The points fetched per step (the stop request is looked at before each).
    static constexpr int kPointsPerStep = 64;
    static constexpr int kActivityMaximum = 100;

private:
    class ComputationView;
    bool StepOnce();
    bool Finish(bool failed);
    bool LinkFlagSet() const;
    // The input interlock: -1 go on, 1 go on after "0195", 0 stop.
    std::int16_t PreChk();
    bool SetUpStage();
    bool StartStage();
    bool FetchSome();
    bool RandomKasin();
    bool Analyse();
    bool Publish();
    bool EndProc();
    double Now() const;

    MeasurementRunView& view_;
    State state_ = State::Checking;
    int stage_ = 0;
    int point_ = 0;
    double deadline_ = 0;
    bool stop_ = false;
    bool failed_ = false;
    bool errorFlag_ = false;
    bool stepping_ = false;
    bool unloaded_ = false;
    bool randomStarted_ = false;
    int activity_ = 0;
    std::vector<params::HeaParamRow> filterList_;
    std::vector<double> torque_[3], speed_[3];
    std::vector<std::string> torqueText_[3], speedText_[3];
};

}  // namespace twr::analyzer
