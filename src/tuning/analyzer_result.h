// The machine analyzer's result and flags, kept here because windows of several folders read them
// (the velocity-loop and robust-compensation windows of this folder, the analyzer, the simulation
// and the advanced gain search above it); what each value means is the analyzer's. Vectors and
// matrices are in the math library's layout (element 0 rows, element 1 columns or points, then the
// values; app/kinemath_binding.h). GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::tuning {

// Frequency points of a measurement's response, and the last element index of its vectors.
inline constexpr int kAnalyzerPoints = 500;
inline constexpr std::size_t kAnalyzerVectorSize = 502;  // elements 0..501
// Elements of the measured series: stages 1 and 2 (1024 points), stage 3 (512), with headers.
inline constexpr std::size_t kStageSeriesSize = 1026;
inline constexpr std::size_t kStage3SeriesSize = 514;
// Coefficients of the older files' transfer function.
inline constexpr std::size_t kTransferCoefficients = 138;
// Overlay slots of the overlay display.
inline constexpr int kOverlaySlots = 7;

// The identified discrete model of the machine: A 0..22502, B and C 0..152, D 0..3.
struct AnalyzerModelMatrices {
    std::vector<double> A = std::vector<double>(22503, 0.0);
    std::vector<double> B = std::vector<double>(153, 0.0);
    std::vector<double> C = std::vector<double>(153, 0.0);
    std::vector<double> D = std::vector<double>(4, 0.0);
};

// One overlay slot: gain, phase and frequency, 502 elements each.
struct OverlaySlotCurves {
    std::array<std::vector<double>, 3> series{std::vector<double>(kAnalyzerVectorSize, 0.0),
                                              std::vector<double>(kAnalyzerVectorSize, 0.0),
                                              std::vector<double>(kAnalyzerVectorSize, 0.0)};
};

