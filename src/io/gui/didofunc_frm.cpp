#include "io/gui/didofunc_frm.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/command_table.h"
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
#include "io/device_tables.h"
#include "io/function_display.h"
#include "params/monitor_items.h"
#include "platform/forms/controls.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::io {

namespace {

constexpr int kDidofuncRowHeight = 225;
constexpr int kDidofuncRowStep = 240;
constexpr int kDidofuncNameWidth = 825;  // a 15-twip gap to the next column
constexpr int kDidofuncPinWidth = 735;
constexpr forms::VbColor kHeaderColour = 0xC0C0C0;
constexpr forms::VbColor kOutlineColour = 0xE0E0E0;
constexpr const char* kDidofuncDiagnosisValuesWindow = "vcauto_frm";
constexpr int kDidofuncHelpTopic = 500;

// A file opened for random access, closed however the reading ends.
class RandomFile {
public:
    RandomFile(const std::string& path, int recordLength) : number_(vb::FreeFile()) {
        vb::Open(path, vb::OpenMode::Random, number_, recordLength, vb::OpenAccess::Read);
    }
    ~RandomFile() {
        try {
            vb::Close(number_);
        } catch (const vb::VbError&) {
        }
    }
    RandomFile(const RandomFile&) = delete;
    RandomFile& operator=(const RandomFile&) = delete;
    int Number() const { return number_; }
    std::int64_t Records() const { return vb::RecordCount(number_); }

private:
    int number_;
};

}  // namespace

DidoFunc_frm::DidoFunc_frm() : MonitorWindow(kFunctionDisplayWindow, "1301", 98, -1) {
    using namespace forms;
    Shape1 = std::make_unique<ShapeControl>(*this, "Shape1");
    Shape1->Move(2650, 960, 3960, 6015);
    AddLabels("Label20", 2);
    AddLabels("Label1", 2);
    AddLabels("Label16", 1);
    AddLabels("Label2", 2);
    for (const char* h : {"Label5", "Label6", "Label7"}) AddLabels(h, 2);
    AddLabels("Label17", 6);
    for (const char* a : {"Label8", "Label9", "Label10", "Label11"}) AddLabels(a, 10);
    for (const char* a : {"Label12", "Label13", "Label14", "Label15"}) AddLabels(a, 7);
    for (const char* a : {"Label18", "Label26"}) AddLabels(a, 3);
    for (const char* a : {"Label19", "Label21", "Label22", "Label29"}) AddLabels(a, 2);
    for (const char* a : {"Label27", "Label28"}) AddLabels(a, 6);
    AddLabels("Label4", 3);
    AddLabels("Label23", 3);
    AddLabels("Label24", 2);
    AddLabels("Label25", 5);
    AddLabels("Label3", 4);
    AddLabels("Label30", 8);

    for (int k = 0; k < 26; ++k) Line1.push_back(std::make_unique<LineShape>(*this, "Line1", k));
    for (int k = 0; k < 5; ++k) Line2.push_back(std::make_unique<LineShape>(*this, "Line2", k));
    Command1[0] = std::make_unique<CommandButton>(*this, "Command1", 0);
    Command1[0]->Move(7440, 6000, 1700, 375);
    Command1[0]->Click = [this] { Command1_Click(0); };
    Command1[1] = std::make_unique<CommandButton>(*this, "Command1", 1);
    Command1[1]->Move(7440, 6480, 1700, 375);
    Command1[1]->Click = [this] { Command1_Click(1); };
    Command2 = std::make_unique<CommandButton>(*this, "Command2");
    Command2->Move(4920, 6480, 1575, 375);
    Command2->Click = [this] { Command2_Click(); };
    Command3 = std::make_unique<CommandButton>(*this, "Command3");
    Command3->Move(3600, 1200, 1995, 375);
    Command3->Click = [this] { Command3_Click(); };
    Command4 = std::make_unique<CommandButton>(*this, "Command4");
    Command4->Move(120, 6480, 2055, 375);
    Command4->Click = [this] { Command4_Click(); };
    Timer1->SetInterval(0);
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    DesignLayout();
    Move(0, 0, 9360, 7440);
}

