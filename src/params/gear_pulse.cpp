/*
 * Computes speed figures from the gear fields, converts a pulse setting between its stored text
 * and a choice from 0 to 5, and writes gear and pulse values to the amplifier. A figure that
 * cannot be computed comes back as "----" instead of raising an error. Both write functions write,
 * read back, compare the trimmed text and then report the outcome. Only WriteGearValues copies
 * verified values into the shared ParamTable; WritePulseChoice hands the new text to its caller.
 */
#include "params/gear_pulse.h"

#include <cfenv>
#include <cmath>
#include <optional>

#include "app/message_service.h"
#include "app/param_table.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

namespace {

constexpr const char* kNoFigure = "----";

// A whole number of at most nine digits typed into a field; none for an empty or other text.
std::optional<double> FieldNumber(const std::string& field) {
    // A sign or decimal symbol is refused as well, so a result is never negative but can be 0, and
    // callers must test their divisors.
    const std::string t = text::Trim(field);
    if (t.empty() || t.size() > 9) return std::nullopt;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    return std::stod(t);
}

std::string Whole(double x) {
    if (!std::isfinite(x)) return kNoFigure;
    const int saved = std::fegetround();
    // Forces ties to the even number whatever rounding mode is in force (2.5 gives 2, 3.5 gives
    // 4); the previous mode is restored straight after.
    std::fesetround(FE_TONEAREST);
    const double whole = std::nearbyint(x);
    std::fesetround(saved);
    // Tested before the cast, which keeps the value well inside the range of long long.
    if (std::fabs(whole) >= 1e9) return kNoFigure;
    const std::string shown = std::to_string(static_cast<long long>(whole));
    return shown.size() > 9 ? kNoFigure : shown;
}

// A character of the field read as a decimal digit; -1 when it is none.
int DigitAt(const std::string& field, std::size_t position) {
    // Positions count from 1. Position 0 arises when PulseChoiceOf passes the length of an empty
    // field.
    if (position == 0 || position > field.size()) return -1;
    const char c = field[position - 1];
    return (c >= '0' && c <= '9') ? c - '0' : -1;
}

// Only results below -1 stop here; after a write those are the ones handed to the result checker.
bool Continues(LONG result) { return result == -1 || result >= 0; }

// A result the result checker does not accept disables Write.
bool Accepted(LONG result) { return comm::CheckComResult(result) == -1; }

// Returns a reference, so assigning through it changes the shared table. The number is not checked
// and must be one the table has.
app::ParamRecord& PA(int number) { return app::ParamTable[static_cast<std::size_t>(number)][1]; }

}  // namespace

std::int32_t EncoderResolution(std::int16_t amplifierType) {
    const std::int32_t standard = amplifierType == 25 ? 131072 : 262144;
    std::string text;
    try {
        comm::device::Diagnosis_GetData(comm::CurrentComm.Get(), 21, text);
    } catch (const vb::VbError&) {
        return standard;
    }
    const std::optional<double> value = FieldNumber(text);
    // An unusable answer is treated like a failed request, so the function always returns a
    // positive resolution.
    if (!value || *value <= 0 || *value > 2147483647.0) return standard;
    return static_cast<std::int32_t>(*value);
}

bool GearOnly(std::int16_t amplifierType, std::int16_t subKind) {
    return amplifierType == 23 || (amplifierType == 20 && subKind == 2);
}

std::string GearSpeedFigure(const GearFigureInput& in, bool typeRows, bool gearMode) {
    const std::optional<double> p5 = FieldNumber(in.p5);
    const bool gearOnly = typeRows && GearOnly(in.amplifierType, in.subKind);
    // The p5 route applies only outside gear mode and on kinds that are not gear-only. A p5 of 0
    // falls through to the gear rows, while an empty or non-numeric one gives no figure.
    if (!gearMode && !gearOnly) {
        if (!p5) return kNoFigure;
        if (*p5 != 0) {
            const int t = in.amplifierType;
            if (t == 21 || t == 22 || t == 24 || t == 25) {
                const std::optional<double> cmx = FieldNumber(in.cmx), cdv = FieldNumber(in.cdv);
                if (!cmx || !cdv || *cdv == 0) return kNoFigure;
                // On type 25 the field counts in hundreds: p5 = 100 means 10000 pulses, and with
                // cmx = cdv = 1 the figure is 60 * 1 * 100 = 6000.
                const double pulses = t == 25 ? *p5 * 100 : *p5;
                return Whole(60 * (*cmx / *cdv) * (1000000 / pulses));
            }
            return Whole(1000000 / *p5 * 60);
        }
    }
    // The gear rows.
    const std::optional<double> cmx = FieldNumber(in.cmx), cdv = FieldNumber(in.cdv);
    if (!cmx || !cdv || *cdv == 0) return kNoFigure;
    if (typeRows && in.subKind == 2) {
        // A blank field counts as 0: a blank l2 gives the figure 0, a blank l3 gives none because
        // it is the divisor. With l2 = l3 = 1, cmx = 1 and cdv = 4 the result is 1000000 / 1000 =
        // 1000.
        const std::optional<double> l2 = FieldNumber(text::Trim(in.l2).empty() ? "0" : in.l2);
        const std::optional<double> l3 = FieldNumber(text::Trim(in.l3).empty() ? "0" : in.l3);
        if (!l2 || !l3 || *l3 == 0) return kNoFigure;
        return Whole((*l2 / *l3) * (*cmx / *cdv * 4000000) / 1000);
    }
    const double resolution = in.resolution;
    if (resolution <= 0) return kNoFigure;
    // On type 23 a cmx of 0 stands for the resolution itself, which then cancels out: cdv = 10000
    // gives 6000 at any resolution.
    if (typeRows && in.amplifierType == 23 && *cmx == 0) return Whole(resolution / *cdv * (1000000 / resolution) * 60);
    // With cmx = 16, cdv = 1 and a resolution of 262144 this is 16 * 3.8147 * 60, shown as 3662.
    return Whole((*cmx / *cdv) * (1000000 / resolution) * 60);
}

