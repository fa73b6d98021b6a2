/*
 * Models the velocity loop from the measured analyzer response: the gains entered in the view and
 * the ticked filters are combined with it into a gain, phase and frequency curve.
 * ComputeVelocityLoop does this as a chain of kinemath calls and leaves the curve in the shared
 * VloopResp vectors before it asks the view to redraw. The other functions supply its inputs or
 * the dialog's: filter settings from the analyzer result texts, gains for a response level from
 * two table files, the low-pass corner and the captions. Unusable texts and tables are raised as
 * VbError, while library failures are shown as a message and returned as an outcome.
 */
#include "analyzer/velocity_loop.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <tuple>

#include "app/kinemath_binding.h"
#include "app/message_service.h"
#include "app/shared_tables.h"
#include "app/value_text.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/analyzer_result.h"

namespace twr::analyzer {

namespace {

constexpr double kPi = 3.141592654;

// A digit of a form text (counted from 1) as its number; a missing one or a character that is
// no digit is a type mismatch.
std::int32_t FormDigit(const std::string& form, std::size_t position) {
    // The length is checked before the index is used; position must be at least 1. For the form
    // "0120", position 2 gives 1 and position 3 gives 2.
    if (form.size() < position) vb::RaiseVbError(vb::VbErrTypeMismatch);
    const char c = form[position - 1];
    if (c < '0' || c > '9') vb::RaiseVbError(vb::VbErrTypeMismatch);
    return c - '0';
}

double NumberOf(const std::string& text) {
    if (!vb::IsNumeric(text)) vb::RaiseVbError(vb::VbErrTypeMismatch);
    return vb::CDbl(text);
}

// A number of a table file: read with "." whatever the locale, rounded half to even to 32 bits.
std::int32_t TableNumber(const std::string& field) {
    const std::string t = text::Trim(field);
    double value = 0;
    std::size_t used = 0;
    try {
        value = std::stod(t, &used);
    } catch (const std::exception&) {
        vb::RaiseVbError(vb::VbErrTypeMismatch);
    }
    // stod stops quietly at the first character it cannot use, so "12x" is caught by comparing the
    // used length. It also accepts "inf" and "nan", which the finite test turns away.
    if (t.empty() || used != t.size() || !std::isfinite(value)) vb::RaiseVbError(vb::VbErrTypeMismatch);
    const double r = std::nearbyint(value);  // the default rounding: halves to even
    // The range is tested while the value is still a double, because casting one outside 32 bits
    // is undefined.
    if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
        vb::RaiseVbError(vb::VbErrOverflow);
    return static_cast<std::int32_t>(r);
}

std::vector<std::string> TableLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) vb::RaiseVbError(vb::VbErrFileNotFound);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // The file is opened in binary mode, so the carriage return of a Windows line end is still
        // there.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A last line break closes the table; blank lines elsewhere are no entries.
        if (text::Trim(line).empty()) continue;
        lines.push_back(line);
    }
    return lines;
}

// A 32-bit product; beyond 32 bits the run-time overflow.
std::int32_t Product(std::int64_t a, std::int64_t b) {
    // Callers pass 32-bit factors, so the 64-bit product itself cannot overflow.
    const std::int64_t p = a * b;
    if (p < std::numeric_limits<std::int32_t>::min() || p > std::numeric_limits<std::int32_t>::max())
        vb::RaiseVbError(vb::VbErrOverflow);
    return static_cast<std::int32_t>(p);
}

double RowLimit(int row, int column) { return vb::CDbl(app::ParamListCell(app::TuningParamTable, row, column)); }

