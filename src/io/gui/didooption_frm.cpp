#include "io/gui/didooption_frm.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/help_topics.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/station_caption.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/identity_checks.h"
#include "io/device_tables.h"
#include "io/function_display.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::io {

namespace {

// The rows: 225 twips apart from 615; the columns of the input function names, the input and
// output designations (inside the unit's outline) and the output function names.
constexpr int kDidooptionRowTop = 615;
constexpr int kDidooptionRowStep = 225;
constexpr int kFurtherStep = 240;
constexpr int kInFunctionLeft = 120, kDidooptionFunctionWidth = 1800;
constexpr int kInNameLeft = 2100, kDidooptionNameWidth = 840;
constexpr int kOutNameLeft = 3060;
constexpr int kOutFunctionLeft = 4080;
constexpr int kFurtherInputTop = 7500;
constexpr int kFurtherOutputTop = 8040;
constexpr forms::VbColor kShapeBack = 0xE0E0E0;
constexpr forms::VbColor kShapeFill = 0xC0C0C0;
constexpr const char* kDidooptionDiagnosisValuesWindow = "vcauto_frm";
constexpr int kDidooptionHelpTopic = 500;

}  // namespace

DidoOption_frm::DidoOption_frm() : MonitorWindow(kUnitDisplayWindow, "DF01", 100, -1) {
    using namespace forms;
    Shape1 = std::make_unique<ShapeControl>(*this, "Shape1");
    AddLabels("Label16", 1);
    for (const char* a : {"Label1", "Label2", "Label20"}) AddLabels(a, 2);
    AddLabels("Label17", 4);
    for (const char* a : {"Label8", "Label9", "Label12", "Label13"}) AddLabels(a, kUnitDisplayRows);
    for (const char* a : {"Label21", "Label22", "Label28", "Label29", "Label24"}) AddLabels(a, 2);
    AddLabels("Label25", 5);
    AddLabels("Label3", 4);
    AddLabels("Label30", 6);
    for (int k = 0; k < 64; ++k) Line1.push_back(std::make_unique<LineShape>(*this, "Line1", k));
    Command1[0] = std::make_unique<CommandButton>(*this, "Command1", 0);
    Command1[0]->Click = [this] { Command1_Click(0); };
    Command1[1] = std::make_unique<CommandButton>(*this, "Command1", 1);
    Command1[1]->Click = [this] { Command1_Click(1); };
    Command3 = std::make_unique<CommandButton>(*this, "Command3");
    Command3->Click = [this] { Command3_Click(); };
    Command4 = std::make_unique<CommandButton>(*this, "Command4");
    Command4->Click = [this] { Command4_Click(); };
    Timer1->SetInterval(0);
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    DesignLayout();
    Move(0, 0, 6120, 10320);
}

DidoOption_frm::~DidoOption_frm() = default;

