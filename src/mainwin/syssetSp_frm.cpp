/*
 * Lets the user choose a standard or special data set for each host station, using one drop-down
 * list that is moved over the version cell of the current grid row. Loading fills the grid and
 * StationChoice, and the first activation checks the version files and places the list. From then
 * on Action_Combo rebuilds the list for a row, and Combo1_Click writes the pick back to the cell
 * and to StationChoice. ListCodes runs parallel to the items of Combo1, and SpecialUsable to
 * SpecialRows. OK splits the codes into the shared settings table and then runs the OK of the
 * system settings dialog.
 */
#include "mainwin/syssetSp_frm.h"

#include <algorithm>
#include <filesystem>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_tables.h"
#include "mainwin/sysset_frm.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"

namespace twr::mainwin {

namespace {

// One more than the number of texts, because element 0 stays unused and a text's number is its
// index.
constexpr int kTextCount = 7;  // texts 1 to 6 of block "E301"
constexpr int kStandardText = 6;
constexpr int kVersionCol = 2;
constexpr int kRowHeight = 280;

// Returns a reference, so the fallback has to be a static string. The host lists can be shorter
// than the station table, and a missing entry then reads as empty.
const std::string& SyssetSpAt(const std::vector<std::string>& list, std::size_t i) {
    static const std::string empty;
    return i < list.size() ? list[i] : empty;
}

}  // namespace

bool find_I(const std::vector<std::string>& list, const std::string& text) {
    const std::string wanted = text::Trim(text);
    for (const std::string& entry : list) {
        if (text::Trim(entry) == wanted) return true;
    }
    return false;
}

std::string SpecialCode(long number) { return vb::Format(static_cast<double>(number), "0000"); }

syssetSp_frm::syssetSp_frm()
    : Form("syssetSp_frm", forms::FormKind::Dialog),
      MSFlexGrid1(*this, "MSFlexGrid1"),
      Combo1(*this, "Combo1"),
      ok_(*this, "Command1", 0),
      cancel_(*this, "Command1", 1) {
    // The columns end at 120 + 672 + 3584 + 3584 = 7960, which is also the right edge of the
    // cancel button (6640 + 1320). The grid is 300 wider than its columns.
    MSFlexGrid1.Move(120, 120, 672 + 3584 + 3584 + 300, 2680);
    Combo1.Move(120, 120, 3584, 320);
    ok_.Move(120 + 7840 - 2760, 2920, 1320, 360);
    cancel_.Move(120 + 7840 - 1320, 2920, 1320, 360);
    Move(0, 0, 8500, 3800);
    MSFlexGrid1.Click = [this] { MSFlexGrid1_Click(); };
    MSFlexGrid1.Scroll = [this] { MSFlexGrid1_Scroll(); };
    Combo1.Click = [this] { Combo1_Click(); };
    ok_.Click = [this] { Command1_Click(0); };
    cancel_.Click = [this] { Command1_Click(1); };
}

syssetSp_frm::~syssetSp_frm() = default;

void syssetSp_frm::Failed(int number) {
    app::ShowMessage("0039", std::to_string(number), app::kStyleExclamation, 0);
    // The OK path can already have closed this dialog when an error arrives, hence the test.
    if (IsLoaded()) Unload();
}

// ---- loading

void syssetSp_frm::Form_Load() {
    // A failed load is only noted here; Form_Activate closes the dialog. The flag is cleared first
    // because RunLoad also sets it without throwing, when the texts cannot be loaded.
    loadFailed_ = false;
    try {
        RunLoad();
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
        loadFailed_ = true;
    }
}

void syssetSp_frm::RunLoad() {
    // 1.
    app::ApplyFormLook(*this, -1);
    // While this is false, scroll events are ignored and the next activation runs FirstActivation.
    Activated = false;
    app::SpecialSettingsAccepted = false;
    // 2.
    texts_.assign(kTextCount, std::string());
    if (app::LoadFormTexts(texts_, "E301") == 0) {
        loadFailed_ = true;
        return;
    }
    // 3.
    SetCaption(texts_[1]);
    const std::vector<app::SpecialStationEntry>& stations = app::SpecialStationTable;
    MSFlexGrid1.SetCols(3);
    MSFlexGrid1.SetRows(static_cast<int>(stations.size()) + 1);
    MSFlexGrid1.SetFixedRows(1);
    MSFlexGrid1.SetFixedCols(0);
    // Columns 0 to 2 take texts 2 to 4 as headings.
    for (int c = 0; c < 3; ++c) MSFlexGrid1.SetTextMatrix(0, c, texts_[static_cast<std::size_t>(c + 2)]);
    ok_.SetCaption(app::CommonButtonTexts[1]);
    cancel_.SetCaption(app::CommonButtonTexts[2]);
    // 4.
    // The station column as wide as its heading needs, taken from the model column.
    const int stationWidth = std::max(672, MSFlexGrid1.TextWidthTwips(texts_[2]));
    // The two widths always add up to 672 + 3584. A heading that needs 900 gives 900 and 3584 -
    // 228 = 3356, so the version column starts at the same place.
    MSFlexGrid1.SetColWidth(0, stationWidth);
    MSFlexGrid1.SetColWidth(1, 3584 - (stationWidth - 672));
    MSFlexGrid1.SetColWidth(2, 3584);
    MSFlexGrid1.SetRowHeight(0, 270);
    MSFlexGrid1.SetHeight(2680);
    MSFlexGrid1.SetFixedAlignment(-1, forms::flexAlignCenterCenter);
    MSFlexGrid1.SetColAlignment(-1, forms::flexAlignLeftCenter);
    // 5.
    SpecialRows = ReadSpecialKindRows();
    SpecialUsable.assign(SpecialRows.size(), true);
    // Every station starts at the standard code; the loop below replaces it with the station's
    // stored number.
    StationChoice.assign(stations.size(), "0000");
    // 6.
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const app::SpecialStationEntry& entry = stations[i];
        MSFlexGrid1.SetTextMatrix(row, 0, SyssetSpAt(app::HostStationList, i));
        MSFlexGrid1.SetTextMatrix(row, 1, SyssetSpAt(app::HostStationModels, i));
        const std::string name = text::Trim(entry.specialName);
        MSFlexGrid1.SetTextMatrix(row, kVersionCol, name.empty() ? texts_[kStandardText] : entry.specialName);
        // Must have the four-digit form of ListCodes, since Action_Combo compares the two as
        // strings: number 7 becomes "0007".
        StationChoice[i] = SpecialCode(entry.specialNumber);
        // Cell colour and cell alignment act on the current cell, so row and column are set before
        // each of them.
        MSFlexGrid1.SetRow(row);
        MSFlexGrid1.SetCol(kVersionCol);
        MSFlexGrid1.SetCellBackColor(forms::vbWhite);
        MSFlexGrid1.SetRowHeight(row, kRowHeight);
        MSFlexGrid1.SetCol(0);
        MSFlexGrid1.SetCellAlignment(forms::flexAlignCenterCenter);
    }
    // 7.
    Combo1.SetVisible(false);
}

