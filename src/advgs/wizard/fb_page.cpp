/*
 * Runs the F/B tuning page: preparing its record, checking grid entries, tuning, drawing the
 * curves and placing the cursor. FbTuneHea in the wizard state is the record being worked on,
 * while the caller owns the machine data and loop responses that RunFbTuning is given and
 * PlotFBResult draws. PrepareFbTunePage gives the display list a single entry, and SetFBCombo
 * gives it six after a tuning run; an edit takes more than one entry as the sign that results must
 * be recomputed. Failures inside FbCatching end in a message and false.
 */
#include "advgs/wizard/fb_page.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "advgs/records/hea_init.h"
#include "advgs/records/search_values.h"
#include "advgs/records/value_ranges.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace fb_page_detail {

// The grid's value column.
constexpr int kFbValueColumn = 3;

// Identifiers of the rows this page edits that are no parameter of the tables.
constexpr std::int32_t kFbLevelId = 10;
constexpr std::int32_t kFbGainMarginId = 11;
constexpr std::int32_t kFbPhaseMarginId = 12;
constexpr std::int32_t kFbOvershootId = 14;
constexpr std::int32_t kFbInPositionId = 15;

// The parameter rows: identifier, abbreviation, how its value is shown ("" a hexadecimal word).
struct FbParamItem {
    // Ties a grid row to its entry here: it is compared with the row data the view returns.
    std::int32_t id;
    const char* abbrev;
    const char* format;
};
// An editable parameter needs its entry here: FbEditable refuses identifiers found neither here
// nor among the constants above, and the test for changes in FbTuneValidateEdit walks this same
// table.
constexpr FbParamItem kFbParamItems[] = {
    {16, "GD2", "#0.0"}, {17, "PG1", "0"}, {18, "PG2", "0"},     {19, "VG2", "0"},     {20, "VIC", "#0.0"},
    {21, "FILT", ""},    {22, "VRFT", ""}, {23, "NH1", "0"},     {24, "NHQ1", ""},     {25, "NH2", "0"},
    {26, "NHQ2", ""},    {27, "LPF", "0"}, {28, "VRF1", "#0.0"}, {29, "VRF2", "#0.0"}, {30, "VFBF", ""},
};

const FbParamItem* FbParamItemOf(std::int32_t id) {
    for (const FbParamItem& item : kFbParamItems)
        if (item.id == id) return &item;
    return nullptr;
}

bool FbEditable(std::int32_t id) {
    return id == kFbLevelId || id == kFbGainMarginId || id == kFbPhaseMarginId || id == kFbOvershootId ||
           id == kFbInPositionId || FbParamItemOf(id) != nullptr;
}

// The row starts out default-made, so the text is empty if the lookup fills nothing in.
std::string FbRowValueOf(const HeaData& record, const char* abbrev) {
    HeaParamRow row;
    GetHeaParam(row, record, abbrev);
    return row.Value;
}

// A hexadecimal entry as four upper-case digits.
std::string FbWordText(const std::string& text) {
    // " 1f" becomes "001F"; a text longer than four characters keeps its length. The cast to
    // unsigned char is needed because toupper is undefined for negative character values.
    std::string t = text::Trim(text);
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (t.size() < 4) t.insert(0, 4 - t.size(), '0');
    return t;
}

// The three lists of one position's curve set for the display entry.
struct FbCurveSet {
    const std::vector<double>* freq;
    const std::vector<double>* gain;
    const std::vector<double>* phase;
};
// Returns pointers into the caller's lists, so the result must be used before those lists change.
// A position outside them throws out_of_range from at(), and an unknown display entry throws the
// subscript error; FbCatching in PlotFBResult reports both with the same text.
FbCurveSet FbCurveSetOf(int entry, std::size_t position, const std::vector<HeaMachineData>& machines,
                        const std::vector<FbLoopResponse>& loopResponses) {
    if (entry == kFbDisplayMeasured || entry == kFbDisplayModel) {
        const HeaMachineData& m = machines.at(position);
        if (entry == kFbDisplayMeasured) return {&m.Freq, &m.Gain, &m.Phase};
        return {&m.ModelFreq, &m.ModelGain, &m.ModelPhase};
    }
    const FbLoopResponse& r = loopResponses.at(position);
    switch (entry) {
    case 1: return {&r.Freq1, &r.Gain1, &r.Phase1};
    case 2: return {&r.Freq2, &r.Gain2, &r.Phase2};
    case 3: return {&r.Freq3, &r.Gain3, &r.Phase3};
    case 4: return {&r.Freq4, &r.Gain4, &r.Phase4};
    default: throw vb::VbError(vb::VbErrSubscript);
    }
}