DidoFunc_frm::~DidoFunc_frm() = default;

// Every control at its designed place, shown, without a caption or colour of an earlier opening:
// the window object outlives its unloading, and each opening builds its layout anew.
void DidoFunc_frm::DesignLayout() {
    for (auto& [name, list] : labels_) {
        for (auto& l : list) {
            l->SetVisible(true);
            l->SetCaption("");
            l->SetBackColor(BackColor());
        }
    }
    for (auto* lines : {&Line1, &Line2})
        for (auto& l : *lines) l->SetVisible(true);
    for (forms::CommandButton* b :
         {Command1[0].get(), Command1[1].get(), Command2.get(), Command3.get(), Command4.get()}) {
        if (!b) continue;
        b->SetVisible(true);
        b->SetEnabled(true);
    }
    const auto place = [this](const char* a, int i, int left, int top, int width) {
        Lbl(a, i)->Move(left, top, width, kDidofuncRowHeight);
    };
    place("Label20", 0, 240, 120, 600);
    place("Label20", 1, 2640, 120, 600);
    place("Label1", 0, 960, 120, 1560);
    place("Label1", 1, 3360, 120, 1560);
    place("Label16", 0, 2640, 600, 3975);
    Lbl("Label16", 0)->SetFontSize(12);
    Lbl("Label16", 0)->SetHeight(300);
    place("Label2", 0, 120, 720, 2400);
    place("Label2", 1, 7920, 720, 1200);
    const int inCols[] = {120, 960, 1800}, outCols[] = {6600, 7440, 8280};
    const char* headers[] = {"Label5", "Label6", "Label7"};
    for (int c = 0; c < 3; ++c) {
        place(headers[c], 0, inCols[c], 1080, kDidofuncNameWidth);
        place(headers[c], 1, outCols[c], 1080, kDidofuncNameWidth);
    }
    const int connector[6][2] = {{2760, 1080}, {5620, 1080}, {2760, 4080}, {2760, 5520}, {5520, 3000}, {5520, 4800}};
    for (int i = 0; i < 6; ++i) {
        place("Label17", i, connector[i][0], connector[i][1], 600);
        Lbl("Label17", i)->SetHeight(210);
    }
    const char* inNames[] = {"Label9", "Label10", "Label11"};
    const char* outNames[] = {"Label13", "Label14", "Label15"};
    for (int i = 0; i < 10; ++i) {
        const int top = 1320 + kDidofuncRowStep * i;
        place("Label8", i, 2650, top, kDidofuncPinWidth);
        for (int c = 0; c < 3; ++c) place(inNames[c], i, inCols[c], top, kDidofuncNameWidth);
    }
    for (int j = 0; j < 7; ++j) {
        const int top = 1320 + kDidofuncRowStep * j;
        place("Label12", j, 5860, top, kDidofuncPinWidth);
        for (int c = 0; c < 3; ++c) place(outNames[c], j, outCols[c], top, kDidofuncNameWidth);
    }
    for (int i = 0; i < 3; ++i) {
        place("Label18", i, 5860, 3240 + kDidofuncRowStep * i, kDidofuncPinWidth);
        place("Label26", i, 6600, 3240 + kDidofuncRowStep * i, kDidofuncNameWidth);
    }
    for (int r = 0; r < 2; ++r) {
        place("Label19", r, 2650, 4320 + kDidofuncRowStep * r, kDidofuncPinWidth);
        place("Label21", r, 2650, 5760 + kDidofuncRowStep * r, kDidofuncPinWidth);
        place("Label22", r, 5860, 5040 + kDidofuncRowStep * r, kDidofuncPinWidth);
        place("Label29", r, 6600, 5040 + kDidofuncRowStep * r, kDidofuncNameWidth);
        for (int c = 0; c < 3; ++c) {
            place("Label27", c * 2 + r, inCols[c], 4320 + kDidofuncRowStep * r, kDidofuncNameWidth);
            place("Label28", c * 2 + r, inCols[c], 5760 + kDidofuncRowStep * r, kDidofuncNameWidth);
        }
    }
    place("Label4", 0, 3600, 3195, 1200);
    place("Label4", 1, 4080, 3780, 1200);
    place("Label4", 2, 3840, 3480, 900);
    place("Label23", 0, 3600, 4185, 1200);
    place("Label23", 1, 3405, 4725, 1800);
    place("Label23", 2, 3600, 4440, 900);
    place("Label24", 0, 4800, 5010, 720);
    place("Label24", 1, 4800, 5280, 720);
    place("Label25", 0, 3480, 5730, 720);
    place("Label25", 1, 4800, 5730, 720);
    place("Label25", 2, 3480, 6000, 720);
    place("Label25", 3, 4800, 6000, 720);
    place("Label25", 4, 3480, 6285, 2055);
    Lbl("Label25", 4)->SetHeight(195);  // ends where the clear button begins
    place("Label3", 0, 4680, 5730, 90);
    place("Label3", 1, 5550, 5730, 90);
    place("Label3", 2, 4680, 6000, 90);
    place("Label3", 3, 5550, 6000, 90);
    // Units: beside the slot-7 and slot-2 values, slots 5 and 6, the two voltages, and the
    // commanded speed and torque.
    place("Label30", 0, 4770, 3480, 600);
    place("Label30", 1, 4530, 4440, 600);
    place("Label30", 2, 5535, 5010, 300);
    place("Label30", 3, 5535, 5280, 300);
    place("Label30", 4, 4230, 5730, 420);
    place("Label30", 5, 4230, 6000, 420);
    place("Label30", 6, 5670, 5730, 720);
    place("Label30", 7, 5670, 6000, 720);
    for (const char* value : {"Label4", "Label23"}) Lbl(value, 2)->SetAlignment(1);
    for (int i = 0; i < 4; ++i) Lbl("Label25", i)->SetAlignment(1);
    for (int i = 0; i < 2; ++i) Lbl("Label24", i)->SetAlignment(1);
    for (int i = 0; i < 4; ++i) Lbl("Label3", i)->SetCaption(i % 2 == 0 ? "(" : ")");

    // The leader lines from the pins to the outline, and the strokes across the second and third
    // input groups' cells without a function.
    const auto leader = [this](int index, bool input, int top) {
        forms::LineShape& line = *Line1[static_cast<std::size_t>(index)];
        const int y = top + kDidofuncRowHeight / 2;
        if (input)
            line.SetPoints(3385, y, 3540, y);
        else
            line.SetPoints(5705, y, 5860, y);
    };
    for (int i = 0; i < 10; ++i) leader(i, true, 1320 + kDidofuncRowStep * i);
    for (int j = 0; j < 7; ++j) leader(10 + j, false, 1320 + kDidofuncRowStep * j);
    for (int i = 0; i < 3; ++i) leader(17 + i, false, 3240 + kDidofuncRowStep * i);
    for (int r = 0; r < 2; ++r) leader(20 + r, true, 4320 + kDidofuncRowStep * r);
    for (int r = 0; r < 2; ++r) leader(22 + r, true, 5760 + kDidofuncRowStep * r);
    for (int r = 0; r < 2; ++r) leader(24 + r, false, 5040 + kDidofuncRowStep * r);
    const int strokes[5][2] = {{960, 4320}, {960, 4560}, {1800, 4320}, {1800, 4560}, {120, 5760}};
    for (int k = 0; k < 5; ++k)
        Line2[static_cast<std::size_t>(k)]->SetPoints(strokes[k][0], strokes[k][1] + kDidofuncRowHeight,
                                                      strokes[k][0] + kDidofuncNameWidth, strokes[k][1]);
}

