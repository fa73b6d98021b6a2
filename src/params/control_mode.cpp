/*
 * Reads the control mode from the amplifier, brings it to four characters and tests it against the
 * modes that the requested use allows, some of them only on certain amplifier types or sub-kinds.
 * The caller gets the mode itself on success and an empty string in every other case, so the
 * result alone does not tell a refusal from a failed read.
 */
#include "params/control_mode.h"

#include <algorithm>
#include <initializer_list>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/shared_tables.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "platform/text/vb_string.h"

namespace twr::params {

namespace {

using Modes = std::initializer_list<const char*>;

// None of the three lists holds 000D or 100D: those depend on the type or sub-kind and are tested
// separately in Accepts.
constexpr Modes kBase = {"000B", "000C", "000E", "000F", "00AB", "0ABC", "ABCD"};
constexpr Modes kESet = {"000E", "000F", "00AB", "0ABC", "ABCD"};
constexpr Modes kExtended = {"100C", "100E", "100F", "10AB", "1ABC"};

bool In(const std::string& value, Modes modes) {
    return std::any_of(modes.begin(), modes.end(), [&](const char* m) { return value == m; });
}

bool IsD(const std::string& value) { return value == "000D"; }
bool IsDOr100D(const std::string& value) { return value == "000D" || value == "100D"; }

bool TypeTakesD() {
    return app::AmplifierType == 21 || app::AmplifierType == 22 || app::AmplifierType == 24;
}
bool SubKind2Or3() { return app::AmplifierSubKind == 2 || app::AmplifierSubKind == 3; }

// Whether the mode allows the use; `required` receives the mode named in a refusal.
bool Accepts(std::int16_t use, const std::string& v, std::string& required) {
    // `required` is set even when the mode is accepted; the caller uses it only after a false
    // result.
    switch (use) {
        case 1:
            required = "000C";
            return v == "000C" || In(v, kESet) || In(v, kExtended) || (IsDOr100D(v) && SubKind2Or3());
        case 2:
            required = "000C";
            return v == "000C" || In(v, kESet) || (IsD(v) && SubKind2Or3());
        case 3:
        case 5:
            required = "000B";
            return In(v, kBase) || (IsD(v) && (TypeTakesD() || SubKind2Or3()));
        case 4:
            required = "000B";
            // The one use decided by exclusion: a mode found in none of the lists passes too.
            return v != "000A";
        case 6:
            required = "000E";
            // This is kExtended without "100C".
            return In(v, kESet) || In(v, {"100E", "100F", "10AB", "1ABC"});
        case 7:
            required = "000E";
            return In(v, kESet);
        case 8:
            // On sub-kind 2 this use refuses 000B and 000C but takes 000D and 100D without a
            // further condition.
            if (app::AmplifierSubKind == 2) {
                required = "000D";
                return IsDOr100D(v) || In(v, kESet) || In(v, {"100E", "100F", "10AB", "1ABC"});
            }
            required = "000B";
            // Sub-kind 2 has already returned above, so only sub-kind 3 is left to test.
            return In(v, kBase) || In(v, kExtended) || (IsDOr100D(v) && (TypeTakesD() || app::AmplifierSubKind == 3));
        case 9:
            if (app::AmplifierSubKind == 2) {
                required = "000D";
                return IsD(v) || In(v, kESet);
            }
            required = "000B";
            return In(v, kBase) || (IsD(v) && (TypeTakesD() || app::AmplifierSubKind == 3));
        case 10:
            required = "000B";
            return In(v, kBase) || In(v, kExtended) || (IsDOr100D(v) && (TypeTakesD() || SubKind2Or3()));
        default:
            return false;
    }
}

}  // namespace

std::string NormaliseControlMode(const std::string& value) {
    if (value.size() != 3) return value;
    if (value[0] == '1') return "10" + value.substr(1);
    return "0" + value;
}

std::string CheckControlMode(std::int16_t& use) {
    const std::string& group = app::ParamListCell(app::TuningParamTable, 1, 4);
    const std::string& number = app::ParamListCell(app::TuningParamTable, 1, 1);
    LONG valueType = 0;
    std::string value;
    const LONG result = comm::ReadParameter(group, number, valueType, value);
    if (!((result == -1 || result > 0) && valueType != 0)) {
        // Result 0 skips the checker, since such a read has already made its own report.
        if (result != 0) comm::CheckComResult(result, "", nullptr, nullptr, nullptr, 0);
        return {};
    }
    const std::string mode = NormaliseControlMode(text::Trim(value));
    // Keeps unknown uses away from Accepts, which would leave `required` empty; substr(1) below
    // would throw on an empty text.
    if (mode.empty() || use < 1 || use > 10) return {};
    std::string required;
    if (Accepts(use, mode, required)) return mode;
    // Type 25 is shown the three-character form, "00C" for "000C".
    if (app::AmplifierType == 25) required = required.substr(1);
    app::ShowMessage("0171", required, app::kStyleExclamation, 0);
    return {};
}

}  // namespace twr::params