std::vector<double> FbInHz(const std::vector<double>& w) {
    // A new list is built, so the stored frequencies keep their own unit.
    std::vector<double> hz(w.size());
    for (std::size_t j = 0; j < w.size(); ++j) hz[j] = w[j] / kFbRadPerHz;
    return hz;
}

// Runs the step and passes its result on. A VbError or an out_of_range, such as at() throws, is
// shown and becomes false; other exceptions travel on to the caller, so steps may use at() as
// their range check.
template <typename F>
bool FbCatching(F&& step) {
    try {
        return step();
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
    } catch (const std::out_of_range&) {
        ShowFailure(vb::VbError(vb::VbErrSubscript).description);
    }
    return false;
}

}  // namespace fb_page_detail

using namespace fb_page_detail;

bool PlotFBResult(const WizardState& s, const std::vector<HeaMachineData>& machines,
                  const std::vector<FbLoopResponse>& loopResponses, FbTunePageView& view) {
    // Nothing to draw yet is no failure, so true does not prove that curves were drawn.
    if (!s.WindowReady) return true;
    return FbCatching([&] {
        const int pos = view.ChosenPosition();
        const int n = s.FbTuneHea.PositionCount;
        const int entry = view.ChosenDisplay();
        view.ClearChartSeries(kFbGainChart);
        view.ClearChartSeries(kFbPhaseChart);
        // Position and series are separate arguments because the chosen position is drawn twice,
        // under two series numbers.
        auto draw = [&](int position, int series) {
            const FbCurveSet set = FbCurveSetOf(entry, static_cast<std::size_t>(position), machines, loopResponses);
            const std::vector<double> hz = FbInHz(*set.freq);
            const std::int32_t colour = position == pos ? kFbChosenColour : kFbCurveColour;
            view.PlotCurve(kFbGainChart, series, hz, *set.gain, colour);
            view.PlotCurve(kFbPhaseChart, series, hz, *set.phase, colour);
        };
        // Series i must hold position i: FbCursorClick reads the chosen position's points by using
        // its number as the series number.
        for (int i = 0; i < n; ++i) draw(i, i);
        // The chosen position once more, so that its curves lie on top.
        if (pos >= 0 && pos < n) draw(pos, n);
        // Done after the last curve, so that the scaling takes in all of them.
        view.AutoScaleChart(kFbGainChart);
        view.AutoScaleChart(kFbPhaseChart);
        return true;
    });
}

void FbTuneBeforeEdit(const WizardState& s, FbTunePageView& view, int row, int col, bool& cancel) {
    // Switched off before the checks, so that a refused cell leaves it off; only an editable row
    // switches it on again at the end.
    view.SetTypedEntryStyle(false);
    if (col != kFbValueColumn || view.IsGroupRow(row)) {
        cancel = true;
        return;
    }
    // Clears the choices a level row may have left behind, which would otherwise be offered in
    // this cell as well.
    view.SetComboList("");
    const std::int32_t id = view.RowData(row);
    if (!FbEditable(id)) {
        cancel = true;
        return;
    }
    // The order of the two choices matters: FbTuneValidateEdit reads index 0 as the first margin
    // preset and index 1 as the second.
    if (id == kFbLevelId) view.SetComboList(s.WizardText[133] + "|" + s.WizardText[134]);
    view.SetTypedEntryStyle(true);
}

