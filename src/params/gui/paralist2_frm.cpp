/*
 * Fills a five-column grid with the parameters whose value, read from the amplifier, differs from
 * the initial value in a definition file. Form_Load prepares the texts and an empty grid; the
 * first online Form_Activate calls BuildList, and later activations leave the grid as it is.
 * BuildList walks the groups of ParamGroupTable in order and keeps a running index into the
 * definition records in step with the amplifier's numbering. LoadFailed, ListBuilt and Closing
 * carry the state from one event to the next. A failed device call ends the walk, and the rows
 * found up to then stay.
 */
#include "params/gui/paralist2_frm.h"

#include <algorithm>
#include <array>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/station_caption.h"
#include "app/value_text.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "params/gui/paramet_frm.h"
#include "params/hooks.h"
#include "params/param_definition.h"
#include "params/param_transfer_calls.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

namespace {

// FormTexts gets one element more than this, because text i is kept at index i: element 1 is the
// caption and elements 2 to 5 are the headings.
constexpr int kParalist2TextCount = 23;

// The definition file of the list: types 12 and 13 have a second one, chosen by the station.
std::string ListDefinitionFile() {
    // Both station texts go through the same conversion, so they are compared as numbers and not
    // as text.
    auto stationNumber = [](const std::string& text) { return vb::Val(app::HexLetterValue(text::Trim(text))); };
    // For type 13 the station number alone decides: 0 selects ParamDefFileI, another number
    // ParamDefFile.
    if (app::AmplifierType == 13) {
        return stationNumber(app::ParamListStation) == 0 ? app::ParamDefFileI : app::ParamDefFile;
    }
    // For type 12 two stations are compared: ParamDefFileI belongs to the station in StationChar,
    // ParamDefFile to the others.
    if (app::AmplifierType == 12) {
        return stationNumber(app::ParamListStation) == stationNumber(app::StationChar) ? app::ParamDefFileI
                                                                                       : app::ParamDefFile;
    }
    return app::ParamDefFile;
}

// Zero counts as a failure here, as do negative results other than -1.
bool Succeeded(LONG result) { return result == -1 || result > 0; }

}  // namespace

paralist2_frm::paralist2_frm() : Form("paralist2_frm", forms::FormKind::MdiChild) {
    Grid1 = std::make_unique<forms::FlexGrid>(*this, "Grid1");
    Grid1->Move(120, 120, 8800, 5200);
    Command1 = std::make_unique<forms::CommandButton>(*this, "Command1");
    Command1->Move(7700, 5440, 1200, 400);
    // Large enough to hold the list and the button below it.
    Move(0, 0, 9240, 6500);
    Command1->Click = [this] { Command1_Click(); };
}

// Defined here because the header only forward-declares FlexGrid and CommandButton, and unique_ptr
// needs the complete types to delete them.
paralist2_frm::~paralist2_frm() = default;

// Leaves out the heading row. Until the grid has been trimmed it still has its full 257 rows, so
// the result is 256 before the list is built.
int paralist2_frm::ListedRows() const { return Grid1->Rows() - 1; }

