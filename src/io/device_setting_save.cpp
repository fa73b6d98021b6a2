/*
 * Carries the pin board's rows to three uses: DevDtSv rebuilds app::DevSetTable from them,
 * AllDevWrite sends them to the amplifier through DevDtWrt and SetExPrOnOff, and AllDevComp reads
 * the amplifier and lists the pins that differ. The board must have filled the rows first, since
 * an index past a list's end raises a run-time error. Two extension-unit pins share one parameter,
 * so saving and writing join neighbouring rows with UnitPairValue, while the comparison looks at
 * one pin's half. These functions catch vb::VbError and report it; the bool ones then return
 * false.
 */
#include "io/device_setting_save.h"

#include <cstdio>
#include <vector>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "io/device_setting.h"
#include "io/device_tables.h"
#include "io/dido_check_list.h"
#include "params/control_mode.h"
#include "params/param_definition.h"
#include "params/param_transfer.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "project/device_file.h"

namespace twr::io {

namespace {

using text::Trim;

constexpr const char* kCrLf = "\r\n";

// The busy pointer while an operation runs, the normal one on every way out.
struct BusyPointer {
    BusyPointer() { app::ShellSetBusyPointer(true); }
    ~BusyPointer() { app::ShellSetBusyPointer(false); }
    // Not copyable, because the destructor of a copy would switch the pointer back while the
    // operation is still running.
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// Element i of a list; past its end is the run-time error of an index outside an array.
template <typename T>
const T& DeviceSettingSaveEntry(const std::vector<T>& list, LONG i) {
    // The negative test comes before the cast to an unsigned index; the error raised here ends up
    // in the catch block of the calling operation.
    if (i < 0 || static_cast<std::size_t>(i) >= list.size()) vb::RaiseVbError(vb::VbErrSubscript);
    return list[static_cast<std::size_t>(i)];
}

std::int32_t DeviceSettingSaveNumber(const std::string& text) { return vb::CLng(vb::Val(text)); }

// Two characters of a text from a 1-based position given as text (VB's Mid refuses a start
// before the first character).
std::string CodeAt(const std::string& value, const std::string& position) {
    // Position "3" in "0507" gives "07"; an empty position counts as 0 and raises the error below.
    const std::int32_t start = DeviceSettingSaveNumber(Trim(position));
    if (start < 1) vb::RaiseVbError(vb::VbErrInvalidCall);
    return text::Mid(value, start, 2);
}

// The mask as four upper-case hexadecimal digits: the last four of "0000" and its digits.
std::string FourHex(std::uint32_t mask) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%X", mask);
    const std::string all = std::string("0000") + digits;
    // Mask 0x1A gives "00001A" and so "001A"; of a mask with more than four digits the low 16 bits
    // remain.
    return all.substr(all.size() - 4);
}

bool EndsInH(const std::string& text) { return !text.empty() && text.back() == 'h'; }

// A record of the table from a parameter's definition and its value text. False when the
// definition cannot be had.
bool DefinitionRecord(const std::string& group, const std::string& number, const std::string& value,
                      app::ParamRecord& record) {
    std::string initial;
    record = {};
    // The lookup fills the record's text fields directly and returns -1 on success. The initial
    // value is needed here just for its "h" ending.
    if (params::LookupParameterDefinition(group, number, record.Symbol, record.Abbrev, record.Name, record.Unit,
                                          record.Range, initial) != -1)
        return false;
    // The definition decides the notation: value "000F" is stored as "000Fh" when the initial
    // value is "0000h", else unchanged.
    record.Value = EndsInH(initial) ? value + "h" : value;
    record.LineEnd = kCrLf;
    return true;
}

// In host-start mode the station's parameter values follow the table: the bare value text, as
// the parameter window and the check list keep hexadecimal values there.
void CopyToStation(const std::string& group, const std::string& number, const std::string& value) {
    if (app::HostStartMode != 1) return;
    // Callers pass the bare value and not record.Value, which may already carry the "h".
    StationParameterCell(group, number) = Trim(value);
}

// The automatic-selection masks: the input rows of parameter i (from 0) follow each other in
// the device table, each group of them opened by the first row of the next ordinal (2, 3, 4).
std::vector<std::uint32_t> SelectionMasks(std::int32_t count) {
    std::vector<std::uint32_t> masks(static_cast<std::size_t>(std::max(count, 0)), 0);
    // s is the row where the current parameter's rows start, and a counts how far the ordinals
    // have been passed. Both live across the outer loop, so parameter i + 1 goes on where
    // parameter i stopped.
    std::size_t s = 1;
    int a = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        // After the first parameter, rows are scanned only when row s belongs to ordinal i + 1. If
        // ordinal 2 has no rows, the first scan stops at ordinal 3, parameter 1 keeps mask 0 and
        // parameter 2 starts at s.
        const bool rowsHere =
            i == 0 || (s < InputDeviceTable.size() && DeviceSelectionParameter(InputDeviceTable[s]) == i + 1);
        if (!rowsHere) continue;
        for (std::size_t j = s; j < InputDeviceTable.size(); ++j) {
            const std::int32_t v = DeviceSelectionParameter(InputDeviceTable[j]);
            // The test on a makes a group's first row end the scan before it and not its own scan:
            // the row that opens ordinal 2 stops the loop while a is 0, and is then read with a at
            // 1.
            if (v == 2 && a == 0) {
                s = j, a = 1;
                break;
            }
            if (v == 3 && a <= 1) {
                s = j, a = 2;
                break;
            }
            if (v == 4 && a <= 2) {
                s = j, a = 3;
                break;
            }
            if (j < DeviceOnFlags.size() && DeviceOnFlags[j] == 1) {
                const std::int32_t bit = DeviceSelectionBit(InputDeviceTable[j]);
                // The range test keeps the shift defined, since shifting a 32-bit value by a
                // negative count or by 32 and more is undefined. Flagged functions with bits 0 and
                // 3 give mask 9.
                if (bit >= 0 && bit < 32) masks[static_cast<std::size_t>(i)] |= 1u << bit;
            }
        }
    }
    return masks;
}

std::vector<DioDevRec>& GroupRows(std::int16_t wmode) {
    switch (wmode) {
    case 1: return DiDevDt;
    case 2: return DoDevDt;
    case 3: return DiDevDt_UNT;
    // Any mode other than 1 to 3 ends here, so callers have to pass 1 to 4.
    default: return DoDevDt_UNT;
    }
}

// The code position of unit row i of a group.
std::string UnitPosition(bool inputs, LONG i) {
    // The unit's inputs and outputs share one table: row i holds the code position for input pin i
    // and for output pin i.
    const std::string& list = DeviceSettingSaveEntry(app::UnitDioParamTable, i);
    return inputs ? app::DiCodePosition(list) : app::DoCodePosition(list);
}

// The verify-list line of a pin: amplifier pins with their three names, unit pins with one.
std::string VerifyLine(const DioDevRec& r, bool unit) {
    std::string line = Trim(r.PinNm) + ":" + Trim(r.FncNm1);
    if (!unit) line += "," + Trim(r.FncNm2) + "," + Trim(r.FncNm3);
    return line + kCrLf;
}

// A write result: -1 written; a positive warning goes to the checker; a failure was reported
// by the write itself. A result of 0 is the write's own run-time error, already reported: the
// group is not written.
bool WriteResultAccepted(LONG result) {
    if (result == -1) return true;
    // The checker's answer decides whether the operation goes on after a warning; 0 from it counts
    // as a refusal.
    if (result > 0) return comm::CheckComResult(result, "", nullptr, nullptr, nullptr, 0) != 0;
    return false;
}

}  // namespace