// One entry read, checked against its tuning-table row and written back in its format: false
// when empty (nothing reported) or refused ("0014", the entry selected).
enum class Entry { Empty, Refused, Taken };
// The caller gets the number as typed, not as rewritten: "12.34" with format "0.0" is shown as
// 12.3, but 12.34 goes into the computation.
Entry ReadEntry(VloopView& view, int entry, int row, const char* format, double& value) {
    const std::string t = view.EntryText(entry);
    if (t.empty()) return Entry::Empty;
    if (DblDataChk(t, RowLimit(row, 2), RowLimit(row, 3)) != 0) {
        app::ShowMessage("0014", "", app::kStyleExclamation, 0);
        view.SelectEntry(entry);
        return Entry::Refused;
    }
    value = vb::CDbl(t);
    view.SetEntryText(entry, vb::Format(value, format));
    return Entry::Taken;
}

}  // namespace

// Frequencies are whole texts, while the filter shapes are single digits picked out of form texts.
// An unreadable text raises an error before anything is returned, so no half-filled record gets
// out.
VloopFilters FiltersOfAnalyzerResult() {
    using tuning::AnalyzerParamText;
    VloopFilters f;
    f.fil1_freq = NumberOf(AnalyzerParamText[1]);
    f.fil1_a1 = FormDigit(AnalyzerParamText[2], 2);
    f.fil1_a2 = FormDigit(AnalyzerParamText[2], 3);
    f.fil2_freq = NumberOf(AnalyzerParamText[3]);
    f.fil2_a1 = FormDigit(AnalyzerParamText[4], 2);
    f.fil2_a2 = FormDigit(AnalyzerParamText[4], 3);
    f.lpf_freq = NumberOf(AnalyzerParamText[6]);
    f.lpf_flg = static_cast<std::int16_t>(FormDigit(AnalyzerParamText[7], 3));
    return f;
}

void ReadVloopGainTables(const std::string& folder, VloopGainTables& tables) {
    // Everything is read into a local record and moved over at the end, so an error in either file
    // leaves the caller's tables as they were.
    VloopGainTables read;
    for (const std::string& line : TableLines(folder + "svresptbl.dat")) read.SvRespTable.push_back(TableNumber(line));
    for (const std::string& line : TableLines(folder + "svgaintbl.dat")) {
        const std::vector<std::string> fields = text::Split(line, ",");
        // A line holds the SvGainVicTable value followed by eight SvGainVg2Table values. Both
        // tables grow together, so one row index serves both.
        if (fields.size() != 9) vb::RaiseVbError(vb::VbErrTypeMismatch);
        read.SvGainVicTable.push_back(TableNumber(fields[0]));
        std::array<std::int32_t, 8> row{};
        for (std::size_t k = 0; k < 8; ++k) row[k] = TableNumber(fields[k + 1]);
        read.SvGainVg2Table.push_back(row);
    }
    tables = std::move(read);
}

std::int16_t DblDataChk(const std::string& datastr, double mindata, double maxdata) {
    // Results: 0 within the limits, 1 below, 2 above, 3 not a number. The limits themselves are
    // allowed: with 1 to 10, the text "10" gives 0 and "11" gives 2. The length is capped because
    // it is passed as a 16-bit number.
    if (app::HasNonDecimalChar(datastr, static_cast<std::int16_t>(std::min<std::size_t>(datastr.size(), 32767))) != 0 ||
        !vb::IsNumeric(datastr))
        return 3;
    const double value = vb::CDbl(datastr);
    if (value < mindata) return 1;
    if (value > maxdata) return 2;
    return 0;
}

double DefaultLoadInertiaRatio(double motorInertia, double inertia) {
    // Example: a motorInertia of 20000 gives jm 2; an inertia of 7 is then 3.5 times jm, and less
    // the motor's own share the ratio is 2.5. An inertia of 1 would give -0.5 and is returned as
    // 0. A zero motor inertia returns 0 before the division.
    const double jm = motorInertia / 10000;
    if (jm == 0) return 0;
    const double gd2 = vb::Round(inertia / jm, 1) - 1;
    return gd2 < 0 ? 0 : gd2;
}