// The values of this header in one record; the reset puts the whole record back
// (analyzerResult = {}).
struct AnalyzerResultState {
    // The machine's response: gain (dB), phase (degrees), frequency (rad/s).
    std::vector<double> AnalyzerGain = std::vector<double>(kAnalyzerVectorSize, 0.0);
    std::vector<double> AnalyzerPhase = std::vector<double>(kAnalyzerVectorSize, 0.0);
    std::vector<double> AnalyzerFreq = std::vector<double>(kAnalyzerVectorSize, 0.0);
    std::int16_t AnalyzerPointCount = kAnalyzerPoints;
    AnalyzerModelMatrices AnalyzerModel;
    // The measured series of the three stages: torque (N m) and speed (rad/s), and the readings
    // they came from as decimal texts.
    std::vector<double> AnalyzerTm222 = std::vector<double>(kStageSeriesSize, 0.0);
    std::vector<double> AnalyzerTm177 = std::vector<double>(kStageSeriesSize, 0.0);
    std::vector<double> AnalyzerTm711 = std::vector<double>(kStage3SeriesSize, 0.0);
    std::vector<double> AnalyzerWr222 = std::vector<double>(kStageSeriesSize, 0.0);
    std::vector<double> AnalyzerWr177 = std::vector<double>(kStageSeriesSize, 0.0);
    std::vector<double> AnalyzerWr711 = std::vector<double>(kStage3SeriesSize, 0.0);
    std::vector<std::string> Tm222Text = std::vector<std::string>(kStageSeriesSize);
    std::vector<std::string> Tm177Text = std::vector<std::string>(kStageSeriesSize);
    std::vector<std::string> Tm711Text = std::vector<std::string>(kStage3SeriesSize);
    std::vector<std::string> Wr222Text = std::vector<std::string>(kStageSeriesSize);
    std::vector<std::string> Wr177Text = std::vector<std::string>(kStageSeriesSize);
    std::vector<std::string> Wr711Text = std::vector<std::string>(kStage3SeriesSize);
    std::string RatedTorqueText;  // the rated-torque reading, decimal
    double RatedTorqueScale = 0;  // the rated-torque reading / 10000 (N m)
    // The measured signal of CH2: 3 speed feedback, 9 machine-end speed feedback, 5 and 6 the
    // external signals 1 and 2; -1 before a measurement or file set it.
    std::int16_t MeasuredSignalCode = -1;
    // The model curve set does not hold the model's response yet (it is computed before shown).
    bool ModelCurvesStale = true;
    // The two frequencies of the response (rad/s): resonance and anti-resonance.
    double MarkerFreq1 = 0;
    double MarkerFreq2 = 0;
    double AnalyzerInertia = 0;       // total inertia je of the identified model
    double AnalyzerWmax = 0;          // the frequency up to which the model follows the measurement
    double AnalyzerMotorInertia = 0;  // the motor's inertia, x 10000
    std::string AnalyzerEncoderPulses;
    std::string SimMotorName;
    std::string AnalyzerParamFlag;
    std::string AnalyzerAmpName;
    std::array<std::string, 11> AnalyzerParamText;  // texts 1 to 10 (element 0 unused)
    double SimSamplePeriod = 0;
    // Two integers only the machine-analyzer file carries: written and read back, used by nothing.
    std::int16_t AnalyzerSpareInt1 = 0;
    std::int16_t AnalyzerSpareInt2 = 0;
    // The machine's transfer function (numerator and denominator coefficients, 0..137), carried
    // only by the older machine-analyzer files.
    std::vector<double> AnalyzerNumd = std::vector<double>(kTransferCoefficients, 0.0);
    std::vector<double> AnalyzerDend = std::vector<double>(kTransferCoefficients, 0.0);
    // A current-layout file was loaded by the analyzer or the robust-compensation reader since the
    // analyzer window opened (the next one in overlay mode goes into the next slot).
    bool AnalyzerFileLoadedOnce = false;
    double BodeFreqMax = 4500;  // Hz
    double BodeFreqMin = 0.1;   // Hz
    bool AnalyzerMeasured = false;
    bool AnalyzerFileLoaded = false;
    bool AnalyzerGraphReady = false;
    bool AnalyzerRunActive = false;
    bool RunWindowClosed = false;
    // The overlay display: slots 1..7 at elements 0..6.
    std::array<OverlaySlotCurves, kOverlaySlots> OverlayStore;
    std::int16_t OverlaySlot = 1;
    bool OverlayFull = false;
    std::int16_t OverlayMode = 0;
    // The slot whose button is being redrawn (0 otherwise) and the slot the print layout draws
    // wide once (0 when used).
    std::int16_t OverlaySelected = 0;
    std::int16_t OverlayHighlight = 0;
    // Palette colour numbers of slots 1..7 at elements 0..6.
    std::array<std::int16_t, kOverlaySlots> OverlayColors{15, 14, 13, 11, 4, 10, 9};

    // The gain/phase graphs: monochrome display of the analyzer and closed-loop windows, the size
    // of the picture prepared last, and the analyzer window's scale (picture y of the value 0 and
    // the value per division of each graph).
    std::int16_t AnalyzerMonoMode = 0;
    std::int16_t ClosedLoopMonoMode = 0;
    std::int32_t BodePicHeight = 0;
    std::int32_t BodePicWidth = 0;
    std::int32_t GainZeroY = 0;
    std::int32_t GainPerDiv = 20;
    std::int32_t PhaseZeroY = 0;
    std::int32_t PhasePerDiv = 90;
    // Picture coordinates of the points of the curves drawn last.
    std::vector<double> CurveX;
    std::vector<double> GainCurveY;
    std::vector<double> PhaseCurveY;
    // The largest and smallest value of the curve drawn last, per window family and graph.
    double AnalyzerGainMax = 0, AnalyzerGainMin = 0, AnalyzerPhaseMax = 0, AnalyzerPhaseMin = 0;
    double ClosedLoopGainMax = 0, ClosedLoopGainMin = 0, ClosedLoopPhaseMax = 0, ClosedLoopPhaseMin = 0;
    double VloopGainMax = 0, VloopGainMin = 0, VloopPhaseMax = 0, VloopPhaseMin = 0;
    // The closed-loop response of the closed-loop window and the velocity-loop response of the
    // velocity-loop window, at the analyzer's points (same layout as AnalyzerGain).
    std::vector<double> ClosedLoopGain = std::vector<double>(kAnalyzerVectorSize, 0.0);
    std::vector<double> ClosedLoopPhase = std::vector<double>(kAnalyzerVectorSize, 0.0);
    std::vector<double> ClosedLoopFreq = std::vector<double>(kAnalyzerVectorSize, 0.0);
    std::vector<double> VloopRespGain = std::vector<double>(kAnalyzerVectorSize, 0.0);
    std::vector<double> VloopRespPhase = std::vector<double>(kAnalyzerVectorSize, 0.0);
    std::vector<double> VloopRespFreq = std::vector<double>(kAnalyzerVectorSize, 0.0);
};
extern AnalyzerResultState analyzerResult;

