/*
 * Fills a fixed table of labels with the monitor values the amplifier kept from its last alarm, or
 * with the rows of a file. A click on Read goes through Command1_Click to AlarmRead, which builds
 * the rows from the item file, and on to AlarmData, which fetches one value per row by the numbers
 * gathered in ItemCodes. The file routines reach the same labels through RowText and SetRowText.
 * DataValid and project::AlarmDisplayLoaded record whether there are rows to work on, and
 * activation sets the shell's menu state from them.
 */
#include "monitor/gui/alarmdsp_frm.h"

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "app/window_files.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/identity_checks.h"
#include "comm/raw_param_read.h"
#include "comm/result_checker.h"
#include "monitor/monitor_display.h"
#include "params/monitor_items.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::monitor {

namespace {

constexpr std::int16_t kAlarmDisplayWindowKind = 6;
// Row r starts at 720 + r * 270, so row 2 starts at 1260; labels 255 high leave a gap of 15
// between rows.
constexpr int kAlarmdspRowTop = 720;
constexpr int kAlarmdspRowHeight = 270;
// Each column begins 120 after the end of the one before: the names end at 120 + 3900 = 4020 and
// the values start at 4140.
constexpr int kAlarmdspNameLeft = 120, kAlarmdspNameWidth = 3900;
constexpr int kAlarmdspValueLeft = 4140, kAlarmdspValueWidth = 1500;
constexpr int kAlarmdspUnitLeft = 5760, kAlarmdspUnitWidth = 900;

// The value a row shows: the row index is compared here (the state item of type 25 sits three
// rows before its index).
std::string RowValueText(int row, const std::string& value, bool online, bool gateOpen) {
    const std::int16_t type = app::AmplifierType;
    // Types 22 and 25 turn a code into text only online, since offline the value is the "----"
    // placeholder. Type 24 hides its item behind the gate in both cases.
    if (type == 22 && online && row == app::SpecialMonitorIndex22) return comm::MonitorCodeText(value);
    if (type == 24 && row == app::SpecialMonitorIndex24 && !gateOpen) return "----";
    // With an index of 10, for example, row 7 is the one converted.
    if (type == 25 && online && row + 3 == app::SpecialMonitorIndex25) return comm::MonitorCodeText(value);
    return value;
}

// Null when the window is not loaded, so the File menu operations must test the result.
alarmdsp_frm* AlarmWindowOpen() { return dynamic_cast<alarmdsp_frm*>(forms::FindLoadedForm("alarmdsp_frm")); }

}  // namespace

alarmdsp_frm::alarmdsp_frm() : MonitorWindow("alarmdsp_frm", "1101", 18, -1) {
    using namespace forms;
    for (int k = 0; k < 2; ++k) {
        Label5[k] = std::make_unique<Label>(*this, "Label5", k);
        Label5[k]->Move(k == 0 ? kAlarmdspNameLeft : 3440, 120, k == 0 ? 3200 : 3220, 255);
        Label4[k] = std::make_unique<Label>(*this, "Label4", k);
        Label4[k]->Move(k == 0 ? kAlarmdspNameLeft : kAlarmdspValueLeft, 420,
                        k == 0 ? kAlarmdspNameWidth : kAlarmdspValueWidth, 255);
    }
    Label4[1]->SetAlignment(1);
    for (int r = 0; r < project::kAlarmDisplayRows; ++r) {
        const int top = kAlarmdspRowTop + r * kAlarmdspRowHeight;
        Label1[r] = std::make_unique<Label>(*this, "Label1", r);
        Label1[r]->Move(kAlarmdspNameLeft, top, kAlarmdspNameWidth, 255);
        Label2[r] = std::make_unique<Label>(*this, "Label2", r);
        Label2[r]->Move(kAlarmdspValueLeft, top, kAlarmdspValueWidth, 255);
        Label2[r]->SetAlignment(1);
        Label3[r] = std::make_unique<Label>(*this, "Label3", r);
        Label3[r]->Move(kAlarmdspUnitLeft, top, kAlarmdspUnitWidth, 255);
    }
    // Derived from the row count, as is the window height below, so a change of kAlarmDisplayRows
    // moves the buttons and resizes the window with it.
    const int buttonTop = kAlarmdspRowTop + project::kAlarmDisplayRows * kAlarmdspRowHeight + 120;
    const int lefts[3] = {120, 1400, 5560};
    for (int k = 0; k < 3; ++k) {
        Command1[k] = std::make_unique<CommandButton>(*this, "Command1", k);
        Command1[k]->Move(lefts[k], buttonTop, 1100, 375);
        Command1[k]->Click = [this, k] { Command1_Click(k); };
    }
    Command1[1]->SetVisible(false);
    Move(0, 0, 6900, buttonTop + 375 + 600);
}

