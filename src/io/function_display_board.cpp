/*
 * Reads the device through the current communication object and writes the results into labels of
 * the view. FunctionDisplayTick runs one polling round: control mode first, then input and output
 * states, monitor values and analog values, with the mode and board.moniValue carried from step to
 * step. SetFuncName fills the name columns apart from that round and needs the pin designations on
 * the view for its renaming. The public functions returning bool catch and report a VbError and
 * answer false, except the round, where true means stop. A failed round sets app::CommLost, which
 * ends later rounds at once.
 */
#include "io/function_display_board.h"

#include <algorithm>

#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "comm/raw_param_read.h"
#include "comm/result_checker.h"
#include "io/function_display.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::io {

namespace {

// A result the caller may go on with: success, or one the checker lets pass.
bool Passes(LONG code) {
    if (!comm::device::IsFailure(code) && code != 0) return true;
    return comm::CheckComResult(code, "", nullptr, nullptr, nullptr, 0) != 0;
}

// A parameter read of group 2 that GetVtDt accepts: -1 or a warning with a value; otherwise a
// non-zero result goes to the checker and the read fails.
bool ReadScale(const char* number, std::string& value) {
    LONG attribute = 0;
    const LONG r = comm::ReadParameterBlock("2", number, attribute, value);
    if ((r == -1 || r > 0) && attribute != comm::kRawKindNotRead) return true;
    // The checker's answer is ignored, so the read fails even if it lets the code pass. A read
    // that ended well but brought no value also comes here, while 0 fails without the checker
    // being called.
    if (r != 0) comm::CheckComResult(r, "", nullptr, nullptr, nullptr, 0);
    return false;
}

// A raw command of the window: command at characters 1-2, data number at 4-5, no data, four
// characters back.
LONG SendCommand(const std::string& entry, std::string& reply) {
    return comm::device::Generic_CommandData(comm::CurrentComm.Get(), text::Mid(entry, 1, 2), text::Mid(entry, 4, 2), 0,
                                             "", 4, reply);
}

}  // namespace

// The number is stepped by its last digit: "Label8" with column 3 gives "Label" and 8 + 3, so
// "Label11"; "Label12" with column 1 gives "Label13". No carry goes into the stem, so "Label19"
// would become "Label110"; a number of several digits must keep the sum below 10.
std::string NameColumn(const std::string& pinArray, int column) {
    if (pinArray.empty()) return pinArray;
    const std::string stem = pinArray.substr(0, pinArray.size() - 1);
    return stem + std::to_string((pinArray.back() - '0') + column);
}