// Every control at its designed place, shown, without a caption or colour of an earlier opening:
// the window object outlives its unloading, and each opening builds its layout anew.
void DidoOption_frm::DesignLayout() {
    for (auto& [name, list] : labels_) {
        for (auto& l : list) {
            l->SetVisible(true);
            l->SetCaption("");
            l->SetBackColor(BackColor());
        }
    }
    for (auto& l : Line1) l->SetVisible(true);
    const auto place = [this](const char* a, int i, int left, int top, int width) {
        Lbl(a, i)->Move(left, top, width, kDidooptionRowStep);
    };
    Shape1->Move(kInNameLeft - 60, 330, kOutNameLeft + kDidooptionNameWidth + 60 - (kInNameLeft - 60), 7095);
    place("Label2", 0, 120, 75, 1200);
    place("Label2", 1, 4680, 75, 1200);
    Lbl("Label2", 1)->SetAlignment(1);
    Lbl("Label16", 0)->Move(1440, 30, 3120, 300);
    Lbl("Label16", 0)->SetAlignment(2);
    place("Label17", 0, kInFunctionLeft, 345, kDidooptionFunctionWidth);
    place("Label17", 1, kOutFunctionLeft, 345, kDidooptionFunctionWidth);
    place("Label17", 2, kInNameLeft, 345, kDidooptionNameWidth);
    place("Label17", 3, kOutNameLeft, 345, kDidooptionNameWidth);
    for (int i = 0; i < 4; ++i) Lbl("Label17", i)->SetAlignment(2);

    const auto leader = [this](int index, bool input, int top) {
        const int y = top + kDidooptionRowStep / 2;
        if (input)
            Line1[static_cast<std::size_t>(index)]->SetPoints(kInFunctionLeft + kDidooptionFunctionWidth, y,
                                                              kInNameLeft, y);
        else
            Line1[static_cast<std::size_t>(index)]->SetPoints(kOutNameLeft + kDidooptionNameWidth, y, kOutFunctionLeft,
                                                              y);
    };
    for (int i = 0; i < kUnitDisplayRows; ++i) {
        const int top = kDidooptionRowTop + kDidooptionRowStep * i;
        place("Label9", i, kInFunctionLeft, top, kDidooptionFunctionWidth);
        place("Label8", i, kInNameLeft, top, kDidooptionNameWidth);
        place("Label12", i, kOutNameLeft, top, kDidooptionNameWidth);
        place("Label13", i, kOutFunctionLeft, top, kDidooptionFunctionWidth);
        leader(i, true, top);
        leader(kUnitDisplayRows + i, false, top);
    }
    // The further input rows with slots 1 and 2, and slot 3 with its percentage; the further
    // output rows with slots 4 and 5.
    const int valueUnits[2][2] = {{2, 4}, {3, 5}};
    for (int r = 0; r < 2; ++r) {
        const int top = kFurtherInputTop + kFurtherStep * r;
        place("Label28", r, kInFunctionLeft, top, kDidooptionFunctionWidth);
        place("Label21", r, kInNameLeft, top, kDidooptionNameWidth);
        leader(60 + r, true, top);
        place("Label25", 2 * r, 3060, top, 780);
        place("Label30", valueUnits[r][0], 3870, top, 540);
        place("Label3", r, 4440, top, 90);
        place("Label25", 2 * r + 1, 4560, top, 660);
        place("Label30", valueUnits[r][1], 5250, top, 540);
        place("Label3", 2 + r, 5805, top, 90);
        for (int k = 0; k < 2; ++k) Lbl("Label25", 2 * r + k)->SetAlignment(1);
        Lbl("Label3", r)->SetCaption("(");
        Lbl("Label3", 2 + r)->SetCaption(")");

        const int outTop = kFurtherOutputTop + kFurtherStep * r;
        place("Label22", r, kOutNameLeft, outTop, kDidooptionNameWidth);
        place("Label29", r, kOutFunctionLeft, outTop, kDidooptionFunctionWidth);
        leader(62 + r, false, outTop);
        place("Label24", r, 1440, outTop, 900);
        Lbl("Label24", r)->SetAlignment(1);
        place("Label30", r, 2400, outTop, 600);
    }
    place("Label25", 4, 120, 8580, 2880);

    Command1[0]->Move(120, 8940, 1200, 375);
    Command3->Move(1440, 8940, 2100, 375);
    Command4->Move(3660, 8940, 2220, 375);
    place("Label20", 0, 120, 9495, 360);
    place("Label1", 0, 540, 9495, 720);
    place("Label20", 1, 1320, 9495, 360);
    place("Label1", 1, 1740, 9495, 720);
    Command1[1]->Move(4680, 9420, 1200, 375);
    for (forms::CommandButton* b : {Command1[0].get(), Command1[1].get(), Command3.get(), Command4.get()}) {
        b->SetVisible(true);
        b->SetEnabled(true);
    }
}

void DidoOption_frm::AddLabels(const std::string& name, int count) {
    auto& list = labels_[name];
    for (int i = 0; i < count; ++i) list.push_back(std::make_unique<forms::Label>(*this, name, count == 1 ? -1 : i));
}

forms::Label* DidoOption_frm::Lbl(const std::string& array, int index) const {
    const auto it = labels_.find(array);
    if (it == labels_.end() || index < 0 || index >= static_cast<int>(it->second.size())) return nullptr;
    return it->second[static_cast<std::size_t>(index)].get();
}

