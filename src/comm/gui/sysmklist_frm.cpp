#include "comm/gui/sysmklist_frm.h"

#include <cctype>
#include <fstream>

#include "app/app_state.h"
#include "app/command_table.h"
#include "app/gui/form_look.h"
#include "app/host_system.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/board_scan.h"
#include "comm/device_calls.h"
#include "comm/result_checker.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/vbrt/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::comm {

namespace {

constexpr const char* kNoValue = "----";
constexpr forms::VbColor kAbsentColour = 8421504;
constexpr int kColumnWidths[6] = {750, 1900, 1300, 1600, 2600, 950};
constexpr int kMinimumSize = 100;

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsHexPair(const std::string& text) {
    return text.size() == 2 && std::isxdigit(static_cast<unsigned char>(text[0])) &&
           std::isxdigit(static_cast<unsigned char>(text[1]));
}

// The station numbers of the start's mode: the host project's in mode 1, else the board's axes.
const std::vector<std::string>& ModeStationList() {
    return app::HostStartMode == 1 ? app::HostStationList : app::BoardAxisList.axisNumbers;
}

}  // namespace

void RegisterWindows() {
    forms::RegisterFormType("sysMklist_frm", [] { return std::make_unique<sysMklist_frm>(); });
}

sysMklist_frm::sysMklist_frm() : forms::Form("sysMklist_frm", forms::FormKind::MdiChild) {
    using namespace forms;
    MSFlexGrid1 = std::make_unique<FlexGrid>(*this, "MSFlexGrid1");
    MSFlexGrid1->Move(120, 120, 9400, 4000);
    Label1 = std::make_unique<Label>(*this, "Label1");
    Label1->Move(120, 4260, 7000, 300);
    Command1 = std::make_unique<CommandButton>(*this, "Command1");
    Command1->Move(8200, 4220, 1300, 380);
    Command1->Click = [this] { Command1_Click(); };
    Timer1 = std::make_unique<Timer>(*this, "Timer1");
    Timer1->SetEnabled(false);
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    Move(0, 0, 9800, 5200);
}

sysMklist_frm::~sysMklist_frm() = default;

void sysMklist_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, -1);
        ListActivated = ListUnloading = ListCloseRequest = false;
        app::CommLost = false;
        std::vector<std::string> texts(9);
        if (app::LoadFormTexts(texts, "D201") == 0) {
            ListCloseRequest = true;
            return;
        }
        SetCaption(texts[1]);
        MSFlexGrid1->SetCols(6);
        MSFlexGrid1->SetRows(1);
        MSFlexGrid1->SetFixedRows(1);
        MSFlexGrid1->SetFixedCols(1);
        for (int col = 0; col < 6; ++col) {
            MSFlexGrid1->SetTextMatrix(0, col, texts[static_cast<std::size_t>(col + 2)]);
            MSFlexGrid1->SetColWidth(col, kColumnWidths[col]);
            MSFlexGrid1->SetColAlignment(col, forms::flexAlignCenterCenter);
        }
        Label1->SetCaption(texts[8]);
        Command1->SetCaption(app::CommonButtonTexts[3]);
        MSFlexGrid1->SetRowHeight(0, 270);
        ListRowHeight = app::LanguageCode == "JP" ? 260 : 250;
        MSFlexGrid1->SetFixedAlignment(0, forms::flexAlignCenterCenter);
        ReadDiagnosisCommand();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        ListCloseRequest = true;
    }
}

// The diagnosis command comes from the model's command table (record "D201": command code and
// data number), never from a screen text; a record that is not two two-character hexadecimal
// codes is not sent, and column 2 then shows "----".
void sysMklist_frm::ReadDiagnosisCommand() {
    DiagCommandCode.clear();
    DiagDataNumber.clear();
    std::vector<std::string> entries(1);
    try {
        app::ReadCommandBlock(app::CommandTablePath(), "D201", entries);
    } catch (const vb::VbError&) {
        return;  // no command table: no diagnosis command
    }
    const std::string& record = entries[0];
    if (record.size() < 5 || record[2] != ' ') return;
    const std::string code = record.substr(0, 2), number = record.substr(3, 2);
    if (!IsHexPair(code) || !IsHexPair(number) || Trim(record.substr(5)).size() != 0) return;
    DiagCommandCode = code;
    DiagDataNumber = number;
}

