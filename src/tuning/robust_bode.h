// The robust compensation's open loops over the measured machine: the loop with the amplifier's
// gains and the loop with the compensation applied (the gains scaled by kgv and the compensation
// filter of WL and kgv), each as gain and phase at the analyzer's frequencies, computed by the math
// library from the polynomials below; and the geometry that draws them on the Bode graphs.
// Qt-free; GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graph/draw_surface.h"

namespace twr::tuning {

// The most points a curve of the graph has.
inline constexpr long kRobustBodePoints = 500;

// The result vectors (1 x N in the library's layout, room for 500 points) of the last computation
// of the program run, and the work matrix every bode2 result goes to first. Vectors whose header
// names no points were never computed.
struct RobustBodeState {
    std::vector<double> RobustOpenLoopGain, RobustOpenLoopPhase;
    std::vector<double> RobustCompensatedGain, RobustCompensatedPhase;
    std::vector<double> RobustBodeWork;
    RobustBodeState();
};
extern RobustBodeState robustBode;
inline std::vector<double>& RobustOpenLoopGain = robustBode.RobustOpenLoopGain;
inline std::vector<double>& RobustOpenLoopPhase = robustBode.RobustOpenLoopPhase;
inline std::vector<double>& RobustCompensatedGain = robustBode.RobustCompensatedGain;
inline std::vector<double>& RobustCompensatedPhase = robustBode.RobustCompensatedPhase;
inline std::vector<double>& RobustBodeWork = robustBode.RobustBodeWork;
void ResetRobustBode();

// A transfer function num(s) / den(s): coefficients, highest power of s first.
struct RobustPolynomials {
    std::vector<double> num, den;
};
// wlpf / (s + wlpf).
RobustPolynomials RobustLowPassPolynomials(double wlpf);
// J VG2 (1 + 1000 / (VIC s)) (1 + PG2 / s): the speed and position controllers with the gains in
// force (VIC in ms).
RobustPolynomials RobustControllerPolynomials(double j, double vg2, double pg2, double vic);
// The same controllers with VG2, PG2 and VIC each multiplied by kgv.
RobustPolynomials RobustCompensatedPolynomials(double j, double kgv, double vg2, double pg2, double vic);
// The compensation filter (s^2 / kgv + sqrt 2 WL s / kgv + WL^2) / (s^2 + sqrt 2 WL s + WL^2): 1 at
// low and 1 / kgv at high frequency.
RobustPolynomials RobustFilterPolynomials(double kgv, double wl);

// Both open loops from the analyzer's result and the tuning window's gains and result
// (RobustResult) into the result vectors. A VIC or kgv of 0 raises VbError 11 (nothing changed);
// the library's statuses are not looked at.
void ComputeRobustOpenLoops();
// The result vectors hold a computation.
bool RobustOpenLoopsComputed();

// Picture y of value v on a graph of height h with the 0 line `level` divisions below the top and
// `perDiv` a division: h / 6 x (level - v / perDiv), kept within -100 .. h + 100.
double RobustPlotY(double v, std::int32_t level, std::int32_t perDiv, double h);
// Picture x of the angular frequency w (rad/s) on a graph of width `width` from 0.1 Hz to
// BodeFreqMax: width ln(10 f) / ln(10 BodeFreqMax), 0 at 0 Hz, kept within -100 .. width + 100.
double RobustPlotX(double w, double width);
// The points of one curve (values from element 2 of `curve`, frequencies of AnalyzerFreq) for the
// first N = AnalyzerPointCount points the curve and the frequencies hold.
std::vector<graph::SurfacePoint> RobustCurvePoints(const std::vector<double>& curve, std::int32_t level,
                                                   std::int32_t perDiv, double h, double width);

// The key filter of the division boxes: digits, Backspace and Enter pass, any other key becomes 0.
void RobustKeyCaptureNumeric(int& keyAscii);
// The text holds digits only (and at least one).
bool RobustAscchk(const std::string& text);

// A value-per-division box's text checked: digits only are taken (above 200 as "200", 1 or less
// as "1"); an empty text or one with another character is refused (the last text comes back).
struct RobustDivisionCheck {
    bool accepted = false;
    std::string text;  // the text the box then holds
};
RobustDivisionCheck RobustCheckDivision(const std::string& text, const std::string& lastText);
// The division a box's text gives: its number within 1 .. 200; when the text holds none, that of
// `lastText`, else `current`.
std::int32_t RobustDivisionValue(const std::string& text, const std::string& lastText, std::int32_t current);

}  // namespace twr::tuning
