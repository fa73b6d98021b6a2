/*
 * Turns texts read from the device and its definition tables into what the function display shows:
 * function codes, symbols, mode marks, monitor slots, commanded values, and the captions and
 * hidden controls of a board type. The functions do not call the device or the window; they take
 * values and return values, and the one piece of state is the pair of flags defined below. A pin's
 * text is first chosen between its fixed value and the value read, then cut into codes whose
 * symbols the caller looks up. Bad texts raise VbError, which the board functions catch.
 */
#include "io/function_display.h"

#include <algorithm>

#include "platform/text/hex_digit.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::io {

// The header binds the references DidoFuncVcOpen and DidoOptionVcOpen to members of this object,
// so a reset must assign to it in place, as ResetFolderState does; a replacement object would
// leave the references on the old one.
FunctionDisplayFlags functionDisplayFlags;

namespace {

using text::Mid;
using text::Trim;

// A code of hexadecimal digits, trimmed; VbError 13 for anything else (an empty code too).
std::int32_t HexCode(const std::string& code) {
    const std::string t = Trim(code);
    // Eight digits are the most that fit 32 bits, so the sum below cannot overflow. The cast then
    // turns 80000000 and above into negative numbers. Worked: "1A" gives 1 x 16 + 10 = 26.
    if (t.empty() || t.size() > 8) vb::RaiseVbError(vb::VbErrTypeMismatch);
    std::uint32_t v = 0;
    for (char c : t) {
        const int d = text::HexDigitValue(c);
        if (d < 0) vb::RaiseVbError(vb::VbErrTypeMismatch);
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return static_cast<std::int32_t>(v);
}

// Input fixed value at 22-29, output fixed value at 50-57 of a DioParamRecord.
std::string FixedValue(const std::vector<std::string>& table, int row, bool output) {
    if (row < 0 || row >= static_cast<int>(table.size())) return {};
    return Trim(Mid(table[static_cast<std::size_t>(row)], output ? 50 : 22, 8));
}

std::string ValueText(const std::vector<std::string>& values, int i) {
    return i >= 0 && i < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(i)] : std::string();
}

}  // namespace

std::string PinDesignation(const std::string& signalName) {
    const auto dash = signalName.find('-');
    return dash == std::string::npos ? signalName : signalName.substr(dash + 1);
}

// Positions differ per type. On type 20 "00112233" gives column 3 "11", column 2 "22" and column 1
// "33", the first two characters being skipped; on type 25 "11223344" gives column 2 "11", column
// 1 "22", fourth "33" and column 3 "44". An unlisted type leaves the codes empty.
DisplayInputCodes CutInputCodes(int amplifierType, const std::string& pinText) {
    DisplayInputCodes c;
    switch (amplifierType) {
    case 20:
        c.column3 = Mid(pinText, 3, 2);
        c.column2 = Mid(pinText, 5, 2);
        c.column1 = Mid(pinText, 7, 2);
        break;
    case 21:
    case 22:
    case 23:
    case 24: c.column1 = Mid(pinText, 3, 2); break;
    case 25:
        c.column3 = Mid(pinText, 7, 2);
        c.column2 = Mid(pinText, 1, 2);
        c.column1 = Mid(pinText, 3, 2);
        c.fourth = Mid(pinText, 5, 2);
        break;
    default: break;
    }
    return c;
}

std::string CutOutputCode(const std::string& pinText) {
    // The low two digits: characters 3-4 of a four-digit value, and of type 20's eight-digit list
    // reads ("00" and six digits) the last two as well.
    return pinText.size() > 4 ? pinText.substr(pinText.size() - 2) : Mid(pinText, 3, 2);
}

std::vector<std::string> JoinTwoValuePins(const std::vector<std::string>& valueTexts,
                                          const std::vector<std::string>& dioParamTable, int diCount) {
    std::vector<std::string> joined(static_cast<std::size_t>(std::max(diCount, 0)));
    // The bound leaves the last two entries empty: with diCount 12, j runs from 0 to 9 and reads
    // values 0 to 19. A count below 3 skips the loop.
    for (int j = 0; j <= diCount - 3; ++j) {
        const int i = 2 * j;
        const std::string fixed = FixedValue(dioParamTable, i, false);
        // Row 2j alone decides the source of both halves, so a fixed value is never paired with a
        // value text. When row 2j is blank, a fixed value in row 2j + 1 is not looked at.
        joined[static_cast<std::size_t>(j)] = fixed.empty() ? ValueText(valueTexts, i) + ValueText(valueTexts, i + 1)
                                                            : fixed + FixedValue(dioParamTable, i + 1, false);
    }
    return joined;
}

