/*
 * Shows the amplifier's pins, and those of an extension unit if there is one, with the functions
 * assigned to them, and lets the user change them by dropping a function on a pin or clicking to
 * free it. Each row lives in three places that must agree: the labels, the code arrays and the
 * DioDevRec records. Labels and codes are set first, then SetDspImg derives the record from them,
 * and DevDtSv stores the result after an edit. Form_Load prepares texts and state, and the first
 * activation asks for the pin counts and fills the rows. The buttons refill, write or compare the
 * same rows.
 */
#include "io/gui/didodevset_frm.h"

#include <QFrame>
#include <QLabel>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/identity_checks.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "io/device_setting.h"
#include "io/device_setting_save.h"
#include "io/gui/device_windows.h"
#include "params/param_definition.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "project/device_file.h"

namespace twr::io {

namespace {

using text::Trim;

// Fetched at each use rather than kept, so that a call goes to the link that is current at that
// moment.
IDispTsSvCommunication* Comm() { return comm::CurrentComm.Get(); }

// The board's geometry in twips: a pin column, a function column, a row.
constexpr int kDidodevsetPinWidth = 1500;
constexpr int kDidodevsetFunctionWidth = 1200;
constexpr int kDidodevsetRowHeight = 270;
constexpr int kHeadingHeight = 2 * kDidodevsetRowHeight;
constexpr int kGroupTop = 360;
constexpr int kInputLeft = 120;
constexpr int kOutputLeft = 5880;
// Works out to 60 + 1500 + 3600 + 60 = 5220: the input group spans 120 to 5340 and the output
// group starts at 5880.
constexpr int kGroupWidth = 60 + kDidodevsetPinWidth + 3 * kDidodevsetFunctionWidth + 60;
constexpr int kFirstRowTop = kGroupTop + 60 + kHeadingHeight;
constexpr int kUnitBoxWidth = 60 + kDidodevsetPinWidth + kDidodevsetFunctionWidth + 60;
constexpr int kUnitBoxHeight = 60 + kHeadingHeight + 12 * kDidodevsetRowHeight + 60;
// Measured from the taller unit box, 360 + 3900 + 60 = 4320, so the bottom frame stays put whether
// or not a unit is shown.
constexpr int kBottomTop = kGroupTop + kUnitBoxHeight + 60;
constexpr int kDidodevsetButtonHeight = 375;
constexpr int kBottomHeight = 45 + 4 * kDidodevsetRowHeight + 30 + kDidodevsetButtonHeight + 45;

// Entry i of a list; a missing entry is the run-time error of an index outside an array.
template <typename T>
const T& Entry(const std::vector<T>& list, std::size_t i) {
    if (i >= list.size()) vb::RaiseVbError(vb::VbErrSubscript);
    return list[i];
}
template <typename T>
T& Entry(std::vector<T>& list, std::size_t i) {
    if (i >= list.size()) vb::RaiseVbError(vb::VbErrSubscript);
    return list[i];
}
// A negative number cast straight to size_t would become a huge index; here it raises the same
// subscript error as an index past the end.
std::size_t Index(LONG i) {
    if (i < 0) vb::RaiseVbError(vb::VbErrSubscript);
    return static_cast<std::size_t>(i);
}

// A result other than the server's success goes to the result checker; false when the caller
// must stop.
bool DidodevsetChecked(LONG result) { return result == -1 || comm::CheckComResult(result) != 0; }

// Whether a side of the board can show the pin map's first `count` signals: no more than its
// labels, a map entry for each, at least one assignable pin and, on the amplifier, every pin of
// a fixed function after the assignable ones (the pin's row is its position in the map).
void CheckSide(LONG count, const std::vector<std::string>& map, int labels, bool amplifier) {
    // Tested before the loop, since the loop indexes the map up to count without a check of its
    // own.
    if (count < 0 || count > labels || static_cast<std::size_t>(count) > map.size())
        vb::RaiseVbError(vb::VbErrSubscript);
    bool fixedSeen = false;
    int assignable = 0;
    for (std::size_t j = 0; j < static_cast<std::size_t>(count); ++j) {
        if (app::PinKind(map[j]) > 0) {
            fixedSeen = true;
        } else {
            // On the amplifier, kinds 0, 0, 3 pass but 0, 3, 0 raise the error, because the row
            // there is the map position. The unit may mix them, as its rows are counted
            // separately.
            if (amplifier && fixedSeen) vb::RaiseVbError(vb::VbErrSubscript);
            ++assignable;
        }
    }
    if (assignable == 0) vb::RaiseVbError(vb::VbErrSubscript);
}

// The hourglass while an operation runs, the normal pointer on every way out.
struct DidodevsetHourglass {
    DidodevsetHourglass() { forms::SetMousePointer(forms::vbHourglass); }
    ~DidodevsetHourglass() { forms::SetMousePointer(forms::vbDefault); }
    DidodevsetHourglass(const DidodevsetHourglass&) = delete;
    DidodevsetHourglass& operator=(const DidodevsetHourglass&) = delete;
};

// The amplifier's value of an assignment parameter. False after the failure was reported (a
// read that gives no value type fails too).
bool ReadFromAmplifier(const std::string& group, const std::string& number, std::string& value) {
    LONG valueType = 0;
    std::string text;
    const LONG r = comm::ReadParameter(group, number, valueType, text);
    // Success takes both a good result (-1 or positive) and a nonzero value type. The caller's
    // value is left untouched on failure, and a result of 0 is not passed to the checker.
    if (!((r == -1 || r > 0) && valueType != 0)) {
        if (r != 0) comm::CheckComResult(r);
        return false;
    }
    value = text;
    return true;
}

// A pin's value text and limits from the three sources, in their order of precedence. False
// after the failure was reported.
bool TakePinValue(const std::string& group, const std::string& number, std::int64_t settingRow, PinValue& v) {
    std::int16_t base = 0;
    // The definition is read whatever the source, as it supplies the limits and the initial value
    // that stand when neither a device file nor the amplifier is used.
    if (params::ReadParameterDefinition(group, number, v.lower, v.upper, v.value, base) != -1) return false;
    if (project::DevFileDsp) {
        if (settingRow < 0) vb::RaiseVbError(vb::VbErrSubscript);
        // Replaces the limits along with the value, while the amplifier branch replaces the value
        // alone and keeps the definition's limits.
        v = PinValueFromSettings(static_cast<std::size_t>(settingRow));
    } else if (DevAmpRead) {
        return ReadFromAmplifier(group, number, v.value);
    }
    return true;
}

// Draws the border on the Qt label behind the control; a control backed by another widget type is
// left as it is.
void DidodevsetFrame(forms::Label& label) {
    if (auto* q = qobject_cast<QLabel*>(label.Widget())) q->setFrameStyle(QFrame::Box | QFrame::Plain);
}

}  // namespace

// Creates every control for the largest layout at once. Which rows, columns and boxes are seen is
// settled later by FirstActivation, so the handlers can be bound here once.
DidoDevSet_frm::DidoDevSet_frm() : Form("DidoDevSet_frm", forms::FormKind::MdiChild) {
    auto make = [this](const char* name, int index, int left, int top, int width, int height,
                       QWidget* container = nullptr) {
        auto label = std::make_unique<forms::Label>(*this, name, index, container);
        label->Move(left, top, width, height);
        return label;
    };
    // The frames first: the labels are laid over them.
    for (int i = 0; i < 3; ++i) {
        auto& f = Label17[static_cast<std::size_t>(i)];
        f = std::make_unique<forms::ShapeControl>(*this, "Label17", i);
        f->SetShape(0);
        f->SetBorderStyle(1);
    }
    // Ten rows high: 60 + 540 + 2700 + 60 = 3360. FirstActivation stretches both frames to the
    // unit box's 3900 when a unit is shown.
    Label17[0]->Move(kInputLeft, kGroupTop, kGroupWidth, 60 + kHeadingHeight + 10 * kDidodevsetRowHeight + 60);
    Label17[1]->Move(kOutputLeft, kGroupTop, kGroupWidth, Label17[0]->Height());
    Label17[2]->Move(kInputLeft, kBottomTop, kOutputLeft + kGroupWidth - kInputLeft, kBottomHeight);
    for (int side = 0; side < 2; ++side) {
        const int left = (side == 0 ? kInputLeft : kOutputLeft) + 60;
        // For the input side left is 180 and fn is 1680, which puts the three function columns at
        // 1680, 2880 and 4080.
        const int fn = left + kDidodevsetPinWidth;
        Label2[side] = make("Label2", side, left, 60, kGroupWidth - 120, kDidodevsetRowHeight);
        Label3[side] = make("Label3", side, left, kGroupTop + 60, kDidodevsetPinWidth, kHeadingHeight);
        Label4[side] = make("Label4", side, fn, kGroupTop + 60, 3 * kDidodevsetFunctionWidth, kDidodevsetRowHeight);
        Label5[side] = make("Label5", side, fn, kGroupTop + 60 + kDidodevsetRowHeight, kDidodevsetFunctionWidth,
                            kDidodevsetRowHeight);
        Label6[side] = make("Label6", side, fn + kDidodevsetFunctionWidth, Label5[side]->Top(),
                            kDidodevsetFunctionWidth, kDidodevsetRowHeight);
        Label7[side] = make("Label7", side, fn + 2 * kDidodevsetFunctionWidth, Label5[side]->Top(),
                            kDidodevsetFunctionWidth, kDidodevsetRowHeight);
        auto& pin = side == 0 ? Label8 : Label12;
        auto& c1 = side == 0 ? Label9 : Label13;
        auto& c2 = side == 0 ? Label10 : Label14;
        auto& c3 = side == 0 ? Label11 : Label15;
        // At finds labels by these names and DropGroupOf chooses the group by them, so they must
        // match the strings in the families table below.
        const char* names[4] = {side == 0 ? "Label8" : "Label12", side == 0 ? "Label9" : "Label13",
                                side == 0 ? "Label10" : "Label14", side == 0 ? "Label11" : "Label15"};
        for (int k = 0; k < kAmplifierRows; ++k) {
            const int top = kFirstRowTop + k * kDidodevsetRowHeight;
            const auto i = static_cast<std::size_t>(k);
            pin[i] = make(names[0], k, left, top, kDidodevsetPinWidth, kDidodevsetRowHeight);
            c1[i] = make(names[1], k, fn, top, kDidodevsetFunctionWidth, kDidodevsetRowHeight);
            c2[i] =
                make(names[2], k, fn + kDidodevsetFunctionWidth, top, kDidodevsetFunctionWidth, kDidodevsetRowHeight);
            c3[i] = make(names[3], k, fn + 2 * kDidodevsetFunctionWidth, top, kDidodevsetFunctionWidth,
                         kDidodevsetRowHeight);
            for (forms::Label* l : {pin[i].get(), c1[i].get(), c2[i].get(), c3[i].get()}) DidodevsetFrame(*l);
        }
    }
    // The unit's boxes: placed beside the first function columns when a unit is shown.
    for (int side = 0; side < 2; ++side) {
        auto& box = side == 0 ? Picture1 : Picture2;
        box = std::make_unique<forms::PictureBox>(*this, side == 0 ? "Picture1" : "Picture2");
        box->Move(0, 0, kUnitBoxWidth, kUnitBoxHeight);
        box->SetVisible(false);
        // The labels inside are children of the box and placed relative to it, so moving or hiding
        // the box takes them along.
        QWidget* inside = box->Widget();
        // The headings of the unit boxes share the arrays of the main headings: entries 0 and 1
        // are the board's, 2 and 3 the boxes'.
        const auto h = static_cast<std::size_t>(side + 2);
        Label3[h] = make("Label3", side + 2, 60, 60, kDidodevsetPinWidth, kHeadingHeight, inside);
        Label4[h] =
            make("Label4", side + 2, 60 + kDidodevsetPinWidth, 60, kDidodevsetFunctionWidth, kHeadingHeight, inside);
        auto& pin = side == 0 ? Label20 : Label30;
        auto& fn = side == 0 ? Label21 : Label31;
        for (int k = 0; k < kUnitRows; ++k) {
            const int top = 60 + kHeadingHeight + k * kDidodevsetRowHeight;
            const auto i = static_cast<std::size_t>(k);
            pin[i] =
                make(side == 0 ? "Label20" : "Label30", k, 60, top, kDidodevsetPinWidth, kDidodevsetRowHeight, inside);
            fn[i] = make(side == 0 ? "Label21" : "Label31", k, 60 + kDidodevsetPinWidth, top, kDidodevsetFunctionWidth,
                         kDidodevsetRowHeight, inside);
            DidodevsetFrame(*pin[i]);
            DidodevsetFrame(*fn[i]);
        }
    }
    const int wide = Label17[2]->Width() - 120;
    Label1 = make("Label1", -1, kInputLeft + 60, kBottomTop + 45, kDidodevsetPinWidth, kDidodevsetRowHeight);
    Label16 = make("Label16", -1, kInputLeft + 60 + kDidodevsetPinWidth, kBottomTop + 45, wide - kDidodevsetPinWidth,
                   kDidodevsetRowHeight);
    for (int i = 0; i < 3; ++i)
        Label18[static_cast<std::size_t>(i)] =
            make("Label18", i, kInputLeft + 60, kBottomTop + 45 + (i + 1) * kDidodevsetRowHeight, wide,
                 kDidodevsetRowHeight);
    for (int j = 0; j < 4; ++j) {
        auto& b = Command1[static_cast<std::size_t>(j)];
        b = std::make_unique<forms::CommandButton>(*this, "Command1", j);
        // The four buttons stand at 180, 2160, 4140 and 6120, leaving 180 twips between them.
        b->Move(kInputLeft + 60 + j * 1980, kBottomTop + 45 + 4 * kDidodevsetRowHeight + 30, 1800,
                kDidodevsetButtonHeight);
        b->Click = [this, j] { Command1_Click(j); };
    }
    // The eight function label arrays share their handlers: a click frees the pin, a drop assigns
    // the dragged function, a drag over previews it.
    struct Family {
        // Exactly one of the two pointers is set in each entry; it decides both the number of rows
        // and the array the handlers are bound to.
        Labels<kAmplifierRows>* amplifier;
        Labels<kUnitRows>* unit;
        const char* name;
        const char* pins;
        std::int32_t dioSig;
    };
    const Family families[] = {
        {&Label9, nullptr, "Label9", "Label8", 1},    {&Label10, nullptr, "Label10", "Label8", 1},
        {&Label11, nullptr, "Label11", "Label8", 1},  {&Label13, nullptr, "Label13", "Label12", 2},
        {&Label14, nullptr, "Label14", "Label12", 2}, {&Label15, nullptr, "Label15", "Label12", 2},
        {nullptr, &Label21, "Label21", "Label20", 1}, {nullptr, &Label31, "Label31", "Label30", 2}};
    for (const Family& f : families) {
        const int count = f.amplifier ? kAmplifierRows : kUnitRows;
        for (int i = 0; i < count; ++i) {
            forms::Label& l =
                f.amplifier ? *(*f.amplifier)[static_cast<std::size_t>(i)] : *(*f.unit)[static_cast<std::size_t>(i)];
            // The handlers run long after this loop, so they capture their own copies of the
            // strings and not the local table entry.
            const std::string name = f.name, pins = f.pins;
            const std::int32_t dioSig = f.dioSig;
            l.Click = [this, dioSig, pins, name, i] { SetFree(dioSig, pins, name, i); };
            l.DragDrop = [this, dioSig, pins, name, i](forms::Control& source) {
                DtDragDrop(dioSig, pins, name, i, source);
            };
            // Capturing the label by reference holds because the label belongs to this form's
            // arrays and is not replaced after construction.
            l.DragOver = [this, &l](forms::Control& source, int state) {
                DrgOvrMe(source, l, static_cast<std::int16_t>(state));
            };
        }
    }
    // Wide enough for the unit's output box beside the first output column.
    Move(0, 0, kOutputLeft + 60 + kDidodevsetPinWidth + kDidodevsetFunctionWidth + kUnitBoxWidth + 300,
         kBottomTop + kBottomHeight + 600);
}

DidoDevSet_frm::~DidoDevSet_frm() = default;

// Finds a label by array name and index. A missing control, or one that is not a label, raises the
// subscript error, so callers can use the reference without a test.
forms::Label& DidoDevSet_frm::At(const std::string& array, int index) const {
    auto* label = dynamic_cast<forms::Label*>(FindControl(array, index));
    if (!label) vb::RaiseVbError(vb::VbErrSubscript);
    return *label;
}

// ActDone is set before the close so that no activation starts the reading again, and a window
// already unloading is not unloaded twice.
void DidoDevSet_frm::CloseAfterFailure() {
    ActDone = true;
    if (!IsLoaded() || IsUnloading()) return;
    // The window closes itself: the user is not asked whether it may.
    closingAfterFailure_ = true;
    Unload();
    closingAfterFailure_ = false;
}

// Prepares state and texts without asking the device for anything; the counts stay 0 until
// FirstActivation. A run-time error only sets LoadErr, and Form_Activate then closes the window.
void DidoDevSet_frm::Form_Load() {
    DrgBkCol = kPinNormal;
    DrgCap.clear();
    LoadErr = ActDone = false;
    // Zero counts also tell Form_Activate that the pins are not known yet, so it does not ask
    // whether the assignment is complete.
    DiNum = DoNum = DiNum_UNT = DoNum_UNT = DiRow_UNT = DoRow_UNT = 0;
    areacnt1 = areacnt2 = areacnt1_UNT = areacnt2_UNT = 0;
    try {
        app::ApplyFormLook(*this, -1);
        // The table holds device settings (from a device file, or stored by the board itself)
        // when its header record carries its line end.
        project::DevFileDsp = !app::DevSetTable.empty() && app::DevSetTable[0].LineEnd == "\r\n";
        FitHeight();
        // The unit type is settled once per load and copied into deviceSetting; FirstActivation,
        // the colouring and the buttons all go by this value.
        UntType = BoardUnitType();
        deviceSetting.UntType = UntType;
        FrmMsg.assign(101, std::string());
        if (app::LoadFormTexts(FrmMsg, "A201") != -1) {
            CloseAfterFailure();
            return;
        }
        SetCaption(FrmMsg[1]);
        Label1->SetCaption(FrmMsg[13]);
        // The heading cell is two rows high; for Japanese texts the leading line break moves the
        // heading to the second row.
        const std::string heading = (app::LanguageCode == "JP" ? "\r\n" : "") + FrmMsg[5];
        for (std::size_t i = 0; i < 2; ++i) {
            Label2[i]->SetCaption(FrmMsg[3 + i]);
            Label3[i]->SetCaption(heading);
            Label3[i + 2]->SetCaption(heading);
            Label4[i]->SetCaption(FrmMsg[7]);
            Label4[i + 2]->SetCaption(FrmMsg[7]);
            Label5[i]->SetCaption(FrmMsg[22]);
            Label6[i]->SetCaption(FrmMsg[23]);
            Label7[i]->SetCaption(FrmMsg[24]);
            Label18[i]->SetCaption(FrmMsg[25 + i]);
        }
        Label18[2]->SetCaption(FrmMsg[29]);
        for (std::size_t j = 0; j < 4; ++j) Command1[j]->SetCaption(FrmMsg[9 + j]);
        // Offline with settings in the table, the rows can still be filled and just the
        // amplifier's buttons are disabled. Without settings the board is emptied as well; the
        // counts are still 0 here, so DspDmyDioDev clears labels and codes but writes no records.
        if (!app::IsOnline) {
            if (!project::DevFileDsp) {
                app::ShowMessage("0221", "", app::kStyleInformation, 0);
                DspDmyDioDev();
            }
            DspDmyDioDevbtn();
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        LoadErr = true;
    }
}

void DidoDevSet_frm::Form_Activate() {
    if (LoadErr) {
        CloseAfterFailure();
        return;
    }
    app::ShellSetMenuState(2, 0);
    // The assignment is tested only once the pin counts are known, for the unit too if there is
    // one.
    if (DiNum != 0 && (UntType == 0 || DiNum_UNT != 0) && ChkSetData()) app::ShellSetMenuState(3, 0);
    // Everything below runs once per load; Reload gets it to run again by way of Form_Load, which
    // clears the flag.
    if (ActDone) return;
    try {
        if (!FirstActivation()) CloseAfterFailure();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        CloseAfterFailure();
    }
}

// The window reaches just below the bottom frame. A window not yet shown has no frame of its
// own, so the first activation fits it again.
void DidoDevSet_frm::FitHeight() {
    // Height minus ScaleHeight is the share of the window's own border and title, added so that
    // the inner area reaches 60 twips below the bottom frame.
    SetHeight(Label17[2]->Top() + Label17[2]->Height() + (Height() - ScaleHeight()) + 60);
}

// Fills the board in a fixed order: pin counts, empty records, functions, pin designations, then
// hiding of unused rows and the final records. False means a step failed, and Form_Activate closes
// the window.
bool DidoDevSet_frm::FirstActivation() {
    FitHeight();
    SetTop(Height() - ScaleHeight());
    areacnt1 = areacnt2 = areacnt1_UNT = areacnt2_UNT = 0;
    if (UntType != 0) {
        // The box covers the second and third function columns, which a unit leaves no room for:
        // on the input side it runs from 2880 to 5700, short of the output group at 5880.
        Picture1->Move(Label9[0]->Left() + Label9[0]->Width(), Label17[0]->Top());
        Picture2->Move(Label13[1]->Left() + Label13[1]->Width(), Label17[0]->Top());
        Label17[0]->SetHeight(Picture1->Height());
        Label17[1]->SetHeight(Picture1->Height());
        Picture1->SetVisible(true);
        Picture2->SetVisible(true);
    } else {
        // Out of sight below the window, and not shown.
        Picture1->SetTop(Height() + 100);
        Picture2->SetTop(Height() + 100);
        Picture1->SetVisible(false);
        Picture2->SetVisible(false);
    }
    // Direction 1 is the inputs and 2 the outputs. Each count is checked against its pin map
    // before it is stored, so the loops further down can rely on it.
    for (LONG dir = 1; dir <= 2; ++dir) {
        LONG count = 0;
        if (!DidodevsetChecked(comm::device::Diagnosis_GetDioSize2(Comm(), 0, dir, count))) return false;
        LONG unitCount = 0;
        if (UntType != 0 && !DidodevsetChecked(comm::device::Diagnosis_GetDioSize2(Comm(), UntType, dir, unitCount)))
            return false;
        const std::vector<std::string>& map = dir == 1 ? app::DiPinMap : app::DoPinMap;
        CheckSide(count, map, kAmplifierRows, true);
        (dir == 1 ? DiNum : DoNum) = count;
        (dir == 1 ? areacnt1 : areacnt2) = app::CountFixedPins(map);
        if (UntType != 0) {
            const std::vector<std::string>& unitMap = dir == 1 ? app::UnitDiPinMap : app::UnitDoPinMap;
            CheckSide(unitCount, unitMap, kUnitRows, false);
            (dir == 1 ? DiNum_UNT : DoNum_UNT) = unitCount;
            (dir == 1 ? areacnt1_UNT : areacnt2_UNT) = app::CountFixedPins(unitMap);
        }
    }
    // Every pin of a fixed function lies within the signals reported, after the assignable ones.
    if (areacnt1 > DiNum || areacnt2 > DoNum || areacnt1_UNT > DiNum_UNT || areacnt2_UNT > DoNum_UNT)
        vb::RaiseVbError(vb::VbErrSubscript);
    // Records exist for assignable pins only: with 10 signals of which 3 are fixed, there are 7
    // records for rows 0 to 6. That works because CheckSide made sure the fixed pins come last.
    DiDevDt.assign(Index(DiNum - areacnt1), DioDevRec{});
    DoDevDt.assign(Index(DoNum - areacnt2), DioDevRec{});
    if (UntType != 0) {
        DiDevDt_UNT.assign(Index(DiNum_UNT - areacnt1_UNT), DioDevRec{});
        DoDevDt_UNT.assign(Index(DoNum_UNT - areacnt2_UNT), DioDevRec{});
    }
    // With reading off, the first fill takes its values from the device settings or, failing
    // those, from the definitions. The read button switches it on.
    DevAmpRead = false;
    if (!SetFuncName()) return false;
    // Runs with the full signal counts; the designations must be read before the counts are cut
    // down below.
    if (!DiDoReadTs(1, DiNum, "Label8", 0) || !DiDoReadTs(2, DoNum, "Label12", 0)) return false;
    // From here on DiNum and DoNum count assignable pins only, which is what the buttons, the drop
    // check and DspDmyDioDev work with.
    DiNum -= areacnt1;
    DoNum -= areacnt2;
    if (UntType != 0) {
        if (!SetFuncNameUnt()) return false;
        if (!DiDoReadTs(1, DiNum_UNT, "Label20", UntType) || !DiDoReadTs(2, DoNum_UNT, "Label30", UntType))
            return false;
        // The unit's full counts are kept beside the row counts, because its fixed pins may lie
        // between assignable ones and later loops must still walk the whole map.
        DiRow_UNT = DiNum_UNT - areacnt1_UNT;
        DoRow_UNT = DoNum_UNT - areacnt2_UNT;
    }

    // One function column on type 20 sub-kind 1 and on type 23.
    if ((app::AmplifierType == 20 && app::AmplifierSubKind == 1) || app::AmplifierType == 23) {
        Label4[0]->Move(Label4[0]->Left(), Label4[0]->Top(), Label9[0]->Width(), Label3[0]->Height());
        Label4[1]->Move(Label4[1]->Left(), Label4[1]->Top(), Label13[0]->Width(), Label3[1]->Height());
        for (std::size_t i = 0; i < 2; ++i) {
            Label5[i]->SetVisible(false);
            Label6[i]->SetVisible(false);
            Label7[i]->SetVisible(false);
        }
        // The frame shrinks to a pin and one function column: 1200 + 1500 + 40 = 2740.
        Label17[0]->SetWidth(Label9[0]->Width() + Label8[0]->Width() + 40);
        Label17[1]->SetWidth(Label13[0]->Width() + Label12[0]->Width() + 40);
        for (std::size_t k = 0; k < kAmplifierRows; ++k) {
            for (forms::Label* l : {Label10[k].get(), Label11[k].get(), Label14[k].get(), Label15[k].get()})
                l->SetVisible(false);
        }
    }
    // Hides the rows past the assignable pins, which takes the fixed pins out of sight too, as
    // DiNum no longer includes them.
    for (LONG k = DiNum; k < kAmplifierRows; ++k) {
        const auto i = Index(k);
        for (forms::Label* l : {Label8[i].get(), Label9[i].get(), Label10[i].get(), Label11[i].get()})
            l->SetVisible(false);
    }
    for (LONG k = DoNum; k < kAmplifierRows; ++k) {
        const auto i = Index(k);
        for (forms::Label* l : {Label12[i].get(), Label13[i].get(), Label14[i].get(), Label15[i].get()})
            l->SetVisible(false);
    }
    // Writes the records once more. On a first opening SetFuncName stored its rows before
    // DiDoReadTs had put the designations into the pin labels.
    for (LONG k = 0; k < DiNum; ++k) SetDspImg(0, 1, static_cast<int>(k));
    for (LONG k = 0; k < DoNum; ++k) SetDspImg(0, 2, static_cast<int>(k));
    if (UntType != 0) {
        // r counts the assignable pins alone, so a unit map with kinds 0, 2, 0 stores rows 0 and
        // 1, not 0 and 2.
        int r = 0;
        for (LONG j = 0; j < DiNum_UNT; ++j)
            if (app::PinKind(Entry(app::UnitDiPinMap, Index(j))) == 0) SetDspImg(UntType, 1, r++);
        r = 0;
        for (LONG j = 0; j < DoNum_UNT; ++j)
            if (app::PinKind(Entry(app::UnitDoPinMap, Index(j))) == 0) SetDspImg(UntType, 2, r++);
        for (LONG k = DiRow_UNT; k < kUnitRows; ++k) {
            Label20[Index(k)]->SetVisible(false);
            Label21[Index(k)]->SetVisible(false);
        }
        for (LONG k = DoRow_UNT; k < kUnitRows; ++k) {
            Label30[Index(k)]->SetVisible(false);
            Label31[Index(k)]->SetVisible(false);
        }
    }
    // Gives the rows their normal colour but leaves pins painted as fixed, so their lock survives.
    SetLblCol(0, 1, 0, "", 0);
    if (UntType != 0) SetLblCol(UntType, 1, 0, "", 0);
    // Set only when the whole fill succeeded; ShowsPinNames also receives this flag, so later
    // refills are judged differently from this first one.
    ActDone = true;
    return true;
}

// Reads the designations of the assignable pins of one side into the pin labels and records. It
// works on copies of the record lists and moves them back at the end, so a failure halfway leaves
// the stored records as they were, though some labels may already be filled.
bool DidoDevSet_frm::DiDoReadTs(LONG dioSig, LONG dioNum, const std::string& lblNm, LONG unit) {
    try {
        std::vector<DioDevRec> inputs = unit == 0 ? DiDevDt : DiDevDt_UNT;
        std::vector<DioDevRec> outputs = unit == 0 ? DoDevDt : DoDevDt_UNT;
        const std::vector<std::string>& map = unit == 0 ? (dioSig == 1 ? app::DiPinMap : app::DoPinMap)
                                                        : (dioSig == 1 ? app::UnitDiPinMap : app::UnitDoPinMap);
        int r = 0;
        for (LONG j = 0; j < dioNum; ++j) {
            if (app::PinKind(Entry(map, Index(j))) != 0) continue;
            // On the amplifier the row is the signal number itself; on the unit it is a running
            // count. With unit kinds 0, 2, 0 signal 2 goes to row 1, yet the device is still asked
            // for signal 2.
            const int row = unit == 0 ? static_cast<int>(j) : r++;
            std::string name;
            if (!DidodevsetChecked(comm::device::Diagnosis_GetDioInfo2(Comm(), unit, dioSig, j, name))) return false;
            forms::Label& label = At(lblNm, row);
            // A label that already has its designation keeps it.
            if (label.Caption().empty()) label.SetCaption(name);
            Entry(dioSig == 1 ? inputs : outputs, static_cast<std::size_t>(row)).PinNm =
                FitField(label.Caption(), kPinNameWidth);
        }
        (unit == 0 ? DiDevDt : DiDevDt_UNT) = std::move(inputs);
        (unit == 0 ? DoDevDt : DoDevDt_UNT) = std::move(outputs);
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

// Fills codes, captions and records of the amplifier's assignable pins from the source that
// TakePinValue picks, after loading the function lists anew. The source therefore depends on
// DevFileDsp and DevAmpRead, which callers must set beforehand.
bool DidoDevSet_frm::SetFuncName() {
    const DidodevsetHourglass hourglass;
    try {
        std::string noFunction;
        // The size test covers the highest text index used here; with fewer texts loaded, empty
        // strings are passed instead of reading past the end.
        if (!LoadDeviceTable(DiDevLst, DoDevLst, FrmMsg.size() > 27 ? FrmMsg[14] : std::string(),
                             FrmMsg.size() > 27 ? FrmMsg[27] : std::string(), noFunction))
            return false;
        const std::int16_t type = app::AmplifierType;
        // Sized by the current DiNum: on the first activation that still includes the fixed pins,
        // whose entries stay empty.
        DiFnc1.assign(Index(DiNum), std::string());
        DiFnc2.assign(Index(DiNum), std::string());
        DiFnc3.assign(Index(DiNum), std::string());
        for (LONG pin = 0; pin < DiNum; ++pin) {
            const std::size_t p = Index(pin);
            if (app::PinKind(Entry(app::DiPinMap, p)) != 0) continue;
            // The preset for the amplifier type stands as the pin's codes when ShowsPinNames says
            // the value is not to be shown.
            InputCodes codes = PresetInputCodes(type);
            PinValue v;
            if (!TakePinValue(Entry(app::DiParamGroup, p), Entry(app::DiParamNo, p), InputSettingRow(pin), v))
                return false;
            // A code the model fixes is what the labels show, in place of the value that was read.
            const std::string fixed = app::DiFixedCode(Entry(app::DioParamTable, p));
            if (ShowsPinNames(v, ActDone, project::DevFileDsp)) {
                codes = InputCodesOf(type, fixed.empty() ? v.value : fixed);
                // Codes and columns run in opposite directions: c1 belongs to Label11 with the
                // third symbol, c2 to Label10 with the second and c3 to Label9 with the first.
                Label11[p]->SetCaption(DeviceSymbol(DiDevLst, codes.c1, 2));
                Label10[p]->SetCaption(DeviceSymbol(DiDevLst, codes.c2, 1));
                Label9[p]->SetCaption(DeviceSymbol(DiDevLst, codes.c3, 0));
                // The row keeps the parameter's own codes.
                if (!fixed.empty()) codes = InputCodesOf(type, v.value);
                DiFnc1[p] = codes.c1;
                DiFnc2[p] = codes.c2;
                DiFnc3[p] = codes.c3;
                SetDspImg(0, 1, static_cast<int>(p));
            } else {
                DiFnc1[p] = codes.c1;
                DiFnc2[p] = codes.c2;
                DiFnc3[p] = codes.c3;
            }
            // Equal limits leave nothing to choose, so the pin gets the fixed colour. That colour
            // is also the lock: SetFree and DtDragDrop turn away a label that has it.
            if (v.lower == v.upper) SetLblCol(0, 4, 1, "", static_cast<int>(p));
        }
        DoFnc.assign(Index(DoNum), std::string());
        for (LONG pin = 0; pin < DoNum; ++pin) {
            const std::size_t p = Index(pin);
            if (app::PinKind(Entry(app::DoPinMap, p)) != 0) continue;
            PinValue v;
            if (!TakePinValue(Entry(app::DoParamGroup, p), Entry(app::DoParamNo, p), OutputSettingRow(pin), v))
                return false;
            const std::string fixed = app::DoFixedCode(Entry(app::DioParamTable, p));
            // An output that is not to be shown keeps an empty code, unlike an input, which falls
            // back to the preset codes.
            if (ShowsPinNames(v, ActDone, project::DevFileDsp)) {
                DoFnc[p] = OutputCodeOf(fixed.empty() ? v.value : fixed);
                // One code names the function for all three output columns. A code that is not in
                // the list gives -1, and the columns then show "----".
                const int row = FindDeviceRow(DoDevLst, OutputLookupCode(type, DoFnc[p]));
                const auto name = [&](std::size_t k) {
                    return row < 0 ? std::string("----") : DoDevLst[static_cast<std::size_t>(row)].symbols[k];
                };
                Label13[p]->SetCaption(name(0));
                Label14[p]->SetCaption(name(1));
                Label15[p]->SetCaption(name(2));
                // Runs after the captions are set: the labels show the fixed code while the record
                // written next keeps the parameter's own one.
                if (!fixed.empty()) DoFnc[p] = OutputCodeOf(v.value);
                SetDspImg(0, 2, static_cast<int>(p));
            }
            if (v.lower == v.upper) SetLblCol(0, 4, 2, "", static_cast<int>(p));
        }
        // A refill may have completed the assignment, so the menu state is brought up to date
        // without waiting for the next activation.
        if (ChkSetData()) app::ShellSetMenuState(3, 0);
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

// Does for the unit what SetFuncName does for the amplifier, and uses the function lists that
// SetFuncName loaded, so it must run after it. Each unit pin has a single code, taken from its own
// position in a parameter value that two pins may share.
bool DidoDevSet_frm::SetFuncNameUnt() {
    const DidodevsetHourglass hourglass;
    try {
        const std::int16_t type = app::AmplifierType;
        for (int dir = 1; dir <= 2; ++dir) {
            const bool in = dir == 1;
            const LONG count = in ? DiNum_UNT : DoNum_UNT;
            std::vector<std::string>& codes = in ? DiFnc_UNT : DoFnc_UNT;
            codes.assign(Index(count), std::string());
            const std::vector<std::string>& map = in ? app::UnitDiPinMap : app::UnitDoPinMap;
            const std::vector<std::string>& groups = in ? app::UnitDiParamGroup : app::UnitDoParamGroup;
            const std::vector<std::string>& numbers = in ? app::UnitDiParamNo : app::UnitDoParamNo;
            const std::int64_t base = in ? UnitInputSettingBase() : UnitOutputSettingBase();
            // Three counters run here: j over the signals of the map, k over the assignable rows
            // and s over the setting rows that shared parameters take up.
            std::int64_t s = 0;
            std::size_t k = 0;
            std::string previousValue;
            for (LONG j = 0; j < count; ++j) {
                if (app::PinKind(Entry(map, Index(j))) != 0) continue;
                PinValue v;
                std::int16_t numberBase = 0;
                // Read for each row before the source is chosen; a row that takes over its
                // predecessor's value keeps the limits read here.
                if (params::ReadParameterDefinition(Entry(groups, k), Entry(numbers, k), v.lower, v.upper, v.value,
                                                    numberBase) != -1)
                    return false;
                if (project::DevFileDsp) {
                    // Two rows of one parameter share its setting row: the second takes the
                    // first's value, which holds both codes.
                    if (k >= 1 && Trim(Entry(numbers, k)) == Trim(Entry(numbers, k - 1))) {
                        // The step comes with the second row of a pair. For parameter numbers 05,
                        // 05, 06, 06 the first row reads base + 0, the second reuses it, the third
                        // reads base + 1 and the fourth reuses that.
                        ++s;
                        v.value = previousValue;
                    } else {
                        v = PinValueFromSettings(Index(static_cast<LONG>(base + s)));
                    }
                } else if (DevAmpRead && !ReadFromAmplifier(Entry(groups, k), Entry(numbers, k), v.value)) {
                    return false;
                }
                // Kept after the source is settled, so the next row can take it over if it names
                // the same parameter.
                previousValue = v.value;
                const std::string& row = Entry(app::UnitDioParamTable, k);
                const std::string fixed = in ? app::DiFixedCode(row) : app::DoFixedCode(row);
                // Tells which of the codes inside the shared value belongs to this pin.
                const std::string position = in ? app::DiCodePosition(row) : app::DoCodePosition(row);
                if (ShowsPinNames(v, ActDone, project::DevFileDsp)) {
                    // The code is worked out twice when the model fixes it: first from the fixed
                    // value for the caption, then from the parameter's value for the stored code.
                    std::string code = UnitCodeOf(type, fixed.empty() ? v.value : fixed, position);
                    const std::string lookup = in ? code : OutputLookupCode(type, code);
                    (in ? Label21 : Label31)[k]->SetCaption(DeviceSymbol(in ? DiDevLst : DoDevLst, lookup, 0));
                    if (!fixed.empty()) code = UnitCodeOf(type, v.value, position);
                    Entry(codes, k) = code;
                    SetDspImg(UntType, dir, static_cast<int>(k));
                }
                if (v.lower == v.upper) SetLblCol(UntType, 4, dir, "", static_cast<int>(k));
                ++k;
            }
        }
        if (ChkSetData()) app::ShellSetMenuState(3, 0);
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

// Derives the record of one row from what the labels and code arrays hold at this moment. Callers
// must therefore update captions and codes first; a call made earlier would store the old
// assignment.
void DidoDevSet_frm::SetDspImg(std::int32_t unit, std::int32_t dioSig, int index) {
    const auto i = static_cast<std::size_t>(index);
    if (index < 0) vb::RaiseVbError(vb::VbErrSubscript);
    auto text = [](const std::unique_ptr<forms::Label>& l, std::size_t width) {
        return FitField(Trim(l->Caption()), width);
    };
    // Keeps just the first character of the trimmed group entry. The entries used are 1 and 3 for
    // the amplifier's inputs and outputs, 7 and 9 for the unit's.
    auto group = [](std::size_t entry) { return FitField(Trim(Entry(app::DeviceParamGroups, entry)).substr(0, 1), 1); };
    if (unit == 0) {
        if (i >= kAmplifierRows) vb::RaiseVbError(vb::VbErrSubscript);
        if (dioSig == 1) {
            DioDevRec& r = Entry(DiDevDt, i);
            r.PinNm = text(Label8[i], kPinNameWidth);
            r.FncNm1 = text(Label9[i], kFunctionNameWidth);
            r.FncNm2 = text(Label10[i], kFunctionNameWidth);
            r.FncNm3 = text(Label11[i], kFunctionNameWidth);
            r.PrmGrp = group(1);
            r.PrmNo = FitField(Trim(Entry(app::DiParamNo, i)), 2);
            // The three column codes of an input pin share one parameter, so a change in one
            // column rewrites the value with all three.
            r.PrmVal = InputParamValue({Entry(DiFnc1, i), Entry(DiFnc2, i), Entry(DiFnc3, i)});
        } else {
            DioDevRec& r = Entry(DoDevDt, i);
            r.PinNm = text(Label12[i], kPinNameWidth);
            r.FncNm1 = text(Label13[i], kFunctionNameWidth);
            r.FncNm2 = text(Label14[i], kFunctionNameWidth);
            r.FncNm3 = text(Label15[i], kFunctionNameWidth);
            r.PrmGrp = group(3);
            r.PrmNo = FitField(Trim(Entry(app::DoParamNo, i)), 2);
            r.PrmVal = OutputParamValue(Entry(DoFnc, i));
        }
        return;
    }
    if (UntType == 0) return;
    if (i >= kUnitRows) vb::RaiseVbError(vb::VbErrSubscript);
    const std::string& list = Entry(app::UnitDioParamTable, i);
    if (dioSig == 1) {
        DioDevRec& r = Entry(DiDevDt_UNT, i);
        r.PinNm = text(Label20[i], kPinNameWidth);
        r.FncNm1 = text(Label21[i], kFunctionNameWidth);
        r.PrmGrp = group(7);
        r.PrmNo = FitField(Trim(Entry(app::UnitDiParamNo, i)), 2);
        // The pin's single code is placed at its own position in the value, because the parameter
        // may hold another pin's code as well.
        r.PrmVal = UnitParamValue(Entry(DiFnc_UNT, i), app::DiCodePosition(list));
    } else {
        DioDevRec& r = Entry(DoDevDt_UNT, i);
        r.PinNm = text(Label30[i], kPinNameWidth);
        r.FncNm1 = text(Label31[i], kFunctionNameWidth);
        r.PrmGrp = group(9);
        r.PrmNo = FitField(Trim(Entry(app::UnitDoParamNo, i)), 2);
        r.PrmVal = UnitParamValue(Entry(DoFnc_UNT, i), app::DoCodePosition(list));
    }
}

// Paints by state: 1 resets all rows of the chosen part, 2 marks an assignment, 3 a freed pin and
// 4 a fixed one. States 2 to 4 need a valid row, state 1 ignores the row and side, and other
// states do nothing.
void DidoDevSet_frm::SetLblCol(std::int32_t unit, std::int16_t stat, std::int32_t dioSig, const std::string& devLblNm,
                               int index) {
    if (stat < 1 || stat > 4) return;
    auto paint = [](std::initializer_list<forms::Label*> labels, std::int32_t colour) {
        for (forms::Label* l : labels) l->SetBackColor(colour);
    };
    if (stat == 1) {
        if (unit == 0) {
            for (std::size_t i = 0; i < kAmplifierRows; ++i) {
                // The first function label stands for its whole row, since state 4 paints it on
                // either side. Skipping fixed rows matters because the colour is the sole mark
                // that locks them.
                if (Label9[i]->BackColor() != kPinFixed)
                    paint({Label8[i].get(), Label9[i].get(), Label10[i].get(), Label11[i].get()}, kPinNormal);
                if (Label13[i]->BackColor() != kPinFixed)
                    paint({Label12[i].get(), Label13[i].get(), Label14[i].get(), Label15[i].get()}, kPinNormal);
            }
        } else {
            for (std::size_t i = 0; i < kUnitRows; ++i) {
                if (Label21[i]->BackColor() != kPinFixed) paint({Label20[i].get(), Label21[i].get()}, kPinNormal);
                if (Label31[i]->BackColor() != kPinFixed) paint({Label30[i].get(), Label31[i].get()}, kPinNormal);
            }
        }
        return;
    }
    const std::int32_t colour = stat == 2 ? kPinAssigned : stat == 3 ? kPinFreed : kPinFixed;
    const int rows = unit == 0 ? kAmplifierRows : kUnitRows;
    if (index < 0 || index >= rows) vb::RaiseVbError(vb::VbErrSubscript);
    const auto i = static_cast<std::size_t>(index);
    if (stat == 4) {
        if (unit == 0 && dioSig == 1) {
            paint({Label8[i].get(), Label9[i].get(), Label10[i].get(), Label11[i].get()}, colour);
        } else if (unit == 0) {
            paint({Label12[i].get(), Label13[i].get(), Label14[i].get(), Label15[i].get()}, colour);
        } else {
            // On the unit only the function label turns to the fixed colour; its pin label keeps
            // the normal one.
            paint({(dioSig == 1 ? Label21 : Label31)[i].get()}, colour);
        }
        return;
    }
    // An input column holds a function of its own, so just the label used changes colour. An
    // output's three columns show one function and change together.
    if (dioSig == 1) {
        At(devLblNm, index).SetBackColor(colour);
    } else if (unit == 0) {
        paint({Label13[i].get(), Label14[i].get(), Label15[i].get()}, colour);
    } else {
        paint({Label31[i].get()}, colour);
    }
}

// The io:: prefix is needed: without it the name would find this member and not the free function
// that does the test.
bool DidoDevSet_frm::ChkSetData() const { return io::ChkSetData(app::AmplifierType, app::AmplifierSubKind, UntType); }

// Empties the board: blank captions, code "00" for pins in use and records to match. The amplifier
// part works on rows 0 to DiNum - 1, so it expects the counts to be those of assignable pins, or 0
// during the load.
void DidoDevSet_frm::DspDmyDioDev() {
    for (auto* codes : {&DiFnc1, &DiFnc2, &DiFnc3, &DoFnc}) codes->assign(kAmplifierRows, std::string());
    for (std::size_t i = 0; i < kAmplifierRows; ++i) {
        for (forms::Label* l : {Label9[i].get(), Label10[i].get(), Label11[i].get(), Label13[i].get(), Label14[i].get(),
                                Label15[i].get()})
            l->SetCaption("");
    }
    DspDmyDioDevbtn();
    for (LONG i = 0; i < DiNum && i < kAmplifierRows; ++i)
        DiFnc1[Index(i)] = DiFnc2[Index(i)] = DiFnc3[Index(i)] = "00";
    for (LONG i = 0; i < DoNum && i < kAmplifierRows; ++i) DoFnc[Index(i)] = "00";
    // The records come after the captions and codes, because SetDspImg reads both.
    for (LONG i = 0; i < DiNum; ++i) SetDspImg(0, 1, static_cast<int>(i));
    for (LONG i = 0; i < DoNum; ++i) SetDspImg(0, 2, static_cast<int>(i));
    SetLblCol(0, 1, 0, "", 0);
    if (UntType != 0) {
        DiFnc_UNT.assign(kUnitRows, std::string());
        DoFnc_UNT.assign(kUnitRows, std::string());
        for (std::size_t i = 0; i < kUnitRows; ++i) {
            Label21[i]->SetCaption("");
            Label31[i]->SetCaption("");
        }
        for (LONG i = 0; i < DiNum_UNT && i < kUnitRows; ++i) DiFnc_UNT[Index(i)] = "00";
        for (LONG i = 0; i < DoNum_UNT && i < kUnitRows; ++i) DoFnc_UNT[Index(i)] = "00";
        // k numbers the assignable rows, as in FirstActivation, so that the unit's fixed pins take
        // no record.
        int k = 0;
        for (LONG i = 0; i < DiNum_UNT; ++i)
            if (app::PinKind(Entry(app::UnitDiPinMap, Index(i))) == 0) SetDspImg(UntType, 1, k++);
        k = 0;
        for (LONG i = 0; i < DoNum_UNT; ++i)
            if (app::PinKind(Entry(app::UnitDoPinMap, Index(i))) == 0) SetDspImg(UntType, 2, k++);
    }
    SetLblCol(UntType, 1, 0, "", 0);
}

// Disables read, write and compare, which need the amplifier; the fourth button, for the initial
// values, stays usable offline.
void DidoDevSet_frm::DspDmyDioDevbtn() {
    for (std::size_t j = 0; j < 3; ++j) Command1[j]->SetEnabled(false);
}

// Runs load and first activation again on the open window. FirstActivation hides, shrinks and
// paints but does not undo what an earlier run did, so the designed look must be restored first. A
// window that is not loaded is simply shown.
void DidoDevSet_frm::Reload() {
    if (!IsLoaded()) {
        Show();
        return;
    }
    // Clears the function captions but not the pin labels, whose designations DiDoReadTs then
    // keeps.
    for (auto* group : {&Label9, &Label10, &Label11, &Label13, &Label14, &Label15}) {
        for (auto& l : *group) l->SetCaption("");
    }
    for (auto* group : {&Label21, &Label31}) {
        for (auto& l : *group) l->SetCaption("");
    }
    // The labels the first activation hid or greyed come back as designed.
    for (auto* group : {&Label8, &Label9, &Label10, &Label11, &Label12, &Label13, &Label14, &Label15}) {
        for (auto& l : *group) {
            l->SetVisible(true);
            // The fixed colour has to be removed here, as the reset in SetLblCol passes over it;
            // otherwise a pin would stay locked under new settings that allow a choice.
            l->SetBackColor(kPinNormal);
        }
    }
    for (auto* group : {&Label20, &Label21, &Label30, &Label31}) {
        for (auto& l : *group) {
            l->SetVisible(true);
            l->SetBackColor(kPinNormal);
        }
    }
    for (std::size_t i = 0; i < 2; ++i) {
        Label5[i]->SetVisible(true);
        Label6[i]->SetVisible(true);
        Label7[i]->SetVisible(true);
        Label4[i]->Move(Label4[i]->Left(), Label4[i]->Top(), 3 * kDidodevsetFunctionWidth, kDidodevsetRowHeight);
        Label17[i]->Move(Label17[i]->Left(), Label17[i]->Top(), kGroupWidth,
                         60 + kHeadingHeight + 10 * kDidodevsetRowHeight + 60);
    }
    // Must come before Form_Load, which disables the amplifier's buttons again when offline.
    for (auto& b : Command1) b->SetEnabled(true);
    // Form_Load clears ActDone, and that makes Form_Activate go through FirstActivation again.
    Form_Load();
    Form_Activate();
}

// Gives a reference to the member array, so a drop or a click that writes through it changes the
// board's own codes. The default case stands for the unit's output codes.
std::vector<std::string>& DidoDevSet_frm::Codes(CodeArray array) {
    switch (array) {
    case CodeArray::DiFnc3: return DiFnc3;
    case CodeArray::DiFnc2: return DiFnc2;
    case CodeArray::DiFnc1: return DiFnc1;
    case CodeArray::DoFnc: return DoFnc;
    case CodeArray::DiFnc_UNT: return DiFnc_UNT;
    default: return DoFnc_UNT;
    }
}

// Brings the window to the front and runs the form's activation; on a window that is not loaded it
// does nothing.
void DidoDevSet_frm::TakeFocus() {
    if (!IsLoaded()) return;
    if (QWidget* w = Window()) w->activateWindow();
    Activate();
}

// State 0 is the drag entering a label and 1 its leaving; other states change nothing. There is
// one saved colour and caption for the whole board, so a label must be restored before the next
// one is previewed.
void DidoDevSet_frm::DrgOvrMe(forms::Control& source, forms::Label& lblName, std::int16_t stt) {
    TakeFocus();
    if (WrongKindOfFunction(source.Name(), lblName.Name())) return;
    if (stt == 0) {
        DrgBkCol = lblName.BackColor();
        DrgCap = lblName.Caption();
        lblName.SetBackColor(kDragPreview);
        // The list's captions hold symbols and name, so the preview is cut to eight characters:
        // "ABCDEFGHIJ" would show as "ABCDEFGH".
        lblName.SetCaption(Trim(text::Left(source.Caption(), 8)));
    } else if (stt == 1) {
        lblName.SetBackColor(DrgBkCol);
        lblName.SetCaption(DrgCap);
    }
}

// Assigns the dragged function to the pin after checking that the pin may change, that no other
// pin holds the function and that the function exists for this column. A refused drop leaves the
// pin as it was before the drag.
void DidoDevSet_frm::DtDragDrop(std::int32_t dioSig, const std::string& pinLblNm, const std::string& devLblNm,
                                int index, forms::Control& source) {
    if (WrongKindOfFunction(source.Name(), devLblNm)) return;
    try {
        forms::Label& target = At(devLblNm, index);
        // Taking the preview off must come first. Its colour covers the pin's real one, so the
        // test for a fixed pin below would otherwise never see kPinFixed.
        target.SetBackColor(DrgBkCol);
        target.SetCaption(DrgCap);
        const DidodevsetHourglass hourglass;
        if (At(pinLblNm, index).Caption().empty() || target.BackColor() == kPinFixed) return;
        const std::optional<DropGroup> group = DropGroupOf(devLblNm);
        if (!group) return;
        std::vector<std::string>& codes = Codes(group->codes);
        // m is the number of pins in the target's own group and n that of the matching group on
        // the other part, amplifier or unit.
        const LONG m = group->unit ? (group->output ? DoNum_UNT : DiNum_UNT) : (group->output ? DoNum : DiNum);
        const LONG n = group->unit ? (group->output ? DoNum : DiNum) : (group->output ? DoNum_UNT : DiNum_UNT);
        // The source label's index is used as the table row, which holds because the device list
        // gives label i to row i.
        const std::string r =
            DeviceFunctionCode(Entry(dioSig == 1 ? InputDeviceTable : OutputDeviceTable, Index(source.Index())));
        // Dropping the function with code "00" means the same as clicking the pin, so it takes the
        // same path, including the saving.
        if (r == "00") {
            SetFree(dioSig, pinLblNm, devLblNm, index);
            return;
        }
        // The function goes on one pin of a group, and with a unit shown on one pin of the group
        // and its partner.
        if (const LONG holder = HoldingPin(codes, m, r); holder >= 0) {
            // The message names the pin that already holds the function, so the user can free it
            // first.
            app::ShowMessage("0169", At(pinLblNm, static_cast<int>(holder)).Caption(), app::kStyleExclamation, 0);
            return;
        }
        const bool partnerScanned = UntType != 0 && group->partner.has_value();
        if (partnerScanned) {
            if (const LONG holder = HoldingPin(Codes(*group->partner), n, r); holder >= 0) {
                app::ShowMessage("0169", At(group->partnerPins, static_cast<int>(holder)).Caption(),
                                 app::kStyleExclamation, 0);
                return;
            }
        }
        if (m == 0 && (!partnerScanned || n == 0)) return;
        if (dioSig == 1) {
            // The function's record has no entry for this column.
            const DeviceRow& row = Entry(DiDevLst, Index(Entry(DiDevIdx, Index(source.Index()))));
            // listPart counts from 1, so part 3 is symbols[2].
            const std::string part = Trim(row.symbols[static_cast<std::size_t>(group->listPart - 1)]);
            if (part == Trim(Entry(FrmMsg, 14))) {
                app::ShowMessage("0291", "", app::kStyleExclamation, 0);
                return;
            }
        }
        const std::vector<DeviceRow>& list = dioSig == 1 ? DiDevLst : DoDevLst;
        if (const int found = FirstRowWithCode(list, r); found >= 0) {
            const DeviceRow& row = list[static_cast<std::size_t>(found)];
            // An amplifier output shows its function across all three columns, whichever one it
            // was dropped on; inputs and unit pins change just the label under the drop.
            if (group->output && !group->unit) {
                const auto i = static_cast<std::size_t>(index);
                Label13.at(i)->SetCaption(Trim(row.symbols[0]));
                Label14.at(i)->SetCaption(Trim(row.symbols[1]));
                Label15.at(i)->SetCaption(Trim(row.symbols[2]));
            } else {
                target.SetCaption(Trim(row.symbols[static_cast<std::size_t>(group->listPart - 1)]));
            }
        }
        // Stored after the checks and before SetDspImg, which builds the parameter value from it.
        Entry(codes, Index(index)) = r;
        if (!group->unit) {
            SetLblCol(0, 2, dioSig, devLblNm, index);
            SetDspImg(0, dioSig, index);
        } else {
            SetDspImg(UntType, dioSig, index);
            SetLblCol(UntType, 2, dioSig, devLblNm, index);
        }
        // Saves the whole assignment once the record is up to date; called earlier it would store
        // the previous function.
        io::DevDtSv();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Takes the function off a pin, either on a click or when the function with code "00" is dropped.
// Pins without a designation and fixed pins are left alone.
void DidoDevSet_frm::SetFree(std::int32_t dioSig, const std::string& pinLblNm, const std::string& devLblNm, int index) {
    try {
        forms::Label& label = At(devLblNm, index);
        if (At(pinLblNm, index).Caption().empty() || label.BackColor() == kPinFixed) return;
        const std::optional<DropGroup> group = DropGroupOf(devLblNm);
        if (!group) return;
        const std::int32_t unit = group->unit ? app::ExtUnitType : 0;
        // A pin that already shows the no-function text needs no new code or saving; it just takes
        // the freed colour below.
        if (label.Caption() != Entry(FrmMsg, 14)) {
            Entry(Codes(group->codes), Index(index)) = "00";
            if (group->output) {
                // A freed output shows the symbols of the first list row, so the list is relied on
                // to begin with the row that goes with code "00".
                const DeviceRow& first = Entry(DoDevLst, 0);
                if (group->unit) {
                    label.SetCaption(Trim(first.symbols[0]));
                } else {
                    const auto i = static_cast<std::size_t>(index);
                    Label13.at(i)->SetCaption(Trim(first.symbols[0]));
                    Label14.at(i)->SetCaption(Trim(first.symbols[1]));
                    Label15.at(i)->SetCaption(Trim(first.symbols[2]));
                }
            } else {
                // The plain index is in range here, because Entry has already checked the same
                // text above.
                label.SetCaption(FrmMsg[14]);
            }
            SetDspImg(unit, dioSig, index);
            io::DevDtSv();
        }
        SetLblCol(unit, 3, dioSig, devLblNm, index);
        TakeFocus();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// True means the button's work is finished, including cases where the user was told why nothing
// was done. False means an operation failed, and Command1_Click then checks whether the link is
// still there.
bool DidoDevSet_frm::RunButton(int index) {
    // Read, write and compare go to the amplifier, so link, model and option card are checked
    // first; the initial values need none of this.
    if (index <= 2) {
        if (!app::IsOnline) {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            DspDmyDioDevbtn();
            return true;
        }
        // Makes TakePinValue and SetFuncNameUnt read from the amplifier, as long as no device
        // settings are shown.
        DevAmpRead = true;
        std::int16_t match = 0;
        std::string text;
        // Two answers are kept apart: a return of 0 means the check itself failed, while match 0
        // means it worked and found a different model, which gets a message.
        if (comm::CheckAmplifierModel(match, text) == 0) return false;
        if (match == 0) {
            app::ShowMessage("9738", "", app::kStyleExclamation, 0);
            return true;
        }
        std::int16_t fits = 0;
        if (comm::CheckOptionCard(fits, text) == 0) return false;
        if (fits == 0) return true;
    }
    // The device list fills the device tables when it loads; the board reads the selection
    // parameters into them, so they are there once the board needs them.
    auto readSelection = [](std::int16_t mode) {
        if (InputDeviceTable.empty() && !FillDeviceTables()) return false;
        return ReadDeviceParameters(mode) == -1;
    };
    switch (index) {
    case 0:
        // Has to be off before SetFuncName runs, since TakePinValue prefers the device settings
        // and would never reach the amplifier.
        project::DevFileDsp = false;
        app::ClearLabelText(*Label16);
        // SetFuncName comes before SetFuncNameUnt because it loads the function lists that the
        // unit's captions are looked up in.
        if (!SetFuncName() || !readSelection(kFromAmplifier)) return false;
        if (UntType != 0 && !SetFuncNameUnt()) return false;
        break;
    case 1:
        // Passes row counts of assignable pins: DiNum and DoNum were cut down in FirstActivation,
        // and for the unit the separate row counts are used.
        if (!AllDevWrite({DiNum, DoNum, DiRow_UNT, DoRow_UNT})) return false;
        break;
    // Returns at once, so the comparison neither saves the assignment nor resets the colours.
    case 2: return AllDevComp({DiNum, DoNum, DiRow_UNT, DoRow_UNT});
    default: {
        project::DevFileDsp = false;
        app::ClearLabelText(*Label16);
        const bool wasReading = DevAmpRead;
        // Reading is switched off for the time of the fill so that the values come from the
        // definitions, and switched back on afterwards if it was on before.
        DevAmpRead = false;
        if (!SetFuncName() || !readSelection(kFromDefinitions)) return false;
        if (UntType != 0 && !SetFuncNameUnt()) return false;
        if (wasReading) DevAmpRead = true;
        break;
    }
    }
    // Only read and initial values change what the board holds, so only these two store it; a
    // write leaves the assignment as it is.
    if (index == 0 || index == 3) io::DevDtSv();
    // Clears the marks of earlier assignments and freed pins; fixed pins keep their colour.
    SetLblCol(0, 1, 0, "", 0);
    if (UntType != 0) SetLblCol(UntType, 1, 0, "", 0);
    return true;
}

void DidoDevSet_frm::Command1_Click(int index) {
    try {
        if (RunButton(index)) return;
        // The link was lost during the operation: the amplifier's buttons are of no use now.
        if (!app::IsOnline) DspDmyDioDevbtn();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Lets the board take the focus as soon as a dragged function comes over its empty area, before it
// reaches a pin.
void DidoDevSet_frm::Form_DragOver(forms::Control& /*source*/, int /*x*/, int /*y*/, int /*state*/) { TakeFocus(); }

void DidoDevSet_frm::Form_Deactivate() { app::ShellSetMenuState(0, 0); }

void DidoDevSet_frm::Form_QueryUnload(int& cancel, int /*unloadMode*/) {
    // CloseAfterFailure sets this flag, and the close then goes ahead without a question or a
    // change to the shared count.
    if (closingAfterFailure_) return;
    ++DevQueryCnt;
    std::int16_t allow = 0;
    ConfirmCloseDeviceWindows(*this, allow);
    // A refusal stops the close and puts the count back to 0, so the next attempt is asked about
    // from the start.
    if (allow == 0) {
        cancel = 1;
        DevQueryCnt = 0;
    }
}

void DidoDevSet_frm::Form_Unload(int& /*cancel*/) {
    // The close is decided: the next close of a device window asks again.
    DevQueryCnt = 0;
    // The device list goes by this flag: its load returns early and its next activation closes it,
    // so it does not stay open without the board.
    app::DevSetClosed = true;
    // The flag is shared, so it is cleared with the window; otherwise later fills would still take
    // the device settings as their source.
    project::DevFileDsp = false;
    app::ShellSetMenuState(0, 0);
}

}  // namespace twr::io