// The record's members by their own names.
inline std::vector<double>& AnalyzerGain = analyzerResult.AnalyzerGain;
inline std::vector<double>& AnalyzerPhase = analyzerResult.AnalyzerPhase;
inline std::vector<double>& AnalyzerFreq = analyzerResult.AnalyzerFreq;
inline std::int16_t& AnalyzerPointCount = analyzerResult.AnalyzerPointCount;
inline AnalyzerModelMatrices& AnalyzerModel = analyzerResult.AnalyzerModel;
inline std::vector<double>& AnalyzerTm222 = analyzerResult.AnalyzerTm222;
inline std::vector<double>& AnalyzerTm177 = analyzerResult.AnalyzerTm177;
inline std::vector<double>& AnalyzerTm711 = analyzerResult.AnalyzerTm711;
inline std::vector<double>& AnalyzerWr222 = analyzerResult.AnalyzerWr222;
inline std::vector<double>& AnalyzerWr177 = analyzerResult.AnalyzerWr177;
inline std::vector<double>& AnalyzerWr711 = analyzerResult.AnalyzerWr711;
inline std::vector<std::string>& Tm222Text = analyzerResult.Tm222Text;
inline std::vector<std::string>& Tm177Text = analyzerResult.Tm177Text;
inline std::vector<std::string>& Tm711Text = analyzerResult.Tm711Text;
inline std::vector<std::string>& Wr222Text = analyzerResult.Wr222Text;
inline std::vector<std::string>& Wr177Text = analyzerResult.Wr177Text;
inline std::vector<std::string>& Wr711Text = analyzerResult.Wr711Text;
inline std::string& RatedTorqueText = analyzerResult.RatedTorqueText;
inline double& RatedTorqueScale = analyzerResult.RatedTorqueScale;
inline std::int16_t& MeasuredSignalCode = analyzerResult.MeasuredSignalCode;
inline bool& ModelCurvesStale = analyzerResult.ModelCurvesStale;
inline double& MarkerFreq1 = analyzerResult.MarkerFreq1;
inline double& MarkerFreq2 = analyzerResult.MarkerFreq2;
inline double& AnalyzerInertia = analyzerResult.AnalyzerInertia;
inline double& AnalyzerWmax = analyzerResult.AnalyzerWmax;
inline double& AnalyzerMotorInertia = analyzerResult.AnalyzerMotorInertia;
inline std::string& AnalyzerEncoderPulses = analyzerResult.AnalyzerEncoderPulses;
inline std::string& SimMotorName = analyzerResult.SimMotorName;
inline std::string& AnalyzerParamFlag = analyzerResult.AnalyzerParamFlag;
inline std::string& AnalyzerAmpName = analyzerResult.AnalyzerAmpName;
inline std::array<std::string, 11>& AnalyzerParamText = analyzerResult.AnalyzerParamText;
inline double& SimSamplePeriod = analyzerResult.SimSamplePeriod;
inline std::int16_t& AnalyzerSpareInt1 = analyzerResult.AnalyzerSpareInt1;
inline std::int16_t& AnalyzerSpareInt2 = analyzerResult.AnalyzerSpareInt2;
inline std::vector<double>& AnalyzerNumd = analyzerResult.AnalyzerNumd;
inline std::vector<double>& AnalyzerDend = analyzerResult.AnalyzerDend;
inline bool& AnalyzerFileLoadedOnce = analyzerResult.AnalyzerFileLoadedOnce;
inline double& BodeFreqMax = analyzerResult.BodeFreqMax;
inline double& BodeFreqMin = analyzerResult.BodeFreqMin;
inline bool& AnalyzerMeasured = analyzerResult.AnalyzerMeasured;
inline bool& AnalyzerFileLoaded = analyzerResult.AnalyzerFileLoaded;
inline bool& AnalyzerGraphReady = analyzerResult.AnalyzerGraphReady;
inline bool& AnalyzerRunActive = analyzerResult.AnalyzerRunActive;
inline bool& RunWindowClosed = analyzerResult.RunWindowClosed;
inline std::array<OverlaySlotCurves, kOverlaySlots>& OverlayStore = analyzerResult.OverlayStore;
inline std::int16_t& OverlaySlot = analyzerResult.OverlaySlot;
inline bool& OverlayFull = analyzerResult.OverlayFull;
inline std::int16_t& OverlayMode = analyzerResult.OverlayMode;