std::string FurtherRowName(const std::vector<DeviceRow>& rows, const std::string& valueText, int row, int column,
                           const std::vector<std::string>& formText) {
    const std::string code = row == 0 ? Mid(valueText, 3, 2) : Mid(valueText, 1, 2);
    // The code's value from its leading hexadecimal digits (none: 0).
    bool zero = true;
    // Scanning stops at the first character that is no hexadecimal digit, so "00", "0G" and an
    // empty code count as 0, while "0A" does not.
    for (const char ch : code) {
        if (text::HexDigitValue(ch) < 0) break;
        if (ch != '0') zero = false;
    }
    if (zero) {
        const std::size_t n = static_cast<std::size_t>(41 + row);
        return n < formText.size() ? formText[n] : std::string();
    }
    const int found = FindDeviceRow(rows, code);
    if (found < 0 || column < 0 || column > 3) return "----";
    return Trim(rows[static_cast<std::size_t>(found)].symbols[static_cast<std::size_t>(column)]) + "/-";
}

std::string InputPinText(const std::vector<std::string>& valueTexts, const std::vector<std::string>& dioParamTable,
                         int i) {
    const std::string fixed = FixedValue(dioParamTable, i, false);
    return fixed.empty() ? ValueText(valueTexts, i) : fixed;
}

std::string OutputPinText(const std::vector<std::string>& valueTexts, const std::vector<std::string>& dioParamTable,
                          int i) {
    const std::string fixed = FixedValue(dioParamTable, i, true);
    return fixed.empty() ? ValueText(valueTexts, i) : fixed;
}

// The switch's character 4 decides, so inputSwitch "0003" with kind 1 and designation "18" gives
// 56, while "0002" gives 0. Designations are compared as exact text, and the result 0 is what
// Renamed in the board code rejects.
int RenamedPinText(const std::string& inputSwitch, const std::string& outputSwitch, int kind,
                   const std::string& designation) {
    const std::string in = Mid(inputSwitch, 4, 1);
    const std::string out = Mid(outputSwitch, 4, 1);
    if (kind == 1 && (in == "1" || in == "3" || in == "4" || in == "5")) {
        if (designation == "17") return 55;
        if (designation == "18") return 56;
    }
    if (kind == 2 && out == "1" && designation == "23") return 57;
    return 0;
}

bool PinMasked(int amplifierType, int ptMode, int mode) { return mode != 0 && amplifierType == 25 && ptMode == 1; }

ModeMarks MarkModes(int amplifierType, int subKind, int ptMode, int kind, int mode, const std::vector<bool>& onFlags) {
    ModeMarks m;
    m.columnOn.assign(onFlags.size(), {false, false, false});
    const bool caseA = (amplifierType == 20 && (subKind == 0 || subKind == 2)) || (amplifierType == 25 && ptMode == 0);
    if (caseA) {
        m.setsHeaders = true;
        m.setsColumns23 = true;
        // A mode outside 0 to 2 lights no header and no mode column, but setsHeaders stays set, so
        // the caller still paints the three headers in the OFF colour.
        if (mode >= 0 && mode <= 2) m.headerOn[static_cast<std::size_t>(mode)] = true;
        for (std::size_t i = 0; i < onFlags.size(); ++i) {
            if (!onFlags[i]) continue;
            if (mode >= 0 && mode <= 2) m.columnOn[i][static_cast<std::size_t>(mode)] = true;
            if (kind == 2 && i == 6) m.columnOn[i][0] = true;
        }
        return m;
    }
    for (std::size_t i = 0; i < onFlags.size(); ++i) m.columnOn[i][0] = onFlags[i];
    if (amplifierType == 25 && ptMode == 1) {
        m.label5Only = true;
        m.headerOn[0] = mode == 0;
    }
    return m;
}