std::string SubKindFigureAtLoad(const GearFigureInput& in) {
    const std::optional<double> cmx = FieldNumber(in.cmx), cdv = FieldNumber(in.cdv);
    const std::optional<double> l2 = FieldNumber(text::Trim(in.l2).empty() ? "0" : in.l2);
    const std::optional<double> l3 = FieldNumber(text::Trim(in.l3).empty() ? "0" : in.l3);
    // Stricter than GearSpeedFigure: an l2 of 0 gives no figure here instead of 0.
    if (!cmx || !cdv || !l2 || !l3 || *cdv == 0 || *l2 == 0 || *l3 == 0) return kNoFigure;
    const double figure = (*l2 / *l3) * (*cmx / *cdv * 4000000) / 1000;
    // The figure is neither rounded nor held to nine characters, unlike those that go through
    // Whole.
    return std::isfinite(figure) ? vb::CStr(figure) : std::string(kNoFigure);
}

int PulseChoiceOf(const std::string& pa13Field, std::int16_t amplifierType) {
    // The field is not trimmed on the left, so leading blanks would shift this position. Outside
    // type 25, "0012" has logic 1 and form 2, which makes choice 5.
    const int logic = DigitAt(pa13Field, amplifierType == 25 ? 2 : 3);
    const std::string trimmed = text::RTrim(pa13Field);
    const int form = DigitAt(trimmed, trimmed.size());
    if ((logic != 0 && logic != 1) || form < 0 || form > 2) return -1;
    return logic == 1 ? form + 3 : form;
}

std::string PulseValueOf(const std::string& from, int choice, std::int16_t amplifierType) {
    // Keeps the digits before the logic digit and replaces the rest, the reverse of PulseChoiceOf:
    // outside type 25, "0012" with choice 1 becomes "0001" and with choice 4 "0011".
    const std::string kept = text::Left(text::Trim(from), amplifierType == 25 ? 1 : 2);
    return kept + (choice < 3 ? "0" : "1") + std::to_string(choice % 3);
}

AmplifierWrite WriteGearValues(const std::vector<std::string>& numbers, const std::vector<std::string>& values) {
    // Both lists must have the same length, since values are indexed by the count of numbers. The
    // values must carry no outer blanks, because they are compared with trimmed text below.
    const LONG written = comm::WriteParameter("0", numbers, values, static_cast<LONG>(numbers.size()));
    if (!Continues(written) && !Accepted(written)) return AmplifierWrite::Refused;
    bool same = true;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        LONG valueType = 0;
        std::string back;
        const LONG read = comm::ReadParameter("0", numbers[i], valueType, back);
        // A read that failed with its own report verified nothing: no result message.
        if (read == 0) return AmplifierWrite::Stopped;
        if ((read != -1 || valueType == 0) && !Accepted(read)) return AmplifierWrite::Refused;
        // A difference does not end the loop: the remaining parameters are still read, and one
        // message covers them all.
        if (text::Trim(back) != values[i]) same = false;
    }
    if (!same) {
        app::ShowMessage("0008", "", app::kStyleExclamation, 1);
        return AmplifierWrite::Differs;
    }
    app::ShowMessage("0288", "", app::kStyleInformation, 1);
    // Reached only when every value matched, so a partly verified write leaves ParamTable as it
    // was.
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        std::string value = values[i];
        app::PadRight(10, value);
        PA(std::stoi(numbers[i])).Value = value;
    }
    return AmplifierWrite::Verified;
}

AmplifierWrite WritePulseChoice(int choice, std::int16_t amplifierType, std::string& newValue) {
    // Stays empty when the function ends before a new text is built. After a refused or differing
    // write it does hold the text, so callers must go by the result.
    newValue.clear();
    if (choice < 0 || choice > 5) return AmplifierWrite::Stopped;
    LONG valueType = 0;
    std::string present;
    const LONG read = comm::ReadParameter("0", "13", valueType, present);
    if (read == 0) return AmplifierWrite::Stopped;
    // Without the amplifier's value there are no leading digits to keep.
    if (read != -1 || valueType == 0) return Accepted(read) ? AmplifierWrite::Stopped : AmplifierWrite::Refused;
    // Built from the value just read from the amplifier, not from ParamTable, so the digits kept
    // are the amplifier's current ones.
    newValue = PulseValueOf(present, choice, amplifierType);
    const LONG written = comm::WriteParameter("0", {"13"}, {newValue}, 1);
    if (!Continues(written) && !Accepted(written)) return AmplifierWrite::Refused;
    std::string back;
    const LONG verified = comm::ReadParameter("0", "13", valueType, back);
    if (verified == 0) return AmplifierWrite::Stopped;
    if ((verified != -1 || valueType == 0) && !Accepted(verified)) return AmplifierWrite::Refused;
    if (text::Trim(back) != newValue) {
        app::ShowMessage("0008", "", app::kStyleExclamation, 1);
        return AmplifierWrite::Differs;
    }
    app::ShowMessage("0021", "", app::kStyleInformation, 1);
    return AmplifierWrite::Verified;
}

}  // namespace twr::params