LevelGains GainsOfLevel(const VloopGainTables& tables, std::int16_t level, double gd2, double vg2Min, double vg2Max,
                        double vicMin, double vicMax) {
    // The table row grows with the logarithm of 1 + gd2: a gd2 of 0 gives row 0, and 9 gives 63.5,
    // rounded to row 64. A gd2 of -1 or less has no finite logarithm and ends as an overflow.
    const double rowValue = 63.5 * std::log(1 + gd2) / std::log(10.0);
    if (!std::isfinite(rowValue)) vb::RaiseVbError(vb::VbErrOverflow);
    const std::int16_t j = vb::CInt(vb::Format(rowValue, "0"));
    // Four neighbouring levels share a column: 1 to 4 use column 0, 29 to 32 use column 7. Level 0
    // would also divide to column 0, but the SvRespTable lookup rejects it.
    const int k = (level - 1) / 4;
    const auto at = [](const auto& table, int i) -> const auto& {
        if (i < 0 || static_cast<std::size_t>(i) >= table.size()) vb::RaiseVbError(vb::VbErrSubscript);
        return table[static_cast<std::size_t>(i)];
    };
    const std::int32_t r = at(tables.SvRespTable, level - 1);
    const auto& vg2Row = at(tables.SvGainVg2Table, j);
    if (k < 0 || k > 7) vb::RaiseVbError(vb::VbErrSubscript);
    // An integer division that drops the fraction before the result becomes a double: 410000 /
    // 2048 gives 200.
    double vg2 = static_cast<std::int32_t>(Product(r, vg2Row[static_cast<std::size_t>(k)]) / 2048);
    const std::int32_t g = Product(r, at(tables.SvGainVicTable, j)) / 65536;
    const std::int32_t eightG = Product(8, g);
    // A small product makes g zero, and the integer division below must not be reached with it.
    if (eightG == 0) vb::RaiseVbError(vb::VbErrDivisionByZero);
    // Dividing in whole numbers first cuts the result to tenths: g = 30 gives 100000 / 240 = 416,
    // so 41.6.
    double vic = static_cast<double>(100000 / eightG) / 10;
    switch (DblDataChk(vb::CStr(vg2), vg2Min, vg2Max)) {
    // vg2 is returned as a whole number, so its limits are rounded too; vic takes its limits
    // unchanged.
    case 1: vg2 = vb::Round(vg2Min); break;
    case 2: vg2 = vb::Round(vg2Max); break;
    default: break;
    }
    switch (DblDataChk(vb::CStr(vic), vicMin, vicMax)) {
    case 1: vic = vicMin; break;
    case 2: vic = vicMax; break;
    default: break;
    }
    return {static_cast<std::int32_t>(vg2), vic};
}

VloopLowPass LowPassOfLoop(const VloopFilters& filters, double vg2, double gd2) {
    // A non-zero flag means that the stored frequency is used, and the flag itself is handed on as
    // the mode.
    if (filters.lpf_flg != 0) return {filters.lpf_freq, filters.lpf_flg};
    // Example: vg2 1000 with gd2 1 gives 5000 and mode 0; with gd2 4 it gives 2000, which is
    // raised to 3141 with mode 1. From 1 + gd2 = 10 upwards, vg2 is used undivided.
    double w = 1 + gd2 >= 10 ? vg2 : vg2 * 10 / (1 + gd2);
    std::int32_t mode = 0;
    if (w < 3141) {
        w = 3141;
        mode = 1;
    } else if (w > 18000) {
        w = 18000;
        mode = 1;
    }
    return {w, mode};
}