alarmdsp_frm::~alarmdsp_frm() = default;

void alarmdsp_frm::Form_Load() {
    try {
        DataValid = false;
        ParamGate = false;
        // This flag lives outside the window and would otherwise keep its value from an earlier
        // opening, giving an empty table the menu state of a filled one.
        project::AlarmDisplayLoaded = false;
        if (!LoadPattern()) return;
        SetCaption(texts[1]);
        Label5[0]->SetCaption(texts[2]);
        Label4[0]->SetCaption(texts[3]);
        Label4[1]->SetCaption(texts[4]);
        Command1[0]->SetCaption(texts[5]);
        Command1[1]->SetCaption(texts[6]);
        Command1[1]->SetVisible(false);
        Command1[2]->SetCaption(app::CommonButtonTexts[3]);
    } catch (const vb::VbError& e) {
        Trap(e);
        UnloadRequested = true;
    }
}

void alarmdsp_frm::Form_Activate() {
    if (UnloadRequested) {
        Unload();
        return;
    }
    try {
        if (!Activated) {
            if (!app::IsOnline) ReadDisabledOffline();
            Activated = true;
        }
        // Runs on every activation, not just the first, because Form_Deactivate sets the state to
        // 0. State 3 goes with rows that were read or loaded from a file, 2 with an empty table.
        app::ShellSetMenuState(DataValid || project::AlarmDisplayLoaded ? 3 : 2, 0);
    } catch (const vb::VbError& e) {
        Trap(e);
        Unload();
    }
}

void alarmdsp_frm::Form_Deactivate() { app::ShellSetMenuState(0, 0); }

void alarmdsp_frm::ReadDisabledOffline() {
    app::ShowMessage("0221", "", app::kStyleInformation, 0);
    Command1[0]->SetEnabled(false);
}

void alarmdsp_frm::Command1_Click(int index) {
    try {
        if (index == 2) {
            Unload();
            return;
        }
        if (index != 0) return;
        if (app::AmplifierType == 24) {
            LONG kind = 0;
            std::string value;
            const LONG r = comm::ReadParameterBlock("0", "2", kind, value);
            // The block counts as read when the result is -1 or positive and a kind came back.
            // Otherwise the window closes, with the result checker called first unless the result
            // is 0.
            if (!((r == -1 || r > 0) && kind != 0)) {
                if (r != 0) comm::CheckComResult(r, "", nullptr, nullptr, nullptr, 0);
                Unload();
                return;
            }
            // Must be set before AlarmRead, whose values pass through RowValueText with this gate.
            ParamGate = GateOpen(value);
        }
        AlarmRead();
        // A failure during the read can unload the window, and its labels must not be touched
        // after that.
        if (!IsLoaded()) return;
        // The rows no longer come from a file, so its path is removed.
        if (!CloseRequested) app::ClearLabelText(*Label5[1]);
        if (DataValid) app::ShellSetMenuState(3, 0);
    } catch (const vb::VbError& e) {
        Trap(e);
    }
}

void alarmdsp_frm::ClearRows() {
    for (int r = 0; r < project::kAlarmDisplayRows; ++r)
        for (int c = 0; c < 3; ++c) SetRowText(r, c, "");
}

void alarmdsp_frm::AlarmRead() {
    int file = 0;
    try {
        const bool online = app::IsOnline;
        ClearRows();
        if (online) {
            LONG total = 0;
            const LONG r = comm::device::Alarm_GetPreAlmMonitorDataSize(comm::CurrentComm.Get(), total);
            if (!Checked(r)) {
                // The local copy was taken before the call; the program's flag is tested again
                // because the failure may have ended the connection.
                if (!app::IsOnline) ReadDisabledOffline();
                DataValid = false;
                return;
            }
            if (CloseRequested) return;
            TotalCount = total;
        } else {
            ReadDisabledOffline();
        }
        // Types 12 and 13 use the other item list when station 0 is selected.
        const bool second = (app::AmplifierType == 12 || app::AmplifierType == 13) && app::SelectedStationNumber == 0;
        const std::string path = app::SpecialWorkFolder + (second ? app::MonitorItemFileI : app::MonitorItemFile);
        file = vb::FreeFile();
        vb::Open(path, vb::OpenMode::Random, file, params::kMonitorRecordLength, vb::OpenAccess::Read);
        const auto records = static_cast<LONG>(vb::RecordCount(file));
        if (!online) TotalCount = records;
        ItemCodes.clear();
        int row = 0;
        // A file shorter than the amplifier's list ends the rows where it ends, as the status
        // monitor's list does.
        for (LONG k = 1; k <= TotalCount && k <= records; ++k) {
            const params::MonitorItemRecord item = params::ReadMonitorItemRecord(file, k);
            // A skipped record takes no row, but k still counts it. If record 2 is skipped, row 1
            // shows record 3 and passes position 2 to MonitorItemNumber.
            if (item.flag != "0") continue;
            // More shown items than rows end in the error trap.
            if (row >= project::kAlarmDisplayRows) vb::RaiseVbError(vb::VbErrSubscript);
            Label1[static_cast<std::size_t>(row)]->SetCaption(item.name);
            Label3[static_cast<std::size_t>(row)]->SetCaption(item.unit);
            ItemCodes.push_back(params::MonitorItemNumber(item.code, static_cast<int>(k - 1)));
            ++row;
        }
        vb::Close(file);
        // Zero tells the error trap that there is no file left to close.
        file = 0;
        ShownCount = row;
        AlarmData();
        DataValid = true;
    } catch (const vb::VbError& e) {
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        DataValid = false;
        Trap(e);
    }
}