bool WritePinDesignations(FunctionDisplayView& view, int kind, int count, const std::string& pinArray) {
    try {
        IDispTsSvCommunication* c = comm::CurrentComm.Get();
        const int rows = std::min(count, kind == 1 ? kBoardInputRows : kBoardOutputRows);
        for (int i = 0; i < rows; ++i) {
            std::string name;
            if (!Passes(comm::device::Diagnosis_GetDioInfo(c, kind, i, name))) return false;
            // A caption already present is kept, so calling this again or polling later does not
            // undo a text set elsewhere, such as type 25's Label12(6).
            if (view.LabelCaption(pinArray, i).empty()) view.SetLabelCaption(pinArray, i, PinDesignation(name));
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool DiDoReadTs(FunctionDisplayBoard& board, FunctionDisplayView& view, int kind, int count,
                const std::string& pinArray, int mode) {
    try {
        IDispTsSvCommunication* c = comm::CurrentComm.Get();
        const bool online = app::IsOnline;
        // The read comes once, ahead of the per-pin queries. Offline it is skipped together with
        // the state queries, but blank designations are still filled in and the further labels
        // take the OFF colour.
        if (online && !Passes(comm::device::Diagnosis_Read(c))) return false;
        const int rows = std::min(count, kind == 1 ? kBoardInputRows : kBoardOutputRows);
        const std::vector<std::string>& pinMap = kind == 1 ? app::DiPinMap : app::DoPinMap;
        std::vector<bool> onFlags(static_cast<std::size_t>(std::max(rows, 0)), false);
        const bool masked = PinMasked(board.amplifierType, board.ptMode, mode);
        for (int i = 0; i < rows; ++i) {
            std::string name;
            if (!Passes(comm::device::Diagnosis_GetDioInfo(c, kind, i, name))) return false;
            if (view.LabelCaption(pinArray, i).empty()) view.SetLabelCaption(pinArray, i, PinDesignation(name));
            bool on = false;
            if (online) {
                bool state = false;
                if (!Passes(comm::device::Diagnosis_GetDioData(c, kind, i, state))) return false;
                view.SetLabelColour(pinArray, i, state ? kPinOnColour : kPinOffColour);
                // Masking acts from here on: the pin's own label has just been painted with the
                // true state, while the further labels and the name columns follow the masked
                // flag.
                on = state && !masked;
                onFlags[static_cast<std::size_t>(i)] = on;
            }
            // The further labels of a pin of kind 1 or 2 and their partners.
            if (static_cast<std::size_t>(i) < pinMap.size()) {
                const std::string& row = pinMap[static_cast<std::size_t>(i)];
                // The pin map row holds the kind at 22-23, the label array at 24-31 and the index
                // at 32-34. Kinds 0 and 3 are skipped, and a blank kind reads as 0.
                const int pinKind = static_cast<int>(vb::Val(text::Mid(row, 22, 2)));
                if (pinKind != 0 && pinKind != 3) {
                    const std::string array = text::Trim(text::Mid(row, 24, 8));
                    const int index = static_cast<int>(vb::Val(text::Mid(row, 32, 3)));
                    const std::int32_t colour = on ? kPinOnColour : kPinOffColour;
                    if (view.HasLabel(array, index)) view.SetLabelColour(array, index, colour);
                    // A label array that is no first name of a pair has no partner.
                    for (const auto& pair : board.lblArrName)
                        if (pair[0] == array) {
                            if (view.HasLabel(pair[1], index)) view.SetLabelColour(pair[1], index, colour);
                            break;
                        }
                }
            }
            // Closing ends the loop with true, because false would make the round count as failed
            // and set app::CommLost. The mode marks are not painted then.
            if (board.closing) return true;
        }
        if (!online) return true;
        const ModeMarks marks = MarkModes(board.amplifierType, board.subKind, board.ptMode, kind, mode, onFlags);
        static const char* const kHeaders[] = {"Label5", "Label6", "Label7"};
        for (int k = 0; k < 2; ++k) {
            if (marks.setsHeaders)
                for (int h = 0; h < 3; ++h)
                    view.SetLabelColour(kHeaders[h], k,
                                        marks.headerOn[static_cast<std::size_t>(h)] ? kPinOnColour : kPinOffColour);
            if (marks.label5Only) view.SetLabelColour("Label5", k, marks.headerOn[0] ? kPinOnColour : kPinOffColour);
        }
        for (int i = 0; i < rows; ++i) {
            const auto& on = marks.columnOn[static_cast<std::size_t>(i)];
            // OFF pins are painted as well, which clears the marks of the previous round after a
            // mode change. For "Label8" the columns are Label9, Label10 and Label11.
            for (int col = 1; col <= (marks.setsColumns23 ? 3 : 1); ++col) {
                const std::string array = NameColumn(pinArray, col);
                if (view.HasLabel(array, i))
                    view.SetLabelColour(array, i, on[static_cast<std::size_t>(col - 1)] ? kPinOnColour : kPinOffColour);
            }
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool RdMoniDt(FunctionDisplayBoard& board, FunctionDisplayView& view) {
    try {
        IDispTsSvCommunication* c = comm::CurrentComm.Get();
        // Emptying the values first means that a failed read leaves blanks in the slots not
        // reached, not the last round's values, and keeps moniValue as long as moniCode for the
        // loop below.
        board.moniValue.assign(board.moniCode.size(), std::string());
        const std::int32_t top = TopMonitorCode(board.moniCode);
        if (top != -1) {
            // Codes 0, 4 and 9 give top = 9, so 10 is passed, the number of codes from 0 to the
            // highest. With no slot in use the device is not asked.
            if (!Passes(comm::device::Monitor_Read(c, 0, 0, top + 1))) return false;
            for (std::size_t j = 0; j < board.moniCode.size(); ++j) {
                if (board.moniCode[j] == -1) continue;
                std::string text;
                if (!Passes(comm::device::Monitor_GetMonitorData(c, board.moniCode[j], text))) return false;
                board.moniValue[j] = text;
            }
        }
        // Slots count from 1 and the vector from 0, so k must be at least 1. A slot past the end
        // reads as blank. Slots 3 to 6 are not shown here but by GetVtDt, which uses the same
        // moniValue and so must run after this.
        const auto slot = [&](std::size_t k) {
            return k <= board.moniValue.size() ? board.moniValue[k - 1] : std::string();
        };
        if (view.HasLabel("Label23", 2)) view.SetLabelCaption("Label23", 2, slot(2));
        if (view.HasLabel("Label4", 2)) view.SetLabelCaption("Label4", 2, slot(7));
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool GetVtDt(FunctionDisplayBoard& board, FunctionDisplayView& view, int mode) {
    try {
        const auto slot = [&](std::size_t k) {
            return k <= board.moniValue.size() ? board.moniValue[k - 1] : std::string();
        };
        if (board.amplifierType == 20) {
            std::string parameter;
            if (!ReadScale("12", parameter)) return false;
            std::string scale = SpeedScaleText(parameter, board.motorConst);
            if (scale == "0") {
                std::string reply;
                const LONG r = SendCommand(board.cmdText[1], reply);
                // A reply is read as hexadecimal ("0BB8" gives 3000), while a blank reply, or a
                // failure the checker lets pass, leaves the scale at "0", which CommandedSpeedText
                // turns into "----".
                if (!comm::device::IsFailure(r) && !text::Trim(reply).empty()) {
                    scale = vb::CStr(vb::CLng("&H" + text::Trim(reply)));
                } else if (comm::device::IsFailure(r) && !Passes(r)) {
                    return false;
                }
            }
            if (!slot(3).empty()) {
                view.SetLabelCaption("Label25", 0, slot(3));
                const std::string speed = CommandedSpeedText(scale, slot(3));
                view.SetLabelCaption("Label25", 1, speed);
                if (speed == "----" && !board.vtInitDone) {
                    // The flag is set before the message is shown, so a round that ran while the
                    // message is open would not show it again. The message stays away until
                    // something clears the flag.
                    board.vtInitDone = true;
                    app::ShowMessage("0265", "", app::kStyleExclamation, 0);
                }
            }
            if (!slot(4).empty()) {
                std::string torque;
                // The parameter is read in each mode although CommandedTorqueText uses it in mode
                // 2 alone, so a failed read ends the step in the other modes too.
                if (!ReadScale("13", torque)) return false;
                view.SetLabelCaption("Label25", 3, CommandedTorqueText(mode, torque, slot(4)));
                view.SetLabelCaption("Label25", 2, slot(4));
            }
        }
        view.SetLabelCaption("Label24", 0, slot(5));
        view.SetLabelCaption("Label24", 1, slot(6));
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

namespace {

// A list or block read's success: -1 or a warning, and (for a list) every value read.
bool ReadOk(LONG r) { return r == -1 || r > 0; }
bool ListFailed(LONG r, const std::vector<LONG>& attributes, std::size_t n) {
    if (!ReadOk(r)) return true;
    for (std::size_t k = 0; k < n && k < attributes.size(); ++k)
        if (attributes[k] == comm::kRawKindNotRead) return true;
    return false;
}
// A failed read: a non-zero result to the checker (0, another model, shows nothing).
void ReportFailure(LONG r) {
    // A read that succeeded as a call but left a value unread is not reported here: the caller
    // fails without the checker, unlike in ReadScale.
    if (r != 0 && !ReadOk(r)) comm::CheckComResult(r, "", nullptr, nullptr, nullptr, 0);
}

// A parameter list read into values (at least n of them).
bool ReadList(const std::string& group, const std::vector<std::string>& numbers, int n,
              std::vector<std::string>& values) {
    std::vector<LONG> attributes(static_cast<std::size_t>(std::max(n, 0)));
    std::int16_t typeZero = 0;
    std::string warning;
    // The vector is enlarged but never cut, so a caller that sized it by pin count keeps its blank
    // entries for pins outside the read.
    if (values.size() < static_cast<std::size_t>(n)) values.resize(static_cast<std::size_t>(n));
    const LONG r = comm::ReadParameterBlockList(group, numbers, attributes, typeZero, values, warning,
                                                static_cast<std::int16_t>(n));
    if (!ListFailed(r, attributes, static_cast<std::size_t>(n))) return true;
    ReportFailure(r);
    return false;
}

std::string Symbol(const std::vector<DeviceRow>& rows, const std::string& code, int column) {
    return text::Trim(DeviceSymbol(rows, code, column));
}

// The renamed row's text when the rule names one that is not blank.
bool Renamed(const FunctionDisplayBoard& board, int textNo, std::string& text) {
    if (textNo <= 0 || static_cast<std::size_t>(textNo) >= board.formText.size()) return false;
    text = board.formText[static_cast<std::size_t>(textNo)];
    return !text::Trim(text).empty();
}

}  // namespace

// The result has one entry per input, the last two with empty codes, so SetFuncName can index it
// by pin row as on the other types.
std::vector<DisplayInputCodes> SetFuncNameKD(const FunctionDisplayBoard& board, FunctionDisplayView& view,
                                             const std::vector<std::string>& valueTexts) {
    const std::vector<std::string> joined = JoinTwoValuePins(valueTexts, app::DioParamTable, board.diCount);
    std::vector<DisplayInputCodes> codes;
    codes.reserve(joined.size());
    for (const std::string& text : joined) codes.push_back(CutInputCodes(25, text));
    const auto formText = [&](std::size_t n) { return n < board.formText.size() ? board.formText[n] : std::string(); };
    // Row 6 stays visible on type 25 and takes its captions from the screen texts. SetFuncName
    // writes Label13(6) again afterwards if the device has seven outputs or more.
    if (view.HasLabel("Label12", 6)) view.SetLabelCaption("Label12", 6, formText(34));
    if (view.HasLabel("Label13", 6)) view.SetLabelCaption("Label13", 6, formText(38));
    return codes;
}

namespace {

// A single parameter read of SetFuncName: -1 or a warning with a value; otherwise a non-zero
// result goes to the checker and the read fails.
bool ReadOne(const char* group, const char* number, std::string& value) {
    LONG attribute = 0;
    const LONG r = comm::ReadParameterBlock(group, number, attribute, value);
    if (ReadOk(r) && attribute != comm::kRawKindNotRead) return true;
    ReportFailure(r);
    return false;
}

// The output assignment values of host-start mode 1: one multi-transfer read of the numbers up
// to the first empty one, four hexadecimal digits each. -1 and 0 go on; another result goes to
// the checker, which decides.
bool ReadOutputsMT(const std::string& group, int count, std::vector<std::string>& values) {
    std::vector<LONG> numbers;
    for (const std::string& n : app::DoParamNo) {
        if (n.empty()) break;
        numbers.push_back(vb::CLng(n));
    }
    LONG raw = 0;
    comm::CommPtr instance;
    const LONG r = comm::ReadParameterMT(vb::CLng(group), numbers, values, count, raw, instance);
    if (r == -1 || r == 0) return true;
    return comm::CheckComResult(raw, "", nullptr, nullptr, nullptr, 0) != 0;
}

}  // namespace

bool SetFuncName(FunctionDisplayBoard& board, FunctionDisplayView& view) {
    try {
        const int type = board.amplifierType;
        const int inputs = std::min(board.diCount, kBoardInputRows);
        const int outputs = std::min(board.doCount, kBoardOutputRows);
        // The read covers pins of kind 0, with two values each on type 25: 8 pins give 16. The
        // vector below is sized by the whole pin count, so the other pins have a blank value text
        // and show a function only through their fixed value.
        const int inputReads = board.diKindCnt[0] * (type == 25 ? 2 : 1);
        std::vector<std::string> values(static_cast<std::size_t>(std::max(board.diCount, 0) * (type == 25 ? 2 : 1)));
        if (!app::DiParamGroup.empty() && !app::DiParamGroup[0].empty() &&
            !ReadList(app::DiParamGroup[0], app::DiParamNo, inputReads, values))
            return false;
        std::string inputSwitch, outputSwitch;
        if (type == 20 && (!ReadOne("0", "3", inputSwitch) || !ReadOne("0", "4", outputSwitch))) return false;
        std::vector<DisplayInputCodes> codes;
        if (type == 25) {
            codes = SetFuncNameKD(board, view, values);
        } else {
            for (int i = 0; i < std::max(board.diCount, 0); ++i)
                codes.push_back(CutInputCodes(type, InputPinText(values, app::DioParamTable, i)));
        }
        for (int i = 0; i < inputs; ++i) {
            const DisplayInputCodes& c = codes[static_cast<std::size_t>(i)];
            view.SetLabelCaption("Label11", i, Symbol(board.diDevList, c.column3, 2));
            view.SetLabelCaption("Label10", i, Symbol(board.diDevList, c.column2, 1));
            view.SetLabelCaption("Label9", i,
                                 type == 25 && board.ptMode == 1 ? Symbol(board.diDevList, c.fourth, 3)
                                                                 : Symbol(board.diDevList, c.column1, 0));
            std::string text;
            // The rename compares the designation shown in Label8, so WritePinDesignations has to
            // run before this; with blank captions no pin matches. It comes after the symbols
            // because it overwrites all three columns.
            if (type == 20 &&
                Renamed(board, RenamedPinText(inputSwitch, outputSwitch, 1, view.LabelCaption("Label8", i)), text))
                for (const char* column : {"Label9", "Label10", "Label11"}) view.SetLabelCaption(column, i, text);
        }
        if (type == 25) {
            // The two further input rows.
            std::string further;
            if (!ReadOne("3", "2", further)) return false;
            for (int k = 0; k < 2; ++k) {
                // Elements 4 and 5 take symbol column 2, elements 2 and 3 column 1. Elements 0 and
                // 1 are rewritten in the point-table layout alone; otherwise they keep their
                // earlier captions.
                view.SetLabelCaption("Label27", k + 4, FurtherRowName(board.diDevList, further, k, 2, board.formText));
                view.SetLabelCaption("Label27", k + 2, FurtherRowName(board.diDevList, further, k, 1, board.formText));
                if (board.ptMode == 1)
                    view.SetLabelCaption("Label27", k, FurtherRowName(board.diDevList, further, k, 3, board.formText));
            }
        }
        std::vector<std::string> outValues(static_cast<std::size_t>(std::max(board.doCount, 0)));
        const std::string outGroup = app::DoParamGroup.empty() ? std::string() : app::DoParamGroup[0];
        if (app::HostStartMode == 1 ? !ReadOutputsMT(outGroup, board.doKindCnt[0], outValues)
                                    : !ReadList(outGroup, app::DoParamNo, board.doKindCnt[0], outValues))
            return false;
        for (int j = 0; j < outputs; ++j) {
            const std::string& row = static_cast<std::size_t>(j) < app::DoPinMap.size()
                                         ? app::DoPinMap[static_cast<std::size_t>(j)]
                                         : std::string();
            // A pin whose map row has a kind other than 0 shows noFuncCode whatever its assignment
            // value is. A pin beyond the map counts as kind 0.
            const bool fixed = !row.empty() && vb::Val(text::Mid(row, 22, 2)) != 0;
            const std::string code =
                fixed ? board.noFuncCode : CutOutputCode(OutputPinText(outValues, app::DioParamTable, j));
            view.SetLabelCaption("Label13", j, Symbol(board.doDevList, code, type == 25 && board.ptMode == 1 ? 3 : 0));
            view.SetLabelCaption("Label14", j, Symbol(board.doDevList, code, 1));
            view.SetLabelCaption("Label15", j, Symbol(board.doDevList, code, 2));
            std::string text;
            if (type == 20 &&
                Renamed(board, RenamedPinText(inputSwitch, outputSwitch, 2, view.LabelCaption("Label12", j)), text))
                for (const char* column : {"Label13", "Label14", "Label15"}) view.SetLabelCaption(column, j, text);
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

// True means no further round is wanted, false that polling goes on. Once app::CommLost is set the
// function returns before touching the device or the view.
bool FunctionDisplayTick(FunctionDisplayBoard& board, FunctionDisplayView& view) {
    if (app::CommLost) return true;
    bool failed = false;
    // Yield lets pending events run, and the window can close or the communication be lost
    // meanwhile, so this is tested after it and before the next device call.
    const auto stop = [&] { return board.closing || app::CommLost; };
    try {
        // The inner function lets each early exit leave the round and still reach the pointer
        // reset and the CommLost handling below.
        [&] {
            view.Yield();
            if (board.closing) return;
            if (board.actState != 2) view.SetBusyPointer(true);
            view.Yield();
            if (stop()) return;
            std::string reply;
            const LONG r = SendCommand(board.cmdText[0], reply);
            // Unlike in Passes, the checker's answer does not count: a failed mode read ends the
            // round.
            if (comm::device::IsFailure(r)) {
                comm::CheckComResult(r, "", nullptr, nullptr, nullptr, 0);
                failed = true;
                return;
            }
            const int mode = ControlModeDigit(board.amplifierType, reply);
            if (!DiDoReadTs(board, view, 1, board.diCount, "Label8", mode)) {
                failed = true;
                return;
            }
            view.Yield();
            if (stop()) return;
            if (!DiDoReadTs(board, view, 2, board.doCount, "Label12", mode)) {
                failed = true;
                return;
            }
            view.Yield();
            if (stop()) return;
            // The order matters: GetVtDt shows what RdMoniDt has just stored, and is not called
            // when that failed.
            failed = !RdMoniDt(board, view) || !GetVtDt(board, view, mode);
        }();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        failed = true;
    }
    // The busy pointer belongs to the first round; actState 2 marks that one is over, also when it
    // failed or was cut short.
    if (board.actState != 2) {
        view.SetBusyPointer(false);
        board.actState = 2;
    }
    if (failed) app::CommLost = true;
    return failed || board.closing || app::CommLost;
}

}  // namespace twr::io