void DidoFunc_frm::AddLabels(const std::string& name, int count) {
    auto& list = labels_[name];
    for (int i = 0; i < count; ++i) list.push_back(std::make_unique<forms::Label>(*this, name, count == 1 ? -1 : i));
}

forms::Label* DidoFunc_frm::Lbl(const std::string& array, int index) const {
    const auto it = labels_.find(array);
    if (it == labels_.end() || index < 0 || index >= static_cast<int>(it->second.size())) return nullptr;
    return it->second[static_cast<std::size_t>(index)].get();
}

forms::Control* DidoFunc_frm::Ctl(const std::string& array, int index) const {
    const auto pick = [index](const std::vector<std::unique_ptr<forms::LineShape>>& lines) -> forms::Control* {
        return index >= 0 && index < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(index)].get()
                                                                    : nullptr;
    };
    if (array == "Line1") return pick(Line1);
    if (array == "Line2") return pick(Line2);
    return Lbl(array, index);
}

// ---- the board routines' view of the window

bool DidoFunc_frm::HasLabel(const std::string& array, int index) const { return Lbl(array, index) != nullptr; }
std::string DidoFunc_frm::LabelCaption(const std::string& array, int index) const {
    forms::Label* l = Lbl(array, index);
    if (!l) vb::RaiseVbError(vb::VbErrSubscript);
    return l->Caption();
}
void DidoFunc_frm::SetLabelCaption(const std::string& array, int index, const std::string& caption) {
    forms::Label* l = Lbl(array, index);
    if (!l) vb::RaiseVbError(vb::VbErrSubscript);
    l->SetCaption(caption);
}
void DidoFunc_frm::SetLabelColour(const std::string& array, int index, std::int32_t colour) {
    forms::Label* l = Lbl(array, index);
    if (!l) vb::RaiseVbError(vb::VbErrSubscript);
    l->SetBackColor(static_cast<forms::VbColor>(colour));
}
void DidoFunc_frm::Yield() {
    forms::DoEvents();
    // A click on the close button during the yield closes the window.
    board.closing = board.closing || CloseRequested;
}
void DidoFunc_frm::SetBusyPointer(bool busy) { forms::SetMousePointer(busy ? forms::vbHourglass : forms::vbDefault); }