// Works in three stages: the entry is checked on a copy, the user may be asked about discarding
// later results, and then the copy replaces the record. An empty, refused or failed entry sets
// cancel. A declined question does not; it puts the cell's present text back into the editor.
void FbTuneValidateEdit(WizardState& s, WizardPageView& pages, FbTunePageView& view,
                        std::vector<HeaMachineData>& machines, std::vector<FbLoopResponse>& loopResponses, int row,
                        int col, bool& cancel) {
    const std::string typed = view.EditText();
    if (typed.empty()) {
        cancel = true;
        return;
    }
    const std::int32_t id = view.RowData(row);
    // The entry is checked and formatted on a copy of the record first: a refused or unchanged
    // entry never asks to discard the later results.
    HeaData edited = s.FbTuneHea;
    std::string shown = typed;
    bool refused = false;
    const bool checked = FbCatching([&] {
        // The formatted text goes both into the field and onto the screen, so the record holds
        // what the user sees: with the format "0.0" an entry of 12 is kept as 12.0. A refused
        // value leaves both untouched.
        auto rangeChecked = [&](std::string& field, const std::string& range, const char* format) {
            std::string v = typed;
            if (!CheckValueRange(range, v)) {
                refused = true;
                return;
            }
            shown = vb::Format(vb::CDbl(v), format);
            field = shown;
        };
        switch (id) {
        case kFbLevelId:
            // Any other index, such as -1 for no choice, leaves both margins alone, and the entry
            // then counts as unchanged.
            if (view.ComboIndex() == 0) {
                edited.Margins.GainMargin.Value = MarginPresetGain1;
                edited.Margins.PhaseMargin.Value = MarginPresetPhase1;
            } else if (view.ComboIndex() == 1) {
                edited.Margins.GainMargin.Value = MarginPresetGain2;
                edited.Margins.PhaseMargin.Value = MarginPresetPhase2;
            }
            break;
        case kFbGainMarginId:
            rangeChecked(edited.Margins.GainMargin.Value, edited.Margins.GainMargin.Range, "0.0");
            break;
        case kFbPhaseMarginId:
            rangeChecked(edited.Margins.PhaseMargin.Value, edited.Margins.PhaseMargin.Range, "0.0");
            break;
        case kFbOvershootId: rangeChecked(edited.Target.Overshoot, edited.Target.OvershootRange, "0"); break;
        case kFbInPositionId: rangeChecked(edited.Target.InPosition.Value, edited.Target.InPosition.Range, "0"); break;
        default: {
            const FbParamItem* item = FbParamItemOf(id);
            if (!item) {
                refused = true;
                break;
            }
            // An empty format in the table marks a hexadecimal word, which must not reach the
            // number conversion below.
            const bool word = *item->format == '\0';
            if (word && !IsCleanValueText(text::Trim(typed))) {
                refused = true;
                break;
            }
            // Words are padded before the check, so "1f" is checked and handed to the record as
            // "001F".
            std::string v = word ? FbWordText(typed) : typed;
            if (!SetHeaParamChecked(v, item->abbrev, edited)) {
                refused = true;
                break;
            }
            shown = word ? v : vb::Format(vb::CDbl(v), item->format);
            // Identifier 16 is the GD2 row. Typing a value there takes the record out of mode 0,
            // the mode in which PrepareFbTunePage fills GD2 from the identified ratio.
            if (id == 16) edited.InertiaMode = 1;
        }
        }
        return true;
    });
    if (!checked || refused) {
        cancel = true;
        return;
    }
    view.SetEditText(shown);

    const HeaData& before = s.FbTuneHea;
    // The values are compared as text, so 5 and 5.0 count as different.
    bool changed = edited.Margins.GainMargin.Value != before.Margins.GainMargin.Value ||
                   edited.Margins.PhaseMargin.Value != before.Margins.PhaseMargin.Value ||
                   edited.Target.Overshoot != before.Target.Overshoot ||
                   edited.Target.InPosition.Value != before.Target.InPosition.Value;
    for (const FbParamItem& item : kFbParamItems)
        changed = changed || FbRowValueOf(edited, item.abbrev) != FbRowValueOf(before, item.abbrev);
    if (changed) {
        // Asked only for a real change and before the record is touched; after a refusal the copy
        // is simply dropped.
        if (!CheckEraseProduct(s, pages, 4)) {
            view.SetEditText(view.CellText(row, col));
            return;
        }
        // The variable before refers to this same record, so from here on it no longer shows the
        // old values.
        s.FbTuneHea = std::move(edited);
        // With a single display entry no tuning has filled the list yet, so there is nothing to
        // recompute.
        if (view.DisplayEntryCount() > 1) {
            view.SetHourglass(true);
            const bool ok = RunFbTuning(s.FbTuneHea, machines, loopResponses, kFbTuneRefresh);
            view.SetHourglass(false);
            if (!ok) return;
            PlotFBResult(s, machines, loopResponses, view);
        }
    }
    view.RefreshGrid(0);
}