// Lays out the grid without touching the amplifier. A run-time error is shown by its number and
// leaves LoadFailed set, so that Form_Activate closes the window.
void paralist2_frm::Form_Load() {
    LoadFailed = ListBuilt = Closing = false;
    try {
        app::ApplyFormLook(*this, -1);
        forms::SetMousePointer(forms::vbHourglass);
        FormTexts.assign(kParalist2TextCount + 1, std::string());
        // The result for success is -1. LoadFailed is set before Unload, so that an activation
        // that still arrives does not go on to build a list.
        if (app::LoadFormTexts(FormTexts, "2201") != -1) {
            forms::SetMousePointer(forms::vbDefault);
            LoadFailed = true;
            Unload();
            return;
        }
        SetCaption(FormTexts[1]);
        Grid1->SetCols(5);
        // Full height for now, so that BuildList can write a row without resizing; it trims the
        // grid when it is done.
        Grid1->SetRows(kMostRows + 1);
        Grid1->SetFixedRows(1);
        Grid1->SetFixedCols(1);
        for (int c = 0; c < 4; ++c) Grid1->SetTextMatrix(0, c, FormTexts[static_cast<std::size_t>(c + 2)]);
        Command1->SetCaption(app::CommonButtonTexts[3]);
        static constexpr std::array<int, 5> kWidths = {800, 5500, 1100, 1100, 1};
        for (int c = 0; c < 5; ++c) Grid1->SetColWidth(c, kWidths[static_cast<std::size_t>(c)]);
        Grid1->SetColAlignment(2, forms::flexAlignRightCenter);
        Grid1->SetColAlignment(3, forms::flexAlignRightCenter);
        // The alignment acts on the current cell, so each heading cell is made current in turn.
        // This centres the headings of columns 2 and 3 too, whose values stand right.
        for (int c = 0; c < 5; ++c) {
            Grid1->SetRow(0);
            Grid1->SetCol(c);
            Grid1->SetCellAlignment(forms::flexAlignCenterCenter);
        }
        forms::SetMousePointer(forms::vbDefault);
    } catch (const vb::VbError& error) {
        forms::SetMousePointer(forms::vbDefault);
        app::ShowMessage("0039", std::to_string(error.number), app::kStyleExclamation, 0);
        LoadFailed = true;
    }
}

void paralist2_frm::Form_Activate() {
    // Waiting events run here, and a click on the close button may be among them; that is why
    // Closing is tested before the slow read.
    forms::DoEvents();
    app::ShellSetMenuState(0, 0);
    if (LoadFailed) {
        Unload();
        return;
    }
    if (ListBuilt) return;
    // ListBuilt is set offline as well, so the notice appears once and a link that comes up later
    // does not fill this window; it has to be opened again.
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        Grid1->SetRows(1);
        ListBuilt = true;
        return;
    }
    forms::SetMousePointer(forms::vbHourglass);
    if (Closing) {
        forms::SetMousePointer(forms::vbDefault);
        return;
    }
    BuildList();
}