// ---- Load

void DidoFunc_frm::Form_Load() {
    try {
        app::CommLost = false;
        DidoFuncVcOpen = false;
        LoadFailed = false;
        ActState = 0;
        board = FunctionDisplayBoard{};
        DesignLayout();
        if (!LoadPattern()) return;  // the text block could not be read: closed at activation
        const int type = app::AmplifierType;
        board.amplifierType = type;
        board.subKind = app::AmplifierSubKind;
        board.formText = texts;
        const auto& t = texts;

        Shape1->SetBackColor(kOutlineColour);
        Shape1->SetBackStyle(1);
        Shape1->SetFillColor(kHeaderColour);
        Shape1->SetBorderWidth(2);
        for (int i = 0; i < 8; ++i) Lbl("Label30", i)->SetBackColor(kOutlineColour);
        Lbl("Label25", 4)->SetBackColor(kOutlineColour);
        for (int i = 0; i < 2; ++i) {
            Lbl("Label4", i)->SetBackColor(kOutlineColour);
            Lbl("Label23", i)->SetBackColor(kOutlineColour);
            for (const char* h : {"Label5", "Label6", "Label7"}) Lbl(h, i)->SetBackColor(kHeaderColour);
        }
        for (const char* a : {"Label8", "Label9", "Label10", "Label11", "Label12", "Label13", "Label14", "Label15",
                              "Label18", "Label26", "Label19", "Label21", "Label22", "Label29", "Label27", "Label28"})
            for (const auto& l : labels_[a]) l->SetBackColor(kPinOffColour);

        SetCaption(t[1]);
        for (int i = 0; i < 2; ++i) {
            Lbl("Label1", i)->SetCaption(t[static_cast<std::size_t>(2 + i)]);
            Lbl("Label2", i)->SetCaption(t[static_cast<std::size_t>(4 + i)]);
            Lbl("Label5", i)->SetCaption(t[12]);
            Lbl("Label6", i)->SetCaption(t[13]);
            Lbl("Label7", i)->SetCaption(t[14]);
            Lbl("Label29", i)->SetCaption(t[static_cast<std::size_t>(52 + i)]);
            Lbl("Label4", i)->SetCaption(t[static_cast<std::size_t>(22 + i)]);
        }
        Command1[0]->SetCaption(t[6]);
        Command1[1]->SetCaption(app::CommonButtonTexts[3]);
        Command2->SetCaption(t[30]);
        Lbl("Label16", 0)->SetCaption(t[17]);
        Command3->SetCaption(t[18]);
        for (int i = 0; i < 3; ++i) Lbl("Label26", i)->SetCaption(t[static_cast<std::size_t>(35 + i)]);

        const int station = LayoutStation(app::HostStartMode, comm::CurrentStationKey, app::SavedStationNumber);
        for (const CaptionRange& c : TypeCaptions(type, station)) {
            for (int i = c.first; i <= c.last; ++i) {
                const int n = c.sameText ? c.firstText : c.firstText + (i - c.first);
                if (forms::Label* l = Lbl(c.name, i)) l->SetCaption(t[static_cast<std::size_t>(n)]);
            }
        }
        Command4->SetCaption(t[54]);
        Lbl("Label20", 0)->SetBackColor(kPinOnColour);
        Lbl("Label20", 1)->SetBackColor(kPinOffColour);

        const BoardLayout layout = TypeLayout(type, board.subKind, station);
        for (const ControlRange& r : layout.hidden) {
            if (r.name == "Command2" || r.name == "Command3" || r.name == "Command4") {
                (r.name == "Command2" ? Command2 : r.name == "Command3" ? Command3 : Command4)->SetVisible(false);
                continue;
            }
            const int first = r.whole ? 0 : r.first;
            const int last = r.whole ? 99 : r.last;
            for (int i = first; i <= last; ++i)
                if (forms::Control* c = Ctl(r.name, i)) c->SetVisible(false);
        }
        for (const ControlMove& m : layout.moved)
            for (int i = m.first; i <= m.last; ++i)
                if (forms::Control* c = Ctl(m.name, i)) c->SetLeft(m.left);
        if (layout.moveLine2Short) Line2[4]->SetPoints(1800, Line2[4]->Y1(), 2640, Line2[4]->Y2());
        if (layout.moveRow3Down) {
            Lbl("Label9", 3)->SetTop(4320);
            Lbl("Label8", 3)->SetTop(4320);
        }

        std::vector<std::string> entries(2);
        app::ReadCommandBlock(app::CommandTablePath(), "1301", entries);
        board.cmdText = {entries[0], entries[1]};
        LoadMonitorSlots();
    } catch (const vb::VbError& e) {
        Trap(e);
        LoadFailed = true;
        UnloadRequested = true;
    }
}

