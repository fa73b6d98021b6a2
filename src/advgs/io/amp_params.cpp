/*
 * Works on a record whose row values stay text: reads replace that text in place, and lookups by
 * abbreviation turn it into numbers only when a conversion or check needs them. The unit flag is
 * settled first and decides whether the electronic gear is applied at all. Helpers in the unnamed
 * namespace raise on malformed data. The functions that work on a whole record catch this and turn
 * it into a result code, while GearConvertValue lets it through to its caller.
 */
#include "advgs/io/amp_params.h"

#include <cmath>
#include <exception>
#include <limits>

#include "advgs/records/value_ranges.h"
#include "app/app_state.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace {

// The tuning parameters read from the amplifier, in their order, with the types they are
// skipped on.
enum class ReadWhen { Always, NotType23, NotTypes21To24, SubKind2 };
// The table order is the order of the reads; `when` is tested against the connected amplifier at
// read time, not against anything stored in the record.
struct TuningRead {
    const char* abbrev;
    ReadWhen when;
};
constexpr TuningRead kTuningReads[] = {
    {"INP", ReadWhen::Always},   {"STY", ReadWhen::Always},         {"FBP", ReadWhen::NotType23},
    {"CMX", ReadWhen::Always},   {"CDV", ReadWhen::Always},         {"ATU", ReadWhen::Always},
    {"TLP", ReadWhen::Always},   {"TLN", ReadWhen::Always},         {"FILT", ReadWhen::Always},
    {"VRFT", ReadWhen::Always},  {"PST", ReadWhen::NotTypes21To24}, {"FFC", ReadWhen::Always},
    {"FFCF", ReadWhen::Always},  {"GD2", ReadWhen::Always},         {"PG1", ReadWhen::Always},
    {"PG2", ReadWhen::Always},   {"VG2", ReadWhen::Always},         {"VIC", ReadWhen::Always},
    {"NH1", ReadWhen::Always},   {"NHQ1", ReadWhen::Always},        {"NH2", ReadWhen::Always},
    {"NHQ2", ReadWhen::Always},  {"LPF", ReadWhen::Always},         {"VRF1", ReadWhen::Always},
    {"VRF2", ReadWhen::Always},  {"VRF3", ReadWhen::Always},        {"VRF4", ReadWhen::Always},
    {"VFBF", ReadWhen::Always},  {"BOP1", ReadWhen::Always},        {"TGW1", ReadWhen::Always},
    {"TGW2", ReadWhen::Always},  {"TGW3", ReadWhen::Always},        {"COP3", ReadWhen::Always},
    {"LIM", ReadWhen::SubKind2}, {"LID", ReadWhen::SubKind2},
};

bool ReadApplies(ReadWhen when) {
    const std::int16_t type = app::AmplifierType;
    switch (when) {
    case ReadWhen::Always: return true;
    case ReadWhen::NotType23: return type != 23;
    case ReadWhen::NotTypes21To24: return type < 21 || type > 24;
    case ReadWhen::SubKind2: return app::AmplifierSubKind == 2;
    }
    return false;
}

// One row read from the amplifier; a failed read keeps the old value and is reported.
bool ReadRowFromAmp(HeaParamRow& row) {
    // ReadParameter is handed the row's own text to fill, so the old value has to be copied before
    // the call to be put back after a failure.
    const std::string kept = row.Value;
    LONG valueType = 0;
    const LONG r = comm::ReadParameter(row.GroupNo, row.ParamNo, valueType, row.Value);
    // Success is -1 or a positive result together with a nonzero value type; a good result code
    // that brings no type is handled as a failure.
    if ((r == -1 || r > 0) && valueType != 0) return true;
    row.Value = kept;
    // 0: a run-time error the read has reported already.
    if (r != 0) comm::CheckComResult(r, "", nullptr, nullptr, nullptr, 0);
    return false;
}

// The last match wins: a later table overrides an earlier one and the in-position row overrides
// them all. The pointer leads into `record`, so it holds only while the record's rows stay in
// place. Null when nothing matches.
const HeaParamRow* LastRow(const HeaData& record, const std::string& abbrev) {
    const HeaParamRow* found = nullptr;
    for (const auto* table : {&record.GainRows, &record.FilterRows, &record.VibSupRows, &record.SystemRows}) {
        for (const HeaParamRow& row : *table) {
            if (row.Abbrev == abbrev) found = &row;
        }
    }
    if (record.Target.InPosition.Abbrev == abbrev) found = &record.Target.InPosition;
    return found;
}

// A decimal digit character as a number; anything else is a type mismatch, as reading it would be.
int DigitOf(const std::string& ch) {
    // The size test also catches an empty string, so a missing digit raises instead of counting as
    // 0.
    if (ch.size() != 1 || ch[0] < '0' || ch[0] > '9') vb::RaiseVbError(vb::VbErrTypeMismatch);
    return ch[0] - '0';
}