VloopFilterCaptions FilterDialogCaptions(const std::vector<std::string>& texts, const std::string& languageCode) {
    // A text list that is too short gives empty captions instead of an access past its end.
    const auto text = [&texts](std::size_t n) { return n < texts.size() ? texts[n] : std::string(); };
    const auto S = [](int row) { return app::ParamListCell(app::TuningParamTable, row, 5); };
    const auto A = [](int row) { return app::ParamListCell(app::TuningParamTable, row, 6); };
    const std::string sep = languageCode == "JP" ? "," : "\r\n";
    // Builds the text followed by columns 5 and 6 of the row: "F" with cells "P" and "Name"
    // becomes "F(P:Name)".
    const auto part = [&](std::size_t n, int row) { return text(n) + "(" + S(row) + ":" + A(row) + ")"; };
    VloopFilterCaptions c;
    c.check1 = part(2, 9) + sep + part(3, 26);
    c.check2 = part(7, 10) + sep + part(8, 27);
    c.check3 = text(15) + "(" + S(11) + ":" + A(11) + "," + S(28) + ":" + A(28) + ")";
    // The second and third labels of each filter quote the same table row.
    const int rows1[3] = {9, 26, 26}, rows2[3] = {10, 27, 27};
    for (std::size_t i = 0; i < 3; ++i) {
        c.label2[i] = text(4 + i) + "(" + S(rows1[i]) + ")";
        c.label3[i] = text(9 + i) + "(" + S(rows2[i]) + ")";
    }
    return c;
}