void DidoFunc_frm::LoadMonitorSlots() {
    std::vector<std::string> units;
    {
        RandomFile items(app::SpecialWorkFolder + app::MonitorItemFile, params::kMonitorRecordLength);
        for (std::int64_t r = 1; r <= items.Records(); ++r)
            units.push_back(text::Trim(params::ReadMonitorItemRecord(items.Number(), r).unit));
    }
    std::vector<MonitorSlotRow> rows;
    {
        RandomFile slotFile(app::SpecialWorkFolder + app::IoDisplayFile, 10);
        for (std::int64_t r = 1; r <= slotFile.Records(); ++r) {
            std::string record(10, ' ');
            vb::Get(slotFile.Number(), r, record);
            rows.push_back({text::Trim(text::Mid(record, 4, 3)), text::Trim(text::Mid(record, 7, 2))});
        }
    }
    std::vector<MonitorItem> further;
    {
        RandomFile more(app::DataFolder + "DidoFuncMoni.dat", params::kMonitorRecordLength);
        for (std::int64_t r = 1; r <= more.Records(); ++r) {
            const params::MonitorItemRecord item = params::ReadMonitorItemRecord(more.Number(), r);
            further.push_back({text::Trim(item.code), text::Trim(item.unit)});
        }
    }
    const MonitorSlots s = BuildMonitorSlots(units, rows, further);
    board.moniCode = s.codes;
    MoniUnit = s.units;
    const auto unit = [this](int slot) {
        return slot <= static_cast<int>(MoniUnit.size()) ? MoniUnit[static_cast<std::size_t>(slot - 1)] : "";
    };
    const int unitSlots[] = {7, 2, 5, 6, 3, 4};
    for (int i = 0; i < 6; ++i) Lbl("Label30", i)->SetCaption(unit(unitSlots[i]));
    Lbl("Label30", 6)->SetCaption(texts[28]);
    Lbl("Label30", 7)->SetCaption(texts[29]);
}

