// The multi-axis parameter window: the parameters of every axis of a host or motion-board system
// side by side, one grid column per axis and one tab per parameter group of the block in use. The
// values are those of MultiAxisParamTable, loaded from the host's station files; OK saves them back
// and answers the host tool, Cancel discards. At most one such window ("ParaMlt_frm").
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "comm/station_selection.h"
#include "params/multi_axis.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class FlexGrid;
class Label;
class TabControl;
}  // namespace twr::forms

namespace twr::params {

// Registers the window with the window factory and fills the host link's grid focus.
void RegisterMultiAxisWindow();

class ParaMlt_frm final : public forms::Form {
public:
    ParaMlt_frm();
    ~ParaMlt_frm() override;

    // ---- controls ----
    std::unique_ptr<forms::TabControl> TabStrip1;  // tabs 1-8 at indexes 0-7
    std::unique_ptr<forms::FlexGrid> VSFlexGrid1;
    std::array<std::unique_ptr<forms::CommandButton>, 6> Command1;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command2;  // OK, Cancel
    std::unique_ptr<forms::Label> Label1;
    std::array<std::unique_ptr<forms::Label>, 2> Label2;  // caption, the current axis

    // ---- window state ----
    std::vector<std::string> FormText;            // the screen-text block loaded last
    std::array<std::string, 12> GroupTabCaption;  // per group position of ParamGroupTable
    std::array<bool, 9> TabShown{};               // tabs 1-8 that show a group
    std::string ShownBlockSetting;                // the block whose groups the tabs show
    ShownBlock ShownBlockChoice;
    std::array<std::string, kAxisColumns> AxisBlockSetting;  // per axis position, its PA19
    MultiAxisDefinitions Definitions;  // KindParamDefs, SpecialParamDefs, MltParamDefs, the kind shown
    bool ClosingFlag = false;
    std::string AxisCaptionPrefix;
    std::array<int, 71> RowHeightSave{};
    std::array<int, 38> ColWidthSave{};
    bool ButtonsOn = true;
    std::int16_t CloseKind = 0;  // 0 open, 1 after OK, 2 after Cancel
    bool TabLocked = false;      // a refused cell entry keeps the tab
    int CurrentTab = 1;
    bool FirstActivationDone = false;
    bool ReadAllRunning = false;  // while Read all reads an axis
    // The objects of the six station kinds and the one of the selected axis.
    comm::StationObjectSet Stations;

    // ---- procedures ----
    void GridSet();
    void MltTabDisp();
    void DispDataSet();
    // Reads the definitions of every kind and sets the group access; false after its message.
    bool PrmFileRead();
    void KindDataDsp(std::int16_t amplifierType, std::int16_t subKind, const std::string& stationKey);
    void KindDataSet();
    void CommandDsp(bool on);
    void BotanSet(bool on);
    void BtnEnable(bool on);
    void SetNowGrdH();
    // The kinds' objects closed when the link went away (kept for OpenTsParaMlt), and opened
    // again when it came back (the result is not looked at).
    void CloseTsParaMlt();
    void OpenTsParaMlt();
    // Axis k's object current and addressed to its station. False after "0039" naming the
    // station when its model is of none of the six kinds, or after the result checker's message
    // when the station refuses its address.
    bool SelectAxis(int k);
    // SelectAxis, then the word table of the axis's kind for the conversions that follow.
    bool SelectAxisAndWords(int k);
    // Whether the amplifier at the selected axis is the one its special set was made for: flag 0
    // when it is not. False after the result checker's message.
    bool GetAmpTypeSp(std::int16_t& flag);
    // The number of axis columns.
    int AxisColumns() const;
    int SelectedTab() const;

    // ---- event handlers ----
    void Command1_Click(int index);
    void Command2_Click(int index);
    void TabStrip1_BeforeClick(int newTab, bool& cancel);
    void TabStrip1_Click();
    void VSFlexGrid1_BeforeRowColChange(int oldRow, int oldCol, int newRow, int newCol, bool& cancel);
    // The editor's text filtered by the row's number base; the cell's text back when it fails.
    void VSFlexGrid1_ChangeEdit();
    // The end of a cell edit: a refused entry shows "0014", the stored value comes back, the
    // editor stays open and TabLocked is set; an accepted change goes into MultiAxisParamTable.
    void VSFlexGrid1_ValidateEdit(int row, int col, bool& cancel);
    // The help topic of the current row (nothing on an axis column or during Read all).
    void VSFlexGrid1_DblClick();
    // After the column copy to axis position `target`: when the copy gave it another block
    // setting, its AxisBlockSetting, StationBlockSettings entry, project tree entry and the tabs
    // follow; the grid shows the copied values.
    void AxisCopied(int target, bool blockChanged);
    // The copy window closed: buttons 4 and 5 back, 0-3 while online.
    void CopyWindowClosed();
    // The entry check for the grid's current row: 1 when `chkstr` fits its range, else 0.
    std::int16_t InputChk(const std::string& chkstr) const;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

private:
    void LoadWindow();
    void FirstActivation();
    void ActivateWindow();
    void SetMainMenuItems(std::int16_t enabled);
    // The axis label for axis position k.
    void ShowAxisLabel(int k);
    void CloseWindow();
    // Read all (button 3) on the axis of the current column.
    void ReadAllCommand();
    // Verify (button 2) of the axis of the current column against its amplifier.
    void VerifyCommand();
    // Write the current cell (button 1) and write all (button 0) to the current column's axis.
    void WriteCellCommand();
    void WriteAllCommand();
    // Initial values (button 4) for the axis of the current column, after "0040".
    void InitialValuesCommand();
    // The column copy window (button 5).
    void CopyCommand();
    // The station's block setting (trimmed) into StationBlockSettings and its project tree entry.
    void ShowStationBlock(int station, const std::string& entry);
    // The buttons after a transfer: all on after success, else only the offline-capable ones.
    void TransferDone(bool succeeded);
    // An axis that could not be selected: the offline end ("0221", objects closed) when the
    // checker took the link down, and the buttons as after a failed transfer.
    void AxisNotSelected();
    // The six kinds' objects, each created when missing (raises VbError 429 when one cannot be).
    void CreateKindObjects();
    // OK's saving and tree rebuild (CloseKind 1); false when a station could not be saved.
    bool OkCommand();
    bool countedForHost_ = false;
    bool loadFailed_ = false;
};

}  // namespace twr::params
