/*
 * Keeps the measured and the model curves as two snapshots and switches the display between them.
 * A save copies the shared analyzer arrays into a set; a restore copies a set back into those
 * arrays and into the current overlay slot, so both hold the same curves. ToggleModelCurves drives
 * this and computes the model set only when ModelCurvesStale says so. The signal options are
 * translated to and from the file's codes here as well.
 */
#include "analyzer/curve_sets.h"

#include <limits>

#include "analyzer/analyzer_state.h"
#include "app/kinemath_binding.h"
#include "app/message_service.h"
#include "platform/text/vb_error.h"

namespace twr::analyzer {

namespace {

void Save(CurveSet& set) {
    set.gain = tuning::AnalyzerGain;
    set.phase = tuning::AnalyzerPhase;
    set.freq = tuning::AnalyzerFreq;
    set.samplePeriod = tuning::SimSamplePeriod;
}

void CopyInto(std::vector<double>& to, const std::vector<double>& from) {
    // The target keeps its size: a shorter source is filled up with zeros, a longer one is cut
    // off. Callers therefore resize first.
    for (std::size_t i = 0; i < to.size(); ++i) to[i] = i < from.size() ? from[i] : 0.0;
}

}  // namespace

void SaveMeasuredCurves() { Save(MeasuredCurveSet); }
void SaveModelCurves() { Save(ModelCurveSet); }

void RestoreCurveSet(const CurveSet& set) {
    using namespace tuning;
    // An OverlaySlot outside 1 to kOverlaySlots falls back to slot 1, which keeps the index below
    // within the store.
    const int slot = OverlaySlot >= 1 && OverlaySlot <= kOverlaySlots ? OverlaySlot : 1;
    auto& store = OverlayStore[static_cast<std::size_t>(slot - 1)].series;
    const std::vector<double>* from[3] = {&set.gain, &set.phase, &set.freq};
    std::vector<double>* to[3] = {&AnalyzerGain, &AnalyzerPhase, &AnalyzerFreq};
    for (int k = 0; k < 3; ++k) {
        to[k]->resize(kAnalyzerVectorSize);
        store[static_cast<std::size_t>(k)].resize(kAnalyzerVectorSize);
        CopyInto(*to[k], *from[k]);
        CopyInto(store[static_cast<std::size_t>(k)], *from[k]);
    }
    SimSamplePeriod = set.samplePeriod;
}

bool ComputeModelCurves(std::vector<double>& gain, std::vector<double>& phase, std::vector<double>& freq) {
    try {
        const long n = tuning::AnalyzerPointCount;
        // Three values per point must fit a 32-bit count: 715827882 points pass, one more raises
        // error 6 (overflow). The product is formed in long long because long may have only 32
        // bits.
        if (3 * static_cast<long long>(n) > std::numeric_limits<std::int32_t>::max()) vb::RaiseVbError(6);
        if (n < 0) vb::RaiseVbError(9);
        std::vector<double> bode(kinemath::CombinedResponseSize(n), 0.0);
        const tuning::AnalyzerModelMatrices& model = tuning::AnalyzerModel;
        // The model is evaluated at the measured set's frequencies, so that set has to be saved
        // before this runs. The outputs are filled by divide_freq alone, after a status of 0.
        std::int32_t status =
            kinemath::ss_dbode(bode, model.A, model.B, model.C, model.D, kModelCurvePeriod, MeasuredCurveSet.freq);
        if (status == 0) status = kinemath::divide_freq(bode, gain, phase, freq);
        if (status != 0) {
            app::ShowMessage("0114", std::to_string(status), app::kStyleExclamation, 0);
            return false;
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

void SyncSignalOptions(int direction, std::string& inputCode, std::string& measuredCode, SignalOptionsView& view) {
    // Measured-signal codes in the order the options are tested, with their option.
    static constexpr struct {
        const char* code;
        int option;
        std::int16_t number;
    } kMeasured[] = {{"3", 0, 3}, {"9", 3, 9}, {"5", 1, 5}, {"6", 2, 6}};
    // Direction 1 sets the options from the codes and leaves MeasuredSignalCode alone; an unknown
    // code selects nothing. Any other direction reads the options, and a group with none selected
    // keeps its code.
    if (direction == 1) {
        if (inputCode == "0") view.SelectOption(4);
        if (inputCode == "1") view.SelectOption(5);
        for (const auto& m : kMeasured)
            if (measuredCode == m.code) view.SelectOption(m.option);
        return;
    }
    if (view.OptionSelected(4)) {
        inputCode = "0";
    } else if (view.OptionSelected(5)) {
        inputCode = "1";
    }
    for (const auto& m : kMeasured) {
        if (view.OptionSelected(m.option)) {
            measuredCode = m.code;
            tuning::MeasuredSignalCode = m.number;
            return;
        }
    }
}

bool ModelToggleAllowed(bool markerBoxEnabled, const std::string& filePath) {
    return (tuning::MeasuredSignalCode == 3 || tuning::MeasuredSignalCode == 9) && markerBoxEnabled && filePath.empty();
}

void ToggleModelCurves(ModelToggleView& view) {
    if (view.ModelLabelShown()) {
        view.SetModelLabelShown(false);
        RestoreCurveSet(MeasuredCurveSet);
        // Makes the next switch to the model compute its curves again.
        tuning::ModelCurvesStale = true;
    } else {
        if (tuning::ModelCurvesStale) {
            // A failed computation leaves label, stale flag and graphs as they are;
            // ComputeModelCurves has shown the reason.
            if (!ComputeModelCurves(ModelCurveSet.gain, ModelCurveSet.phase, ModelCurveSet.freq)) return;
        }
        tuning::ModelCurvesStale = false;
        RestoreCurveSet(ModelCurveSet);
        view.SetModelLabelShown(true);
    }
    view.RedrawGraphs();
}

}  // namespace twr::analyzer
