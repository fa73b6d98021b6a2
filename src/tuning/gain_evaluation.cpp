#include "tuning/gain_evaluation.h"

#include <cmath>

#include "app/app_state.h"
#include "app/kinemath_binding.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::tuning {

GainEvaluationState gainEvaluationState;

void ResetGainEvaluation() { gainEvaluationState = {}; }

namespace {

using project::GainArray;
using project::GainSearchData;

// rows x columns of a matrix header, rounded to a whole number; -1 when it does not fit the
// 401 values of the arrays.
long ValuesOf(const GainArray& m) {
    const double n = std::round(m[0] * m[1]);
    return n >= 0 && n <= project::kGainMatrixMaxValues ? static_cast<long>(n) : -1;
}

// One sum step of the evaluation: sum := sum + pass (through the work matrix), map := sum / p.
bool Accumulate(GainArray& sum, const GainArray& pass, GainArray& map, const std::array<double, 3>& scale) {
    GainArray work{};
    if (kinemath::add(work, sum, pass) != KINEMATH_OK) return false;
    if (kinemath::copy(sum, work) != KINEMATH_OK) return false;
    return kinemath::mult(map, sum, scale) == KINEMATH_OK;
}

}  // namespace

void ReadEvalWeights() {
    int file = 0;
    try {
        file = vb::FreeFile();
        vb::Open(app::DataFolder + "GainOmomi.dat", vb::OpenMode::Input, file);
        std::array<double, 7> weights{};
        for (double& w : weights) w = vb::Val(vb::LineInput(file));
        vb::Close(file);
        EvalWeights = weights;
    } catch (const vb::VbError&) {
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        throw;
    }
}

void StoreGainPoint(int k, const GainPointReplies& replies, std::int32_t R) {
    if (k < 0 || k >= project::kGainMatrixMaxValues) vb::RaiseVbError(vb::VbErrSubscript);
    if (R == 0) vb::RaiseVbError(vb::VbErrDivisionByZero);
    const auto e = static_cast<std::size_t>(2 + k);
    auto& d = GainSearchData;
    d.PassSettle[e] = replies.settleMs / 1000.0;
    d.PassValue10[e] = replies.value10;
    d.PassValue14[e] = replies.value14 * kValue14Unit;
    d.PassOvershoot[e] = replies.overshoot * kGainTwoPi / R;
    d.PassInpBreak[e] = replies.breakDigit;
}

void ClearGainPassMatrices() {
    auto& d = GainSearchData;
    for (GainArray* m : {&d.PassSettle, &d.PassValue10, &d.PassValue14, &d.PassOvershoot, &d.PassInpBreak}) m->fill(0);
}

void ClearGainSearchMatrices(std::int16_t gridPoints) {
    auto& d = GainSearchData;
    for (GainArray* m : {&SettleSum, &OvershootSum, &EvalSum, &d.SettleMap, &d.OvershootMap, &d.EvalMap, &d.InpBreakMap,
                         &d.PassSettle, &d.PassOvershoot, &d.PassInpBreak})
        m->fill(0);
    for (GainArray* m : {&d.PassSettle, &SettleSum, &d.PassOvershoot, &OvershootSum, &d.PassInpBreak, &EvalSum,
                         &d.PassValue10, &d.PassValue14}) {
        (*m)[0] = gridPoints;
        (*m)[1] = gridPoints;
    }
}

bool EvaluateGainPass(int p, std::int32_t R, double inpRad) {
    if (p < 1 || R == 0) return false;
    auto& d = GainSearchData;
    // The pass scale: the 1 x 1 matrix 1/p.
    const std::array<double, 3> scale = {1, 1, 1.0 / p};

    // Settling time: the mean back in msec.
    if (!Accumulate(SettleSum, d.PassSettle, d.SettleMap, scale)) return false;
    const long n = ValuesOf(d.SettleMap);
    if (n < 0) return false;
    for (long i = 0; i < n; ++i) d.SettleMap[static_cast<std::size_t>(2 + i)] *= 1000;

    // Overshoot: the mean back in pulses.
    if (!Accumulate(OvershootSum, d.PassOvershoot, d.OvershootMap, scale)) return false;
    const double pulse = kGainTwoPi / R;
    for (long i = 0; i < n; ++i) d.OvershootMap[static_cast<std::size_t>(2 + i)] /= pulse;

    // In-position break: marked where a pass broke (a digit of exactly 1).
    if (!(d.PassInpBreak[0] > 0) || !(d.PassInpBreak[1] > 0)) return false;
    const long m = ValuesOf(d.PassInpBreak);
    if (m < 0) return false;
    d.InpBreakMap[0] = d.PassInpBreak[0];
    d.InpBreakMap[1] = d.PassInpBreak[1];
    for (long i = 0; i < m; ++i) {
        const auto e = static_cast<std::size_t>(2 + i);
        if (d.InpBreakMap[e] == 1.0 || d.PassInpBreak[e] == 1.0) d.InpBreakMap[e] = 1.0;
    }

    // The evaluation of the pass's points, then its mean.
    if (kinemath::gain_search(EvalWork, d.PassEval, d.PassSettle, d.PassValue10, d.PassValue14, d.PassOvershoot,
                              d.PassInpBreak, EvalWeights, inpRad) != KINEMATH_OK)
        return false;
    return Accumulate(EvalSum, d.PassEval, d.EvalMap, scale);
}

}  // namespace twr::tuning