// Joins the halves in the order of their positions, whichever pin comes first: "0500" at "1" and
// "0007" at "3" give "0507", and so do the same two pins swapped. The positions are compared as
// texts, which matches number order for single digits.
std::string UnitPairValue(const std::string& firstValue, const std::string& firstPosition,
                          const std::string& secondValue, const std::string& secondPosition) {
    const std::string first = CodeAt(firstValue, firstPosition);
    const std::string second = CodeAt(secondValue, secondPosition);
    return Trim(secondPosition) > Trim(firstPosition) ? first + second : second + first;
}

void DevDtSv() {
    try {
        const std::int32_t firstSelection = DeviceSettingSaveNumber(DeviceSettingSaveEntry(app::DeviceParamNumbers, 5));
        const std::int32_t n =
            DeviceSettingSaveNumber(DeviceSettingSaveEntry(app::DeviceParamNumbers, 6)) - firstSelection + 1;
        const bool unit = deviceSetting.UntType != 0;
        // Two unit pins fill one table row, and an odd count is rounded up: 5 pins reserve 3 rows.
        auto half = [](std::size_t rows) { return (rows + 1) / 2; };
        // The last + 1 is the header in row 0: 2 selection parameters, 10 inputs and 5 outputs
        // make 18 rows, numbered 0 to 17.
        std::size_t size = static_cast<std::size_t>(std::max(n, 0)) + DiDevDt.size() + DoDevDt.size() + 1;
        if (unit) size += half(DiDevDt_UNT.size()) + half(DoDevDt_UNT.size());
        // Replaces the whole table, so every row starts blank and nothing of an earlier assignment
        // is left in it.
        app::DevSetTable.assign(size, app::ParamRecord{});
        app::DevSetTable[0] = project::DeviceSettingHeader();

        auto store = [](std::size_t row, app::ParamRecord record) {
            // The table size comes from the row lists and the row numbers from the parameter
            // numbers, so the two can disagree; this raises an error instead of writing outside
            // the table.
            if (row >= app::DevSetTable.size()) vb::RaiseVbError(vb::VbErrSubscript);
            app::DevSetTable[row] = std::move(record);
        };
        auto failedLookup = [] {
            // The lookup has reported its own error by then: no error number is left.
            app::ShowMessage("0039", "0", app::kStyleExclamation, 0);
        };

        // The automatic-selection parameters from row 1 on.
        const std::string selectionGroup = Trim(DeviceSettingSaveEntry(app::DeviceParamGroups, 5));
        // Reads DeviceOnFlags as it stands now, so the selection flags have to be set before
        // saving.
        const std::vector<std::uint32_t> masks = SelectionMasks(n);
        for (std::int32_t i = 0; i < n; ++i) {
            const std::string number = std::to_string(firstSelection + i);
            const std::string value = FourHex(masks[static_cast<std::size_t>(i)]);
            app::ParamRecord record;
            if (!DefinitionRecord(selectionGroup, number, value, record)) {
                // The lookup's result is not a reason to stop here: the mask is kept.
                record.Value = value;
                record.LineEnd = kCrLf;
            }
            store(static_cast<std::size_t>(i) + 1, record);
            CopyToStation(selectionGroup, number, value);
        }

        // The pin records, group by group: the amplifier's rows one record each, the unit's rows
        // one record per pair of rows that share a parameter.
        std::size_t b = static_cast<std::size_t>(std::max(n, 0)) + 1;
        // Counts the unit records stored so far; it runs on over both unit groups, so the outputs
        // follow the inputs without a gap.
        std::size_t k = 0;
        // firstEntry is the index in app::DeviceParamNumbers of the group's first parameter
        // number; the entry after it holds the last one.
        struct Group {
            std::int16_t wmode;
            int firstEntry;
        };
        std::vector<Group> groups = {{1, 1}, {2, 3}};
        if (unit) groups.insert(groups.end(), {{3, 7}, {4, 9}});
        for (const Group& g : groups) {
            const bool unitGroup = g.wmode >= 3;
            std::int64_t c = DeviceSettingSaveNumber(
                                 DeviceSettingSaveEntry(app::DeviceParamNumbers, static_cast<LONG>(g.firstEntry) + 1)) -
                             DeviceSettingSaveNumber(DeviceSettingSaveEntry(app::DeviceParamNumbers, g.firstEntry)) + 1;
            // The numbers count parameters, but the loop below counts pins: numbers 1 to 3 are 3
            // parameters and so 6 unit rows.
            if (unitGroup) c *= 2;
            const std::vector<DioDevRec>& rows = GroupRows(g.wmode);
            std::string previousNumber;
            std::string previousValue;
            std::string previousPosition;
            std::size_t handled = 0;
            for (std::int64_t l = 0; l < c; ++l) {
                const DioDevRec& r = DeviceSettingSaveEntry(rows, static_cast<LONG>(l));
                const std::string group = Trim(r.PrmGrp);
                const std::string number = Trim(r.PrmNo);
                const std::string value = Trim(r.PrmVal);
                // A row with a blank parameter group ends this group early; the rows before it
                // stay stored, and handled holds their count.
                if (group.empty()) break;
                ++handled;
                app::ParamRecord record;
                // Unlike a selection parameter, a pin without a definition ends the whole save,
                // and the steps after the loop are not reached.
                if (!DefinitionRecord(group, number, value, record)) {
                    failedLookup();
                    return;
                }
                if (!unitGroup) {
                    store(b + static_cast<std::size_t>(l), record);
                    CopyToStation(group, number, value);
                    continue;
                }
                // A row opens a pair unless it has the parameter of the row just before it.
                const std::string position = UnitPosition(g.wmode == 3, static_cast<LONG>(l));
                const bool completes = l > 0 && number == previousNumber;
                // The opening row's value and position are copied out first, because the next
                // lines replace them with this row's.
                const std::string openedValue = previousValue;
                const std::string openedPosition = previousPosition;
                previousNumber = number;
                previousValue = value;
                previousPosition = position;
                if (!completes) continue;
                const std::string pair = UnitPairValue(openedValue, openedPosition, value, position);
                // The record was built from the second pin alone; its value is replaced by the
                // joined one, keeping the "h" if the definition asked for it.
                record.Value = EndsInH(record.Value) ? pair + "h" : pair;
                store(b + k, record);
                CopyToStation(group, number, pair);
                ++k;
            }
            // While no unit pair is stored, b moves past the rows just handled, which puts the
            // outputs behind the inputs. Once k counts, b stays and k alone moves the target row.
            if (k == 0) b += handled;
        }
        if (app::HostStartMode == 1) app::ParamsEdited = true;
        // The table is saved for an incomplete assignment too; just the menu change depends on all
        // pins being named.
        if (ChkSetData(app::AmplifierType, app::AmplifierSubKind, deviceSetting.UntType)) app::ShellSetMenuState(3, 0);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

bool DevDtWrt(std::int16_t wmode, LONG pinNum, std::string& ngMsg) {
    try {
        const bool unit = wmode >= 3;
        const std::vector<DioDevRec>& rows = GroupRows(wmode);
        std::vector<std::string> numbers, values;
        // For each parameter written, the board rows it came from: one for the amplifier, two for
        // the unit. The verify result names parameters by index, and this leads back to the pins.
        std::vector<std::vector<LONG>> pinsOfEntry;
        for (LONG i = 0; i < pinNum; ++i) {
            const DioDevRec& r = DeviceSettingSaveEntry(rows, i);
            if (!unit) {
                numbers.push_back(Trim(r.PrmNo));
                values.push_back(Trim(r.PrmVal));
                pinsOfEntry.push_back({i});
                continue;
            }
            // A unit parameter is taken at its second row. With numbers 21, 21, 22, 22 the rows 1
            // and 3 each add one entry; a row whose neighbours have other numbers adds none.
            if (i == 0 || Trim(r.PrmNo) != Trim(DeviceSettingSaveEntry(rows, i - 1).PrmNo)) continue;
            const DioDevRec& before = DeviceSettingSaveEntry(rows, i - 1);
            numbers.push_back(Trim(r.PrmNo));
            values.push_back(UnitPairValue(Trim(before.PrmVal), UnitPosition(wmode == 3, i - 1), Trim(r.PrmVal),
                                           UnitPosition(wmode == 3, i)));
            pinsOfEntry.push_back({i - 1, i});
        }
        // Nothing to write counts as success, and returning here keeps the read of row 0 below
        // away from an empty list.
        if (numbers.empty()) return true;
        // Every row of a group carries the group's parameter group.
        const std::string group = Trim(DeviceSettingSaveEntry(rows, 0).PrmGrp);
        std::vector<std::int16_t> changedIndexes;
        std::vector<std::string> changedNames, readBack;
        std::int16_t notVerified = -1;
        const LONG result = comm::WriteParameterChecked(changedIndexes, changedNames, readBack, group, numbers, values,
                                                        static_cast<LONG>(numbers.size()), 0, notVerified);
        if (!WriteResultAccepted(result)) return false;
        // The first empty name ends the list of differing parameters. Both pins of a unit
        // parameter are listed, since the joined value does not tell which half differs.
        for (std::size_t d = 0; d < changedNames.size() && !changedNames[d].empty(); ++d) {
            for (LONG pin : DeviceSettingSaveEntry(pinsOfEntry, changedIndexes[d]))
                ngMsg += VerifyLine(DeviceSettingSaveEntry(rows, pin), unit);
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool SetExPrOnOff(LONG pinNum) {
    try {
        std::vector<std::string> pinCodes;
        for (LONG i = 0; i < pinNum; ++i)
            pinCodes.push_back(Trim(text::Mid(DeviceSettingSaveEntry(DiDevDt, i).PrmVal, 3, 2)));
        std::string group;
        std::vector<std::string> numbers, values;
        for (const std::string& row : app::DiOnFuncTable) {
            // Rows of other amplifier types are no parameters of this amplifier.
            if (app::DiOnFuncType(row) != app::AmplifierType) continue;
            if (group.empty()) group = std::to_string(app::DiOnFuncGroup(row));
            std::uint32_t value = 0;
            for (int bit = 0; bit < 16; ++bit) {
                const std::string code = Trim(app::DiOnFuncBitCode(row, bit));
                // Unused bits have no code; "00" is skipped because it is the preset code of an
                // input pin and would match pins without a function.
                if (code.empty() || code == "00") continue;
                for (const std::string& held : pinCodes) {
                    // A bit is set when at least one pin holds its code, and a second pin with the
                    // same code changes nothing. Codes held for bits 0 and 3 give 9, written as
                    // "0009".
                    if (held == code) value |= 1u << bit;
                }
            }
            numbers.push_back(app::DiOnFuncNumber(row));
            values.push_back(FourHex(value));
        }
        if (numbers.empty()) return true;
        std::vector<std::int16_t> changedIndexes;
        std::vector<std::string> changedNames, readBack;
        std::int16_t notVerified = -1;
        const LONG result = comm::WriteParameterChecked(changedIndexes, changedNames, readBack, group, numbers, values,
                                                        static_cast<LONG>(numbers.size()), 0, notVerified);
        if (!WriteResultAccepted(result)) return false;
        // A difference found by the verification is shown at once and is not a failure: the result
        // stays true.
        if (!changedNames.empty() && !changedNames[0].empty()) app::ShowMessage("0061", "", app::kStyleInformation, 0);
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

// True means the operation ended in order, which includes an incomplete assignment and a cancelled
// question; false means a check, a write or the program flow failed. Nothing is written before the
// completeness check, the confirmation, the servo check on types 20 and 23 and the control mode
// check have passed.
bool AllDevWrite(const BoardRowCounts& counts) {
    const bool unit = deviceSetting.UntType != 0;
    try {
        if (!ChkSetData(app::AmplifierType, app::AmplifierSubKind, deviceSetting.UntType)) {
            app::ShowMessage("0285", "", app::kStyleExclamation, 0);
            return true;
        }
        if (app::ShowMessage("0175", "", app::kStyleOkCancelExclamation, 0) == app::kButtonCancel) return true;
        // Declared inside the try block, so an exception restores the normal pointer before the
        // catch block reports the error.
        const BusyPointer busy;
        std::string ngMsg;
        const std::int16_t type = app::AmplifierType;
        if (type == 20 || type == 23) {
            const std::string servo = params::GetServoOnState(1);
            if (servo.empty()) return false;
            // Bit 0 of the servo state asks for a second confirmation; an empty state text has
            // already ended the operation as failed.
            if ((DeviceSettingSaveNumber(servo) & 1) != 0 &&
                app::ShowMessage("0201", "", app::kStyleOkCancelExclamation, 0) == app::kButtonCancel)
                return true;
        }
        std::int16_t use = static_cast<std::int16_t>(app::ControlModeCheckBase + 2);
        if (params::CheckControlMode(use).empty()) return false;
        // The groups are written in order and the first failure stops the rest, so groups written
        // before it keep their new values in the amplifier. Differences of all groups collect in
        // ngMsg for one message at the end.
        if (!DevDtWrt(1, counts.DiNum, ngMsg) || !DevDtWrt(2, counts.DoNum, ngMsg)) return false;
        if (unit && (!DevDtWrt(3, counts.DiRow_UNT, ngMsg) || !DevDtWrt(4, counts.DoRow_UNT, ngMsg))) return false;
        // Cancelling this question skips the extra parameters but not the result message for the
        // pins.
        if (type == 23 && app::ShowMessage("9751", "", app::kStyleOkCancelExclamation, 0) != app::kButtonCancel) {
            if (!SetExPrOnOff(counts.DiNum)) return false;
        }
        if (!ngMsg.empty()) {
            app::ShowMessage("0177", kCrLf + ngMsg, app::kStyleExclamation, 0);
        } else {
            app::ShowMessage("0178", "", app::kStyleInformation, 0);
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool AllDevComp(const BoardRowCounts& counts) {
    try {
        const BusyPointer busy;
        // The comparison passes the base + 1, while AllDevWrite passes the base + 2.
        std::int16_t use = static_cast<std::int16_t>(app::ControlModeCheckBase + 1);
        if (params::CheckControlMode(use).empty()) return false;
        std::string differing;
        auto compare = [&](std::int16_t wmode, LONG rowCount) {
            const bool unit = wmode >= 3;
            const std::vector<DioDevRec>& rows = GroupRows(wmode);
            for (LONG i = 0; i < rowCount; ++i) {
                const DioDevRec& r = DeviceSettingSaveEntry(rows, i);
                LONG valueType = 0;
                std::string value;
                // The unit's shared parameters are read once per pin, so the two pins of a pair
                // cause two reads.
                const LONG result = comm::ReadParameter(Trim(r.PrmGrp), Trim(r.PrmNo), valueType, value);
                // A value is used when the read gave -1 or a positive result and a value type
                // other than 0. Otherwise the comparison stops, and a result of 0 is not handed to
                // the checker.
                if (!((result == -1 || result > 0) && valueType != 0)) {
                    if (result != 0) comm::CheckComResult(result, "", nullptr, nullptr, nullptr, 0);
                    return false;
                }
                bool differs = false;
                if (!unit) {
                    differs = Trim(r.PrmVal) != value;
                } else {
                    const std::string position = UnitPosition(wmode == 3, i);
                    // Compares just this pin's two characters, as the other half belongs to its
                    // partner: the row "0500" at position "1" equals a read "0507", because both
                    // give "05".
                    differs = CodeAt(r.PrmVal, position) != CodeAt(value, position);
                }
                if (differs) differing += Trim(r.PinNm) + kCrLf;
            }
            return true;
        };
        // Message 0010 or 0174 appears after all groups have been read; a failed read leaves
        // without either, even if differences were already found.
        if (!compare(1, counts.DiNum) || !compare(2, counts.DoNum)) return false;
        if (deviceSetting.UntType != 0 && (!compare(3, counts.DiRow_UNT) || !compare(4, counts.DoRow_UNT)))
            return false;
        if (!differing.empty()) {
            app::ShowMessage("0010", differing, app::kStyleExclamation, 0);
        } else {
            app::ShowMessage("0174", "", app::kStyleInformation, 0);
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

}  // namespace twr::io
