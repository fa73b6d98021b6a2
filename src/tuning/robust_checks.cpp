#include "tuning/robust_checks.h"

#include <array>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "platform/text/decimal_symbol.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/gain_search_prep.h"

namespace twr::tuning {

namespace {

struct RobustInput {
    const char* name;
    const char* minimum;  // in the file form; shown with the locale decimal symbol
    const char* maximum;
    bool digitsOnly;
};

constexpr std::array<RobustInput, 3> kRobustInputs = {{
    {"RD_kr", "1", "50", false},
    {"RD_kvg", "1.0", "10.0", false},
    {"RD_WL", "50", "5000", true},
}};

bool OnlyDigitsAndDecimalSymbol(const std::string& text) {
    const std::string symbol = text::LocaleDecimalSymbol();
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] >= '0' && text[i] <= '9') {
            ++i;
        } else if (!symbol.empty() && text.compare(i, symbol.size(), symbol) == 0) {
            i += symbol.size();
        } else {
            return false;
        }
    }
    return true;
}

// Reads the auto-tuning mode item; false after the result checker's report of a failure.
bool ReadModeItem(std::string& value) {
    LONG valueType = 0;
    value.clear();
    const auto& row = app::GainParamTable;
    const LONG result =
        comm::ReadParameter(app::ParamListCell(row, 2, 4), app::ParamListCell(row, 2, 1), valueType, value);
    if ((result == -1 || result > 0) && valueType != 0) return true;
    if (result != 0) comm::CheckComResult(result, "", nullptr, nullptr, nullptr, 0);
    return false;
}

}  // namespace

std::int16_t ChkRobustInput(std::int16_t kind, const std::string& text) {
    if (kind < 0 || kind >= static_cast<std::int16_t>(kRobustInputs.size())) return 0;
    const RobustInput& input = kRobustInputs[static_cast<std::size_t>(kind)];
    double value = 0.0;
    const bool valid = vb::TryParseNumber(text, value) && (!input.digitsOnly || OnlyDigitsAndDecimalSymbol(text)) &&
                       value >= vb::Val(input.minimum) && value <= vb::Val(input.maximum);
    if (valid) return -1;
    app::ShowMessage("9300",
                     std::string(input.name) + " : ( " + text::ToLocaleDecimalText(input.minimum) + " - " +
                         text::ToLocaleDecimalText(input.maximum) + " )",
                     app::kStyleOk, 0);
    return 0;
}

std::int16_t SetRobustFilterMode() {
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        return -1;
    }
    std::string value;
    if (!ReadModeItem(value)) return -1;
    SecondManualMode mode{};
    // A type without the mode keeps its tuning mode: nothing is written and the caller's state
    // stays as it is. Type 25 has the mode for the gain search only; robust compensation's own
    // table gives it none.
    if (app::AmplifierType == 25 || !SecondManualModeOf(app::AmplifierType, mode)) return 1;
    if (HexValueDigit(value, mode.digit) != std::string(1, mode.wanted) &&
        app::ShowMessage("9735", "", app::kStyleOkCancelExclamation, 0) != app::kButtonOk)
        return 1;
    const std::string next = WithSecondManualMode(value, mode);
    std::string again;
    if (!ReadModeItem(again)) return -1;
    // The new mode goes to the parameter it was read from.
    const auto& row = app::GainParamTable;
    const LONG written =
        comm::WriteParameter(app::ParamListCell(row, 2, 4), {app::ParamListCell(row, 2, 1)}, {next}, 1);
    if (written == -1 || written > 0) return 0;
    if (written != 0) comm::CheckComResult(written, "", nullptr, nullptr, nullptr, 0);
    return -1;
}

}  // namespace twr::tuning