void sysMklist_frm::Form_Activate() {
    try {
        if (ListCloseRequest) {
            Unload();
            return;
        }
        if (ListActivated) return;
        ListStationNumbers = ModeStationList();
        MSFlexGrid1->SetRows(1);
        int rows = 1;
        for (const std::string& number : ListStationNumbers) {
            if (number.empty()) break;
            MSFlexGrid1->SetRows(rows + 1);
            MSFlexGrid1->SetTextMatrix(rows, 0, number);
            MSFlexGrid1->SetRowHeight(rows, ListRowHeight);
            ++rows;
        }
        ListRowCount = static_cast<std::int16_t>(rows - 1);
        if (app::IsOnline) {
            for (int kind = 1; kind <= 6; ++kind) (void)stations.Kind(kind).Get();
            if (!OpenStations(stations)) {
                Unload();
                return;
            }
            ListActivated = true;
            Timer1->SetInterval(500);
            Timer1->SetEnabled(true);
        } else {
            app::ShowMessage("0221", "", 64, 0);
            DspDmySysList();
            ListActivated = true;
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        Unload();
    }
}

void sysMklist_frm::Timer1_Timer() {
    if (!app::IsOnline) {
        Timer1->SetEnabled(false);
        if (stations.current) (void)device::Close(stations.current.Get());
    }
    if (!DataRead()) {
        ListCloseRequest = true;
        Timer1->SetEnabled(false);
        Unload();
    }
}

bool sysMklist_frm::DataRead() {
    try {
        std::vector<std::int16_t> present(ListStationNumbers.size(), 0);
        bool ok = true;
        if (app::HostStartMode == 1) {
            ok = ReadAmplifierInfo(present);
        } else {
            if (!app::IsOnline && stations.current) {
                LONG address = 0;
                const LONG code = device::GetAccess(stations.current.Get(), address);
                if (device::IsFailure(code)) {
                    CheckComResult(code, "", nullptr, nullptr, nullptr, 0);
                    ok = false;
                }
            }
            if (ok) {
                app::BoardAxisListSet found;
                ok = ScanBoardStations(app::BoardUnit, app::BoardHead, found) != 0;
                // The scan lists only the axes that answer, so a row is matched by its axis number:
                // an axis that stops answering greys its own row, not the last one.
                for (std::size_t i = 0; ok && i < present.size() && i < 16; ++i) {
                    const std::string& axis = ListStationNumbers[i];
                    for (const std::string& answering : found.axisNumbers)
                        if (!answering.empty() && vb::Val(answering) == vb::Val(axis)) present[i] = -1;
                }
            }
        }
        if (!ok) {
            ListCloseRequest = true;
            app::CommLost = true;
            return false;
        }
        for (int index = 0; index < ListRowCount; ++index) {
            const bool here = static_cast<std::size_t>(index) < present.size() && present[index] != 0;
            if (here) SelectStation(static_cast<std::int16_t>(index), stations, false);
            ReadStationRow(index + 1, here);
            forms::DoEvents();
            if (ListUnloading) break;
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

void sysMklist_frm::ReadStationRow(int row, bool present) {
    forms::FlexGrid& grid = *MSFlexGrid1;
    if (!present) {
        for (int col = 1; col <= 5; ++col) grid.SetTextMatrix(row, col, kNoValue);
        ChgGrdRowColrAmp(row, false);
        return;
    }
    IDispTsSvCommunication* object = stations.current.Get();
    if (!object) return;
    const std::string first = grid.TextMatrix(row, 1);
    if (first == kNoValue || first.empty()) {
        std::string text, id;
        LONG code = device::System_GetAmplifierType(object, text);
        grid.SetTextMatrix(row, 1, device::IsFailure(code) ? kNoValue : Trim(text));
        text.clear();
        code = device::System_GetServoMotorType(object, text, id);
        long motorId = 0;
        try {
            motorId = std::stol(Trim(id), nullptr, 16);
        } catch (const std::exception&) {
            motorId = 0;
        }
        grid.SetTextMatrix(row, 3, device::IsFailure(code) || motorId == 0 ? kNoValue : text);
        text.clear();
        code = device::Diagnosis_GetData(object, 22, text);
        grid.SetTextMatrix(row, 4, device::IsFailure(code) ? kNoValue : text);
        text.clear();
        code = device::System_GetAmplifierName(object, text);
        grid.SetTextMatrix(row, 5, device::IsFailure(code) ? kNoValue : text);
        ChgGrdRowColrAmp(row, true);
    }
    std::string reply;
    LONG code = -2;
    if (!DiagCommandCode.empty())
        code = device::Generic_CommandData(object, DiagCommandCode, DiagDataNumber, 0, "", 4, reply);
    grid.SetTextMatrix(row, 2, device::IsFailure(code) || reply.size() < 2 ? kNoValue : Trim(reply.substr(1, 3)));
}

void sysMklist_frm::DspDmySysList() {
    for (int row = 1; row <= ListRowCount; ++row) {
        for (int col = 1; col <= 5; ++col) MSFlexGrid1->SetTextMatrix(row, col, kNoValue);
        ChgGrdRowColrAmp(row, false);
    }
}

void sysMklist_frm::ChgGrdRowColrAmp(int row, bool present) {
    MSFlexGrid1->SetRow(row);
    MSFlexGrid1->SetCol(0);
    MSFlexGrid1->SetCellBackColor(present ? 0 : kAbsentColour);
}

void sysMklist_frm::MSFlexGrid1_MouseMove() {
    for (int col = 0; col < MSFlexGrid1->Cols(); ++col)
        if (MSFlexGrid1->ColWidth(col) < kMinimumSize) MSFlexGrid1->SetColWidth(col, kMinimumSize);
    for (int row = 0; row < MSFlexGrid1->Rows(); ++row)
        if (MSFlexGrid1->RowHeight(row) < kMinimumSize) MSFlexGrid1->SetRowHeight(row, kMinimumSize);
}

void sysMklist_frm::Command1_Click() { Unload(); }

void sysMklist_frm::Form_Unload(int& cancel) {
    (void)cancel;
    Timer1->SetEnabled(false);
    ListUnloading = true;
    for (int kind = 1; kind <= 6; ++kind) (void)stations.Kind(kind).Get();
    CloseStations(stations);
}

}  // namespace twr::comm