// ---- Activate

void DidoFunc_frm::Form_Activate() {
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

bool DidoFunc_frm::FirstActivationWork() {
    IDispTsSvCommunication* c = comm::CurrentComm.Get();
    board.diKindCnt.assign(4, 0);
    board.doKindCnt.assign(4, 0);
    for (LONG dir = 1; dir <= 2; ++dir) {
        LONG count = 0;
        if (!Checked(comm::device::Diagnosis_GetDioSize(c, dir, count))) return false;
        (dir == 1 ? board.diCount : board.doCount) = static_cast<int>(count);
        auto& tally = dir == 1 ? board.diKindCnt : board.doKindCnt;
        for (const std::string& row : dir == 1 ? app::DiPinMap : app::DoPinMap)
            app::IncrementTally(static_cast<std::int16_t>(vb::Val(text::Mid(row, 22, 2))), tally);
    }
    if (board.closing || CloseRequested) return true;
    const int type = board.amplifierType;
    for (int i = FirstUnusedInputRow(board.diKindCnt); i <= kBoardInputRows - 1; ++i) {
        for (const char* a : {"Label8", "Label9", "Label10", "Label11"}) Lbl(a, i)->SetVisible(false);
        Line1[static_cast<std::size_t>(i)]->SetVisible(false);
    }
    for (int j = FirstUnusedOutputRow(type, board.doKindCnt); j <= LastHideableOutputRow(type); ++j) {
        for (const char* a : {"Label12", "Label13", "Label14", "Label15"}) Lbl(a, j)->SetVisible(false);
        Line1[static_cast<std::size_t>(10 + j)]->SetVisible(false);
    }
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        DspDmyDioFunc();
        DiDoReadTs(board, *this, 1, board.diCount, "Label8", 0);
        DiDoReadTs(board, *this, 2, board.doCount, "Label12", 0);
        return true;
    }
    if (type == 25) {
        LONG size = 0;
        if (!Checked(comm::device::PointTable_GetBlockSize(c, 4096, size))) return false;
        board.ptMode = 0;
        if (size != 0) {
            LONG mode = 0;
            if (!Checked(comm::device::TestRun_GetPositionMode(c, mode))) return false;
            if (mode == 6 || mode == 7) {
                board.ptMode = 1;
                SingleColumnLayout();
            }
        }
    }
    if (!LoadDeviceTable(board.diDevList, board.doDevList, texts[15], texts[16], board.noFuncCode)) return false;
    std::string id;
    if (!Checked(comm::device::System_GetServoMotorType(c, MotorType, id))) return false;
    board.motorConst.clear();
    for (const std::string& line : text::ReadAllLines(app::DataFolder + "MotCnst.dat")) {
        if (text::Trim(text::Left(line, 12)) == text::Trim(MotorType)) {
            board.motorConst = line;
            break;
        }
    }
    // The designations first: type 20's renaming rule looks for them.
    if (!WritePinDesignations(*this, 1, board.diCount, "Label8") ||
        !WritePinDesignations(*this, 2, board.doCount, "Label12"))
        return false;
    if (!SetFuncName(board, *this)) return false;
    StartTimer(200);
    return true;
}

