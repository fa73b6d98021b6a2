/*
 * Turns the amplifier's gains into a speed-gain multiplier, a bandwidth, filter constants and the
 * hexadecimal words for the amplifier. robust_call passes the mode to Compute, which takes kvg and
 * WL from an analyzer file through FromAnalyzerFile or from the view's texts, then fills
 * RobustResult and the view. The start gains in RobustResult must be set beforehand. Conversion,
 * division and overflow errors travel as VbError and are reported in robust_call.
 */
#include "tuning/robust_compensation.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/kinemath_binding.h"
#include "app/message_service.h"
#include "app/startup.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/analyzer_result.h"
#include "tuning/hgf_file.h"

namespace twr::tuning {

RobustResultRecord RobustResult;

void ResetRobustResult() { RobustResult = {}; }

namespace {

// Work lists of the optimisation: points 0..500, and the filter constants' output list.
constexpr std::size_t kRobustListSize = 501;
constexpr std::size_t kFilterOutputSize = 6;
// The slowest WL the compensation takes (rad/s).
constexpr double kRobustWlMin = 50;

// The low-pass value for the optimisation: VG2 itself for a heavy load, else VG2 x 10 / (r + 1).
double LowPassFor(double r) {
    // Both forms meet at r = 9, so the value has no jump there: with VG2 = 100, r = 4 gives 200
    // and r = 9 gives 100.
    const double vg2 = RobustResult.robust_vg2_start;
    return r >= 9 ? vg2 : vg2 * 10 / (r + 1);
}

// From the analyzer file in the view's path: kvg and WL out, wlpf. False when the computation
// stops here (its message shown, nothing changed).
bool FromAnalyzerFile(RobustComputationView& view, double& kvg, double& wl, double& wlpf) {
    auto& r = RobustResult;
    const std::string path = view.FilePath();
    if (path.empty()) {
        app::ShowMessage("9731", "", app::kStyleOk, 0);
        return false;
    }
    if (!robustFlChk(path)) {
        app::ShowMessage("9732", "", app::kStyleOk, 0);
        return false;
    }
    app::SelectedFilePath = path;
    // A file the reader refuses has shown its message; the analyzer result then is another
    // machine's or none, so nothing is computed from it.
    if (!LoadHgfForRobust()) return false;
    const double j = AnalyzerMotorInertia / 10000;
    if (j == 0) throw vb::VbError(vb::VbErrDivisionByZero);
    const double ratio = AnalyzerInertia / j;
    wlpf = LowPassFor(ratio);
    std::vector<double> gain(kRobustListSize, 0.0), phase(kRobustListSize, 0.0), freq(kRobustListSize, 0.0);
    const double pointsHeld = AnalyzerGain[1];
    const long points = pointsHeld > 0 ? static_cast<long>(std::min<double>(pointsHeld, kAnalyzerPoints)) : 0;
    for (long i = 0; i < points; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // The work lists start at 0, while the analyzer's vectors hold their values from element
        // 2.
        gain[at] = AnalyzerGain[at + 2];
        phase[at] = AnalyzerPhase[at + 2];
        freq[at] = AnalyzerFreq[at + 2];
    }
    r.dKm = vb::CDbl(view.RdKrText()) / 50;
    // A refused call writes nothing: the zeros then stand as its results.
    kvg = 0;
    wl = 0;
    kinemath::NijiOptParam(gain, phase, freq, vb::CLng(AnalyzerFreq[1]), r.robust_PG2_start, r.robust_vg2_start,
                           r.robust_VIC_start, j, r.dKm, kvg, wl, wlpf);
    // Only the boxes get the cut values, 2.37 showing as 2.3; kvg and wl reach Compute uncut. Mode
    // 2 run on these boxes can thus give slightly different constants.
    view.SetKvgText(vb::Format(vb::Int(kvg * 10) / 10, "#0.0"));
    view.SetWlText(vb::CStr(vb::Int(wl)));
    r.robust_VG2 = r.robust_vg2_start;
    r.robust_VIC = r.robust_VIC_start;
    return true;
}

void Compute(int mode, RobustComputationView& view) {
    auto& r = RobustResult;
    double kvg = 0, wl = 0, wlpf = 0;
    if (mode == 0) {
        if (!FromAnalyzerFile(view, kvg, wl, wlpf)) return;
    } else {
        r.robust_VG2 = r.robust_vg2_start;
        r.robust_VIC = r.robust_VIC_start;
        const double ratio = r.robust_GD2_start;
        wlpf = LowPassFor(ratio);
        kvg = vb::CDbl(view.KvgText());
        if (mode == 1) {
            // VG2 = 100, kvg = 2 and a ratio of 3 give 141.42; the box shows 141 while filt_param
            // gets the full value.
            wl = 2 * std::sqrt(2.0) * r.robust_VG2 * kvg / (ratio + 1);
            // Within what the WL box and the filter constants take.
            wl = std::clamp(wl, kRobustWlMin, kRobustWlMax);
            view.SetWlText(vb::CStr(vb::Int(wl)));
        } else {
            wl = vb::CDbl(view.WlText());
        }
    }
    // A refused optimisation leaves zeros too. The constants are then cleared without calling
    // filt_param, and robust_wlpf keeps its earlier value.
    if (kvg == 0 || wl == 0) {
        r.robust_K1 = r.robust_F1 = r.robust_F2 = r.robust_H1 = r.robust_H2 = 0;
        r.robust_kgv = 0;
        r.robust_WL = 0;
    } else {
        std::vector<double> out(kFilterOutputSize, 0.0);
        kinemath::filt_param(kvg, wl, out);
        r.robust_K1 = out[0];
        r.robust_F1 = out[1];
        r.robust_F2 = out[2];
        r.robust_H1 = out[3];
        r.robust_H2 = out[4];
        r.robust_kgv = kvg;
        r.robust_WL = wl;
        r.robust_wlpf = wlpf;
    }
    view.SetVg2Caption(vb::CStr(r.robust_VG2));
    view.SetCompensatedVg2Caption(vb::CStr(vb::Int(r.robust_VG2 * r.robust_kgv)));
    // Cut to one decimal: VIC = 33.7 with kvg = 2 gives 16.8. At kvg 0 the division is skipped and
    // the earlier text stays.
    if (r.robust_kgv != 0) r.robust_para_VIC = vb::CStr(vb::Int(r.robust_VIC * 10 / r.robust_kgv) / 10);
    r.robust_para_H1 = RobustHexWord(r.robust_H1);
    r.robust_para_H2 = RobustHexWord(r.robust_H2);
    r.robust_para_F1 = RobustHexWord(r.robust_F1);
    r.robust_para_F2 = RobustHexWord(r.robust_F2);
    r.robust_para_K1 = RobustHexWord(r.robust_K1);
    // The word counts sixteenths, rounded down: 2.3 x 16 = 36.8 becomes 36, "0024", which stands
    // for 2.25.
    r.robust_para_kvg = RobustHexWord(r.robust_kgv * 16);
    r.robust_para_WL = RobustHexWord(r.robust_WL);
    // An error above leaves by exception, so the buttons are enabled only once all words are
    // formed.
    if (app::IsOnline) view.EnableResultButtons();
}

}  // namespace

void robust_call(int mode, RobustComputationView& view) {
    if (!view.GainsRead()) return;
    try {
        Compute(mode, view);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

bool robustFlChk(const std::string& path) {
    std::error_code ec;
    // Some platforms let a stream open a directory, so that is ruled out first; ec keeps a failed
    // query from throwing.
    if (std::filesystem::is_directory(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return false;
    in.close();
    return !in.fail();
}

std::string RobustHexWord(double value) {
    // Int rounds down, so -0.5 becomes -1 and "FFFF"; 70000 keeps only its low 16 bits, "1170".
    // The negated range test also refuses NaN.
    const double whole = vb::Int(value);
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) throw vb::VbError(vb::VbErrOverflow);
    const auto word =
        static_cast<std::uint16_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(whole)) & 0xFFFFU);
    std::string hex = vb::Hex(word);
    return std::string(4 - std::min<std::size_t>(4, hex.size()), '0') + hex;
}

std::int16_t RobustSignedWord(const std::string& hex) {
    // One to four digits are taken, so value stays within 65535 and the final cast only
    // reinterprets the sign: "FF" is 255, "8000" is -32768.
    if (hex.empty() || hex.size() > 4) throw vb::VbError(vb::VbErrTypeMismatch);
    std::uint32_t value = 0;
    for (char c : hex) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0) throw vb::VbError(vb::VbErrTypeMismatch);
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

}  // namespace twr::tuning