// Rounds to a 32-bit integer, a half to the even neighbour; beyond 32 bits raises overflow.
std::int32_t RoundToLong(double value) {
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4. The limits are tested after
    // rounding and before the cast, because casting a double outside the 32-bit range is
    // undefined: 2147483647.4 still fits, 2147483647.5 overflows.
    const double r = std::nearbyint(value);
    if (!std::isfinite(r) || r < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        r > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        vb::RaiseVbError(vb::VbErrOverflow);
    return static_cast<std::int32_t>(r);
}

// GetCommandUnitFlag without the error trap, for amplifier type `type`.
bool UnitFlagOf(std::int32_t& flag, const HeaData& record, std::int16_t type) {
    const HeaParamRow* cop3 = LastRow(record, "COP3");
    if (!cop3) return false;
    // Only the last character counts: "0010" gives 0, "0011" gives 1, and "0012" ends with false
    // without raising. `flag` is written only once every test has passed.
    const int digit = DigitOf(LastCharOf(cop3->Value));
    if (digit > 1) return false;
    std::int32_t f = digit;
    if (type == 23) {
        const HeaParamRow* sty = LastRow(record, "STY");
        if (!sty) return false;
        // On type 23 this overrides the COP3 digit, so values are converted through the gear even
        // when COP3 ends in 1.
        if (!sty->Value.empty() && sty->Value[0] == '1') f = 0;
    }
    flag = f;
    return true;
}

// GearConvertValue for amplifier type `type`.
std::int32_t GearConverted(std::int16_t type, std::int32_t source, double fbp, double& cmx, double cdv,
                           double encoderResolution, bool& ok) {
    // `cmx` is a reference, so the substitute also reaches the caller's variable, and it does so
    // even when FBP is not 0 and CMX goes unused.
    if (type == 23 && cmx == 0) cmx = encoderResolution;
    double r = 0.0;
    ok = true;
    if (fbp != 0) {
        // Written as a negation so that a NaN resolution is refused along with 0 and negative
        // ones.
        if (!(encoderResolution > 0)) {
            ok = false;
            return 0;
        }
        // Calculated in double, with rounding only at the end: FBP 10000, resolution 20000 and
        // source 4001 give 2000.5, which becomes 2000.
        r = fbp / encoderResolution * source;
    } else {
        // Floating-point division by 0 would give infinity or NaN and surface as an overflow;
        // raising here keeps the division error.
        if (cmx == 0) vb::RaiseVbError(vb::VbErrDivisionByZero);
        r = source * (cdv / cmx);
    }
    return RoundToLong(r);
}

}  // namespace

bool ReadHeaParamFromAmp(HeaData& record, const std::string& abbrev) {
    try {
        for (auto* table : {&record.GainRows, &record.FilterRows, &record.VibSupRows, &record.SystemRows}) {
            for (HeaParamRow& row : *table) {
                // A row is read only when its abbreviation matches, and duplicates are each read
                // again, so the row LastRow later picks is refreshed too.
                if (row.Abbrev == abbrev && !ReadRowFromAmp(row)) return false;
            }
        }
        if (record.Target.InPosition.Abbrev == abbrev && !ReadRowFromAmp(record.Target.InPosition)) return false;
        return true;
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return false;
    }
}

bool ReadTuningParamsFromAmp(HeaData& record) {
    for (const TuningRead& read : kTuningReads) {
        // Rows skipped here keep what the record held before; CheckParamSetUsable accepts some of
        // these rows with an empty value.
        if (ReadApplies(read.when) && !ReadHeaParamFromAmp(record, read.abbrev)) return false;
    }
    return true;
}

bool GetCommandUnitFlag(std::int32_t& flag, const HeaData& record) {
    try {
        return UnitFlagOf(flag, record, app::AmplifierType);
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return false;
    }
}