void syssetSp_frm::Form_Activate() {
    if (loadFailed_) {
        Unload();
        return;
    }
    // Later activations must not repeat the version check and its message, nor move the list back
    // to row 1.
    if (Activated) return;
    try {
        FirstActivation();
    } catch (const vb::VbError& e) {
        Failed(e.number);
    }
}

void syssetSp_frm::FirstActivation() {
    // 1. A set some station could use whose folder lacks its version file is not offered.
    std::string missing;
    for (std::size_t e = 0; e < SpecialRows.size(); ++e) {
        const SpecialKindRow& row = SpecialRows[e];
        SpecialUsable[e] = true;
        const std::string versionFile = app::JoinDataPath(row.folder) + "VERSION_TOKU.dat";
        // With the error code overload a path that cannot be examined does not throw; it counts as
        // a missing version file.
        std::error_code error;
        if (!std::filesystem::exists(versionFile, error) &&
            find_I(app::HostStationTypes, std::to_string(row.kindCode)) &&
            find_I(app::HostStationSubKinds, std::to_string(row.subKind))) {
            missing += SpecialCode(row.specialNumber) + ", ";
            SpecialUsable[e] = false;
        }
    }
    // 2.
    if (!missing.empty()) {
        // Each number was added with ", " behind it, so the last two characters are cut: "0101,
        // 0203, " is shown as "0101, 0203".
        app::ShowMessage("0347", missing.substr(0, missing.size() - 2), app::kStyleExclamation, 0);
    }
    // 3.
    if (MSFlexGrid1.Rows() > 1) {
        // The click handler works on the grid's current row, so the first station is made current
        // before it is called.
        MSFlexGrid1.SetCol(kVersionCol);
        MSFlexGrid1.SetRow(1);
        MSFlexGrid1_Click();
        Combo1.SetVisible(true);
    }
    // Set last, so that scroll events raised by the steps above are still ignored.
    Activated = true;
}

// ---- the list over the version cell

void syssetSp_frm::MSFlexGrid1_Click() { Action_Combo(MSFlexGrid1.Row()); }

