// The numerical side of the gain search run: the seven evaluation weights of the data folder,
// one pass's measurements stored point by point into the per-pass matrices of
// project::GainSearchData, and the evaluation after each pass that turns them into the mean maps
// (settling time, overshoot, evaluation value) and the in-position break map through the math
// library (add, copy, mult, gain_search). Every matrix is 403 Doubles in the library's layout,
// handed whole to the library's wrappers. GUI thread only.
#pragma once
#include <array>
#include <cstdint>

#include "project/gain_search_file.h"

namespace twr::tuning {

// 2 pi as the gain search converts with it.
inline constexpr double kGainTwoPi = 6.283185308;
// The unit of the reply of data number "14": 2 pi / 8192.
inline constexpr double kValue14Unit = kGainTwoPi / 8192;

// The sums over the passes, the weights and the library's work matrix (never filled or read).
struct GainEvaluationState {
    project::GainArray SettleSum{};
    project::GainArray OvershootSum{};
    project::GainArray EvalSum{};
    std::array<double, 7> EvalWeights{};
    project::GainArray EvalWork{};
};
extern GainEvaluationState gainEvaluationState;

inline project::GainArray& SettleSum = gainEvaluationState.SettleSum;
inline project::GainArray& OvershootSum = gainEvaluationState.OvershootSum;
inline project::GainArray& EvalSum = gainEvaluationState.EvalSum;
inline std::array<double, 7>& EvalWeights = gainEvaluationState.EvalWeights;
inline project::GainArray& EvalWork = gainEvaluationState.EvalWork;

// Reads the seven weights of app::DataFolder + "GainOmomi.dat" into EvalWeights: line n holds
// weight n, its leading number read with "." whatever the locale (a line without a number gives
// 0). A missing or unreadable file, or one of fewer than seven lines, raises the run-time error
// (53, 62, ...) for the caller to report, and EvalWeights keeps what it held.
void ReadEvalWeights();

// The five replies of one measured point, as the amplifier gives them.
struct GainPointReplies {
    std::int32_t value10 = 0;     // data number "10"
    std::int16_t settleMs = 0;    // "11": settling time, msec
    std::int16_t breakDigit = 0;  // "12": the in-position break digit (1: the signal broke)
    std::int16_t overshoot = 0;   // "13": overshoot, pulses
    std::int32_t value14 = 0;     // "14"
};

// Stores point k (0 to 400) of the pass at element 2 + k of PassSettle (reply / 1000, s),
// PassValue10 (as read), PassValue14 (x 2 pi / 8192), PassOvershoot (x 2 pi / R, rad) and
// PassInpBreak (the digit). R is the encoder's pulses per revolution. A point outside the arrays
// raises 9, an R of 0 raises 11.
void StoreGainPoint(int k, const GainPointReplies& replies, std::int32_t R);

// When Run is pressed: PassSettle, PassValue10, PassValue14, PassOvershoot and PassInpBreak all 0.
void ClearGainPassMatrices();
// When the drive loop starts, for an N x N search: the sums, the four maps, PassSettle,
// PassOvershoot and PassInpBreak all 0, then the headers of the per-pass and sum matrices that
// the evaluation adds (PassSettle, SettleSum, PassOvershoot, OvershootSum, PassInpBreak,
// EvalSum, PassValue10, PassValue14) := N, N. The maps take their headers from the library.
void ClearGainSearchMatrices(std::int16_t gridPoints);

// Evaluates pass p (from 1) after its last point, with the encoder's pulses per revolution R and
// the in-position range in rad: the sums take the pass, SettleMap (msec), OvershootMap (pulses)
// and EvalMap become the means over passes 1 to p, InpBreakMap marks each point that broke in a
// pass (a digit of exactly 1), and PassEval holds the pass's evaluation values. False at the
// first library status other than 0 or failed check (p below 1, R of 0, PassInpBreak without a
// positive header); the maps updated before it keep their new values. A missing library or
// entry raises its run-time error (53, 48, 453) for the caller to report.
bool EvaluateGainPass(int p, std::int32_t R, double inpRad);

void ResetGainEvaluation();

}  // namespace twr::tuning