void DidoFunc_frm::SingleColumnLayout() {
    for (int i = 0; i < 10; ++i) {
        Lbl("Label10", i)->SetVisible(false);
        Lbl("Label11", i)->SetVisible(false);
        Lbl("Label9", i)->Move(1695, Lbl("Label9", i)->Top(), 960, kDidofuncRowHeight);
    }
    for (int i = 2; i < 6; ++i) Lbl("Label27", i)->SetVisible(false);
    for (int g = 0; g < 2; ++g) {
        Lbl("Label6", g)->SetVisible(false);
        Lbl("Label7", g)->SetVisible(false);
        Lbl("Label5", g)->SetWidth(960);
        Lbl("Label5", g)->SetCaption(texts[98]);
        Lbl("Label27", g)->Move(1695, Lbl("Label27", g)->Top(), 960, kDidofuncRowHeight);
    }
    Lbl("Label5", 0)->SetLeft(1695);
    for (int j = 0; j < 7; ++j) {
        Lbl("Label14", j)->SetVisible(false);
        Lbl("Label15", j)->SetVisible(false);
        Lbl("Label13", j)->SetWidth(960);
    }
    for (int i = 0; i < 3; ++i) Lbl("Label26", i)->SetWidth(960);
}

// ---- the placeholder display, the tick and the buttons

void DidoFunc_frm::DspDmyDioFunc() {
    for (int i = 0; i < std::min(board.diCount, kBoardInputRows); ++i)
        for (const char* a : {"Label9", "Label10", "Label11"}) Lbl(a, i)->SetCaption("----");
    for (int j = 0; j < std::min(board.doCount, kBoardOutputRows); ++j)
        for (const char* a : {"Label13", "Label14", "Label15"}) Lbl(a, j)->SetCaption("----");
    Lbl("Label12", 6)->SetCaption(texts[34]);
    Lbl("Label13", 6)->SetCaption(texts[38]);
    Lbl("Label23", 2)->SetCaption("----");
    Lbl("Label4", 2)->SetCaption("----");
    for (int i = 0; i < 2; ++i) Lbl("Label24", i)->SetCaption("----");
    for (int i = 0; i < 4; ++i) Lbl("Label25", i)->SetCaption("----");
    if (board.amplifierType == 25)
        for (int i = 2; i < 6; ++i) Lbl("Label27", i)->SetCaption("----");
    Command2->SetEnabled(false);
}

void DidoFunc_frm::Timer1_Timer() {
    if (!TickMayRun()) return;
    board.closing = board.closing || CloseRequested;
    const bool close = FunctionDisplayTick(board, *this);
    ActState = board.actState;
    if (close && IsLoaded()) {
        StopTimer();
        Unload();
    }
}

void DidoFunc_frm::Command1_Click(int index) {
    if (index == 0) {
        Timer1->SetEnabled(false);
        app::FindHelpTopic(kDidofuncHelpTopic, 0, 0, 0);
        Timer1->SetEnabled(Timer1->Interval() > 0 && ActState != 0 && app::IsOnline);
        return;
    }
    board.closing = true;
    CloseRequested = true;
    Unload();
}

void DidoFunc_frm::Command2_Click() {
    try {
        IDispTsSvCommunication* c = comm::CurrentComm.Get();
        for (const std::int32_t code : board.moniCode) {
            if (board.closing || CloseRequested) return;
            if (code == -1) continue;
            const LONG r = comm::device::Monitor_MonitorDataClear(c, code);
            if (r != 0 && !Checked(r)) {
                Unload();
                return;
            }
        }
    } catch (const vb::VbError& e) {
        Trap(e);
        Unload();
    }
}

void DidoFunc_frm::Command3_Click() { app::ShellRunMenuCommand(6, 1); }

void DidoFunc_frm::Command4_Click() {
    DidoFuncVcOpen = true;
    forms::Form* values = forms::ShowForm(kDidofuncDiagnosisValuesWindow);
    if (!values) {
        app::ShowMessage("9900", kDidofuncDiagnosisValuesWindow, app::kStyleExclamation, 0);
        return;
    }
    values->Activate();
}

// ---- Unload

void DidoFunc_frm::Form_Unload(int& cancel) {
    (void)cancel;
    if (!DidoOptionVcOpen)
        if (forms::Form* values = forms::FindLoadedForm(kDidofuncDiagnosisValuesWindow)) values->Unload();
    DidoFuncVcOpen = false;
    board.closing = true;
    board.vtInitDone = false;
    UnloadPattern();
    Timer1->SetInterval(0);
}

}  // namespace twr::io