void alarmdsp_frm::AlarmData() {
    const bool online = app::IsOnline;
    if (online) {
        // One call covering TotalCount items comes before the reads of single values below.
        const LONG r = comm::device::Alarm_PreRead(comm::CurrentComm.Get(), 1, 0, TotalCount);
        if (!Checked(r)) return;
    }
    for (int i = 0; i < ShownCount && i < project::kAlarmDisplayRows; ++i) {
        std::string value = "----";
        if (online) {
            std::string second;
            // The codes count from 1 and the amplifier's index from 0, so code "12" asks for index
            // 11.
            const LONG index = static_cast<LONG>(vb::CLng(vb::Val(ItemCodes[static_cast<std::size_t>(i)]))) - 1;
            const LONG r = comm::device::Alarm_GetPreData(comm::CurrentComm.Get(), 1, index, value, second);
            // The rows filled so far keep their values, and the rest stay blank from ClearRows.
            if (!Checked(r)) break;
        }
        if (CloseRequested) break;
        Label2[static_cast<std::size_t>(i)]->SetCaption(RowValueText(i, value, online, ParamGate));
    }
}

void alarmdsp_frm::Form_Unload(int& cancel) {
    (void)cancel;
    app::ShellSetMenuState(0, 0);
    UnloadPattern();
}

std::string alarmdsp_frm::RowText(int row, int column) const {
    if (row < 0 || row >= project::kAlarmDisplayRows) return {};
    const auto r = static_cast<std::size_t>(row);
    return column == 0 ? Label1[r]->Caption() : column == 1 ? Label2[r]->Caption() : Label3[r]->Caption();
}

void alarmdsp_frm::SetRowText(int row, int column, const std::string& text) {
    // A row outside the table is ignored, so a caller with more rows than labels cannot write past
    // the arrays.
    if (row < 0 || row >= project::kAlarmDisplayRows) return;
    const auto r = static_cast<std::size_t>(row);
    (column == 0 ? Label1[r] : column == 1 ? Label2[r] : Label3[r])->SetCaption(text);
}

std::string alarmdsp_frm::FileLabel(int index) const { return Label5[index == 0 ? 0 : 1]->Caption(); }

void alarmdsp_frm::SetFileLabel(int index, const std::string& text) { Label5[index == 0 ? 0 : 1]->SetCaption(text); }

void RegisterAlarmDisplayFiles() {
    app::WindowFileOperations operations;
    // Each operation looks the window up when it runs instead of keeping a pointer, since the
    // window may be closed and opened again after registration. Without a window, open leaves the
    // menu state alone; otherwise it returns 3, the state for a filled table.
    operations.open = []() -> std::int16_t {
        alarmdsp_frm* w = AlarmWindowOpen();
        if (!w) return app::kMenuStateUnchanged;
        w->SetFileLabel(1, app::SelectedFilePath);
        project::AmoFileLoad(*w);
        return 3;
    };
    operations.save = [] {
        alarmdsp_frm* w = AlarmWindowOpen();
        if (!w) return;
        w->SetFileLabel(1, app::SelectedFilePath);
        project::AmoFileSave(*w);
    };
    operations.print = [] {
        if (alarmdsp_frm* w = AlarmWindowOpen()) project::AmoPrint(*w);
    };
    app::RegisterWindowFileOperations(kAlarmDisplayWindowKind, std::move(operations));
}

}  // namespace twr::monitor
