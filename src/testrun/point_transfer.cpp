#include "testrun/point_transfer.h"

#include <cmath>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/identity_checks.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "params/param_tables.h"
#include "params/param_transfer.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "testrun/point_table.h"

namespace twr::testrun {

namespace {

IDispTsSvCommunication* PointTransferComm() { return comm::CurrentComm.Get(); }

// The server's result in the transfer's terms: 0 success, positive a warning, negative a failure.
LONG PointTransferCode(LONG ret) { return ret == -1 ? 0 : ret; }

// A non-zero result goes to the checker: true when the transfer may go on.
bool PointTransferGoOn(LONG code) { return code == 0 || comm::CheckComResult(code) != 0; }

void PointTransferWarn(const char* number, const std::string& detail = "") {
    app::ShowMessage(number, detail, app::kStyleExclamation, 0);
}
// A transfer that succeeded.
void PointTransferTell(const char* number) { app::ShowMessage(number, "", app::kStyleInformation, 0); }

// Texts cross to the amplifier with "." whatever the locale; they are shown with the locale's.
std::string PointForm(std::string text) { return app::ToPointDecimal(text); }
std::string PointTransferLocaleForm(std::string text) {
    app::ToLocaleDecimal(text);
    return text;
}

// Sets Busy and the hourglass for a transfer; the common end clears them and, when the link is
// then offline, says so and disables the transfer buttons.
class TransferRun {
public:
    explicit TransferRun(PointTableView& view) : view_(view) {
        view_.SetBusyPointer(true);
        view_.SetBusy(true);
    }
    ~TransferRun() {
        view_.SetBusy(false);
        view_.SetBusyPointer(false);
        if (!app::IsOnline) {
            try {
                app::ShowMessage("0221", "", app::kStyleInformation, 0);
            } catch (const vb::VbError&) {
                // Reporting never stops the end of a transfer.
            }
            view_.EnableTransferButtons(false);
        }
    }
    TransferRun(const TransferRun&) = delete;
    TransferRun& operator=(const TransferRun&) = delete;

private:
    PointTableView& view_;
};

// The scale parameter's last digit against the STM choice: false after the failure's report or
// message "9601".
bool StmMatchesAmplifier(PointTableView& view) {
    const StmParameterName name = StmParameter();
    LONG valueType = 0;
    std::string value;
    const LONG r = comm::ReadParameter(name.group, name.number, valueType, value);
    if (!((r == -1 || r > 0) && valueType != 0)) {
        if (r != 0 && r != -1) comm::CheckComResult(r);
        return false;
    }
    const std::string trimmed = text::Trim(value);
    const std::string last = trimmed.empty() ? "" : trimmed.substr(trimmed.size() - 1);
    if (static_cast<int>(vb::Val("&H" + last)) != view.StmIndex()) {
        PointTransferWarn("9601");
        return false;
    }
    return true;
}

void ReportAndEnd(const vb::VbError& e) { app::ReportRunTimeError(e); }

}  // namespace

int PointGridCols() { return app::AmplifierType == 25 ? 9 : 8; }

std::string DifferenceList(const std::vector<int>& points) {
    std::string list;
    const std::string header = PointColumnHeaders.empty() ? std::string() : PointColumnHeaders[0];
    for (std::size_t k = 0; k < points.size() && k < 100; ++k) list += header + vb::Format(points[k], "##0") + " ";
    if (points.size() > 100) list += "...";
    return list;
}

bool TransferCheck(PointTableView& view, int index) {
    std::int16_t match = 0;
    std::string typeText;
    if (comm::CheckAmplifierModel(match, typeText) == 0) return false;
    if (match == 0) {
        PointTransferWarn("9738");
        view.EnableTransferButtons(false);
        return false;
    }
    LONG n = 0;
    if (const LONG r = PointTransferCode(comm::device::PointTable_GetBlockSize(PointTransferComm(), 4096, n)); r < 0) {
        comm::CheckComResult(r);
        return false;
    }
    if (n == 0) {
        PointTransferWarn("9762");
        return false;
    }
    if (app::AmplifierType != 25) return true;
    LONG mode = 0;
    if (const LONG r = PointTransferCode(comm::device::TestRun_GetPositionMode(PointTransferComm(), mode)); r < 0) {
        comm::CheckComResult(r);
        return false;
    }
    if (mode != 6 && mode != 7) {
        PointTransferWarn("9766");
        return false;
    }
    if (index != 1 && index != 3) return true;
    std::string status;
    if (const LONG r =
            PointTransferCode(comm::device::Generic_CommandData(PointTransferComm(), "00", "1E", 0, "", 4, status));
        r < 0) {
        comm::CheckComResult(r);
        return false;
    }
    if (!status.empty() && status.back() == '1') {
        PointTransferWarn("9412");
        return false;
    }
    return true;
}

void Command1_Click(PointTableView& view, int index) {
    if (!TransferCheck(view, index)) return;
    view.EnableStmChoice(false);
    switch (index) {
    case 0:
        Allposread(view);
        if (view.Closing()) return;
        view.RunActivation();
        break;
    case 1: Poswrite(view); break;
    case 2: poscmp(view); break;
    case 3:
        if (app::ShowMessage("0203", "", app::kStyleOkCancelExclamation, 0) == app::kButtonOk) {
            params::WindowBusyFlags[2] = true;
            Allposwrite(view);
            params::WindowBusyFlags[2] = false;
        }
        break;
    default: break;
    }
    if (!view.Closing()) view.EnableStmChoice(true);
}

LONG Allposread(PointTableView& view) {
    if (view.Busy()) return 0;
    TransferRun run(view);
    try {
        LONG n = 0;
        if (const LONG r = PointTransferCode(comm::device::PointTable_GetBlockSize(PointTransferComm(), 4096, n));
            !PointTransferGoOn(r))
            return r;
        if (view.Closing()) return -1;
        // The table holds 255 points: an amplifier that reports more is read up to there.
        const LONG count = std::min<LONG>(std::max<LONG>(n, 0), kMaxPointCount);
        view.SetRows(static_cast<int>(count) + 1);
        if (const LONG r = PointTransferCode(comm::device::PointTable_Read(PointTransferComm(), PointReadMask()));
            !PointTransferGoOn(r))
            return r;
        const int cols = view.Cols();
        int stm = 0;
        for (int i = 1; i <= count; ++i) {
            PointTableRows[static_cast<std::size_t>(i)].PointNumber = vb::Format(i, "0");
            for (int j = 1; j < cols; ++j) {
                std::string text;
                const LONG r = PointTransferCode(
                    comm::device::PointTable_GetBlockData(PointTransferComm(), BlockType(j), i, text));
                if (!PointTransferGoOn(r)) return r;
                view.LetEventsRun();
                if (view.Closing()) return -1;
                // Every point is shown with the locale's separator, so the grid is uniform.
                text = PointTransferLocaleForm(text);
                if ((r & 4) == 0) {
                    if (i == 1 && j == 1) stm = StmCodeOf(text);
                    view.SetCell(i, j, text);
                }
                SetPointField(PointTableRows[static_cast<std::size_t>(i)], j, text);
            }
        }
        // The grid, the rows, the print range and a saved file hold the points read.
        PointCount = static_cast<std::int16_t>(count);
        PointTableFileName.clear();
        view.ShowFileName("");
        view.STMSet(stm);
        FirstPositionText = view.Cell(1, 1);
        if (n > kMaxPointCount) throw vb::VbError(vb::VbErrSubscript);
        return -1;
    } catch (const vb::VbError& e) {
        ReportAndEnd(e);
        return 0;
    }
}

LONG Servowrite(PointTableView& view, int row, int col) {
    try {
        const LONG t = BlockType(col);
        const std::string text = PointForm(view.Cell(row, col));
        if (const LONG r = PointTransferCode(comm::device::PointTable_SetBlockData(PointTransferComm(), t, row, text));
            !PointTransferGoOn(r))
            return r;
        if (const LONG r = PointTransferCode(comm::device::PointTable_Write(PointTransferComm()));
            !PointTransferGoOn(r))
            return r;
        if (!view.Closing()) {
            const LONG r = PointTransferCode(comm::device::PointTable_SetBlockData(PointTransferComm(), t, -1, ""));
            return PointTransferGoOn(r) ? 0 : r;
        }
        return 0;
    } catch (const vb::VbError& e) {
        ReportAndEnd(e);
        return 1;
    }
}

LONG Poswrite(PointTableView& view) {
    if (view.Busy()) return 0;
    TransferRun run(view);
    try {
        const int row = view.CursorRow();
        const int col = view.CursorCol();
        if (text::Trim(view.Cell(row, col)).empty()) {
            PointTransferWarn("0009");
            return 0;
        }
        if (!StmMatchesAmplifier(view)) return 0;
        if (const LONG r = Servowrite(view, row, col); r != 0) return r;
        const LONG t = BlockType(col);
        if (const LONG r = PointTransferCode(comm::device::PointTable_Read(PointTransferComm(), t));
            !PointTransferGoOn(r))
            return r;
        std::string text;
        const LONG r = PointTransferCode(comm::device::PointTable_GetBlockData(PointTransferComm(), t, row, text));
        if (!PointTransferGoOn(r)) return r;
        if (PointForm(text::RTrim(view.Cell(row, col))) == text)
            PointTransferTell((r & 1) != 0 ? "0027" : "0028");
        else
            PointTransferWarn("0008");
        return -1;
    } catch (const vb::VbError& e) {
        ReportAndEnd(e);
        return 0;
    }
}

LONG Allposwrite(PointTableView& view) {
    if (view.Busy()) return 0;
    TransferRun run(view);
    try {
        if (!StmMatchesAmplifier(view)) return 0;
        const std::string servo = params::GetServoOnState(1);
        if (servo.empty()) return 0;
        if (servo == "1" && app::ShowMessage("0202", "", app::kStyleOkCancelExclamation, 0) != app::kButtonOk) return 0;
        std::vector<int> differing;
        const int rows = view.Rows();
        const int cols = view.Cols();
        for (int r = 1; r < rows; ++r) {
            bool differs = false;
            for (int j = 1; j < cols; ++j) {
                // An empty cell is not sent and not compared.
                const std::string cell = text::Trim(view.Cell(r, j));
                if (cell.empty()) continue;
                if (const LONG code = Servowrite(view, r, j); code != 0) return code;
                const LONG t = BlockType(j);
                if (const LONG code = PointTransferCode(comm::device::PointTable_Read2(PointTransferComm(), t, r, 1));
                    !PointTransferGoOn(code))
                    return code;
                std::string text;
                const LONG code =
                    PointTransferCode(comm::device::PointTable_GetBlockData(PointTransferComm(), t, r, text));
                if (!PointTransferGoOn(code)) return code;
                view.LetEventsRun();
                if (view.Closing()) return -1;
                if (PointForm(cell) != text) differs = true;
            }
            if (differs) differing.push_back(r);
        }
        if (!differing.empty())
            PointTransferWarn("0029", DifferenceList(differing));
        else
            PointTransferTell("0028");
        return -1;
    } catch (const vb::VbError& e) {
        ReportAndEnd(e);
        return 0;
    }
}

LONG poscmp(PointTableView& view) {
    if (view.Busy()) return 0;
    TransferRun run(view);
    try {
        if (const LONG r = PointTransferCode(comm::device::PointTable_Read(PointTransferComm(), PointReadMask()));
            !PointTransferGoOn(r))
            return r;
        std::vector<int> differing;
        const int rows = view.Rows();
        const int cols = view.Cols();
        for (int r = 1; r < rows; ++r) {
            bool differs = false;
            for (int j = 1; j < cols; ++j) {
                std::string text;
                const LONG code = PointTransferCode(
                    comm::device::PointTable_GetBlockData(PointTransferComm(), BlockType(j), r, text));
                if (!PointTransferGoOn(code)) return code;
                view.LetEventsRun();
                if (view.Closing()) return -1;
                const std::string cell = text::Trim(view.Cell(r, j));
                if (r == 1 && j == 1 && StmCodeOf(cell) != StmCodeOf(text)) {
                    PointTransferWarn("9610");
                    return 0;
                }
                if (cell.empty() || (code & 6) != 0) continue;
                if (PointForm(cell) != text::Trim(text)) differs = true;
            }
            if (differs) differing.push_back(r);
        }
        if (!differing.empty())
            PointTransferWarn("0010", DifferenceList(differing));
        else
            PointTransferWarn("0026");
        return -1;
    } catch (const vb::VbError& e) {
        ReportAndEnd(e);
        return 0;
    }
}

// ---------------------------------------------------------------- the editor's grid work

void FillPointGrid(PointTableView& view, std::int16_t scale) {
    view.SetRows(PointCount + 1);
    const bool eight = app::PointTableIndexEntry.columnCount == 8;
    for (int i = 1; i <= PointCount; ++i) {
        const PointTableRow& row = PointTableRows[static_cast<std::size_t>(i)];
        view.SetCell(i, 0, text::Trim(row.PointNumber));
        for (int j = 1; j <= (eight ? 8 : 7); ++j) view.SetCell(i, j, text::Trim(PointField(row, j)));
    }
    FirstPositionText = view.Cell(1, 1);
    view.STMSet(scale);
}

namespace {

// The digits of a position without its separator, as a plain whole number, with the decimals of
// the STM code.
std::string Rescale(const std::string& text, int code) {
    std::string digits = text::Replace(text::Replace(text::Trim(text), text::LocaleDecimalSymbol(), ""), ".", "");
    std::string result = vb::Format(vb::Val(digits), "0");
    if (code != 0) {
        std::string filled = result;
        result = app::InsertDecimalPoint(filled, static_cast<std::int16_t>(code));
    }
    return result;
}

// "0." and as many "0" as the text has decimals, or "0".
std::string ZeroLike(const std::string& text) {
    const int code = StmCodeOf(text::Trim(text));
    return code > 1 ? "0" + text::LocaleDecimalSymbol() + std::string(static_cast<std::size_t>(code - 1), '0') : "0";
}

}  // namespace

void RescalePositions(PointTableView& view) {
    if (view.Busy() || PointFileLoading || text::Trim(view.Cell(1, 1)).empty()) return;
    try {
        const int code = view.StmCodeAt(view.StmIndex());
        for (int i = 1; i < view.Rows(); ++i) {
            for (int j : {1, 8}) {
                if (j == 8 && app::AmplifierType != 25) continue;
                const std::string text = Rescale(view.Cell(i, j), code);
                view.SetCell(i, j, text);
                SetPointField(PointTableRows[static_cast<std::size_t>(i)], j, text);
            }
        }
        view.SetCursor(1, 1);
        view.FocusGrid();
        FirstPositionText = view.Cell(1, 1);
    } catch (const vb::VbError& e) {
        ReportAndEnd(e);
    }
}

void StoreRow(PointTableView& view, int row) {
    const int last = app::PointTableIndexEntry.columnCount == 8 ? 8 : 7;
    for (int j = 1; j <= last; ++j) SetPointField(PointTableRows[static_cast<std::size_t>(row)], j, view.Cell(row, j));
}

namespace {

void ClearRow(PointTableView& view, int row, const std::string& zero) {
    for (int j = 1; j < view.Cols(); ++j) view.SetCell(row, j, j == 1 || j == 8 ? zero : "0");
    StoreRow(view, row);
}

}  // namespace

bool posins(PointTableView& view) {
    if (view.Busy()) return false;
    try {
        view.SetBusyPointer(true);
        const int cursor = view.CursorRow();
        const int last = view.Rows() - 1;
        const std::string zero = ZeroLike(view.Cell(cursor, 1));
        for (int r = last; r > cursor; --r) {
            for (int j = 1; j < view.Cols(); ++j) view.SetCell(r, j, view.Cell(r - 1, j));
            StoreRow(view, r);
        }
        ClearRow(view, cursor, zero);
        view.FocusGrid();
        view.SetBusyPointer(false);
        return true;
    } catch (const vb::VbError& e) {
        view.SetBusyPointer(false);
        ReportAndEnd(e);
        return false;
    }
}

bool posdel(PointTableView& view) {
    if (view.Busy()) return false;
    try {
        view.SetBusyPointer(true);
        const int cursor = view.CursorRow();
        const int last = view.Rows() - 1;
        const std::string zero = ZeroLike(view.Cell(cursor, 1));
        for (int r = cursor; r < last; ++r) {
            for (int j = 1; j < view.Cols(); ++j) view.SetCell(r, j, view.Cell(r + 1, j));
            StoreRow(view, r);
        }
        ClearRow(view, last, zero);
        view.FocusGrid();
        view.SetBusyPointer(false);
        return true;
    } catch (const vb::VbError& e) {
        view.SetBusyPointer(false);
        ReportAndEnd(e);
        return false;
    }
}

namespace {

// A decimal number: an optional sign, digits, and at most one separator ("." or the locale's).
bool IsNumberText(const std::string& text) {
    std::string point = text::Trim(text);
    app::ToPointDecimal(point);
    if (point.empty()) return false;
    std::size_t i = point[0] == '-' || point[0] == '+' ? 1 : 0;
    bool digit = false;
    bool separator = false;
    for (; i < point.size(); ++i) {
        if (point[i] >= '0' && point[i] <= '9')
            digit = true;
        else if (point[i] == '.' && !separator)
            separator = true;
        else
            return false;
    }
    return digit;
}

double NumberOf(const std::string& text) {
    std::string point = text::Trim(text);
    app::ToPointDecimal(point);
    return vb::Val(point);
}

}  // namespace

bool InputChk(PointTableView& view, int col, const std::string& text) {
    if (!IsNumberText(text)) return false;
    if (col < 1 || col > 8) return true;
    const double value = NumberOf(text);
    const std::size_t index = static_cast<std::size_t>(std::max(view.StmIndex(), 0));
    if (col == 1 || col == 8) {
        const auto& table = col == 1 ? PositionRanges : Column8Ranges;
        if (index >= table.size()) return false;
        return value >= table[index].first && value <= table[index].second;
    }
    if (static_cast<std::size_t>(col) > ColumnRanges.size()) return false;
    const ColumnRange& range = ColumnRanges[static_cast<std::size_t>(col - 1)];
    return value >= vb::Val(range.min) && value <= vb::Val(range.max);
}

std::string FormatEntry(const std::string& reference, const std::string& entry) {
    // A text that is not a number stays as it is (the check refuses it).
    if (!IsNumberText(entry)) return entry;
    const double value = NumberOf(entry);
    const std::string ref = text::Trim(reference);
    std::size_t place = ref.find(text::LocaleDecimalSymbol());
    if (place == std::string::npos) place = ref.find('.');
    if (place == std::string::npos) return vb::Format(value, "0");
    const std::size_t decimals = ref.size() - place - 1;
    // The reference's place p of the separator gives p - 2 times "#", then "0." and its decimals.
    const std::string pattern = std::string(place >= 1 ? place - 1 : 0, '#') + "0." + std::string(decimals, '0');
    return vb::Format(value, pattern);
}

bool ValidateCellEntry(PointTableView& view, int row, int col, std::string& text) {
    const std::string reference = col == 1 || col == 8 ? FirstPositionText : "0";
    if (text::Trim(text).empty()) {
        PointTransferWarn("0014");
        return false;
    }
    text = FormatEntry(reference, text);
    if (!InputChk(view, col, text)) {
        PointTransferWarn("0014");
        PointEditInvalid = true;
        return false;
    }
    PointEditInvalid = false;
    if (col >= 1 && col <= 8) SetPointField(PointTableRows[static_cast<std::size_t>(row)], col, text);
    return true;
}

}  // namespace twr::testrun
