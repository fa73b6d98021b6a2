#include "monitor/gui/sysinfo_frm.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <cctype>

#include "app/app_state.h"
#include "app/command_table.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/identity_checks.h"
#include "comm/result_checker.h"
#include "platform/forms/controls.h"
#include "platform/forms/twips.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"

namespace twr::monitor {

namespace {

constexpr int kSysinfoShiftCtrl = 2, kSysinfoShiftWin = 8;
constexpr int kSysinfoKeyK = 'K';
constexpr char kSysinfoNoValue[] = "----";
constexpr int kFailureText = 14;

constexpr int kSysinfoCaptionLeft = 240, kSysinfoCaptionWidth = 2600;
constexpr int kSysinfoValueLeft = 2940, kSysinfoValueWidth = 3000;
constexpr int kSysinfoUnitLeft = 6000, kSysinfoUnitWidth = 300;
int SysinfoRowTop(int row) { return 180 + row * 330; }
constexpr int kPowerOnValue = 2;  // the value label the unit "h" follows

// The rows: the caption label, the value label and the row of each (headings have no value).
struct Row {
    int caption;
    int value;  // -1 for a heading
    int row;
};
constexpr Row kSysinfoRows[] = {
    {8, -1, 0},  {0, 0, 1}, {1, 1, 2},    {2, 2, 3},  {3, 3, 4},   {9, -1, 5},  {4, 4, 6},    {5, 5, 7},
    {10, -1, 8}, {6, 6, 9}, {11, -1, 10}, {7, 7, 11}, {12, 8, 12}, {13, 9, 13}, {14, 10, 14}, {15, 11, 15},
};

// A result the caller may go on after: success, or one the checker accepts. The reads that keep
// the link hand only failures to the checker; the others every result but success.
bool Accepted(LONG code, std::int16_t keepOnline) {
    if (code == -1 || (keepOnline && !comm::device::IsFailure(code))) return true;
    return comm::CheckComResult(code, "", nullptr, nullptr, nullptr, keepOnline) != 0;
}

}  // namespace

sysinfo_frm::sysinfo_frm() : forms::Form("sysinfo_frm", forms::FormKind::MdiChild) {
    using namespace forms;
    texts.assign(20, std::string());
    for (const Row& r : kSysinfoRows) {
        Label1[r.caption] = std::make_unique<Label>(*this, "Label1", r.caption);
        const bool heading = r.value < 0;
        Label1[r.caption]->Move(
            kSysinfoCaptionLeft, SysinfoRowTop(r.row),
            heading ? kSysinfoUnitLeft + kSysinfoUnitWidth - kSysinfoCaptionLeft : kSysinfoCaptionWidth, 255);
        if (heading) continue;
        Label2[r.value] = std::make_unique<Label>(*this, "Label2", r.value);
        Label2[r.value]->Move(kSysinfoValueLeft, SysinfoRowTop(r.row), kSysinfoValueWidth, 255);
    }
    Label1[16] = std::make_unique<Label>(*this, "Label1", 16);
    Label1[16]->Move(kSysinfoUnitLeft, SysinfoRowTop(3), kSysinfoUnitWidth, 255);
    Command1 = std::make_unique<CommandButton>(*this, "Command1");
    Command1->Move(kSysinfoUnitLeft + kSysinfoUnitWidth - 1200, SysinfoRowTop(16) + 60, 1200, 375);
    Command1->Click = [this] { Command1_Click(); };
    // The chord works whatever control has the focus.
    SetKeyPreview(true);
    Move(0, 0, kSysinfoUnitLeft + kSysinfoUnitWidth + 360, SysinfoRowTop(16) + 375 + 660);
}

sysinfo_frm::~sysinfo_frm() = default;

void sysinfo_frm::Form_Load() {
    loadFailed_ = shown_ = readOnline_ = false;
    app::ApplyFormLook(*this, 0);
    std::fill(texts.begin(), texts.end(), std::string());
    if (app::LoadFormTexts(texts, "AF01") == 0) {
        loadFailed_ = true;
        return;
    }
    SetCaption(texts[1]);
    for (int i = 0; i < 16; ++i) Label1[i]->SetCaption(texts[static_cast<std::size_t>(i < 12 ? i + 2 : i + 4)]);
    Label1[16]->SetCaption("h");
    Command1->SetCaption(app::CommonButtonTexts[3]);
    for (int i = 12; i <= 15; ++i) Label1[i]->SetVisible(false);
    for (int i = 8; i <= 11; ++i) Label2[i]->SetVisible(false);
    RawCommands.assign(2, std::string());
    try {
        app::ReadCommandBlock(app::CommandTablePath(), "AF01", RawCommands);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);  // the window stays open; the raw rows show the failure text
    }
}