inline std::int16_t& OverlaySelected = analyzerResult.OverlaySelected;
inline std::int16_t& OverlayHighlight = analyzerResult.OverlayHighlight;
inline std::array<std::int16_t, kOverlaySlots>& OverlayColors = analyzerResult.OverlayColors;
inline std::int16_t& AnalyzerMonoMode = analyzerResult.AnalyzerMonoMode;
inline std::int16_t& ClosedLoopMonoMode = analyzerResult.ClosedLoopMonoMode;
inline std::int32_t& BodePicHeight = analyzerResult.BodePicHeight;
inline std::int32_t& BodePicWidth = analyzerResult.BodePicWidth;
inline std::int32_t& GainZeroY = analyzerResult.GainZeroY;
inline std::int32_t& GainPerDiv = analyzerResult.GainPerDiv;
inline std::int32_t& PhaseZeroY = analyzerResult.PhaseZeroY;
inline std::int32_t& PhasePerDiv = analyzerResult.PhasePerDiv;
inline std::vector<double>& CurveX = analyzerResult.CurveX;
inline std::vector<double>& GainCurveY = analyzerResult.GainCurveY;
inline std::vector<double>& PhaseCurveY = analyzerResult.PhaseCurveY;
inline double& AnalyzerGainMax = analyzerResult.AnalyzerGainMax;
inline double& AnalyzerGainMin = analyzerResult.AnalyzerGainMin;
inline double& AnalyzerPhaseMax = analyzerResult.AnalyzerPhaseMax;
inline double& AnalyzerPhaseMin = analyzerResult.AnalyzerPhaseMin;
inline double& ClosedLoopGainMax = analyzerResult.ClosedLoopGainMax;
inline double& ClosedLoopGainMin = analyzerResult.ClosedLoopGainMin;
inline double& ClosedLoopPhaseMax = analyzerResult.ClosedLoopPhaseMax;
inline double& ClosedLoopPhaseMin = analyzerResult.ClosedLoopPhaseMin;
inline double& VloopGainMax = analyzerResult.VloopGainMax;
inline double& VloopGainMin = analyzerResult.VloopGainMin;
inline double& VloopPhaseMax = analyzerResult.VloopPhaseMax;
inline double& VloopPhaseMin = analyzerResult.VloopPhaseMin;
inline std::vector<double>& ClosedLoopGain = analyzerResult.ClosedLoopGain;
inline std::vector<double>& ClosedLoopPhase = analyzerResult.ClosedLoopPhase;
inline std::vector<double>& ClosedLoopFreq = analyzerResult.ClosedLoopFreq;
inline std::vector<double>& VloopRespGain = analyzerResult.VloopRespGain;
inline std::vector<double>& VloopRespPhase = analyzerResult.VloopRespPhase;
inline std::vector<double>& VloopRespFreq = analyzerResult.VloopRespFreq;

void ResetAnalyzerResult();

}  // namespace twr::tuning