// ---- the routines' view of the window

bool DidoOption_frm::HasLabel(const std::string& array, int index) const { return Lbl(array, index) != nullptr; }
std::string DidoOption_frm::LabelCaption(const std::string& array, int index) const {
    forms::Label* l = Lbl(array, index);
    if (!l) vb::RaiseVbError(vb::VbErrSubscript);
    return l->Caption();
}
void DidoOption_frm::SetLabelCaption(const std::string& array, int index, const std::string& caption) {
    forms::Label* l = Lbl(array, index);
    if (!l) vb::RaiseVbError(vb::VbErrSubscript);
    l->SetCaption(caption);
}
void DidoOption_frm::SetLabelColour(const std::string& array, int index, std::int32_t colour) {
    forms::Label* l = Lbl(array, index);
    if (!l) vb::RaiseVbError(vb::VbErrSubscript);
    l->SetBackColor(static_cast<forms::VbColor>(colour));
}
void DidoOption_frm::Yield() {
    forms::DoEvents();
    // A click on the close button during the yield closes the window.
    board.closing = board.closing || CloseRequested;
}
void DidoOption_frm::SetBusyPointer(bool busy) { forms::SetMousePointer(busy ? forms::vbHourglass : forms::vbDefault); }

// ---- Load

void DidoOption_frm::Form_Load() {
    try {
        LoadFailed = false;
        ActState = 0;
        DidoOptionVcOpen = false;
        board = UnitDisplayBoard{};
        DesignLayout();
        if (!LoadPattern()) return;  // the text block could not be read: closed at activation
        Shape1->SetBackColor(kShapeBack);
        Shape1->SetBackStyle(1);
        Shape1->SetFillColor(kShapeFill);
        Shape1->SetBorderWidth(2);
        Lbl("Label25", 4)->SetBackColor(kShapeBack);
        for (int i = 0; i < 6; ++i) Lbl("Label30", i)->SetBackColor(kShapeBack);
        for (const char* a : {"Label21", "Label22", "Label28", "Label29", "Label8", "Label9", "Label12", "Label13"})
            for (const auto& l : labels_[a]) l->SetBackColor(kPinOffColour);
        Lbl("Label16", 0)->SetFontSize(12);

        const auto& t = texts;
        SetCaption(t[1]);
        for (int i = 0; i < 2; ++i) {
            Lbl("Label1", i)->SetCaption(t[static_cast<std::size_t>(2 + i)]);
            Lbl("Label2", i)->SetCaption(t[static_cast<std::size_t>(4 + i)]);
            Lbl("Label28", i)->SetCaption(t[static_cast<std::size_t>(14 + i)]);
            Lbl("Label21", i)->SetCaption(t[static_cast<std::size_t>(18 + i)]);
            Lbl("Label22", i)->SetCaption(t[static_cast<std::size_t>(20 + i)]);
            Lbl("Label29", i)->SetCaption(t[static_cast<std::size_t>(16 + i)]);
            Lbl("Label17", i)->SetCaption(t[9]);
            Lbl("Label17", 2 + i)->SetCaption(t[25]);
        }
        Command1[0]->SetCaption(t[6]);
        Command1[1]->SetCaption(app::CommonButtonTexts[3]);
        Lbl("Label16", 0)->SetCaption(t[7]);
        Command3->SetCaption(t[8]);
        Command4->SetCaption(t[13]);
        Lbl("Label25", 4)->SetCaption(t[11]);
        Lbl("Label20", 0)->SetBackColor(kPinOnColour);
        Lbl("Label20", 1)->SetBackColor(kPinOffColour);

        const MonitorSlots monitorSlots = ReadUnitMonitorSlots();
        board.moniCode = monitorSlots.codes;
        MoniUnit = monitorSlots.units;
        board.diFixed = ReadFixedNames(app::DataFolder + "devifixd0100.dat");
        board.doFixed = ReadFixedNames(app::DataFolder + "devofixd0100.dat");
        // The unit texts of slots 4, 5, 1, 3 and 2: a slot list that ends before slot 5 is a
        // fault of the data.
        const int unitSlots[] = {4, 5, 1, 3, 2};
        for (int i = 0; i < 5; ++i) {
            const int slot = unitSlots[i];
            if (slot > static_cast<int>(MoniUnit.size())) vb::RaiseVbError(vb::VbErrSubscript);
            Lbl("Label30", i)->SetCaption(MoniUnit[static_cast<std::size_t>(slot - 1)]);
        }
        Lbl("Label30", 5)->SetCaption(t[12]);
    } catch (const vb::VbError& e) {
        Trap(e);
        LoadFailed = true;
        UnloadRequested = true;
    }
}

