/*
 * Checks whether the amplifier's settings allow a gain search and writes the tuning mode the
 * search needs. PrepareGainSearchParams runs the checks in a fixed order, from the link through
 * the parameter rows to the mode digit, and stops at the first that fails, so the write comes
 * last. The amplifier type selects the rows, digits and messages. Values are hex texts:
 * HexValueDigit picks the digit to test, and WithSecondManualMode replaces one digit and keeps the
 * other three.
 */
#include "tuning/gain_search_prep.h"

#include <cctype>
#include <vector>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "params/control_mode.h"
#include "platform/text/vb_string.h"

namespace twr::tuning {

namespace {

// Columns 4 and 1 of a row supply the first two arguments of ReadParameter, so the row numbers
// used below depend on the order of GainParamTable.
const std::string& GainSearchPrepCell(int row, int column) {
    return app::ParamListCell(app::GainParamTable, row, column);
}

// Reads one row of the gain list; false (the preparation ends quietly) unless the read's result
// is -1.
bool ReadRow(int row, std::string& value) {
    LONG valueType = 0;
    // Emptied first so that a value from an earlier read cannot be taken for this row's.
    value.clear();
    return comm::ReadParameter(GainSearchPrepCell(row, 4), GainSearchPrepCell(row, 1), valueType, value) == -1;
}

// A text HexValueDigit cannot read gives an empty string, which counts as not zero and so stops
// the preparation.
bool DigitIsZero(const std::string& value, int n) { return HexValueDigit(value, n) == "0"; }

void Notice(const char* number) { app::ShowMessage(number, "", app::kStyleOk, 0); }

// Pairs the mode with the result to return when the person declines the change: 1 for types from
// 20 up, 0 below.
struct ModeRule {
    SecondManualMode mode;
    std::int16_t cancelResult;
};

// The mode the search needs by amplifier type; false for a type without one.
bool ModeRuleOf(std::int16_t type, ModeRule& rule) {
    rule.cancelResult = type >= 20 ? 1 : 0;
    return SecondManualModeOf(type, rule.mode);
}

// The further checks of the rows 10 to 12; -1 to go on, else the result to end with.
std::int16_t FurtherChecks(std::int16_t type) {
    std::string row10, row11, row12;
    switch (type) {
    case 10:
    case 12:
    case 14:
    case 15: {
        // Both rows are read before the message.
        if (!ReadRow(10, row10)) return 0;
        const bool first = DigitIsZero(row10, 2);
        if (!ReadRow(11, row11)) return 0;
        if (!first || !DigitIsZero(row11, 4)) {
            Notice(type == 14 ? "0194" : "0075");
            return 0;
        }
        return -1;
    }
    case 11:
    case 13:
        if (!ReadRow(10, row10)) return 0;
        if (!DigitIsZero(row10, 3)) {
            Notice("0147");
            return 0;
        }
        return -1;
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
        // Only type 20 checks row 12, before the rows shared with types 21 to 25, and a failure
        // there returns 1 instead of 0.
        if (type == 20) {
            if (!ReadRow(12, row12)) return 0;
            if (!DigitIsZero(row12, 4)) {
                Notice("0073");
                return 1;
            }
        }
        if (!ReadRow(10, row10)) return 0;
        if (!DigitIsZero(row10, 4)) {
            Notice("0264");
            return 0;
        }
        if (!ReadRow(11, row11)) return 0;
        if (!DigitIsZero(row11, 4)) {
            Notice("0264");
            return 0;
        }
        return -1;
    default: return -1;
    }
}

// Accepts 1 to 8 hex digits after trimming, without sign or prefix; eight digits just fill a
// 32-bit unsigned long. After a false return, value may hold the digits read so far.
bool ParseHex(const std::string& text, unsigned long& value) {
    const std::string t = text::Trim(text);
    if (t.empty() || t.size() > 8) return false;
    value = 0;
    for (const char c : t) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        value = value * 16 + static_cast<unsigned long>(std::isdigit(static_cast<unsigned char>(c))
                                                            ? c - '0'
                                                            : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
    }
    return true;
}

std::string EightHex(unsigned long value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(8, '0');
    // Filled from the last digit backwards, so short numbers keep leading zeros: 0x2A becomes
    // 0000002A.
    for (int i = 7; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    return out;
}

}  // namespace

// The four parts of a mode must agree: the digit position counted from the left of four, the
// character wanted there, the mask that clears it and the bits that set it. Digit 2 with '4'
// therefore goes with 0xF0FF and 0x0400.
bool SecondManualModeOf(std::int16_t type, SecondManualMode& mode) {
    switch (type) {
    case 10:
    case 12:
    case 14:
    case 15: mode = {2, '4', 0xF0FFu, 0x0400u}; return true;
    case 11:
    case 13: mode = {4, '2', 0xFFF0u, 0x0002u}; return true;
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25: mode = {4, '3', 0xFFF0u, 0x0003u}; return true;
    default: return false;
    }
}

std::string WithSecondManualMode(const std::string& value, const SecondManualMode& mode) {
    unsigned long old = 0;
    if (!ParseHex(value, old)) old = 0;
    // With digit 2 and '4', 00001234 becomes 0x1234 & 0xF0FF = 0x1034, then 0x1434, written as
    // 00001434.
    return EightHex((old & mode.mask) | mode.bits);
}

// Digit 1 is the leftmost of the last four: 00001234 with n = 2 gives 2, and a lone A is padded to
// 000A. A number above FFFF gives an empty string, so the digits cut off below are zeros.
std::string HexValueDigit(const std::string& value, int n) {
    if (n < 1 || n > 4) return "";
    std::string t = text::Trim(value);
    unsigned long number = 0;
    if (!ParseHex(t, number) || number > 0xFFFF) return "";
    if (t.size() > 4) t = t.substr(t.size() - 4);
    t.insert(0, 4 - t.size(), '0');
    return std::string(1,
                       static_cast<char>(std::toupper(static_cast<unsigned char>(t[static_cast<std::size_t>(n - 1)]))));
}

std::int16_t PrepareGainSearchParams() {
    if (!app::IsOnline) return 0;
    const std::int16_t type = app::AmplifierType;

    // Only types 11 and 13 are asked for their current mode; a set flag ends the preparation with
    // 1.
    if (type == 11 || type == 13) {
        LONG mode = 0;
        bool flag = false;
        const LONG result = comm::device::TestRun_GetCurrentMode2(comm::CurrentComm.Get(), mode, flag);
        if (comm::device::IsFailure(result)) {
            comm::CheckComResult(result, "", nullptr, nullptr, nullptr, 0);
            return 0;
        }
        if (flag) {
            app::ShowMessage("0162", "", app::kStyleExclamation, 0);
            return 1;
        }
    }

    // The link: the size of group 0 (not used).
    LONG size = 0;
    const LONG sized = comm::device::Parameter_GetSize2(comm::CurrentComm.Get(), 1, 0, size);
    // A failure ends the preparation only if CheckComResult does not answer -1.
    if (comm::device::IsFailure(sized) && comm::CheckComResult(sized, "", nullptr, nullptr, nullptr, 0) != -1) return 0;

    std::string value;
    // The checks of rows 12 and 13 can stop the preparation, while notice 0115 only informs and
    // the run goes on.
    switch (type) {
    case 10:
    case 15:
        if (!ReadRow(13, value)) return 0;
        if (!DigitIsZero(value, 4)) {
            Notice("0073");
            return 0;
        }
        break;
    case 11:
    case 21:
    case 22:
    case 24:
    case 25: Notice("0115"); break;
    case 13:
        Notice("0115");
        if (!ReadRow(12, value)) return 0;
        if (!DigitIsZero(value, 4)) {
            Notice("0073");
            return 0;
        }
        break;
    default: break;
    }

    std::int16_t use = 5;
    if (params::CheckControlMode(use).empty()) return 1;

    if (const std::int16_t ended = FurtherChecks(type); ended != -1) return ended;

    std::string mode;
    if (!ReadRow(2, mode)) return 0;
    ModeRule rule{};
    // A type without a mode of its own keeps its tuning mode: nothing is written.
    if (!ModeRuleOf(type, rule)) return 0;
    // The question is asked only when the digit differs from the wanted one; a mode already in
    // place goes on without it.
    if (HexValueDigit(mode, rule.mode.digit) != std::string(1, rule.mode.wanted) &&
        app::ShowMessage("0078", "", app::kStyleOkCancelExclamation, 0) != app::kButtonOk)
        return rule.cancelResult;
    const std::string next = WithSecondManualMode(mode, rule.mode);

    LONG valueType = 0;
    std::string again;
    const LONG reread = comm::ReadParameter(GainSearchPrepCell(2, 4), GainSearchPrepCell(2, 1), valueType, again);
    // A usable read is -1 or a positive result together with a value type. A result of 0 ends
    // quietly, the others are reported.
    if (!((reread == -1 || reread > 0) && valueType != 0)) {
        if (reread != 0) comm::CheckComResult(reread, "", nullptr, nullptr, nullptr, 0);
        return 0;
    }
    const LONG written = comm::WriteParameter(GainSearchPrepCell(2, 4), {GainSearchPrepCell(2, 1)}, {next}, 1);
    // Here -1 means success, so only the other negative results are reported.
    if (written != -1 && written < 0) comm::CheckComResult(written, "", nullptr, nullptr, nullptr, 0);
    return 0;
}

}  // namespace twr::tuning