void sysinfo_frm::Form_Activate() {
    if (loadFailed_) {
        Unload();
        return;
    }
    if (shown_) return;
    try {
        if (!app::IsOnline) {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            DspDmySysInfo();
            shown_ = true;
            return;
        }
        const std::string& failure = texts[kFailureText];
        // The diagnosis rows: a failure the checker reports closes the window.
        const std::pair<LONG, int> items[] = {{2, 2}, {3, 3}, {21, 6}, {22, 1}};
        for (const auto& [item, label] : items) {
            std::string text;
            if (!Accepted(comm::device::Diagnosis_GetData(comm::CurrentComm.Get(), item, text), 0)) {
                Unload();
                return;
            }
            Label2[label]->SetCaption(" " + text);
        }
        PlaceHourUnit();
        std::string type, id;
        const bool motor = GetMotInf(type, id);
        Label2[4]->SetCaption(motor ? " " + type : failure);
        Label2[5]->SetCaption(motor ? " " + id : failure);
        std::string model;
        Label2[0]->SetCaption(GetAmpInf(model) ? " " + model : failure);
        std::string card;
        if (app::AmplifierType == 25)
            Label2[7]->SetCaption(" No Connection");
        else
            Label2[7]->SetCaption(GetOpCard(card) ? " " + card : failure);
        shown_ = readOnline_ = true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        Unload();
    }
}

bool sysinfo_frm::GetAmpInf(std::string& text) {
    try {
        return Accepted(comm::device::System_GetAmplifierType(comm::CurrentComm.Get(), text), 0);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool sysinfo_frm::GetMotInf(std::string& type, std::string& id) {
    try {
        if (!Accepted(comm::device::System_GetServoMotorType(comm::CurrentComm.Get(), type, id), 0)) return false;
        // No motor answers the ID 0: its leading hexadecimal digits all zero (or none at all).
        const std::string digits = text::Trim(id);
        bool zero = true;
        for (char c : digits) {
            if (!std::isxdigit(static_cast<unsigned char>(c))) break;
            if (c != '0') zero = false;
        }
        if (zero) type = kSysinfoNoValue;
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool sysinfo_frm::GetOpCard(std::string& text) {
    try {
        return Accepted(comm::device::System_GetOptionCardType(comm::CurrentComm.Get(), text), 0);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool sysinfo_frm::ReadRaw(int entry, LONG length, std::int16_t keepOnline, std::string& text) {
    try {
        // Without its entry in the command table there is nothing to send.
        const std::string& command = RawCommands.size() > static_cast<std::size_t>(entry)
                                         ? RawCommands[static_cast<std::size_t>(entry)]
                                         : std::string();
        if (command.size() < 5) return false;
        return Accepted(comm::device::Generic_CommandData(comm::CurrentComm.Get(), command.substr(0, 2),
                                                          command.substr(3, 2), 0, "", length, text),
                        keepOnline);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool sysinfo_frm::GetRomName(std::string& text) {
    if (!ReadRaw(0, 16, 0, text)) return false;
    text = text::Trim(text);
    return true;
}

bool sysinfo_frm::GetSerial(std::string& text) { return ReadRaw(1, 12, 1, text); }

bool sysinfo_frm::GetPBrdTyp(std::string& text) {
    try {
        return Accepted(comm::device::System_GetPrintedBoardType(comm::CurrentComm.Get(), text), 1);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool sysinfo_frm::GetENCVer(std::string& text) {
    try {
        return Accepted(comm::device::System_GetENCVersion(comm::CurrentComm.Get(), text), 1);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

void sysinfo_frm::DspDmySysInfo() {
    for (int i = 0; i <= 10; ++i) Label2[i]->SetCaption(kSysinfoNoValue);
    PlaceHourUnit();
}

// The unit stands one space after the power-on time's text, however long the number is.
void sysinfo_frm::PlaceHourUnit() {
    forms::Label& value = *Label2[kPowerOnValue];
    const QFontMetrics metrics(value.Widget()->font());
    const int textPixels = metrics.horizontalAdvance(QString::fromStdString(value.Caption() + " "));
    const int left = std::min(kSysinfoValueLeft + forms::PixelsToTwips(textPixels), kSysinfoUnitLeft);
    // The value's label ends where the unit starts.
    value.Move(kSysinfoValueLeft, SysinfoRowTop(3), left - kSysinfoValueLeft, 255);
    Label1[16]->Move(left, SysinfoRowTop(3), kSysinfoUnitWidth, 255);
}

void sysinfo_frm::Form_KeyDown(int& keyCode, int shift) {
    if (!(shift & kSysinfoShiftCtrl) || !(shift & kSysinfoShiftWin) || keyCode != kSysinfoKeyK) return;
    if (Label2[8]->Visible()) return;
    std::string rom, board, encoder, serial;
    if (app::IsOnline && readOnline_) {
        rom = board = encoder = serial = texts[kFailureText];
        [&] {
            std::string t;
            if (!GetRomName(t)) return;
            rom = " " + t;
            if (GetSerial(t))
                serial = " " + t;
            else if (!app::IsOnline)
                return;
            std::int16_t match = 0;
            std::string typeText;
            if (!comm::CheckAmplifierModel(match, typeText)) return;
            if (GetPBrdTyp(t))
                board = " " + t;
            else if (!app::IsOnline)
                return;
            if (!comm::CheckAmplifierModel(match, typeText)) return;
            if (GetENCVer(t)) encoder = " " + t;
        }();
    } else {
        rom = board = encoder = serial = kSysinfoNoValue;
    }
    Label2[8]->SetCaption(rom);
    Label2[9]->SetCaption(board);
    Label2[10]->SetCaption(encoder);
    Label2[11]->SetCaption(serial);
    for (int i = 12; i <= 15; ++i) Label1[i]->SetVisible(true);
    for (int i = 8; i <= 11; ++i) Label2[i]->SetVisible(true);
}

void sysinfo_frm::Command1_Click() { Unload(); }

}  // namespace twr::monitor