// ---- Activate

void DidoOption_frm::Form_Activate() {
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

bool DidoOption_frm::FirstActivationWork() {
    IDispTsSvCommunication* c = comm::CurrentComm.Get();
    board.diKindCnt.assign(4, 0);
    board.doKindCnt.assign(4, 0);
    for (LONG dir = 1; dir <= 2; ++dir) {
        LONG count = 0;
        if (!Checked(comm::device::Diagnosis_GetDioSize2(c, app::ExtUnitType, dir, count))) return false;
        (dir == 1 ? board.diCount : board.doCount) = static_cast<int>(count);
        auto& tally = dir == 1 ? board.diKindCnt : board.doKindCnt;
        for (const std::string& row : dir == 1 ? app::UnitDiPinMap : app::UnitDoPinMap)
            app::IncrementTally(static_cast<std::int16_t>(vb::Val(text::Mid(row, 22, 2))), tally);
        Yield();
        if (board.closing) return true;
    }
    for (int i = std::max(board.doCount, 0); i < kUnitDisplayRows; ++i) {
        Line1[static_cast<std::size_t>(kUnitDisplayRows + i)]->SetVisible(false);
        Lbl("Label12", i)->SetVisible(false);
        Lbl("Label13", i)->SetVisible(false);
    }
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        DspDmyDioFunc(board, *this);
        DiDoReadTs(board, *this, 1, board.diCount, "Label8");
        DiDoReadTs(board, *this, 2, board.doCount, "Label12");
        return true;
    }
    if (!LoadDeviceTable(board.diDevList, board.doDevList, texts[22], texts[23], board.noFuncCode)) return false;
    std::int16_t ok = -1;
    std::string card;
    if (!comm::CheckOptionCard(ok, card) || !ok) return false;
    if (!SetFuncName(board, *this)) return false;
    StartTimer(200);
    return true;
}

// ---- the tick and the buttons

void DidoOption_frm::Timer1_Timer() {
    if (!TickMayRun()) return;
    board.closing = board.closing || CloseRequested;
    const bool close = UnitDisplayTick(board, *this);
    ActState = board.actState;
    if (close && IsLoaded()) {
        StopTimer();
        Unload();
    }
}

void DidoOption_frm::Command1_Click(int index) {
    if (index == 0) {
        Timer1->SetEnabled(false);
        app::FindHelpTopic(kDidooptionHelpTopic, 0, 0, 0);
        Timer1->SetEnabled(Timer1->Interval() > 0 && ActState != 0 && app::IsOnline);
        return;
    }
    board.closing = true;
    CloseRequested = true;
    Unload();
}

void DidoOption_frm::Command3_Click() { app::ShellRunMenuCommand(6, 1); }

void DidoOption_frm::Command4_Click() {
    DidoOptionVcOpen = true;
    forms::Form* values = forms::ShowForm(kDidooptionDiagnosisValuesWindow);
    if (!values) {
        app::ShowMessage("9900", kDidooptionDiagnosisValuesWindow, app::kStyleExclamation, 0);
        return;
    }
    values->Activate();
}

// ---- Unload

void DidoOption_frm::Form_Unload(int& cancel) {
    (void)cancel;
    if (!DidoFuncVcOpen)
        if (forms::Form* values = forms::FindLoadedForm(kDidooptionDiagnosisValuesWindow)) values->Unload();
    DidoOptionVcOpen = false;
    board.closing = true;
    UnloadPattern();
    Timer1->SetInterval(0);
}

}  // namespace twr::io