MonitorSlots BuildMonitorSlots(const std::vector<std::string>& itemUnits, const std::vector<MonitorSlotRow>& slotRows,
                               const std::vector<MonitorItem>& furtherItems) {
    const int n = static_cast<int>(slotRows.size());
    if (static_cast<int>(itemUnits.size()) < n) vb::RaiseVbError(vb::VbErrSubscript);
    MonitorSlots s;
    s.codes.assign(static_cast<std::size_t>(n), -1);
    s.units.assign(static_cast<std::size_t>(n), "-1");
    int k = 0;
    // Going by slot number rather than by row makes k end at the highest slot filled, and the
    // break lets the first matching row win when two rows name the same slot. A row whose slot is
    // outside 1 to n is matched by no u and is ignored.
    for (int u = 1; u <= n; ++u) {
        for (int r = 0; r < n; ++r) {
            const MonitorSlotRow& row = slotRows[static_cast<std::size_t>(r)];
            const std::string slot = Trim(row.slot);
            if (slot.empty() || vb::Val(slot) != u || Trim(row.code).empty()) continue;
            s.codes[static_cast<std::size_t>(u - 1)] = HexCode(row.code);
            s.units[static_cast<std::size_t>(u - 1)] = Trim(itemUnits[static_cast<std::size_t>(r)]);
            k = u;
            break;
        }
    }
    for (const MonitorItem& item : furtherItems) {
        // Further items go after the highest filled slot, not into gaps: with slots 1, 2 and 5
        // filled the first one takes slot 6. The limit is tested before the write because the
        // vectors hold n entries.
        ++k;
        if (k > n) vb::RaiseVbError(vb::VbErrSubscript);
        s.codes[static_cast<std::size_t>(k - 1)] = HexCode(item.code);
        s.units[static_cast<std::size_t>(k - 1)] = Trim(item.unit);
    }
    // The slots up to the seventh that no file fills stay unused.
    const std::size_t slots = static_cast<std::size_t>(std::max(k, 7));
    // The resize either cuts or extends: n = 20 with k = 9 leaves 9 entries, n = 5 with k = 3
    // gives 7. A cut drops nothing in use, as the slots after k were never filled.
    s.codes.resize(slots, -1);
    s.units.resize(slots, "-1");
    return s;
}

// Starting from -1, the mark of an unused slot, makes an empty list and one with no slot in use
// give the same answer, which RdMoniDt takes as nothing to read.
std::int32_t TopMonitorCode(const std::vector<std::int32_t>& codes) {
    std::int32_t top = -1;
    for (std::int32_t c : codes) top = std::max(top, c);
    return top;
}

std::string SpeedScaleText(const std::string& parameter12, const std::string& motorConst) {
    std::string s = Trim(parameter12);
    if (s.empty()) s = "0";
    if (s == "0" && !motorConst.empty()) {
        s = Trim(Mid(motorConst, 99, 6));
        if (s.empty()) s = "0";
    }
    return s;
}

std::string CommandedSpeedText(const std::string& scale, const std::string& volts) {
    if (Trim(scale) == "0") return "----";
    return vb::CStr(vb::CDbl(scale) * (vb::CDbl(volts) / 10));
}

// torqueAt8V 300 at 4 volts gives 300 x (4 / 8) = 150 in mode 2. In other modes 4 volts give 40
// and torqueAt8V is not parsed. The limit at 0 applies to those other modes; mode 2 has none.
std::string CommandedTorqueText(int mode, const std::string& torqueAt8V, const std::string& volts) {
    if (mode == 2) return vb::CStr(vb::CDbl(torqueAt8V) * (vb::CDbl(volts) / 8));
    const double v = vb::CDbl(volts) / 10 * 100;
    return v < 0 ? "0" : vb::CStr(v);
}

int LayoutStation(int hostStartMode, const std::string& stationKey, int savedStation) {
    return hostStartMode != 0 ? static_cast<int>(vb::Val(stationKey)) : savedStation;
}

