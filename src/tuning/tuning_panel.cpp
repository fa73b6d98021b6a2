/*
 * Lays out and fills a panel of tuning items through the TuningPanelView interface, which
 * addresses labels by name and row index. ShowTuningParamList hides every row, then shows and
 * captions those named by the lists; ShowTuningParamValues writes the value column afterwards, and
 * RevealHiddenTuningRows brings back rows that were captioned but kept hidden. The value step does
 * not use the lists: it derives the item order again from the shared window mode and control-mode
 * digit, so these must not change between layout and filling. Index errors are raised as VbError
 * 9, which only the layout step catches itself.
 */
#include "tuning/tuning_panel.h"

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "platform/text/vb_error.h"
#include "tuning/tuning_state.h"
#include "tuning/window_host.h"

namespace twr::tuning {

namespace {

const std::string& Text(const std::vector<std::string>& texts, std::size_t k) {
    if (k >= texts.size()) vb::RaiseVbError(vb::VbErrSubscript);
    return texts[k];
}

const std::string& Value(const std::vector<std::string>& values, int item) {
    if (item < 0 || static_cast<std::size_t>(item) >= values.size()) vb::RaiseVbError(vb::VbErrSubscript);
    return values[static_cast<std::size_t>(item)];
}

bool VibrationBlockLeftOut() { return app::AmplifierType == 22 || app::AmplifierType == 24; }

// A row is four labels with consecutive numbers at the same index: row 2 of the notch block is
// Label11 to Label14, each at index 2.
void SetRowVisible(TuningPanelView& view, PanelBlock block, int row, bool visible) {
    const int first = PanelFirstLabel(block);
    for (int k = 0; k < 4; ++k) view.SetVisible(PanelLabel(first + k), row, visible);
}

// The symbol label stands for the whole row, because SetRowVisible switches all four labels
// together.
bool RowVisible(const TuningPanelView& view, PanelBlock block, int row) {
    return view.Visible(PanelLabel(PanelFirstLabel(block)), row);
}

// Shows the row with the symbol, abbreviation and unit of the item.
void FillRow(TuningPanelView& view, const TuningParamLists& lists, PanelBlock block, int row, int item) {
    // The label at first + 2 is left alone here; it holds the value, which SetValues fills.
    const int first = PanelFirstLabel(block);
    SetRowVisible(view, block, row, true);
    view.SetCaption(PanelLabel(first), row, TuningText(lists, item, kTextSymbol));
    view.SetCaption(PanelLabel(first + 1), row, TuningText(lists, item, kTextAbbrev));
    view.SetCaption(PanelLabel(first + 3), row, TuningText(lists, item, kTextUnit));
}

// The rows of a block for the first entries of a list (no more than the block has).
void FillBlock(TuningPanelView& view, const TuningParamLists& lists, PanelBlock block,
               const std::vector<std::int16_t>& items) {
    // The size is checked before the first row is touched, so a list that is too long shows
    // nothing of its block.
    if (static_cast<int>(items.size()) > PanelRows(block)) vb::RaiseVbError(vb::VbErrSubscript);
    for (std::size_t k = 0; k < items.size(); ++k) FillRow(view, lists, block, static_cast<int>(k), items[k]);
}

void SetValues(TuningPanelView& view, PanelBlock block, const std::vector<std::string>& values,
               std::initializer_list<int> items) {
    // Row k receives the value of the k-th item in the braces: for the notch block and {10, 27,
    // 31, 11, 28}, Label13 at index 0 shows values[10] and at index 2 values[31]. The sequence
    // must match the list the rows were laid out from.
    const std::string label = PanelLabel(PanelFirstLabel(block) + 2);
    int row = 0;
    for (int item : items) view.SetCaption(label, row++, Value(values, item));
}

}  // namespace

// Each block owns four label numbers from here on, so Switching takes 19 to 22 and Extra 28 to 31.
// Label27 lies outside the blocks and carries the two tuning mode captions.
int PanelFirstLabel(PanelBlock block) {
    switch (block) {
    case PanelBlock::Basic: return 3;
    case PanelBlock::CommandFilter: return 7;
    case PanelBlock::Notch: return 11;
    case PanelBlock::Vibration: return 15;
    case PanelBlock::Switching: return 19;
    case PanelBlock::Extra: return 28;
    }
    return 0;
}

// These counts bound the row indexes used on the window and the length of the lists that FillBlock
// accepts.
int PanelRows(PanelBlock block) {
    switch (block) {
    case PanelBlock::Basic: return 6;
    case PanelBlock::CommandFilter: return 5;
    case PanelBlock::Notch: return 7;
    case PanelBlock::Vibration: return 4;
    case PanelBlock::Switching: return 11;
    case PanelBlock::Extra: return 1;
    }
    return 0;
}

std::string PanelLabel(int n) { return "Label" + std::to_string(n); }

bool ShowTuningParamList(std::int16_t mode, TuningPanelView& view, const std::vector<std::string>& texts,
                         TuningParamLists& lists) {
    try {
        view.SetWindowCaption(Text(texts, 1));
        view.SetCaption("Label1", -1, Text(texts, 2));
        for (int k = 0; k <= 5; ++k) view.SetCaption("Label2", k, Text(texts, static_cast<std::size_t>(k + 3)));
        view.SetCaption("Command1", 0, app::CommonButtonTexts[1]);
        if (mode == kPanelWriteWindow) view.SetCaption("Command1", 1, app::CommonButtonTexts[2]);

        view.SetEnabled("Label2", 2, false);
        view.SetEnabled("Label2", 4, false);
        view.SetEnabled("Label2", 3, false);
        view.SetEnabled("Label27", 1, false);
        // Hiding everything first matters because the code below mostly shows rows; without it,
        // rows from an earlier layout would stay visible.
        for (PanelBlock block : {PanelBlock::Basic, PanelBlock::CommandFilter, PanelBlock::Notch, PanelBlock::Vibration,
                                 PanelBlock::Switching, PanelBlock::Extra}) {
            for (int row = 0; row < PanelRows(block); ++row) SetRowVisible(view, block, row, false);
        }

        // The mode captions come from TuningValue, not from a fresh read. A digit other than "0"
        // or "1", and also an empty text, takes text 19.
        const std::string filterDigit = LastChar(app::TuningValue[29]);
        view.SetCaption("Label27", 0, Text(texts, filterDigit == "0" ? 16 : filterDigit == "1" ? 18 : 19));
        const std::string vibrationDigit = LastChar(app::TuningValue[30]);
        view.SetCaption("Label27", 1, Text(texts, vibrationDigit == "0" ? 21 : vibrationDigit == "1" ? 17 : 19));

        // This changes the caller's lists: afterwards they hold seven and four entries, the counts
        // for which ShowTuningParamValues fills these blocks.
        if (mode == kPanelMonitor) {
            lists.filter = {9, 26, 10, 27, 31, 11, 28};
            lists.vibration = {32, 33, 34, 35};
        }

        FillBlock(view, lists, PanelBlock::Basic, lists.basic);
        FillBlock(view, lists, PanelBlock::CommandFilter, lists.commandFilter);
        if (!lists.commandFilter.empty()) view.SetEnabled("Label2", 2, true);
        FillBlock(view, lists, PanelBlock::Notch, lists.filter);
        // Item 31's row is hidden only after FillBlock has captioned it, since FillRow makes rows
        // visible. The caption that remains is what lets RevealHiddenTuningRows find the row.
        for (std::size_t k = 0; k < lists.filter.size(); ++k) {
            if (lists.filter[k] == 31) SetRowVisible(view, PanelBlock::Notch, static_cast<int>(k), false);
        }

        if (VibrationBlockLeftOut()) {
            view.SetVisible("Label27", 1, false);
        } else {
            view.SetEnabled("Label2", 3, true);
            view.SetEnabled("Label27", 1, true);
            FillBlock(view, lists, PanelBlock::Vibration, lists.vibration);
        }
        // The last two vibration rows, items 34 and 35, are captioned but stay hidden until
        // RevealHiddenTuningRows.
        SetRowVisible(view, PanelBlock::Vibration, 2, false);
        SetRowVisible(view, PanelBlock::Vibration, 3, false);

        view.SetVisible("Label2", 5, false);
        const int extra = PanelFirstLabel(PanelBlock::Extra);
        // Item 40 gets its captions while its row is still hidden, so revealing it later needs no
        // lists. The text table must therefore reach row 40, or the layout fails with VbError 9.
        view.SetCaption(PanelLabel(extra), 0, TuningText(lists, 40, kTextSymbol));
        view.SetCaption(PanelLabel(extra + 1), 0, TuningText(lists, 40, kTextAbbrev));
        view.SetCaption(PanelLabel(extra + 3), 0, TuningText(lists, 40, kTextUnit));

        const TuningWindowHost* host = TuningHost();
        if (InManualMode() && host != nullptr && host->GainSwitchingCheck() == 1) {
            view.SetEnabled("Label2", 4, true);
            // Decides on rows 7 to 10 (items 36 to 39): item 16 must not end in "0", the amplifier
            // type must have the vibration block, and the vibration list must not be empty. In the
            // monitor the last condition always holds, because the list was replaced above.
            const bool afterSwitching =
                LastChar(app::TuningValue[16]) != "0" && !VibrationBlockLeftOut() && !lists.vibration.empty();
            if (static_cast<int>(lists.switching.size()) > PanelRows(PanelBlock::Switching))
                vb::RaiseVbError(vb::VbErrSubscript);
            for (std::size_t k = 0; k < lists.switching.size(); ++k) {
                if (k < 7 || afterSwitching)
                    FillRow(view, lists, PanelBlock::Switching, static_cast<int>(k), lists.switching[k]);
            }
        }
        // Must follow the loop, which may just have shown rows 9 and 10 (items 38 and 39).
        SetRowVisible(view, PanelBlock::Switching, 9, false);
        SetRowVisible(view, PanelBlock::Switching, 10, false);
        return true;
    } catch (const vb::VbError& e) {
        // Labels set before the error keep their state, so the window may be partly laid out when
        // false is returned.
        app::ReportRunTimeError(e);
        return false;
    }
}

// The values are indexed by item number and must reach index 40, which is read in every case. The
// two counts select the layout of the notch and vibration blocks; a count other than 5 or 7, or
// other than 4, leaves that block's values as they were.
void ShowTuningParamValues(TuningPanelView& view, const std::vector<std::string>& values, std::size_t filterCount,
                           std::size_t vibrationCount) {
    const std::int16_t mode = TuningWindowMode;
    const auto& codes = TuningModeCodes;
    const std::int16_t digit = ControlModeDigit;
    if (mode != 0 && mode == codes.Auto1) {
        SetValues(view, PanelBlock::Basic, values, {2, 25});
    } else if (mode != 0 && mode == codes.Auto2) {
        SetValues(view, PanelBlock::Basic, values, {2, 25, 8});
    } else if (InManualMode()) {
        if (digit == 2 || digit == 3)
            SetValues(view, PanelBlock::Basic, values, {2, 8, 3, 6, 7});
        else if (digit == 4)
            SetValues(view, PanelBlock::Basic, values, {2});
        else
            SetValues(view, PanelBlock::Basic, values, {2, 8, 3, 4, 6, 7});
        // All eleven values are written, even for rows the layout left hidden, so rows 9 and 10
        // already hold theirs when they are revealed.
        SetValues(view, PanelBlock::Switching, values, {12, 13, 14, 15, 16, 17, 18, 36, 37, 38, 39});
    }

    switch (digit) {
    case 0:
    case 5: SetValues(view, PanelBlock::CommandFilter, values, {19, 20}); break;
    case 1: SetValues(view, PanelBlock::CommandFilter, values, {19, 20, 21, 22, 23}); break;
    case 2:
    case 3: SetValues(view, PanelBlock::CommandFilter, values, {21, 22, 23}); break;
    case 6:
    case 7: SetValues(view, PanelBlock::CommandFilter, values, {23}); break;
    default: break;
    }

    if (filterCount == 5) SetValues(view, PanelBlock::Notch, values, {10, 27, 31, 11, 28});
    if (filterCount == 7) SetValues(view, PanelBlock::Notch, values, {9, 26, 10, 27, 31, 11, 28});
    if (view.WindowName() == "TunWtPr_frm" && (filterCount == 5 || filterCount == 7)) {
        // The switch digits of item 28: the frequency and depth (item 31) and the filter value
        // (item 11) are not written while they are off.
        const std::string& switches = Value(values, 28);
        // Item 31 is third in the five-item order and fifth in the seven-item one, with item 11
        // right after it. With item 28 at "0001", the last digit keeps item 31's row as it is and
        // the "0" before it hides item 11's row. A digit other than "0" never shows a row again.
        const int at31 = filterCount == 5 ? 2 : 4;
        if (LastChar(switches) == "0") SetRowVisible(view, PanelBlock::Notch, at31, false);
        if (switches.size() >= 2 && switches[switches.size() - 2] == '0')
            SetRowVisible(view, PanelBlock::Notch, at31 + 1, false);
    }

    if (vibrationCount == 4) SetValues(view, PanelBlock::Vibration, values, {32, 33, 34, 35});
    view.SetCaption(PanelLabel(PanelFirstLabel(PanelBlock::Extra) + 2), 0, Value(values, 40));
}

// Depends on an earlier ShowTuningParamList: a row that layout skipped is recognised by its empty
// symbol or by a hidden neighbour. Nothing is caught here, so a missing label raises its error to
// the caller.
void RevealHiddenTuningRows(TuningPanelView& view) {
    const std::string symbol = PanelLabel(PanelFirstLabel(PanelBlock::Notch));
    // Row 0 is left out because neither layout nor filling hides it on its own. Rows that
    // ShowTuningParamValues hid by the switch digits have a symbol too and come back as well.
    for (int row = 1; row <= 6; ++row) {
        if (!view.Caption(symbol, row).empty()) SetRowVisible(view, PanelBlock::Notch, row, true);
    }
    if (!VibrationBlockLeftOut()) {
        if (RowVisible(view, PanelBlock::Vibration, 0)) {
            SetRowVisible(view, PanelBlock::Vibration, 2, true);
            SetRowVisible(view, PanelBlock::Vibration, 3, true);
        }
        // Row 7 is visible only when the layout showed the second group of switching rows, so rows
        // 9 and 10 appear only together with rows 7 and 8.
        if (RowVisible(view, PanelBlock::Switching, 7)) {
            SetRowVisible(view, PanelBlock::Switching, 9, true);
            SetRowVisible(view, PanelBlock::Switching, 10, true);
        }
    }
    view.SetVisible("Label2", 5, true);
    SetRowVisible(view, PanelBlock::Extra, 0, true);
}

}  // namespace twr::tuning
