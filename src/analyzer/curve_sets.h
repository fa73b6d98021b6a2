// The analyzer's two sets of curves: the measured response and the response of the identified
// model at the same frequencies, which the analyzer window shows in turn; and the mapping of the
// window's signal options to the signal codes the measurement and the analyzer file keep.
// GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tuning/analyzer_result.h"

namespace twr::analyzer {

// Gain (dB), phase (degrees), frequency (rad/s) in the analyzer's vector layout, with the sample
// period that belongs to them.
struct CurveSet {
    std::vector<double> gain = std::vector<double>(tuning::kAnalyzerVectorSize, 0.0);
    std::vector<double> phase = std::vector<double>(tuning::kAnalyzerVectorSize, 0.0);
    std::vector<double> freq = std::vector<double>(tuning::kAnalyzerVectorSize, 0.0);
    double samplePeriod = 0;
};

// The sample period of the identified model (about 1/9000 s).
inline constexpr double kModelCurvePeriod = 0.00011111111;

// MeasuredCurveSet / ModelCurveSet := the analyzer arrays and SimSamplePeriod.
void SaveMeasuredCurves();
void SaveModelCurves();
// The set into the analyzer arrays and into overlay slot OverlaySlot, and its period into
// SimSamplePeriod.
void RestoreCurveSet(const CurveSet& set);
// The response of AnalyzerModel at the frequencies of MeasuredCurveSet into gain, phase and freq.
// A status of the library other than 0 shows "0114" with the status and gives false; a run-time
// error shows "0039" and gives false.
bool ComputeModelCurves(std::vector<double>& gain, std::vector<double>& phase, std::vector<double>& freq);

// The analyzer window's signal options Option2(0..5).
class SignalOptionsView {
public:
    virtual ~SignalOptionsView() = default;
    virtual bool OptionSelected(int index) const = 0;
    virtual void SelectOption(int index) = 0;
};

// Direction 1: the options from the codes ("0"/"1" the input signal, "3", "9", "5", "6" the
// measured one). Any other direction: the codes from the options, and MeasuredSignalCode.
void SyncSignalOptions(int direction, std::string& inputCode, std::string& measuredCode, SignalOptionsView& view);

// What the analyzer window's hidden model key does, and what it needs of the window.
class ModelToggleView {
public:
    virtual ~ModelToggleView() = default;
    virtual bool ModelLabelShown() const = 0;  // Label11
    virtual void SetModelLabelShown(bool shown) = 0;
    virtual void RedrawGraphs() = 0;  // axes and curves of both graphs
};
// Whether the key acts: a speed feedback measured, the marker box Text3 enabled and no file path
// in Label2(0).
bool ModelToggleAllowed(bool markerBoxEnabled, const std::string& filePath);
// Shows the model's curves (computed once per result) or the measured ones again, then redraws.
void ToggleModelCurves(ModelToggleView& view);

}  // namespace twr::analyzer
