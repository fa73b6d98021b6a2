/*
 * Shows the system settings, lets the user change model, connection, station and options, and on
 * OK saves them and runs the program's start-up again. RunLoad fills the lists and then lays the
 * saved values over what the list handlers have set, so its order matters. A model choice runs
 * ModelChosen, which selects a connection and so runs ConnectionChosen, which sets port and baud
 * rate. KindRows and KindSpecialNo are parallel tables behind the model list, and choices_ holds
 * the dialog's working values. Ok first checks, then saves, closes the feature windows and only
 * then changes the program's values. A host start shows Frame5 instead of Frame4 and neither
 * checks nor saves the normal-mode settings.
 */
#include "mainwin/sysset_frm.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/help_topics.h"
#include "app/host_link.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/saved_settings.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "mainwin/menu_sets.h"
#include "mainwin/system_tables.h"
#include "params/hooks.h"
#include "params/param_services.h"
#include "params/param_tables.h"
#include "platform/installation/installation.h"
#include "platform/registry/vb_settings.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "project/gui/close_child_windows.h"
#include "project/gui/station_selection.h"
#include "project/project_state.h"

namespace twr::mainwin {

namespace {

// Element 0 stays unused, so that a text's number is its index.
constexpr int kSyssetTextCount = 26;  // texts 1 to 25 of block "0101"
constexpr int kHeightCut = 4305;      // twips the loading takes off the designed height
constexpr int kDesignedHeight = 9900;
constexpr int kWidth = 8400;
// Model names are cut to this length in KindRows and padded to it in the list, which lets
// ChosenKindRow compare the two exactly.
constexpr int kNameWidth = 24;

std::string TwoDigits(long v) { return vb::Format(static_cast<double>(v), "00"); }

// The number at the start of a decimal text (0 when there is none).
int SyssetNumber(const std::string& s) { return static_cast<int>(app::LeadingNumber(s)); }

// Ctrl and the Meta key must both be down; further modifiers do not matter. The letter is compared
// with the key code, so it has to be a capital.
bool ChordOf(int keyCode, int shift, char letter) {
    return keyCode == letter && (shift & forms::vbCtrlMask) != 0 && (shift & forms::kShiftMeta) != 0;
}

// The user's saved system settings as they stand (name and text of each string value), so that
// OK can put them back when it saved the new ones and then may not close the feature windows.
using SavedSettingTexts = std::vector<std::pair<std::string, std::string>>;
SavedSettingTexts ReadSavedSettingTexts() { return reg::GetAllSettings(install::SettingsApp, install::SysFixSection); }

// Restores each key of SysFixKeys. A key that was absent before is deleted, so a value first
// created by the new save does not stay behind.
void PutBackSavedSettings(const SavedSettingTexts& before) {
    bool written = true;
    for (const char* key : install::SysFixKeys) {
        const auto it = std::find_if(before.begin(), before.end(), [key](const auto& v) { return v.first == key; });
        if (it != before.end()) {
            // The save stands on the left of the &&, so it runs for every key even after one has
            // failed. The failure is reported once, after the loop.
            written =
                reg::SaveSetting(install::SettingsApp, install::SysFixSection, key, it->second) == ERROR_SUCCESS &&
                written;
        } else {
            reg::DeleteSetting(install::SettingsApp, install::SysFixSection, key);
        }
    }
    if (!written) app::ReportRunTimeError(vb::VbError(vb::VbErrPathFileAccess));
}

// Row of the list whose text equals `text`; -1 when none.
int SyssetFindRow(const std::vector<std::string>& rows, const std::string& text) {
    const auto it = std::find(rows.begin(), rows.end(), text);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

// Gives the position in the list, which can differ from the row in the table behind it when the
// list holds only some of the rows.
int FindListItem(const forms::ComboBox& list, const std::string& text) {
    for (int i = 0; i < list.ListCount(); ++i) {
        if (list.List(i) == text) return i;
    }
    return -1;
}

// A row chosen by number that the list does not have is no selection.
std::string RowOf(const std::vector<std::string>& rows, int index) {
    return index >= 0 && index < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(index)] : std::string();
}

}  // namespace

sysset_frm::sysset_frm()
    : Form("sysset_frm", forms::FormKind::Dialog),
      Frame4(*this, "Frame4"),
      Frame1(*this, "Frame1"),
      Frame2(*this, "Frame2"),
      Frame3(*this, "Frame3"),
      Frame5(*this, "Frame5"),
      Frame6(*this, "Frame6", -1, Frame4.Container()),
      Check1(*this, "Check1", -1, Frame4.Container()),
      Check2(*this, "Check2", -1, Frame4.Container()),
      Label2(*this, "Label2"),
      Combo3(*this, "Combo3", -1, Frame6.Container()) {
    // Lets the form see key presses before the focused control does, which the chords of
    // Form_KeyDown need.
    SetKeyPreview(true);
    // Normal-mode lists: model, station, station of kind 12, connection, baud rate, port, the
    // axis switch, the axis list; list 7 is not used and list 0 (class) sits in Frame1.
    Frame4.Move(120, 60, 5400, 4560);
    const int rowOfList[9] = {-1, 0, 1, 3, 4, 5, 2, 2, 7};
    for (int i = 1; i <= 8; ++i) {
        label1_[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label1", i, Frame4.Container());
        combo1_[static_cast<std::size_t>(i)] =
            std::make_unique<forms::ComboBox>(*this, "Combo1", i, Frame4.Container());
        const int top = 300 + rowOfList[i] * 380;
        Label1(i).Move(120, top + 30, 1800, 300);
        Combo1(i).Move(1980, top, 3240, 320);
    }
    Check2.Move(120, 300 + 6 * 380, 3000, 300);
    Frame6.Move(120, 300 + 8 * 380, 5100, 660);
    Combo3.Move(120, 260, 4800, 320);
    Check1.Move(120, 300 + 8 * 380 + 720, 5100, 300);

    Frame2.Move(5640, 60, 2600, 1000);
    Frame3.Move(5640, 1140, 2600, 1000);
    for (int i = 0; i < 2; ++i) {
        option2_[static_cast<std::size_t>(i)] =
            std::make_unique<forms::OptionButton>(*this, "Option2", i, Frame2.Container());
        option3_[static_cast<std::size_t>(i)] =
            std::make_unique<forms::OptionButton>(*this, "Option3", i, Frame3.Container());
        Option2(i).Move(120, 260 + i * 340, 2300, 300);
        Option3(i).Move(120, 260 + i * 340, 2300, 300);
    }
    Label2.Move(5640, 2220, 2600, 300);
    Frame1.Move(5640, 2600, 2600, 700);
    combo1_[0] = std::make_unique<forms::ComboBox>(*this, "Combo1", 0, Frame1.Container(), 0);
    Combo1(0).Move(120, 260, 2300, 320);

    // Host-mode lists: board unit, board head, station, route, and a note.
    Frame5.Move(5640, 3400, 5400, 2400);
    // Five labels but four lists: label 4 is the note and gets the full width below them.
    for (int i = 0; i < 5; ++i) {
        label3_[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label3", i, Frame5.Container());
        Label3(i).Move(120, 330 + i * 380, 1800, 300);
        if (i < 4) {
            combo2_[static_cast<std::size_t>(i)] =
                std::make_unique<forms::ComboBox>(*this, "Combo2", i, Frame5.Container());
            Combo2(i).Move(1980, 300 + i * 380, 3240, 320);
        }
    }
    Label3(4).Move(120, 330 + 4 * 380, 5100, 300);

    // The flag is tested when the click arrives, so clicks raised while the board lists are being
    // filled do not start Combo2_Change.
    for (int i = 0; i < 2; ++i) {
        Combo2(i).Click = [this, i] {
            if (!fillingBoardLists_) Raised([this, i] { Combo2_Change(i); });
        };
    }
    Combo2(3).Click = [this] { Raised([this] { Combo2_Click(3); }); };

    // The buttons do not go through Raised, because Command1_Click catches its own errors and
    // closes the dialog after a failed OK.
    for (int i = 0; i < 3; ++i) {
        command1_[static_cast<std::size_t>(i)] = std::make_unique<forms::CommandButton>(*this, "Command1", i);
        Command1(i).Move(120 + i * 1440, 4700, 1320, 360);
        Command1(i).Click = [this, i] { Command1_Click(i); };
    }

    // Each handler runs inside Raised, so an error ends as a message after a user's click and is
    // passed on to the caller when code made the change.
    for (int i = 0; i <= 8; ++i) {
        Combo1(i).Click = [this, i] { Raised([this, i] { Combo1_Click(i); }); };
    }
    Combo1(0).Change = [this] { Raised([this] { Combo1_Change(0); }); };
    Check2.Click = [this] { Raised([this] { Check2_Click(); }); };
    for (int i = 0; i < 2; ++i) {
        Option2(i).Click = [this, i] { Raised([this, i] { Option2_Click(i); }); };
        Option3(i).Click = [this, i] { Raised([this, i] { Option3_Click(i); }); };
    }
    Move(0, 0, kWidth, kDesignedHeight);
}

sysset_frm::~sysset_frm() = default;

// Cuts or pads to exactly 24 characters: "ABC" becomes "ABC" with 21 blanks. Items of the model
// list and comparisons with them must both use this form.
std::string sysset_frm::ListName(const std::string& name) {
    std::string padded = text::Left(name, kNameWidth);
    const long long length = text::Len(padded);
    if (length < kNameWidth) padded += text::Space(kNameWidth - length);
    return padded;
}

// ---- click handling raised by code

void sysset_frm::Raised(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const vb::VbError& e) {
        // A depth above 0 means that Select, SetOption or SetCheck caused this event. The error is
        // then kept until that setter has returned, and only the first one is kept. At depth 0 the
        // user clicked, so the error is shown and the dialog stays open.
        if (codeDepth_ > 0) {
            if (pendingError_ == 0) {
                pendingError_ = e.number;
                pendingDescription_ = e.description;
            }
            return;
        }
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
    }
}

// Passes a kept error on level by level. When a handler itself calls Select, the error thrown here
// is caught by the Raised around that handler, kept again and thrown by the outer setter, until it
// reaches RunLoad or the user's click. The number is cleared before the throw so that the next
// setter does not report it again.
void sysset_frm::RethrowPending() {
    if (pendingError_ == 0) return;
    const int number = pendingError_;
    pendingError_ = 0;
    throw vb::VbError(number, pendingDescription_);
}

// Selects a row and runs the list's handler as part of the call. A row past the end becomes no
// selection: row 1 of a list with one item gives -1. A negative row also means no selection.
void sysset_frm::Select(forms::ComboBox& list, int row) {
    ++codeDepth_;
    list.SetListIndex(row < list.ListCount() ? row : -1);
    --codeDepth_;
    RethrowPending();
}

void sysset_frm::SetOption(forms::OptionButton& option) {
    ++codeDepth_;
    option.SetValue(true);
    --codeDepth_;
    RethrowPending();
}

void sysset_frm::SetCheck(forms::CheckBox& box, int value) {
    ++codeDepth_;
    box.SetValue(value);
    --codeDepth_;
    RethrowPending();
}

// The second connection row is the USB one. With fewer than two rows no text counts as USB.
bool sysset_frm::IsUsbText(const std::string& text) const { return ConnNames.size() > 1 && text == ConnNames[1]; }

// Goes by the text, not the list position, because hidden models are in KindRows but not in the
// list: if row 2 is hidden, list item 2 is row 3. Of equal names the first row is taken; -1 means
// no model is chosen.
int sysset_frm::ChosenKindRow() const {
    const std::string text = combo1_[1]->Text();
    for (std::size_t r = 0; r < KindRows.size(); ++r) {
        if (ListName(KindRows[r].Name) == text) return static_cast<int>(r);
    }
    return -1;
}

// ---- loading

void sysset_frm::Form_Load() {
    // An error in the load is shown here, but the dialog is closed later by Form_Activate, which
    // tests LoadFailed.
    try {
        RunLoad();
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
        LoadFailed = true;
    }
}

void sysset_frm::Form_Activate() {
    if (LoadFailed) Unload();
}

// The next load then sets the reduced height again. A reload by a key chord does not pass here and
// leaves the height as it is.
void sysset_frm::Form_Unload(int& /*cancel*/) { HeightAdjusted = false; }

void sysset_frm::RunLoad() {
    app::ApplyFormLook(*this, -1);
    const bool host = app::HostStartMode != 0;
    // Every load starts from the controls as designed: empty lists, nothing ticked, everything
    // enabled and shown (the steps below hide what they hide).
    for (forms::Control* control : Controls()) {
        if (auto* list = dynamic_cast<forms::ComboBox*>(control)) list->Clear();
        if (auto* box = dynamic_cast<forms::CheckBox*>(control)) box->SetValue(0);
        control->SetEnabled(true);
        control->SetVisible(true);
    }
    // 1, 2.
    LoadFailed = false;
    CurBuffer = 0;
    // Only an OK in the special settings dialog after this load makes Ok write the station blocks.
    app::SpecialSettingsAccepted = false;
    if (!HeightAdjusted) {
        // 9900 - 4305 leaves 5595 twips.
        SetHeight(kDesignedHeight - kHeightCut);
        HeightAdjusted = true;
    }
    // 3.
    if (host) {
        BoardUnitText = app::BoardUnit;
        BoardHeadText = app::BoardHead;
        Frame4.SetVisible(false);
        // The host frame takes the place of the normal one, which is hidden. Frame4 still serves
        // as the measure for the buttons further down.
        Frame5.Move(Frame4.Left(), Frame4.Top());
        Frame5.SetVisible(true);
        Check2.SetVisible(false);
        // Mode 1 has no use for the board unit and board head lists, so station and route are what
        // remains.
        if (app::HostStartMode == 1) {
            for (int i = 0; i < 2; ++i) {
                Label3(i).SetVisible(false);
                Combo2(i).SetVisible(false);
            }
        }
    } else {
        Frame4.SetVisible(true);
        Frame5.SetVisible(false);
    }
    // 4, 5.
    PortNames = ReadPortRows();
    Combo1(5).Clear();
    for (const std::string& port : PortNames) Combo1(5).AddItem(port);
    const std::vector<ComRow> comRows = ReadComRows();
    // Both vectors follow the order of the connection rows. Row 0 is treated as serial and row 1
    // as USB, and the row number is what the settings store as the connection.
    ConnCodes.clear();
    ConnNames.clear();
    for (const ComRow& row : comRows) {
        ConnCodes.push_back(row.code);
        ConnNames.push_back(row.text);
    }
    // 6. The saved settings go to the dialog's copies; the read leaves the program's values as
    // they were.
    app::SystemSettingsValues saved;
    const std::int16_t keptStation = app::SavedStationNumber;
    const std::string keptBlock = app::DefaultBlockSetting;
    const bool read =
        app::ReadSystemSettings(HKEY_CURRENT_USER, install::UserSettingsKey(install::SysFixSection), saved);
    // Put back before the result is tested, so both program values survive a failed read as well.
    app::SavedStationNumber = keptStation;
    app::DefaultBlockSetting = keptBlock;
    if (!read) {
        Unload();
        return;
    }
    const std::int32_t savedStationFlag = saved.stationFlag > 1 ? 1 : saved.stationFlag;
    choices_ = Choices{};
    // The baud index, station, unit and range choices start from the saved settings. The buffer
    // and axis values start from the running program; the axis selection is not among the saved
    // settings at all.
    choices_.baudIndex = saved.baudIndex;
    choices_.station = saved.station;
    choices_.extUnit = saved.extUnit;
    choices_.rangeFlag = saved.rangeFlag;
    choices_.bufferFlag = app::BufferFlag ? 1 : 0;
    choices_.bufferSuffix = app::BufferSuffix;
    choices_.axisSelectOn = app::AccessTmpShift[0];
    choices_.axisSelectIndex = app::AccessTmpShift[1];
    CurBuffer = saved.bufferFlag;
    CurKindsSub = saved.subKind;
    // 7.
    if (host) {
        choices_.extUnit = 0;
        choices_.specialFlag = app::SpecialFlag;
    } else {
        choices_.specialFlag = saved.specialFlag;
    }
    // 8 to 11.
    texts_.assign(kSyssetTextCount, std::string());
    if (app::LoadFormTexts(texts_, "0101") == 0) {
        Unload();
        return;
    }
    SetCaption(texts_[1]);
    Label3(0).SetCaption(texts_[18]);
    Label3(1).SetCaption(texts_[19]);
    Label3(2).SetCaption(texts_[17]);
    Label3(3).SetCaption(texts_[4]);
    Command1(2).SetCaption(texts_[22]);
    Command1(2).SetVisible(false);
    Label3(4).SetCaption(texts_[23]);
    // With the frame as the constructor places it this is 60 + 4560 + 70 = 4690, which together
    // with the button height of 360 fits into the reduced dialog.
    for (int i = 0; i < 3; ++i) Command1(i).SetTop(Frame4.Top() + Frame4.Height() + 70);
    // The captions come from neighbouring texts: labels 1 to 6 take texts 2 to 7, the two station
    // options texts 10 and 11, the two online options texts 13 and 14.
    for (int i = 0; i <= 5; ++i) {
        Label1(i + 1).SetCaption(texts_[static_cast<std::size_t>(i + 2)]);
        if (i <= 1) {
            Option2(i).SetCaption(texts_[static_cast<std::size_t>(i + 10)]);
            Command1(i).SetCaption(app::CommonButtonTexts[static_cast<std::size_t>(i + 1)]);
            Option3(i).SetCaption(texts_[static_cast<std::size_t>(i + 13)]);
        }
    }
    // 12.
    const bool axisModel = app::AmplifierType == 21 &&
                           (app::AmplifierSubKind == 0 || app::AmplifierSubKind == 2 || app::AmplifierSubKind == 3);
    // This goes by the running model. ModelChosen applies the same rule to the chosen model when
    // the model list is selected below.
    if (!axisModel) choices_.axisSelectOn = 0;
    SetCheck(Check2, choices_.axisSelectOn);
    Check2.SetCaption(texts_[24]);
    Label1(8).SetCaption(texts_[25]);
    Frame1.SetCaption(texts_[8]);
    Frame2.SetCaption(texts_[9]);
    Frame3.SetCaption(texts_[12]);
    Label2.SetCaption(texts_[15]);
    Label1(7).SetCaption(texts_[16]);
    Label1(7).SetVisible(false);
    Combo1(7).SetVisible(false);
    Combo1(0).SetVisible(false);
    Frame1.SetVisible(false);
    Frame6.SetCaption(texts_[20]);
    Check1.SetCaption(texts_[21]);
    if (choices_.rangeFlag == 1) SetCheck(Check1, 1);
    Frame6.SetVisible(!host);
    Check1.SetVisible(!host);
    // 13, 14.
    int selectedRow = -1;
    FillKindRows(saved.amplifierType, saved.subKind, selectedRow);
    // 15.
    Combo3.Clear();
    for (const app::UnitTypeRecord& unit : app::UnitTypeTable) {
        Combo3.AddItem(text::Trim(unit.unitDisplayName));
        // The unit number travels with the item, so the saved unit is later found by number
        // instead of by position.
        Combo3.SetItemData(Combo3.ListCount() - 1, SyssetNumber(unit.unitNumber));
    }
    // 16.
    Combo1(8).Clear();
    for (const std::string& line : ReadAxisSelection()) Combo1(8).AddItem(line);
    if (!axisModel) choices_.axisSelectIndex = 0;
    Select(Combo1(8), choices_.axisSelectIndex);
    // 17. Without a matching row the first row of the list is the choice.
    int listRow =
        selectedRow >= 0 ? FindListItem(Combo1(1), ListName(KindRows[static_cast<std::size_t>(selectedRow)].Name)) : -1;
    if (listRow < 0) listRow = Combo1(1).ListCount() > 0 ? 0 : -1;
    // An empty model list ends the load: Form_Load shows the number 9 and the dialog closes on
    // activation.
    if (listRow < 0) throw vb::VbError(9, "Subscript out of range");
    // Runs ModelChosen and through it ConnectionChosen. They reset the station option, the unit,
    // the port and the parity flag to defaults, which is why the saved values are set in the steps
    // after this one.
    Select(Combo1(1), listRow);
    const int row = ChosenKindRow();
    // The kind code of the selected model steers the remaining steps; it is 0 when no row matches
    // the list text.
    const int k = row >= 0 ? SyssetNumber(KindRows[static_cast<std::size_t>(row)].Code) : 0;
    // 18.
    StationLabels = ReadStationLabels();
    Combo1(6).Clear();
    Combo1(2).Clear();
    for (const std::string& label : StationLabels) {
        Combo1(6).AddItem(label);
        Combo1(2).AddItem(label);
    }
    // The saved station is a row number. One outside the label table gives an empty text, which
    // normally matches no item and leaves the list without a selection.
    Select(Combo1(2), FindListItem(Combo1(2), RowOf(StationLabels, saved.station)));
    // 19.
    Label1(6).SetVisible(k == 12);
    Combo1(6).SetVisible(k == 12);
    if (k == 12) Combo1(6).SetText("");
    // 20, 21.
    FillClassList(k, CurKindsSub);
    for (int i = 0; i < Combo1(0).ListCount(); ++i) {
        if (Combo1(0).ItemData(i) == saved.bufferFlag) {
            Select(Combo1(0), i);
            break;
        }
    }
    // Above kind 3 the class can be changed only for kinds 10 and 11 with sub-kind 0.
    if (k > 3 && !((k == 10 || k == 11) && CurKindsSub == 0)) {
        Frame1.SetEnabled(false);
        Combo1(0).SetEnabled(false);
    }
    // 22.
    forms::OptionButton& savedOption = Option2(savedStationFlag != 0 ? 1 : 0);
    auto showStationFrame = [this](bool visible) {
        Frame2.SetVisible(visible);
        Option2(0).SetVisible(visible);
        Option2(1).SetVisible(visible);
    };
    auto enableStationFrame = [this](bool enabled) {
        Frame2.SetEnabled(enabled);
        Option2(0).SetEnabled(enabled);
        Option2(1).SetEnabled(enabled);
    };
    // Done after the model selection, because ModelChosen always switches to option 1.
    SetOption(savedOption);
    // Kinds 20 and 23 show the station options only while the program's station flag is 0, kind 22
    // always shows them and kind 24 never does. Kinds 10, 14 and 15 keep what the connection
    // handling set, and the others get them greyed.
    if (k == 20 || k == 23) {
        showStationFrame(false);
        if (app::StationFlag == 0) showStationFrame(true);
    } else if (k == 22) {
        enableStationFrame(true);
        showStationFrame(true);
    } else if (k == 24) {
        showStationFrame(false);
    } else if (k != 10 && k != 14 && k != 15) {
        enableStationFrame(false);
    }
    // 23, 24.
    WasOnline = app::IsOnline;
    // The click handler stores the choice in WasOnline; the program's own flag changes only in Ok.
    SetOption(Option3(app::IsOnline ? 0 : 1));
    SetBltName(0);
    // 25.
    CurPortIndex = static_cast<std::int16_t>(FindListItem(Combo1(5), RowOf(PortNames, saved.serialPortIndex)));
    Select(Combo1(5), CurPortIndex);
    // 26.
    Combo1(3).Clear();
    // A host start offers only the connections whose code equals the host's controller type. A
    // normal start offers both rows for kinds 20 and 23, USB for 21 and 25, and serial for the
    // rest.
    if (host) {
        Combo2(3).Clear();
        for (std::size_t i = 0; i < ConnCodes.size(); ++i) {
            if (ConnCodes[i] == app::HostControllerType) Combo2(3).AddItem(ConnNames[i]);
        }
    } else if (app::AmplifierType == 20 || app::AmplifierType == 23) {
        Combo1(3).AddItem(RowOf(ConnNames, 0));
        Combo1(3).AddItem(RowOf(ConnNames, 1));
    } else if (app::AmplifierType == 21 || app::AmplifierType == 25) {
        Combo1(3).AddItem(RowOf(ConnNames, 1));
    } else {
        Combo1(3).AddItem(RowOf(ConnNames, 0));
    }
    // Route kind 3 is the second row and any other kind the first. If only one row was offered,
    // Select turns row 1 into no selection.
    if (app::HostStartMode == 1) Select(Combo2(3), app::ControllerRouteKind == 3 ? 1 : 0);
    if (app::HostStartMode == 2) Select(Combo2(3), 0);
    // The saved device is a row of ConnNames, but the list may hold one row only, so it is looked
    // up by text. Device 1 with kind 21 is found at list position 0.
    Select(Combo1(3), FindListItem(Combo1(3), RowOf(ConnNames, saved.device)));
    int unitRow = -1;
    for (int i = 0; i < Combo3.ListCount(); ++i) {
        if (Combo3.ItemData(i) == choices_.extUnit) unitRow = i;
    }
    // Without a matching unit the list stays on the row that ModelChosen selected.
    if (unitRow >= 0) Select(Combo3, unitRow);
    if (host) {
        SetMTPBCmb();
        // Repeated because choosing a USB connection switches to option 1. The frame is hidden,
        // but the option keeps the saved value.
        SetOption(savedOption);
        showStationFrame(false);
    }
    // 27.
    if (k < 4) {
        choices_.bufferFlag = saved.bufferFlag != 0 ? 1 : 0;
        choices_.bufferSuffix = saved.bufferFlag != 0 ? "S" : "N";
    } else if (k > 9) {
        choices_.bufferFlag = saved.bufferFlag;
    }
    // 28.
    CurKind = static_cast<std::int16_t>(k);
    // Comes last, because both the model and the connection handling clear this flag.
    ParityFlagShown = app::NoParityMode;
    Label2.SetVisible(ParityFlagShown);
}

void sysset_frm::FillKindRows(std::int16_t savedKind, std::int16_t savedSub, int& selectedRow) {
    const std::vector<KindRow> rows = ReadKindRows();
    KindRows.clear();
    KindSpecialNo.clear();
    // A restricted model that is already the saved one must appear in the list, so its flag is
    // switched on. The key chords of Form_KeyDown set the same flags.
    if (savedKind == 22) ShowModel22 = true;
    if (savedKind == 24) ShowModel24 = true;
    if (savedKind == 20 && savedSub == 1) ShowModel20Sub1 = true;
    if (savedKind == 20 && savedSub == 2) ShowModel20Sub2 = true;
    if (savedKind == 23 && savedSub == 3) ShowModel23Sub3 = true;
    // The restricted models and whether the list offers them.
    const std::pair<const std::string*, bool> restricted[] = {{&app::KindName20Sub1, ShowModel20Sub1},
                                                              {&app::KindTypeText[6], ShowModel24},
                                                              {&app::KindTypeText[2], ShowModel22},
                                                              {&app::KindName23Sub3, ShowModel23Sub3},
                                                              {&app::KindName20Sub2, ShowModel20Sub2}};
    for (const KindRow& row : rows) {
        KindRowText r{std::to_string(row.kindCode), std::to_string(row.subKind),
                      text::Left(text::Trim(row.name), kNameWidth)};
        bool hidden = false;
        for (const auto& [name, shown] : restricted) {
            // A restricted name that is empty hides no row.
            if (!shown && !name->empty() && text::Trim(r.Name) == text::Trim(*name)) hidden = true;
        }
        // A hidden model is left out of the list but still gets its row in KindRows, so list
        // positions and table rows can differ.
        if (!hidden) Combo1(1).AddItem(ListName(r.Name));
        // The size before the push is the row this model is about to get.
        if (row.kindCode == savedKind && row.subKind == savedSub) selectedRow = static_cast<int>(KindRows.size());
        KindRows.push_back(r);
        KindSpecialNo.push_back("0");
    }
    // The special models, in a normal start whose catalogue could be read.
    if (!text::FileExists(app::DataFolder + "KINDSDSP_TOKU.dat") || app::SpecialKindsUnreadable) return;
    // In mode 1 the special models are chosen per station in their own dialog. Its button appears
    // only when the first host station has a name, and the list here gets no special models.
    if (app::HostStartMode == 1) {
        if (!app::HostStationList.empty() && !text::Trim(app::HostStationList[0]).empty()) Command1(2).SetVisible(true);
        return;
    }
    if (app::HostStartMode == 2) return;
    for (const SpecialKindRow& row : ReadSpecialKindRows()) {
        KindRowText r{std::to_string(row.kindCode), std::to_string(row.subKind),
                      text::Left(text::Trim(row.name), kNameWidth)};
        Combo1(1).AddItem(ListName(r.Name));
        // Overrides the standard row found above, which can have the same kind and sub-kind.
        // Number 0 stands for no special model and never matches.
        if (row.specialNumber == choices_.specialFlag && choices_.specialFlag != 0)
            selectedRow = static_cast<int>(KindRows.size());
        KindRows.push_back(r);
        // Kept parallel to KindRows; standard models have "0" here. Ok takes the special number
        // from this table.
        KindSpecialNo.push_back(std::to_string(row.specialNumber));
    }
}

// The item data carries the class value, which becomes CurBuffer and in the end settings[3].
void sysset_frm::FillClassList(int kind, int subKind) {
    Combo1(0).Clear();
    for (const ClassRow& row : ReadClassRows()) {
        if (row.kindCode != kind || row.subKind != subKind) continue;
        Combo1(0).AddItem(text::RTrim(row.name));
        Combo1(0).SetItemData(Combo1(0).ListCount() - 1, row.classValue);
    }
}

// ---- key chords

void sysset_frm::Form_KeyDown(int& keyCode, int shift) {
    if (app::HostStartMode != 0) return;
    try {
        // Flags and letters are parallel: P stands for kind 22, R for kind 24, T and Y for kind 20
        // with sub-kinds 1 and 2, U for kind 23 with sub-kind 3. A chord whose flag is already on
        // does nothing.
        bool* flags[] = {&ShowModel22, &ShowModel24, &ShowModel20Sub1, &ShowModel20Sub2, &ShowModel23Sub3};
        const char letters[] = {'P', 'R', 'T', 'Y', 'U'};
        for (int i = 0; i < 5; ++i) {
            if (!ChordOf(keyCode, shift, letters[i]) || *flags[i]) continue;
            for (int list = 0; list <= 7; ++list) Combo1(list).Clear();
            *flags[i] = true;
            // Loads the whole dialog anew so that the model list includes the new row; choices
            // made in the dialog until then are replaced by the saved ones.
            Form_Load();
            return;
        }
        // Opens what ModelChosen keeps closed: the station options for kinds 20 and 23, the
        // station list for kind 21. The next model choice closes them again.
        if (ChordOf(keyCode, shift, 'K')) {
            const int row = ChosenKindRow();
            if (row < 0) return;
            const int k = SyssetNumber(KindRows[static_cast<std::size_t>(row)].Code);
            if (k == 20 || k == 23) {
                Frame2.SetVisible(true);
                Option2(0).SetVisible(true);
                Option2(1).SetVisible(true);
            } else if (k == 21) {
                Combo1(2).SetEnabled(true);
            }
            return;
        }
        // Toggles the parity flag, for a connection other than USB only. Ok hands the flag to the
        // program before the restart.
        if (ChordOf(keyCode, shift, 'H') && !IsUsbText(Combo1(3).Text())) {
            ParityFlagShown = !ParityFlagShown;
            Label2.SetVisible(ParityFlagShown);
        }
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
    }
}

// ---- list handlers

void sysset_frm::Combo1_Click(int index) {
    // One flag per list: a handler that selects in its own list, as ClassChosen does, is not
    // entered a second time, while ModelChosen can still trigger the handler of list 3.
    if (index < 0 || index > 8 || combo1Running_[static_cast<std::size_t>(index)]) return;
    combo1Running_[static_cast<std::size_t>(index)] = true;
    // Resets the flag on every way out, including an exception; otherwise the list would ignore
    // all later clicks.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{combo1Running_[static_cast<std::size_t>(index)]};
    switch (index) {
    case 0: ClassChosen(); break;
    case 1: ModelChosen(); break;
    case 3: ConnectionChosen(); break;
    case 8: choices_.axisSelectIndex = static_cast<std::int16_t>(std::max(0, Combo1(8).ListIndex())); break;
    default: break;
    }
}

void sysset_frm::AxisSelectionOff() {
    SetCheck(Check2, 0);
    Check2.SetEnabled(false);
    Select(Combo1(8), 0);
    Combo1(8).SetEnabled(false);
    // Set directly as well, so the values are right whether or not the controls above raised a
    // click.
    choices_.axisSelectOn = 0;
    choices_.axisSelectIndex = 0;
}

void sysset_frm::ModelChosen() {
    // 1.
    const int row = ChosenKindRow();
    // No match means no model is chosen, and everything stays as it is.
    if (row < 0) return;
    const KindRowText& kind = KindRows[static_cast<std::size_t>(row)];
    const int k = SyssetNumber(kind.Code);
    const int u = SyssetNumber(kind.SubKind);
    const bool special = SyssetNumber(KindSpecialNo[static_cast<std::size_t>(row)]) != 0;
    CurKindsSub = static_cast<std::int16_t>(u);
    // 2.
    if (special) {
        // The range tick has no place with a special model. With a standard model it survives only
        // if kind and sub-kind are those of the running program.
        SetCheck(Check1, 0);
        Check1.SetVisible(false);
    } else {
        if (k != app::AmplifierType || u != app::AmplifierSubKind) SetCheck(Check1, 0);
        if (app::HostStartMode == 0) Check1.SetVisible(true);
    }
    // 3. The connection rows by kind; choosing the row runs the connection handling first.
    const std::string serial = RowOf(ConnNames, 0);
    const std::string usb = RowOf(ConnNames, 1);
    // Two rows for kinds 20 and 23, with USB preselected; only USB for 21 and 25; only serial for
    // the rest. Each Select runs ConnectionChosen before the code below goes on.
    Combo1(3).Clear();
    bool stationFrameShown = false;
    bool axisOffered = false;
    bool stationListEnabled = true;
    if (k == 20 || k == 23) {
        Combo1(3).AddItem(serial);
        Combo1(3).AddItem(usb);
        Select(Combo1(3), 1);
    } else if (k == 21 || k == 25) {
        Combo1(3).AddItem(usb);
        Select(Combo1(3), 0);
        stationListEnabled = false;
        axisOffered = k == 21 && (u == 0 || u == 2 || u == 3);
    } else {
        Combo1(3).AddItem(serial);
        Select(Combo1(3), 0);
        stationFrameShown = k != 24;
    }
    Combo1(2).SetEnabled(stationListEnabled);
    // Comes after the connection handling and before the frame is shown or hidden, so each new
    // model starts with option 1.
    SetOption(Option2(1));
    Frame2.SetVisible(stationFrameShown);
    Option2(0).SetVisible(stationFrameShown);
    Option2(1).SetVisible(stationFrameShown);
    if (axisOffered) {
        Check2.SetEnabled(true);
        Combo1(8).SetEnabled(choices_.axisSelectOn == 1);
    } else {
        AxisSelectionOff();
    }
    // 4.
    if (Combo1(2).ListIndex() >= 0) {
        const int station =
            k == app::AmplifierType ? FindListItem(Combo1(2), RowOf(StationLabels, choices_.station)) : 0;
        Select(Combo1(2), station);
    }
    // 5, 6.
    ParityFlagShown = false;
    Label2.SetVisible(false);
    Select(Combo3, 0);
    // The unit list is open for special models and for kind 23; for others it is greyed on its
    // first row.
    const bool unitOffered = special || k == 23;
    Combo3.SetEnabled(unitOffered);
    Frame6.SetEnabled(unitOffered);
}

void sysset_frm::ConnectionChosen() {
    Combo1(4).Clear();
    auto refillPorts = [this] {
        Combo1(5).Clear();
        for (const std::string& port : PortNames) Combo1(5).AddItem(port);
    };
    if (!IsUsbText(Combo1(3).Text())) {
        // Baud index 0 is not offered on a serial connection. A saved index 0 therefore falls back
        // to the row with index 1 (mode 2), and any other is selected as saved (mode 0).
        SetBltName(choices_.baudIndex != 0 ? 0 : 2);
        Combo1(4).SetEnabled(true);
        refillPorts();
        Select(Combo1(5), CurPortIndex);
        Combo1(5).SetEnabled(true);
        Option2(0).SetEnabled(true);
        Option2(1).SetEnabled(true);
        Frame2.SetEnabled(true);
    } else {
        Combo1(4).SetEnabled(false);
        refillPorts();
        // USB goes with port row 10, and the row replaces the earlier port: switching back to
        // serial starts from it. With ten ports or fewer Select leaves no selection.
        CurPortIndex = 10;
        Select(Combo1(5), CurPortIndex);
        Combo1(5).SetEnabled(false);
        // The option is set while it is being fixed: USB allows option 1 only, so both buttons are
        // greyed.
        SetOption(Option2(1));
        Option2(0).SetEnabled(false);
        Option2(1).SetEnabled(false);
        SetBltName(1);
        ParityFlagShown = false;
        Label2.SetVisible(false);
    }
}

// Adds the baud rates to list 4 and selects one by mode: 0 the saved index, 1 index 0, 2 index 1.
// It appends, so ConnectionChosen empties the list before the call. When the wanted index is not
// offered, the selection is left alone.
void sysset_frm::SetBltName(int mode) {
    const bool serial = !ConnNames.empty() && Combo1(3).Text() == ConnNames[0];
    int atBaud = -1, atCode0 = -1, atCode1 = -1;
    for (const app::BaudRecord& row : app::BaudTable) {
        if (row.index == 0 && serial) continue;
        Combo1(4).AddItem(std::to_string(row.rate));
        const int at = Combo1(4).ListCount() - 1;
        // The position in the list is noted here because the skipped row makes it differ from the
        // position in the table.
        if (row.index == choices_.baudIndex && atBaud < 0) atBaud = at;
        if (row.index == 0 && atCode0 < 0) atCode0 = at;
        if (row.index == 1 && atCode1 < 0) atCode1 = at;
    }
    const int chosen = mode == 0 ? atBaud : mode == 1 ? atCode0 : atCode1;
    if (chosen >= 0) Select(Combo1(4), chosen);
}

void sysset_frm::ClassChosen() {
    // 1.
    const int row = ChosenKindRow();
    if (row < 0) return;
    const int k = SyssetNumber(KindRows[static_cast<std::size_t>(row)].Code);
    const int u = SyssetNumber(KindRows[static_cast<std::size_t>(row)].SubKind);
    CurKindsSub = static_cast<std::int16_t>(u);
    // 2.
    auto frame = [this](bool enabled, bool visible) {
        // This can hide the frame but does not show it; a true for visible leaves the visibility
        // as it was.
        for (forms::Control* c : std::initializer_list<forms::Control*>{&Frame2, &Option2(0), &Option2(1)}) {
            c->SetEnabled(enabled);
            if (!visible) c->SetVisible(false);
        }
    };
    // Kinds 10, 14 and 15 leave the station options free and kinds 11 to 13 grey them, both
    // starting on option 1. Kind 20 hides them and keeps their enabled state.
    if (k == 10 || k == 14 || k == 15) {
        SetOption(Option2(1));
        frame(true, true);
    } else if (k == 11 || k == 12 || k == 13) {
        SetOption(Option2(1));
        frame(false, true);
    } else if (k == 20) {
        SetOption(Option2(1));
        frame(Frame2.Enabled(), false);
    }
    // 3.
    Label1(6).SetVisible(k == 12);
    Combo1(6).SetVisible(k == 12);
    // 4, 5.
    FillClassList(k, u);
    // This selects in the list whose click is being handled; the running flag of Combo1_Click ends
    // the nested call at once.
    Select(Combo1(0), 0);
    const bool classOffered = (k == 10 || k == 11) && u == 0;
    Frame1.SetEnabled(classOffered);
    Combo1(0).SetEnabled(classOffered);
    // 6, 7.
    ParityFlagShown = false;
    CurKind = static_cast<std::int16_t>(k);
    Label2.SetVisible(false);
    // The class value of the selected item, or 0 when the model has no classes.
    CurBuffer = static_cast<std::int16_t>(Combo1(0).ListIndex() >= 0 ? Combo1(0).ItemData(Combo1(0).ListIndex()) : 0);
}

void sysset_frm::Combo1_Change(int index) {
    if (index != 0) return;
    // With more than four models in the list the class is 0 and siriesH closes the class list;
    // otherwise it is 1 and the list opens on its first row.
    CurBuffer = Combo1(1).ListCount() > 4 ? 0 : 1;
    siriesH(CurBuffer);
}

void sysset_frm::siriesH(int state) {
    Frame1.SetEnabled(state != 0);
    Combo1(0).SetEnabled(state != 0);
    if (state != 0) Select(Combo1(0), 0);
}

void sysset_frm::Check2_Click() {
    const bool on = Check2.Value() == 1;
    // The axis list can be used only while the box is ticked. ModelChosen decides by the value
    // stored here whether to enable it.
    Combo1(8).SetEnabled(on);
    choices_.axisSelectOn = on ? 1 : 0;
}

void sysset_frm::Option2_Click(int index) {
    // Switches the other option off by hand. A click raised by that finds its own value false and
    // ends, so the two handlers do not chase each other.
    if (Option2(index).Value()) Option2(1 - index).SetValue(false);
}

void sysset_frm::Option3_Click(int index) {
    if (!Option3(index).Value()) return;
    Option3(1 - index).SetValue(false);
    // Index 0 is the online option. The choice waits here until Ok copies it to the program.
    WasOnline = index == 0;
}

// ---- buttons

void sysset_frm::Command1_Click(int index) {
    try {
        switch (index) {
        case 0: Ok(); break;
        case 1:
            // Cancel also withdraws choices confirmed in the special settings dialog and closes
            // that dialog if it is open.
            app::SpecialSettingsAccepted = false;
            if (forms::Form* special = forms::FindLoadedForm("syssetSp_frm")) special->Unload();
            Unload();
            break;
        case 2:
            if (forms::Form* special = forms::FormInstance("syssetSp_frm")) {
                special->Show();
            } else {
                app::ShowMessage("9900", Command1(2).Caption(), app::kStyleExclamation, 0);
            }
            break;
        default: break;
        }
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
        // An error during OK closes the dialog; the restart may have done so already, hence the
        // test.
        if (index == 0 && IsLoaded()) Unload();
    }
}

void sysset_frm::Ok() {
    const bool host = app::HostStartMode != 0;
    // Every value is checked before anything is saved or closed: a model, port, station or
    // connection that is not in its table keeps the dialog open.
    const int row = ChosenKindRow();
    // Table rows, not list positions, since the settings store the rows.
    const int portRow = SyssetFindRow(PortNames, Combo1(5).Text());
    const int stationRow = SyssetFindRow(StationLabels, Combo1(2).Text());
    const int connRow = SyssetFindRow(ConnNames, Combo1(3).Text());
    // A host start skips the test, because it does not use the normal-mode lists.
    if (!host && (row < 0 || portRow < 0 || stationRow < 0 || connRow < 0)) {
        app::ShowMessage("0039", std::to_string(vb::VbErrSubscript), app::kStyleExclamation, 0);
        return;
    }
    // 1.
    if (params::CheckPendingEdit() != 0) return;

    // 9 to 13: the settings list and the values that go with it, built before anything changes.
    std::vector<std::string> settings(11);
    std::int16_t specialFlag = 0;
    // Starts from the running value, which is kept when no unit is selected or none matches;
    // settings[9] then stays empty.
    std::int32_t extUnitType = app::ExtUnitType;
    std::int16_t extUnitCheckBase = 0;
    std::int16_t rangeFlag = 0;
    int k = 0;
    std::int16_t subKind = 0;
    if (!host) {
        const KindRowText& kind = KindRows[static_cast<std::size_t>(row)];
        specialFlag = static_cast<std::int16_t>(SyssetNumber(KindSpecialNo[static_cast<std::size_t>(row)]));
        settings[8] = KindSpecialNo[static_cast<std::size_t>(row)];
        if (Combo3.ListIndex() >= 0) {
            const long unit = Combo3.ItemData(Combo3.ListIndex());
            for (const app::UnitTypeRecord& u : app::UnitTypeTable) {
                if (SyssetNumber(u.unitNumber) == unit) {
                    extUnitType = SyssetNumber(u.unitTypeCode);
                    settings[9] = TwoDigits(SyssetNumber(u.unitNumber));
                    break;
                }
            }
        }
        // The base is 5 only for a unit type other than 0 on a standard model; a special model
        // always gets 0.
        extUnitCheckBase = extUnitType != 0 && specialFlag == 0 ? 5 : 0;
        rangeFlag = Check1.Value() == 1 ? 1 : 0;
        settings[10] = TwoDigits(rangeFlag);
        k = SyssetNumber(kind.Code);
        subKind = static_cast<std::int16_t>(SyssetNumber(kind.SubKind));
        settings[0] = TwoDigits(k);
        // Remains "00" when the list text equals no rate of the table.
        std::string bolate = "00";
        for (const app::BaudRecord& baud : app::BaudTable) {
            if (std::to_string(baud.rate) == text::Trim(Combo1(4).Text())) {
                bolate = TwoDigits(baud.index);
                break;
            }
        }
        settings[1] = bolate;
        settings[2] = TwoDigits(portRow);
        // Only kinds 10 and 11 save a class: CurBuffer 1 gives "01" for kind 10 but "00" for kind
        // 21.
        settings[3] = k == 10 || k == 11 ? TwoDigits(CurBuffer) : "00";
        // Empty when neither option is on.
        settings[4] = Option2(1).Value() ? "01" : Option2(0).Value() ? "00" : "";
        settings[5] = TwoDigits(subKind);
        settings[6] = TwoDigits(stationRow);
        settings[7] = TwoDigits(connRow);
    }

    // 2. The open project is saved first, while the saved settings it records are still its own.
    if (project::ProjectOpen) {
        if (mdimain_frm* main = LoadedMainWindow()) main->submenu1_Click(MenuIndexTable[0][3]);
    }
    // 14. The settings are saved before any other change: a failed save has shown its message,
    // and the project stays open, the windows stay and nothing is applied; the dialog stays open.
    const SavedSettingTexts previousSettings = ReadSavedSettingTexts();
    if (!host && !app::SaveSystemSettings(settings)) return;
    // 3. Refused or cancelled: the settings saved a moment ago are put back.
    if (project::CloseChildWindows(1) != 0) {
        // Withdrawn because the OK did not go through; the special settings dialog has to confirm
        // its choices again.
        app::SpecialSettingsAccepted = false;
        if (!host) PutBackSavedSettings(previousSettings);
        return;
    }
    // 4.
    if (app::SpecialSettingsAccepted) {
        // Written only now that the windows are closed, so a refusal above leaves the shared
        // station data untouched.
        app::WriteSharedStationBlocks(app::HostStationList, app::SpecialSettingsTable, true);
        if (app::HostToolKind != 0) app::SendHostReply();
    }
    // 5, 6.
    if (project::ProjectOpen) {
        // The project was saved above, so it can be closed here: the new start-up begins without a
        // project.
        project::ProjectLabel.clear();
        project::ProjectFolderName.clear();
        app::ParamDataLoaded = false;
        project::ProjectOpen = false;
        project::ProjectHasFolder = false;
        app::ProjectFolder.clear();
    }
    // Names that remain although no project is open are dropped too; after the block above they
    // are already empty.
    if (!project::ProjectLabel.empty() && !project::ProjectFolderName.empty() && !project::ProjectOpen) {
        project::ProjectLabel.clear();
        project::ProjectFolderName.clear();
    }
    // The axis selection is not saved: it goes to the program's values here.
    app::AccessTmpShift = {choices_.axisSelectOn, choices_.axisSelectIndex};
    // 7, 8.
    app::IsOnline = WasOnline;
    // From here a host start goes its own way, without the model values below.
    if (host) {
        OkHostStarted();
        return;
    }
    // The first change to the program's model values. They were collected in locals so that a
    // failed save or a refused close left them alone.
    app::SpecialFlag = specialFlag;
    app::ExtUnitType = extUnitType;
    app::ControlModeCheckBase = extUnitCheckBase;
    app::RangeFlag = rangeFlag == 1;
    CurKindsSub = subKind;
    // 15.
    if (k != app::AmplifierType || CurKindsSub != app::AmplifierSubKind) app::CloseHelpWindows();
    // 16 to 19; run again once when the start-up dropped the special data set.
    for (int run = 0; run < 2; ++run) {
        ApplySystemToMainWindow();
        // The model, the parity flag and the restart flags are set, and the connections closed,
        // before app::Main, which starts up on them.
        app::ReadModelIndexesFor(k, CurKindsSub, CurBuffer);
        app::NoParityMode = ParityFlagShown;
        app::ReloadMainWindow = true;
        comm::CloseAllConnections();
        app::RestartFlag = true;
        const std::int16_t before = app::SpecialFlag;
        app::Main();
        // One run is enough without a special model or if its number survived. If the number was 3
        // and the start-up set it to 0, the second run starts with 0 and ends the loop.
        if (before == 0 || app::SpecialFlag == before) break;
    }
    // 21. The start-up may have closed the dialog already.
    if (IsLoaded()) Unload();
}

void sysset_frm::OkHostStarted() {
    app::NoParityMode = ParityFlagShown;
    app::ReloadMainWindow = true;
    comm::CloseAllConnections();
    app::RestartFlag = true;
    if (app::HostStartMode == 2) SetPBDt();
    app::Main();
    // The station is read from the dialog's list after the start-up, so the dialog may be unloaded
    // only at the end. The project caption is built after the station has become current.
    project::SelectTreeStation(static_cast<std::int16_t>(Combo2(2).ListIndex()));
    app::CallHook(params::Hooks().buildProjectCaption, "params::Hooks().buildProjectCaption", params::CurrentBlockValue,
                  std::int16_t{0}, std::string());
    if (IsLoaded()) Unload();
}

// Makes the dialog available by name; the special settings dialog looks up the loaded instance
// under the same name for its OK.
void RegisterSystemSettingsWindow() {
    forms::RegisterFormType("sysset_frm", [] { return std::make_unique<sysset_frm>(); });
}

}  // namespace twr::mainwin
