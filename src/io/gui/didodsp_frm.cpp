#include "io/gui/didodsp_frm.h"

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/identity_checks.h"
#include "io/function_display_board.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"

namespace twr::io {

didodsp_frm::didodsp_frm() : MonitorWindow(kOptionCardDisplayWindow, "E001", 100, -1) {
    using namespace forms;
    for (const char* a : {"Label1", "Label2", "Label3", "Label6"}) AddLabels(a, 2);
    for (const char* a : {"Label4", "Label5"}) AddLabels(a, kOptionCardCells);
    const auto place = [this](const char* a, int i, int left, int top, int width) {
        Lbl(a, i)->Move(left, top, width, kOptionCardCellHeight);
    };
    place("Label1", 0, 120, 120, 360);
    place("Label2", 0, 540, 120, 720);
    place("Label1", 1, 1320, 120, 360);
    place("Label2", 1, 1740, 120, 720);
    place("Label6", 0, 5880, 120, 1400);
    place("Label6", 1, 7320, 120, 2840);
    place("Label3", 0, 120, 720, 1400);
    place("Label3", 1, 5880, 720, 1400);
    for (int kind = 1; kind <= 2; ++kind) {
        for (int i = 0; i < kOptionCardCells; ++i) {
            const CellPlace at = OptionCardCell(kind, i);
            Lbl(kind == 1 ? "Label4" : "Label5", i)->Move(at.left, at.top, kOptionCardCellWidth, kOptionCardCellHeight);
        }
    }
    Command1 = std::make_unique<CommandButton>(*this, "Command1");
    Command1->Move(10200, 6600, 1400, 375);
    Command1->Click = [this] { Command1_Click(); };
    Timer1->SetInterval(0);
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    Move(0, 0, 11840, 7500);
}

didodsp_frm::~didodsp_frm() = default;

void didodsp_frm::AddLabels(const std::string& name, int count) {
    auto& list = labels_[name];
    for (int i = 0; i < count; ++i) list.push_back(std::make_unique<forms::Label>(*this, name, i));
}

forms::Label* didodsp_frm::Lbl(const std::string& array, int index) const {
    const auto it = labels_.find(array);
    if (it == labels_.end() || index < 0 || index >= static_cast<int>(it->second.size())) return nullptr;
    return it->second[static_cast<std::size_t>(index)].get();
}

bool didodsp_frm::HasLabel(const std::string& array, int index) const { return Lbl(array, index) != nullptr; }
std::string didodsp_frm::LabelCaption(const std::string& array, int index) const {
    forms::Label* l = Lbl(array, index);
    if (!l) vb::RaiseVbError(vb::VbErrSubscript);
    return l->Caption();
}
void didodsp_frm::SetLabelCaption(const std::string& array, int index, const std::string& caption) {
    forms::Label* l = Lbl(array, index);
    if (!l) vb::RaiseVbError(vb::VbErrSubscript);
    l->SetCaption(caption);
}
void didodsp_frm::SetLabelColour(const std::string& array, int index, std::int32_t colour) {
    forms::Label* l = Lbl(array, index);
    if (!l) vb::RaiseVbError(vb::VbErrSubscript);
    l->SetBackColor(static_cast<forms::VbColor>(colour));
}
void didodsp_frm::SetCellBorder(const std::string& array, int index, bool border) {
    forms::Label* l = Lbl(array, index);
    if (!l) vb::RaiseVbError(vb::VbErrSubscript);
    l->SetBorderStyle(border ? 1 : 0);
}
void didodsp_frm::Yield() {
    forms::DoEvents();
    board.closing = board.closing || CloseRequested;
}

void didodsp_frm::Form_Load() {
    try {
        LoadFailed = false;
        ActState = 0;
        board = OptionCardBoard{};
        if (!LoadPattern()) return;  // the text block could not be read: closed at activation
        const auto& t = texts;
        SetCaption(t[1]);
        for (int i = 0; i < 2; ++i) {
            Lbl("Label2", i)->SetCaption(t[static_cast<std::size_t>(i + 2)]);
            Lbl("Label3", i)->SetCaption(t[static_cast<std::size_t>(i + 4)]);
        }
        Command1->SetCaption(app::CommonButtonTexts[3]);
        for (const char* cells : {"Label4", "Label5"}) {
            for (const auto& l : labels_[cells]) {
                l->SetCaption("");
                l->SetBackColor(BackColor());
                l->SetBorderStyle(0);
            }
        }
        for (const char* a : {"Label2", "Label3"})
            for (const auto& l : labels_[a]) l->SetBackColor(BackColor());
        Lbl("Label1", 0)->SetBackColor(kPinOnColour);
        Lbl("Label1", 1)->SetBackColor(kPinOffColour);
        Lbl("Label6", 0)->SetCaption(t[6]);
        Lbl("Label6", 1)->SetCaption("");
        for (int i = 0; i < 2; ++i) Lbl("Label6", i)->SetVisible(false);
    } catch (const vb::VbError& e) {
        Trap(e);
        LoadFailed = true;
        UnloadRequested = true;
    }
}

void didodsp_frm::Form_Activate() {
    if (LoadFailed) {
        Unload();
        return;
    }
    if (!FirstActivation()) return;
    Activated = true;
    ActState = 1;
    try {
        if (!FirstActivationWork()) Unload();
    } catch (const vb::VbError& e) {
        Trap(e);
        Unload();
    }
}

bool didodsp_frm::FirstActivationWork() {
    IDispTsSvCommunication* c = comm::CurrentComm.Get();
    for (LONG dir = 1; dir <= 2; ++dir) {
        LONG count = 0;
        if (!Checked(comm::device::Diagnosis_GetDioSize2(c, app::ExtUnitType, dir, count))) return false;
        (dir == 1 ? board.diCount : board.doCount) = static_cast<int>(count);
        Yield();
        if (board.closing) return true;
    }
    if (!DiDoNameSet(board, *this, 1, board.diCount, "Label4") ||
        !DiDoNameSet(board, *this, 2, board.doCount, "Label5"))
        return false;
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        return true;
    }
    std::int16_t ok = -1;
    std::string card;
    if (!comm::CheckOptionCard(ok, card) || !ok) return false;
    for (int i = 0; i < 2; ++i) Lbl("Label6", i)->SetVisible(true);
    Lbl("Label6", 1)->SetCaption(card);
    StartTimer(200);
    return true;
}

void didodsp_frm::Timer1_Timer() {
    if (!TickMayRun()) return;
    board.closing = board.closing || CloseRequested;
    if (OptionCardTick(board, *this) && IsLoaded()) {
        StopTimer();
        Unload();
    }
}

void didodsp_frm::Command1_Click() {
    board.closing = true;
    CloseRequested = true;
    Unload();
}

void didodsp_frm::Form_Unload(int& cancel) {
    (void)cancel;
    board.closing = true;
    UnloadPattern();
    Timer1->SetInterval(0);
}

}  // namespace twr::io