bool OnInitialFBThart(FbChartCanvas& canvas) {
    canvas.HideBottomAxisGrid();
    canvas.SetPen(kFbReferencePenStyle, kFbReferenceColour, 1);
    double minimum = 0, maximum = 0;
    canvas.BottomAxisRange(minimum, maximum);
    const int bottom = canvas.BottomAxisRow() + 2, top = canvas.TopAxisRow();
    for (double f : kFbReferenceFrequencies) {
        // Only lines inside the visible range are drawn; the others would fall outside the plot.
        if (f < minimum || f > maximum) continue;
        const int x = canvas.BottomAxisPixel(f);
        canvas.DrawLine(x, bottom, x, top);
    }
    return true;
}

bool PrepareFbTunePage(WizardState& s, FbTunePageView& view) {
    return FbCatching([&] {
        // A finished page keeps its tuned record when the user returns to it; otherwise the record
        // starts again from the conditions page, and earlier entries here are lost.
        if (!HeaPageDone[3]) {
            s.FbTuneHea = s.ConditionsHea;
            // In mode 0 the inertia comes from the amplifier's identification: a ratio of 2 is
            // written as "2.0" into each GD2 row of the three tables.
            if (s.FbTuneHea.InertiaMode == 0) {
                const std::string ratio = vb::Format(s.FbTuneHea.AmpIdent.InertiaRatio, "0.0");
                for (auto* table : {&s.FbTuneHea.GainRows, &s.FbTuneHea.FilterRows, &s.FbTuneHea.VibSupRows})
                    for (HeaParamRow& row : *table)
                        if (row.Abbrev == "GD2") row.Value = ratio;
            }
        }
        view.RefreshGrid(0);
        view.SetDisplayList({s.WizardText.at(119)}, 0);
        return true;
    });
}

// Returns false for a cancelled dialog, a failed tuning run or a caught error. The steps after the
// tuning run only on success, so a failure leaves the grid and display list as they were.
bool FBGainTunening(WizardState& s, FbTunePageView& view, std::vector<HeaMachineData>& machines,
                    std::vector<FbLoopResponse>& loopResponses) {
    return FbCatching([&] {
        // In the automatic run AutoFBtuneAndOffGs has already copied the confirmed record into
        // FbTuneHea, so the dialog is not shown again.
        if (!s.FbTuneHea.AutoRun) {
            // The dialog works on the shared HeaEditData, and the result is copied back only if it
            // was not cancelled. The flag is cleared first so that an earlier cancel is not taken
            // for this one.
            HeaEditData = s.FbTuneHea;
            s.AutoTuneCancelFlg = false;
            view.ShowInertiaRatioDialog();
            if (s.AutoTuneCancelFlg) return false;
            s.FbTuneHea = HeaEditData;
        }
        view.SetHourglass(true);
        bool tuned = false;
        try {
            tuned = RunFbTuning(s.FbTuneHea, machines, loopResponses, kFbTuneFull);
        } catch (...) {
            // The pointer goes back to normal before the exception reaches FbCatching, which shows
            // a message.
            view.SetHourglass(false);
            throw;
        }
        view.SetHourglass(false);
        if (!tuned) return false;
        // The search parameters take over the tuned values first, so that CheckSearchParams works
        // on the new values and not on those from before the tuning.
        SetFBtuneToBasePara(s.FbTuneHea);
        CheckSearchParams(s.FbTuneHea.SearchParamCount, s.FbTuneHea.SearchParams);
        for (int kind : {0, 1, 2}) view.RefreshGrid(kind);
        SetFBCombo(s, view, machines, loopResponses);
        return true;
    });
}

void SetFBCombo(const WizardState& s, FbTunePageView& view, const std::vector<HeaMachineData>& machines,
                const std::vector<FbLoopResponse>& loopResponses) {
    std::vector<std::string> entries;
    // Texts 119 to 124 make six entries, which is what lets later edits recompute the results.
    for (std::size_t t = 119; t <= 124; ++t) entries.push_back(s.WizardText.at(t));
    view.SetDisplayList(entries, 1);
    // Must follow the new list, because the drawing asks the view for the chosen entry.
    PlotFBResult(s, machines, loopResponses, view);
}