namespace {

// m mod 4 as a remainder 0..3 (a negative station counts from 0 up).
int Quarter(int station) { return ((station % 4) + 4) % 4; }

// Same gives textNo to each element of the range; Run counts up, so elements 0 to 2 with a first
// text of 31 take 31, 32 and 33.
CaptionRange Same(const char* name, int first, int last, int textNo) { return {name, first, last, textNo, true}; }
CaptionRange Run(const char* name, int first, int last, int firstText) { return {name, first, last, firstText, false}; }
ControlRange Part(const char* name, int first, int last) { return {name, first, last, false}; }
ControlRange Whole(const char* name) { return {name, 0, 0, true}; }

// What types 21 to 24 hide in common.
void HideSingleColumn(std::vector<ControlRange>& h) {
    // Appends to the list: a type that calls this must add its own ranges with insert, since an
    // assignment as in types 20 and 25 would drop these.
    for (const char* a : {"Label5", "Label6", "Label7"}) h.push_back(Part(a, 0, 1));
    h.push_back(Part("Label10", 0, 9));
    h.push_back(Part("Label11", 0, 9));
    h.push_back(Part("Label14", 0, 5));
    h.push_back(Part("Label15", 0, 5));
    for (const char* a : {"Label27", "Label19", "Label28", "Label21", "Label23", "Label25", "Label3", "Line2"})
        h.push_back(Whole(a));
}

}  // namespace

std::vector<CaptionRange> TypeCaptions(int amplifierType, int station) {
    switch (amplifierType) {
    case 20:
        return {Same("Label17", 0, 4, 19), Same("Label17", 5, 5, 21), Run("Label18", 0, 2, 31),
                Run("Label19", 0, 1, 39),  Run("Label27", 0, 1, 41),  Run("Label21", 0, 1, 43),
                Run("Label28", 1, 5, 45),  Run("Label22", 0, 1, 50),  Run("Label23", 0, 1, 24),
                Same("Label25", 4, 4, 27)};
    case 21: return {Same("Label17", 0, 5, 20), Run("Label18", 0, 2, 60), Run("Label22", 0, 1, 63)};
    case 22: return {Same("Label17", 0, 1, 20)};
    case 23: return {Same("Label17", 0, 1, 21), Same("Label17", 4, 4, 21), Run("Label18", 0, 2, 69)};
    case 24: {
        const int q = Quarter(station);
        std::vector<CaptionRange> c{Same("Label17", 0, 1, 73 + q), Same("Label17", 2, 2, 20), Same("Label17", 4, 4, 77),
                                    Same("Label17", 5, 5, 21)};
        // Label18 and Label26 get captions for q 1 and 3 alone, because TypeLayout hides both
        // ranges for q 0 and 2. The two conditions must stay in step.
        if (q == 1) {
            c.push_back(Run("Label18", 0, 2, 78));
            c.push_back(Run("Label26", 0, 2, 84));
        } else if (q == 3) {
            c.push_back(Run("Label18", 0, 2, 81));
            c.push_back(Run("Label26", 0, 2, 87));
        }
        if (q == 1 || q == 2) {
            c.push_back(Run("Label22", 0, 1, 90));
            c.push_back(Run("Label29", 0, 1, 94));
        } else {
            c.push_back(Run("Label22", 0, 1, 92));
            c.push_back(Run("Label29", 0, 1, 96));
        }
        return c;
    }
    case 25:
        return {Same("Label17", 0, 4, 19), Run("Label18", 0, 2, 31), Run("Label19", 0, 1, 39), Run("Label27", 0, 1, 41),
                Run("Label23", 0, 1, 24)};
    default: return {};
    }
}