// A row is listed when the file gives an initial value and the text read differs from it. The
// comparison is of text, not of numbers: 10 and 10.0 would count as different.
void paralist2_frm::BuildList() {
    int listed = 0;
    try {
        const auto records = ParamDefFileRecords(app::SpecialWorkFolder + ListDefinitionFile());
        // The walk sits in a lambda called at once, so that its early returns still reach the
        // trimming of the grid, ListBuilt and the mouse pointer below.
        [&] {
            LONG valueType = 0;
            std::string pa19;
            const LONG r19 = comm::ReadParameter("0", "19", valueType, pa19);
            if (!Succeeded(r19)) {
                comm::CheckComResult(r19);
                return;
            }
            if (valueType == 0) return;
            const std::string block = text::Trim(pa19);

            // The groups the block opens; the first is always listed. An entry naming a group
            // the model does not have is passed over.
            const int groups = std::min<int>(app::ParamGroupCount, app::kParamGroupRows);
            // At least one element, so that marking the first group is valid even with a group
            // count of 0.
            std::vector<std::int16_t> listedGroup(static_cast<std::size_t>(std::max(groups, 1)), 0);
            listedGroup[0] = 1;
            for (const app::ParamBlockRecord& row : app::ParamBlockTable) {
                const int count = static_cast<int>(vb::Val(row.GroupCountInBlock));
                if (text::Trim(row.BlockCode) != block || count <= 0) continue;
                for (int e = 0; e < count && e < static_cast<int>(row.BlockGroups.size()); ++e) {
                    // The entries are hexadecimal texts: "A" is read as &HA and gives index 10,
                    // the eleventh group.
                    const long index =
                        static_cast<long>(vb::Val("&H" + text::Trim(row.BlockGroups[static_cast<std::size_t>(e)])));
                    if (index >= 0 && index < groups) listedGroup[static_cast<std::size_t>(index)] = 1;
                }
                break;
            }

            // The restricted block lists the first group from its 19th parameter; the later
            // groups start at parameter 1, so their definition records stay in step.
            const int firstStart = block == "000A" || block == "00A" ? 19 : 1;
            // Counts definition records from 1 across the groups. With 25 parameters in the first
            // group it runs from 1 to 25, or from 19 to 25 under the restricted block; either way
            // the second group starts at record 26.
            std::size_t record = static_cast<std::size_t>(firstStart);
            for (int k = 1; k <= groups; ++k) {
                const app::ParamGroupRecord& group = app::ParamGroupTable[static_cast<std::size_t>(k - 1)];
                const LONG number = static_cast<LONG>(vb::Val(group.GroupNo));
                LONG size = 0;
                if (LONG r = comm::device::Parameter_GetSize2(transfer::Comm(), 1, number, size); transfer::Fails(r))
                    return;
                if (LONG r = comm::device::Parameter_Read2(transfer::Comm(), 1, number, 1, size); transfer::Fails(r))
                    return;
                // A group left out still has its records in the file, so the index moves on by the
                // group's size. The first group does not come here, its flag being set above, so
                // the start at 19 cannot upset this sum.
                if (listedGroup[static_cast<std::size_t>(k - 1)] == 0) {
                    record += static_cast<std::size_t>(size);
                    continue;
                }
                for (int j = k == 1 ? firstStart : 1; j <= size; ++j) {
                    std::string value;
                    const LONG r = comm::ReadParameter(text::Trim(group.GroupNo), std::to_string(j), valueType, value);
                    if (!Succeeded(r)) {
                        comm::CheckComResult(r);
                        return;
                    }
                    if (record < 1 || record > records->size()) break;  // past the file's end: next group
                    const ParamDefFileRecord& definition = (*records)[record - 1];
                    // Moved on before the tests below, so that a number passed over still uses up
                    // its record.
                    ++record;
                    // A number without a parameter (reserved) has no value: passed over.
                    if (valueType == 0) continue;
                    std::string range = definition.Range;
                    std::string initial = text::RTrim(definition.Value);
                    // The file marks a hexadecimal initial value with "h"; the amplifier's value
                    // is the bare digits.
                    if (!initial.empty() && initial.back() == 'h') initial.pop_back();
                    app::ToLocaleDecimal(range);
                    app::ToLocaleDecimal(initial);
                    // The replacement comes before the comparison: "----" differs from an ordinary
                    // initial value, so an out-of-range value is listed.
                    if (app::IsOutOfRangeText(valueType, value, text::RTrim(range)) == 1) value = "----";
                    if (text::Trim(initial).empty() || value == initial) continue;
                    // One more difference than the grid can hold ends the whole walk, not just
                    // this group.
                    if (listed >= kMostRows) return;
                    ++listed;
                    Grid1->SetTextMatrix(listed, 0, text::Trim(definition.Symbol));
                    Grid1->SetTextMatrix(listed, 1, definition.Name);
                    Grid1->SetTextMatrix(listed, 2, text::Trim(initial));
                    Grid1->SetTextMatrix(listed, 3, value);
                }
            }
        }();
    } catch (const vb::VbError& error) {
        app::ShowMessage("0039", std::to_string(error.number), app::kStyleExclamation, 0);
    }
    // Reached after failures too. Without a single difference only the heading row is left.
    Grid1->SetRows(1 + listed);
    ListBuilt = true;
    forms::SetMousePointer(forms::vbDefault);
}

void paralist2_frm::Command1_Click() {
    // Set before Unload, so that an activation still letting events through stops before it starts
    // the read.
    Closing = true;
    Unload();
}

void paralist2_frm::Form_Unload(int&) {
    if (app::AmplifierType == 12 || app::AmplifierType == 13) app::RefreshStationCaption();
}

void RegisterParamList() {
    // The factory returns a new window on each call, so no list is carried over from an earlier
    // one.
    forms::RegisterFormType("paralist2_frm", [] { return std::make_unique<paralist2_frm>(); });
}

}  // namespace twr::params