bool GearConvertRecord(std::int16_t amplifierType, const HeaData& record, double& value, std::string& error) {
    try {
        std::int32_t flag = 0;
        if (!UnitFlagOf(flag, record, amplifierType)) return false;
        // Returns before the gear rows are looked up, so with flag 1 they may be missing or
        // unreadable.
        if (flag == 1) return true;
        double fbp = 0.0;
        // On type 23 FBP stays 0 without a lookup, which leads GearConverted to the CDV / CMX
        // branch.
        if (amplifierType != 23) {
            const HeaParamRow* row = LastRow(record, "FBP");
            if (!row) return false;
            fbp = vb::CDbl(row->Value);
        }
        const HeaParamRow* cmxRow = LastRow(record, "CMX");
        const HeaParamRow* cdvRow = LastRow(record, "CDV");
        if (!cmxRow || !cdvRow) return false;
        // A local copy: the substitute that GearConverted may store in it never reaches the
        // record.
        double cmx = vb::CDbl(cmxRow->Value);
        const double cdv = vb::CDbl(cdvRow->Value);
        bool ok = false;
        // `value` is rounded before the ratio is applied as well as after it: 100.5 enters as 100
        // and, at a ratio of 0.5, comes out as 50.
        const std::int32_t result =
            GearConverted(amplifierType, RoundToLong(value), fbp, cmx, cdv, record.AmpIdent.EncoderResolution, ok);
        if (!ok) return false;
        value = result;
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

bool ConvertByGear(const HeaData& record, double& value) {
    std::string error;
    if (GearConvertRecord(app::AmplifierType, record, value, error)) return true;
    // An empty `error` means a missing row, a COP3 digit above 1 or an unusable resolution; these
    // give false without a message.
    if (!error.empty()) ShowFailure(error);
    return false;
}

bool GearConvertValue(std::int32_t& result, std::int32_t source, double fbp, double& cmx, double cdv,
                      double encoderResolution) {
    bool ok = false;
    // The local result leaves the caller's `result` unchanged on failure, though `cmx` may already
    // have been replaced.
    const std::int32_t r = GearConverted(app::AmplifierType, source, fbp, cmx, cdv, encoderResolution, ok);
    if (ok) result = r;
    return ok;
}

std::int16_t CheckParamSetUsable(const HeaData& record) {
    try {
        const std::int16_t type = app::AmplifierType;
        const std::int16_t subKind = app::AmplifierSubKind;
        if (type == 20 && subKind == 0) {
            // Only an STY row that exists can fail this test; without one the checks go on.
            if (const HeaParamRow* sty = LastRow(record, "STY"); sty && LastCharOf(sty->Value) != "0")
                return kParamSetControlMode;
        }
        const HeaParamRow* blk = LastRow(record, "BLK");
        if (!blk) return kParamSetUsable;
        const std::int32_t minimum = subKind == 2 ? 0x000D : 0x000B;
        // The "&H" prefix makes the text read as hexadecimal: "000B" is 11 and passes a minimum of
        // 11, but is blocked on sub-kind 2, where the minimum is 13. Text that is not a number
        // raises and ends as kParamSetRunTimeError.
        if (vb::CLng("&H" + blk->Value) < minimum) return kParamSetWriteBlocked;

        // Emptiness is tested in every table before any range, so a set with both faults reports
        // kParamSetEmptyValue.
        for (const auto* table : {&record.GainRows, &record.FilterRows, &record.VibSupRows}) {
            for (const HeaParamRow& row : *table) {
                if (row.Value.empty()) return kParamSetEmptyValue;
            }
        }
        // These abbreviations are among those ReadTuningParamsFromAmp skips for the same types and
        // sub-kinds, so their rows may rightly be empty. Change the two together.
        auto countsFilled = [&](const std::string& abbrev) {
            if (type == 23 && subKind == 0 && (abbrev == "FBP" || abbrev == "PST")) return true;
            if ((type == 21 || type == 22 || type == 24) && abbrev == "PST") return true;
            return subKind != 2 && (abbrev == "LIM" || abbrev == "LID");
        };
        for (const HeaParamRow& row : record.SystemRows) {
            if (row.Value.empty() && !countsFilled(row.Abbrev)) return kParamSetEmptyValue;
        }
        std::string inPosition = record.Target.InPosition.Value;
        if (inPosition.empty()) return kParamSetEmptyValue;
        if (!CheckValueRange(record.Target.InPosition.Range, inPosition)) return kParamSetOutOfRange;
        for (const auto* table : {&record.GainRows, &record.FilterRows, &record.VibSupRows}) {
            for (const HeaParamRow& row : *table) {
                std::string value = text::ToLocaleDecimalText(row.Value);
                if (!CheckValueRange(row.Range, value)) return kParamSetOutOfRange;
            }
        }
        auto trimmedEmpty = [](const std::string& t) { return t.find_first_not_of(' ') == std::string::npos; };
        for (const HeaParamRow& row : record.SystemRows) {
            // Lets the exempt empty rows through when they have no range either. A blank value
            // with a range is still checked. Only spaces count as blank here.
            if (trimmedEmpty(row.Value) && trimmedEmpty(row.Range)) continue;
            std::string value = text::ToLocaleDecimalText(row.Value);
            if (!CheckValueRange(row.Range, value)) return kParamSetOutOfRange;
        }
        return kParamSetUsable;
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return kParamSetRunTimeError;
    }
}

bool AtuRowFlag(std::int16_t& group, const std::vector<HeaParamRow>& rows, std::int16_t step) {
    group = step;
    for (const HeaParamRow& row : rows) {
        if (row.Abbrev == "ATU" && LastCharOf(row.Value) == "1") {
            // Both swaps test `step`, not `group`, so several matching ATU rows cannot swap back:
            // step 0 gives 1, step 1 gives 0, and step 2 stays 2.
            if (step == 0) group = 1;
            if (step == 1) group = 0;
        }
    }
    return true;
}

}  // namespace twr::advgs