VloopOutcome ComputeVelocityLoop(VloopView& view, const VloopFilters& filters) {
    namespace km = kinemath;
    using namespace tuning;
    const double T = kVloopSamplePeriod;
    const long n = AnalyzerPointCount;
    // The library's arrays carry a two-slot header before their data, so each vector is longer
    // than the number of points.
    const std::size_t vec = static_cast<std::size_t>(n) + 3;
    // Cleared before the entries are read, so an empty or refused entry leaves zeros behind, not
    // the previous curve.
    VloopRespGain.assign(vec, 0.0);
    VloopRespPhase.assign(vec, 0.0);
    VloopRespFreq.assign(vec, 0.0);
    std::vector<double> vg(vec), vp(vec), vf(vec), fg(vec), fp(vec), ff(vec), og(vec), op(vec), of(vec);
    std::vector<double> bode(3 * static_cast<std::size_t>(n) + 3);
    std::vector<double> runNum(16), runDen(16), filNum(16), filDen(16), prod1(16), prod2(16);
    std::vector<double> gmPair(4), pmPair(4);
    const double jm = AnalyzerMotorInertia / 10000;

    double vg2 = 0, vic = 0;
    for (auto [entry, row, format, value] : {std::tuple{1, 6, "0", &vg2}, std::tuple{2, 7, "0.0", &vic}}) {
        switch (ReadEntry(view, entry, row, format, *value)) {
        case Entry::Empty: return VloopOutcome::Stopped;
        case Entry::Refused: return VloopOutcome::EntryRefused;
        case Entry::Taken: break;
        }
    }
    std::int32_t status = 0;
    // Keeps the status for the message. The calls are joined with ||, so the chain stops at the
    // first failure and its status is not overwritten.
    const auto failed = [&status](std::int32_t s) {
        status = s;
        return s != 0;
    };
    const auto libraryFailure = [&] {
        // A failing call may come after the curve was partly or fully written, so it is zeroed
        // again.
        VloopRespGain.assign(vec, 0.0);
        VloopRespPhase.assign(vec, 0.0);
        VloopRespFreq.assign(vec, 0.0);
        app::ShowMessage("9745", vb::CStr(status), app::kStyleExclamation, 0);
        return VloopOutcome::LibraryFailed;
    };
    if (failed(km::voloop(vg, vp, vf, AnalyzerGain, AnalyzerPhase, AnalyzerFreq, vg2, vic, jm, T)))
        return libraryFailure();
    runNum.assign(16, 0.0);
    runDen.assign(16, 0.0);
    // Slot 1 holds the number of coefficients and the coefficients start at slot 2, so this is the
    // transfer function 1 / 1. With no filter ticked it stays that way and the later steps need no
    // special case.
    runNum[0] = runNum[1] = runNum[2] = 1;
    runDen[0] = runDen[1] = runDen[2] = 1;
    // One section into the running transfer function.
    const auto chain = [&] {
        // The products go into separate buffers, and the running function is replaced only after
        // both multiplications succeeded.
        return failed(km::conv(prod1, runNum, filNum)) || failed(km::conv(prod2, runDen, filDen)) ||
               failed(km::copy(runNum, prod1)) || failed(km::copy(runDen, prod2));
    };
    if (view.SwitchTicked(2) &&
        (failed(km::filNH(filNum, filDen, filters.fil1_freq, filters.fil1_a1, filters.fil1_a2, T)) || chain()))
        return libraryFailure();
    if (view.SwitchTicked(3) &&
        (failed(km::filNH(filNum, filDen, filters.fil2_freq, filters.fil2_a1, filters.fil2_a2, T)) || chain()))
        return libraryFailure();
    // The third entry is read only when this switch is ticked; otherwise an empty or invalid one
    // does not hold up the computation.
    if (view.SwitchTicked(4)) {
        double gd2 = 0;
        switch (ReadEntry(view, 3, 8, "0.0", gd2)) {
        case Entry::Empty: return VloopOutcome::Stopped;
        case Entry::Refused: return VloopOutcome::EntryRefused;
        case Entry::Taken: break;
        }
        const VloopLowPass lp = LowPassOfLoop(filters, vg2, gd2);
        if (failed(km::filLPF(filNum, filDen, lp.w, vg2, gd2, T, lp.mode)) || chain()) return libraryFailure();
    }
    // The filters are evaluated at vf, the frequencies of the loop response, so that the two
    // curves can be combined point by point. divide_freq then splits the packed result into its
    // three vectors.
    if (failed(km::dbode2(bode, runNum, runDen, vf, T)) || failed(km::divide_freq(bode, fg, fp, ff)))
        return libraryFailure();
    if (failed(km::FreqRespSerialSynthesis(VloopRespGain, VloopRespPhase, VloopRespFreq, vg, vp, vf, fg, fp, ff)))
        return libraryFailure();
    // The margins must be taken here, while the vectors hold the open loop; on page 1 they are
    // overwritten below.
    if (failed(km::margin2(gmPair, pmPair, VloopRespGain, VloopRespPhase, VloopRespFreq))) return libraryFailure();
    // Slot 2 of each pair is an angular frequency, divided by 2 pi for display; slot 3 is the
    // margin itself.
    const double values[4] = {pmPair[2] / (2 * kPi), pmPair[3], gmPair[2] / (2 * kPi), gmPair[3]};
    for (int i = 0; i < 4; ++i) {
        const double v = values[i];
        // Only the two margins can set the flag, and the sign is taken before rounding, so -0.04
        // sets it even though one decimal shows no more than zero.
        view.SetMargin(i, vb::Format(v, "#0.0"), (i == 1 || i == 3) && v < 0);
    }
    if (view.Page() == 1) {
        // The open loop is copied out first because the closed-loop call writes its result into
        // the same three vectors.
        if (failed(km::copy(og, VloopRespGain)) || failed(km::copy(op, VloopRespPhase)) ||
            failed(km::copy(of, VloopRespFreq)))
            return libraryFailure();
        // z^-1 with the highest power first: (0 z + 1) / (1 z + 0).
        filNum.assign(16, 0.0);
        filDen.assign(16, 0.0);
        filNum[0] = 1, filNum[1] = 2, filNum[2] = 0, filNum[3] = 1;
        filDen[0] = 1, filDen[1] = 2, filDen[2] = 1, filDen[3] = 0;
        // The feedback path is a delay of one sample. Its response reuses bode, fg, fp and ff, as
        // the filter response in them is already part of the open loop.
        if (failed(km::dbode2(bode, filNum, filDen, vf, T)) || failed(km::divide_freq(bode, fg, fp, ff)) ||
            failed(km::FreqRespFBSynthesis(VloopRespGain, VloopRespPhase, VloopRespFreq, og, op, of, fg, fp, ff, -1)))
            return libraryFailure();
    }
    view.Redraw();
    return VloopOutcome::Drawn;
}

}  // namespace twr::analyzer