// Finds the point nearest to frqval on the gain chart. The strict comparison keeps the earlier of
// two equally near points: for 10, 20, 40 and a frqval of 30 the index is 1. A series without
// points is reported as a subscript error and leaves index unchanged.
bool CalcFBCursolIndex(std::int32_t& index, std::int16_t pointIndex, double frqval, const FbTunePageView& view) {
    return FbCatching([&] {
        const std::vector<double> xs = view.SeriesX(kFbGainChart, pointIndex);
        if (xs.empty()) throw vb::VbError(vb::VbErrSubscript);
        std::size_t best = 0;
        for (std::size_t j = 1; j < xs.size(); ++j)
            if (std::abs(xs[j] - frqval) < std::abs(xs[best] - frqval)) best = j;
        index = static_cast<std::int32_t>(best);
        return true;
    });
}

bool FbCursorClick(WizardState& s, FbTunePageView& view) {
    HeaEditData = s.FbTuneHea;
    return FbCatching([&] {
        const int pos = view.ChosenPosition();
        double middle = 0;
        bool on = false;
        for (int chart : {kFbGainChart, kFbPhaseChart}) {
            const bool now = view.ToggleCursor(chart);
            // The gain chart alone decides whether the readout is shown or closed below.
            if (chart == kFbGainChart) on = now;
            if (view.SeriesCount(chart) > 0) view.FollowSeriesWithCursor(chart, 0);
            // For an axis from 10 to 1000 the middle is 100 when logarithmic and 505 when linear.
            // The phase chart comes last, so its middle is the one used after the loop.
            double minimum = 0, maximum = 0;
            view.BottomAxisRange(chart, minimum, maximum);
            // The middle of the plot as the person sees it: on a logarithmic axis the geometric
            // middle of its ends (the arithmetic one would stand near the right edge).
            middle = view.BottomAxisLogarithmic(chart) && minimum > 0 && maximum > 0
                         ? std::sqrt(minimum * maximum)
                         : (maximum - minimum) / 2 + minimum;
            view.SetCursorX(chart, middle);
        }
        // The gain cursor on the point of the chosen position just below the middle.
        const std::vector<double> xs = view.SeriesX(kFbGainChart, pos);
        const auto beyond = std::find_if(xs.begin(), xs.end(), [&](double x) { return x > middle; });
        // Relies on ascending frequencies: with points at 50, 90 and 120 and a middle of 100, the
        // search stops at 120 and the cursor goes to 90. If the first point is already beyond, it
        // is taken itself; if none is, the cursor stays in the middle.
        if (beyond != xs.end()) view.SetCursorX(kFbGainChart, beyond == xs.begin() ? *beyond : *(beyond - 1));
        std::array<double, 3> readout{};
        readout[0] = view.CursorX(kFbGainChart);
        std::int32_t index = 0;
        if (!CalcFBCursolIndex(index, static_cast<std::int16_t>(pos), readout[0], view)) return false;
        readout[1] = view.SeriesY(kFbGainChart, pos).at(static_cast<std::size_t>(index));
        // The index was found on the gain chart but is used for both curves, so they must share
        // their points; at() turns a shorter phase curve into a reported error.
        readout[2] = view.SeriesY(kFbPhaseChart, pos).at(static_cast<std::size_t>(index));
        if (on) {
            view.ShowCursorReadout(readout);
        } else {
            view.CloseCursorReadout();
        }
        return true;
    });
}

bool SetFBtuneToBasePara(HeaData& record) {
    // A negative count is raised to 0 before the cast, which would otherwise make it a huge
    // number, and the list's own length limits it from above.
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max<int>(record.SearchParamCount, 0)),
                                             record.SearchParams.size());
    for (std::size_t i = 0; i < count; ++i) {
        // A reference, so the value is written into the record's search list. A parameter found in
        // none of the three tables keeps its value; if several rows match, the last one counts.
        HeaParamRow& searched = record.SearchParams[i].Row;
        for (const auto* table : {&record.GainRows, &record.FilterRows, &record.VibSupRows})
            for (const HeaParamRow& row : *table)
                if (row.Abbrev == searched.Abbrev) searched.Value = row.Value;
    }
    return true;
}

}  // namespace twr::advgs
