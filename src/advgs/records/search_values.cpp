/*
 * Turns a parameter's current value into the list of values a gain search tries.
 * PrepareSearchParam joins the steps: SetSearchRange writes the two ends, and BuildSearchValues
 * then fills the visiting order and the candidates from them. SearchParamClass sets the OrderKind
 * that BuildSearchValues reads, so a change of kind has to come before it. The results stay in the
 * SearchParam passed in, and CheckSearchParams repeats the work over a list.
 */
#include "advgs/records/search_values.h"

#include <cmath>
#include <exception>
#include <string>

#include "advgs/records/value_ranges.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace {

bool IsOneOf(const std::string& abbrev, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (abbrev == n) return true;
    }
    return false;
}

}  // namespace

// The rungs from k = -1 are 6, 10, 18, 32, 58, 105, 189, 340, 612, 1102 and, for k = 9, 1984.
double Pg1LadderValue(int k) { return vb::Round(10.0 * std::pow(1.8, k)); }

void SearchParamClass(SearchParam& param, bool judgeRun) {
    const std::string& a = param.Row.Abbrev;
    if (IsOneOf(a, {"PG1", "PG2", "VG2", "VRF1", "VRF2"})) {
        param.OrderKind = 2;
    } else if (a == "VIC") {
        param.OrderKind = 1;
    }
    // In a judge run a name outside both lists keeps the class modes it came with; otherwise both
    // modes become 2 for every name.
    if (judgeRun) {
        if (IsOneOf(a, {"PG1", "VIC"})) {
            param.ClassMode1 = 0;
            param.ClassMode2 = 2;
        } else if (IsOneOf(a, {"PG2", "VG2", "VRF1", "VRF2"})) {
            param.ClassMode1 = 2;
            param.ClassMode2 = 2;
        }
    } else {
        param.ClassMode1 = 2;
        param.ClassMode2 = 2;
    }
}

void SetSearchRange(SearchParam& param, std::int16_t decimals) {
    const double v = vb::CDbl(param.Row.Value);
    double u = 0.0;
    double l = 0.0;
    if (param.Row.Abbrev == "PG1") {
        bool matched = false;
        const std::int16_t whole = vb::CInt(v);
        // Compares with rung i-1 so that rung i is the next one up: 18 matches at i = 2 and gives
        // 32. A value off the rungs, such as 20, falls through to 1.8 x and gives 36.
        for (int i = 0; i <= 9 && !matched; ++i) {
            if (whole == Pg1LadderValue(i - 1)) {
                u = Pg1LadderValue(i);
                matched = true;
            }
        }
        if (!matched) u = vb::Round(v * 1.8, decimals);
        l = vb::Round(v * 0.8, decimals);
    } else {
        u = vb::Round(v * 1.3, decimals);
        l = vb::Round(v * 0.7, decimals);
    }
    std::string upperText = vb::CStr(u);
    std::string lowerText = vb::CStr(l);
    // An end that does not fit falls back to the current value, not to the range's limit: 90 in
    // "1-100" gives 63 and 90, since 117 is outside. CheckValueRange may rewrite its text, so it
    // gets a local copy and the numbers u and l are what is stored.
    param.UpperEnd = CheckValueRange(param.Row.Range, upperText) ? u : v;
    param.LowerEnd = CheckValueRange(param.Row.Range, lowerText) ? l : v;
}

bool BuildSearchValues(SearchParam& param) {
    try {
        const int n = param.PointCount;
        if (n < 0) vb::RaiseVbError(vb::VbErrSubscript);
        param.SearchOrder.assign(static_cast<std::size_t>(n), 0);
        // The middle point, counted from 1. A half rounds to even, so 4 points give round(1.5) + 1
        // = 3 and 6 points give round(2.5) + 1 = 3.
        const int mid = static_cast<int>(vb::Round((n - 1) / 2.0)) + 1;
        std::size_t k = 0;
        auto put = [&](int point) { param.SearchOrder[k++] = static_cast<std::int16_t>(point); };
        switch (param.OrderKind) {
        case 0:
            // Five points are visited as 3 2 1 4 5. With no points mid is still 1, and the size
            // test keeps put from writing into the empty order.
            for (int p = mid; p >= 1 && k < param.SearchOrder.size(); --p) put(p);
            for (int p = mid + 1; p <= n; ++p) put(p);
            break;
        case 1:
            // Upper half first: five points are visited as 3 4 5 2 1.
            for (int p = mid; p <= n; ++p) put(p);
            for (int p = mid - 1; p >= 1; --p) put(p);
            break;
        case 2:
        case 3:  // stored projects only: every candidate once, ascending
            for (int p = 1; p <= n; ++p) put(p);
            break;
        default: break;
        }
        // LowerEnd and n - 1 are divisors below. SearchOrder is already filled when this fails,
        // while Candidates still has its earlier content.
        if (param.LowerEnd == 0.0 || n < 2) vb::RaiseVbError(vb::VbErrDivisionByZero);
        param.Candidates.assign(static_cast<std::size_t>(n), std::string());
        // The constant ratio between neighbours: 70 to 130 in three points gives about 1.363,
        // hence 70, 95 and 130 without decimals.
        const double r = std::pow(param.UpperEnd / param.LowerEnd, 1.0 / (n - 1));
        std::string upper, lower, alternative;
        if (!ParseRange(upper, lower, alternative, param.Row.Range)) return false;
        const std::int16_t d = DecimalPlaces(upper);
        const bool oneDecimal = IsOneOf(param.Row.Abbrev, {"GD2", "VIC", "VRF1", "VRF2"});
        for (int i = 0; i < n; ++i) {
            const double value = vb::Round(param.LowerEnd * std::pow(r, i), d);
            param.Candidates[static_cast<std::size_t>(i)] = oneDecimal ? vb::Format(value, "0.0") : vb::CStr(value);
        }
        return true;
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return false;
    }
}

bool PrepareSearchParam(SearchParam& param) {
    try {
        std::string upper, lower, alternative;
        if (!ParseRange(upper, lower, alternative, param.Row.Range)) return false;
        SetSearchRange(param, DecimalPlaces(upper));
        return BuildSearchValues(param);
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return false;
    }
}

bool CheckSearchParams(std::int16_t count, std::vector<SearchParam>& params) {
    for (int i = 0; i < count; ++i) {
        // A count larger than the list ends in a message instead of a read past its end; the
        // entries before it stay prepared.
        if (static_cast<std::size_t>(i) >= params.size()) {
            ShowRunTimeError(vb::VbErrSubscript);
            return false;
        }
        if (!PrepareSearchParam(params[static_cast<std::size_t>(i)])) return false;
    }
    return true;
}

}  // namespace twr::advgs