BoardLayout TypeLayout(int amplifierType, int subKind, int station) {
    BoardLayout l;
    auto& h = l.hidden;
    switch (amplifierType) {
    case 20:
        // Sub-kind 1 loses name columns 2 and 3 of both tables (Label10, 11, 14 and 15); other
        // sub-kinds return an empty layout, which changes nothing.
        if (subKind != 1) break;
        h = {Part("Label10", 0, 9), Part("Label11", 0, 9), Part("Label27", 2, 5), Part("Label28", 2, 5),
             Part("Label5", 0, 1),  Part("Label6", 0, 1),  Part("Label7", 0, 1),  Part("Label14", 0, 6),
             Part("Label15", 0, 6), Part("Line2", 0, 3)};
        l.moved = {{"Label9", 0, 9, 1800}, {"Label27", 0, 1, 1800}, {"Label28", 0, 1, 1800}};
        l.moveLine2Short = true;
        break;
    case 21:
    case 22:
        HideSingleColumn(h);
        h.insert(h.end(), {Part("Line1", 20, 23), Part("Label17", 2, 3), Part("Label30", 1, 1), Part("Label30", 4, 7),
                           Whole("Command4"), Whole("Command3")});
        if (amplifierType == 22)
            h.insert(h.end(), {Whole("Label22"), Whole("Label29"), Whole("Label24"), Whole("Label18"), Whole("Label26"),
                               Whole("Label4"), Part("Line1", 16, 19), Part("Line1", 24, 25), Part("Label17", 4, 5),
                               Part("Label30", 0, 0), Part("Label30", 2, 3), Whole("Command2")});
        l.moved = {{"Label9", 0, 9, 1800}};
        break;
    case 23:
        HideSingleColumn(h);
        h.insert(h.end(), {Whole("Label24"), Whole("Label22"), Whole("Label29"), Part("Line1", 4, 9),
                           Part("Line1", 13, 16), Part("Line1", 20, 25), Part("Label17", 2, 3), Part("Label17", 5, 5),
                           Part("Label30", 1, 7), Whole("Command4")});
        l.moved = {{"Label9", 0, 9, 1800}};
        break;
    case 24: {
        HideSingleColumn(h);
        h.insert(h.end(), {Part("Line1", 3, 9), Part("Line1", 12, 16), Part("Line1", 21, 23), Part("Label17", 3, 3),
                           Part("Label30", 1, 1), Part("Label30", 4, 7), Whole("Command4"), Whole("Command3")});
        const int q = Quarter(station);
        if (q == 0 || q == 2)
            h.insert(h.end(), {Part("Label17", 4, 4), Part("Label30", 0, 0), Whole("Command2"), Whole("Label4"),
                               Part("Label18", 0, 2), Part("Label26", 0, 2), Part("Line1", 17, 19)});
        l.moved = {{"Label9", 0, 9, 1800}};
        l.moveRow3Down = true;
        break;
    }
    case 25:
        h = {Whole("Label28"),      Whole("Label21"),      Whole("Label25"),      Whole("Label3"),
             Whole("Label22"),      Whole("Label29"),      Whole("Label24"),      Part("Line2", 0, 4),
             Part("Line1", 6, 9),   Part("Line1", 14, 15), Part("Line1", 22, 25), Part("Label17", 3, 3),
             Part("Label17", 5, 5), Part("Label30", 1, 7), Whole("Command4"),     Whole("Command3")};
        break;
    default: break;
    }
    return l;
}

// Since rows count from 0, the number of used rows is also the index of the first unused one:
// tallies 8, 0, 0, 2 give row 10. A kind missing from a short vector counts as 0.
int FirstUnusedInputRow(const std::vector<std::int16_t>& diKindCnt) {
    const auto at = [&](std::size_t k) { return k < diKindCnt.size() ? diKindCnt[k] : 0; };
    return at(0) + at(3);
}

int FirstUnusedOutputRow(int amplifierType, const std::vector<std::int16_t>& doKindCnt) {
    const auto at = [&](std::size_t k) { return k < doKindCnt.size() ? doKindCnt[k] : 0; };
    return at(0) + at(3) + (amplifierType == 20 ? 1 : 0);
}

int LastHideableOutputRow(int amplifierType) { return amplifierType == 25 ? 5 : 6; }

int ControlModeDigit(int amplifierType, const std::string& reply) {
    const std::string c = Mid(reply, 4, 1);
    // The digit is tested before the type, so a short or garbled reply raises on types 21 and 24
    // as well, though their result is 0. On the other types "0002" gives mode 2.
    if (c.size() != 1 || c[0] < '0' || c[0] > '9') vb::RaiseVbError(vb::VbErrTypeMismatch);
    return amplifierType == 21 || amplifierType == 24 ? 0 : c[0] - '0';
}

}  // namespace twr::io