void syssetSp_frm::Action_Combo(int row) {
    // Row 0 is the heading; grid row 1 belongs to station 0. The scroll handler can ask for a row
    // past the end when there are few stations, and that is dropped here.
    if (row < 1 || row >= MSFlexGrid1.Rows()) return;
    const auto station = static_cast<std::size_t>(row - 1);
    // 1.
    Combo1.Clear();
    // Emptied and filled together with Combo1, because Combo1_Click uses the item's position as an
    // index into it.
    ListCodes.clear();
    // The cell measures below are those of the current cell, and Combo1_Click later writes to the
    // current column, so both are set first.
    MSFlexGrid1.SetRow(row);
    MSFlexGrid1.SetCol(kVersionCol);
    Combo1.SetWidth(MSFlexGrid1.CellWidth());
    // The cell position is relative to the grid, so the grid's own position is added to get form
    // coordinates.
    Combo1.SetLeft(MSFlexGrid1.Left() + MSFlexGrid1.CellLeft());
    Combo1.SetTop(MSFlexGrid1.Top() + MSFlexGrid1.CellTop());
    // 2.
    Combo1.AddItem(texts_[kStandardText]);
    ListCodes.push_back("0000");
    // 3.
    const std::string& kind = SyssetSpAt(app::HostStationTypes, station);
    const std::string& subKind = SyssetSpAt(app::HostStationSubKinds, station);
    for (std::size_t e = 0; e < SpecialRows.size(); ++e) {
        const SpecialKindRow& entry = SpecialRows[e];
        // Kind and sub-kind must both match as text. A station without an entry in the host lists
        // reads as empty and is offered the standard model alone.
        if (std::to_string(entry.kindCode) != kind || std::to_string(entry.subKind) != subKind) continue;
        if (!SpecialUsable[e]) continue;
        Combo1.AddItem(entry.name);
        ListCodes.push_back(SpecialCode(entry.specialNumber));
    }
    // 4.
    int chosen = -1;
    for (std::size_t i = 0; i < ListCodes.size(); ++i) {
        if (station < StationChoice.size() && ListCodes[i] == StationChoice[station]) chosen = static_cast<int>(i);
    }
    if (chosen >= 0) Combo1.SetListIndex(chosen);
}

void syssetSp_frm::Combo1_Click() {
    const int item = Combo1.ListIndex();
    const int row = MSFlexGrid1.Row();
    if (item < 0 || row < 1 || static_cast<std::size_t>(item) >= ListCodes.size()) return;
    MSFlexGrid1.SetTextMatrix(row, MSFlexGrid1.Col(), Combo1.Text());
    if (static_cast<std::size_t>(row - 1) < StationChoice.size())
        StationChoice[static_cast<std::size_t>(row - 1)] = ListCodes[static_cast<std::size_t>(item)];
}

// Keeps the list on a visible row. With top row 5 the visible rows are 5 to 12: current row 7
// stays, row 3 moves to 5 and row 14 moves to 12. Action_Combo makes the row it gets the current
// one.
void syssetSp_frm::MSFlexGrid1_Scroll() {
    if (!Activated) return;
    const int current = MSFlexGrid1.Row();
    const int top = MSFlexGrid1.TopRow();
    if (current >= top && current < top + kVisibleRows) {
        Action_Combo(current);
    } else if (current < top) {
        Action_Combo(top);
    } else {
        Action_Combo(top + kVisibleRows - 1);
    }
}

// ---- buttons

void syssetSp_frm::Command1_Click(int index) {
    try {
        if (index == 0) {
            // Must be set, and the table filled, before the settings dialog's OK runs, because
            // that one tests the flag and writes the table.
            app::SpecialSettingsAccepted = true;
            app::SpecialSettingsTable.clear();
            for (const std::string& choice : StationChoice) {
                // The last two digits come first: "0123" is stored as "23" and "01". The entries
                // follow the station order of the grid.
                app::SpecialSettingsTable.push_back({text::Right(choice, 2), text::Left(choice, 2)});
            }
            // The settings OK applies everything and closes this dialog as well.
            if (auto* settings = dynamic_cast<sysset_frm*>(forms::FindLoadedForm("sysset_frm"))) {
                settings->Command1_Click(0);
            }
        } else if (index == 1) {
            // Without the flag the settings dialog's OK leaves the shared station data alone.
            app::SpecialSettingsAccepted = false;
            Unload();
        }
    } catch (const vb::VbError& e) {
        Failed(e.number);
    }
}

void RegisterSpecialSettingsWindow() {
    forms::RegisterFormType("syssetSp_frm", [] { return std::make_unique<syssetSp_frm>(); });
}

}  // namespace twr::mainwin
