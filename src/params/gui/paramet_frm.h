// The parameter setting window: one MDI child with a tab strip of the basic-settings page, one
// list page per parameter group and the parameter-block page, and the row of command buttons.
// It shows and edits ParamTable; the transfers to and from the amplifier are run by its commands.
// There is at most one such window (the window factory's "paramet_frm").
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "params/basic_editors.h"
#include "params/basic_settings.h"
#include "platform/forms/form.h"
#include "platform/forms/twips.h"

namespace twr::forms {
class CommandButton;
class ComboBox;
class CheckBox;
class FlexGrid;
class Frame;
class Label;
class LineShape;
class OptionButton;
class TabControl;
class TextBox;
}  // namespace twr::forms

namespace twr::app {
class ParamGridColumns;
}

namespace twr::params {

// 1 while the parameter window is the active child window (monitor windows pause their polling).
extern bool ParamWindowActive;

// Registers the parameter windows with the window factory (the multi-axis window among them).
void RegisterWindows();
// The connection timer's call after each tick: the loaded parameter window's transfer buttons
// follow the link (paramet_frm::FollowLink).
void ParamWindowFollowLink();

class paramet_frm final : public forms::Form {
public:
    // The host copy before an edited value is stored (the basic page's editors and the gear and
    // pulse dialogs); false (after "0039") when it failed.
    bool HostStore(std::int16_t parameter, const std::string& oldText, const std::string& newText);
    paramet_frm();
    ~paramet_frm() override;

    // ---- controls (the window's own names) ----
    std::unique_ptr<forms::TabControl> TabStrip1;
    std::array<std::unique_ptr<forms::Frame>, 3> Frame1;
    std::unique_ptr<forms::FlexGrid> MSFlexGrid1;
    std::unique_ptr<forms::TextBox> Text1;
    std::array<std::unique_ptr<forms::OptionButton>, 13> Option1;
    std::array<std::unique_ptr<forms::Label>, 4> Label21;
    std::array<std::unique_ptr<forms::Label>, 12> Label22;
    std::array<std::unique_ptr<forms::Label>, 12> Label23;
    std::array<std::unique_ptr<forms::Label>, 12> Label24;    // separators of rows 7 to 11
    std::array<std::unique_ptr<forms::LineShape>, 21> Line3;  // separators of rows 0 to 6
    std::array<std::unique_ptr<forms::Label>, 7> Label99;     // print headings, hidden
    std::array<std::unique_ptr<forms::CommandButton>, 7> Command1;
    std::array<std::unique_ptr<forms::Label>, 2> Label16;
    std::unique_ptr<forms::Label> Label1;
    std::unique_ptr<forms::Label> Label100;
    // Basic-settings page: sixteen frames of group PA's most used parameters, with their editors
    // and caption labels inside them.
    std::array<std::unique_ptr<forms::Frame>, 16> Frame2;
    std::unique_ptr<forms::CommandButton> Command3;
    std::unique_ptr<forms::CommandButton> Command4;
    std::array<std::unique_ptr<forms::Label>, 3> Label2;
    std::unique_ptr<forms::Label> Label3;
    std::unique_ptr<forms::Label> Label4;
    std::unique_ptr<forms::Label> Label5;
    std::array<std::unique_ptr<forms::Label>, 6> Label6;  // 0-2 captions, 3-5 values
    std::array<std::unique_ptr<forms::Label>, 2> Label7;
    std::array<std::unique_ptr<forms::Label>, 2> Label8;
    std::array<std::unique_ptr<forms::Label>, 4> Label9;
    std::array<std::unique_ptr<forms::Label>, 5> Label10;  // 2 and 3 show PA13's forms
    std::unique_ptr<forms::Label> Label11;
    std::array<std::unique_ptr<forms::Label>, 2> Label12;
    std::array<std::unique_ptr<forms::Label>, 2> Label13;
    std::unique_ptr<forms::Label> Label14;
    std::unique_ptr<forms::Label> Label15;
    std::array<std::unique_ptr<forms::Label>, 3> Label17;
    std::array<std::unique_ptr<forms::Label>, 3> Label18;
    std::array<std::unique_ptr<forms::TextBox>, 2> Text9;
    std::unique_ptr<forms::TextBox> Text8;
    std::unique_ptr<forms::TextBox> Text12;
    std::array<std::unique_ptr<forms::ComboBox>, 2> Combo7;
    std::array<std::unique_ptr<forms::ComboBox>, 2> Combo1;
    std::array<std::unique_ptr<forms::ComboBox>, 3> Combo2;
    std::unique_ptr<forms::ComboBox> Combo3;
    std::unique_ptr<forms::ComboBox> Combo4;
    std::unique_ptr<forms::ComboBox> Combo5;
    std::unique_ptr<forms::ComboBox> Combo6;
    std::unique_ptr<forms::ComboBox> Combo11;
    std::unique_ptr<forms::ComboBox> Combo14;
    std::unique_ptr<forms::CheckBox> Check5;
    std::array<std::unique_ptr<forms::ComboBox>, 3> Combo8;
    std::array<std::unique_ptr<forms::ComboBox>, 3> Combo9;

    // ---- window state ----
    std::vector<std::string> FormTexts;  // entries 0 to 100 of the last screen-text block loaded
    bool LoadFailed = false;
    bool Closing = false;
    bool ReadBusy = false;
    bool OfflineNoticeShown = false;
    bool ButtonsEnabled = true;
    std::int16_t CloseCommand = 0;  // 0 none, 1 OK, 2 close
    bool ActivatedByCommand = false;
    bool ActivationHandled = false;
    forms::VbColor HighlightColor = 0;
    forms::VbColor NormalColor = 0;
    std::array<std::string, 2> PendingText;
    // The parameter number of the editor whose validation set PendingText (0 none).
    std::int16_t PendingParamNo = 0;
    std::int16_t FocusParamNo = 0;
    // The basic page's focus state: the editor that had the focus last (0 none), and the lock that
    // keeps the focus on a refused entry.
    std::int16_t FocusEditorNo = 0;
    bool InputErrorLock = false;
    // Focus number of the basic-page editor that is receiving the focus.
    std::int16_t EnteringEditorNo = 0;
    // The basic-settings list file: item texts and two-character codes by column and row.
    BasicItemTable BasicItemText;
    BasicItemTable BasicItemCode;
    std::int16_t CurrentTabIndex = 0;  // tabs counted from 1
    std::array<std::string, 2> GeneralHelpNames;

    // ---- procedures other code calls ----
    // The transfer buttons follow the link once the program went offline or came back online
    // (the device unplugged and plugged again): offline, buttons 0 to 3 go off as when a command
    // finds the program offline; online again, read all comes on and buttons 0 to 2 follow the
    // loaded data as at an online activation. Read all's state tells which link the buttons show;
    // nothing changes while a transfer runs.
    void FollowLink();
    void CommandDsp(std::int16_t flag);
    void BotanSet(std::int16_t flag);
    void BtnEnable(std::int16_t flag);
    void PA19Chk();
    void DspPara();
    void SetMTPara(std::int16_t station, std::int16_t group, std::int16_t parameter);
    void SetParamTabCaptions();
    void GridSet();
    void DispDataSet();
    void ParaBlkDsp();
    void ParBlkDsp(int row, bool show);
    void BlkDsp();
    void BaseDsp(std::int16_t flag);
    // Basic-settings page: set-up at load, values from ParamTable, focus and highlight.
    void BaseParaSet();
    void BasePDataSet();
    void BaseFirstSet();
    void BaseDspChg(std::int16_t focusNo, forms::VbColor color);
    void BaseHide(int keyCode, int shift);
    void DspSTY();
    void FTYAOP1Dsp(std::int16_t flag);
    // The focus check every basic-page editor runs when it gets the focus: the highlight moves
    // from the frame of FocusEditorNo to that of EnteringEditorNo, or, under InputErrorLock, the
    // focus goes back to the editor whose entry was refused. True when it sent the focus back.
    bool BaseParChk();
    // The text each numeric editor showed when it got the focus: Text8, Text12, both Text9.
    std::array<std::string, 3> SavedEditorText;
    // The input check of the list editor on the grid's current row.
    std::int16_t InputChk(const std::string& text);
    // The selected tab, counted from 1.
    int SelectedTab() const;
    // The caption's title part, three blanks and the path of the parameter file now shown; a
    // repeated call keeps one title part.
    void ShowFileInCaption(const std::string& path);
    // The caption without the range-check marker.
    std::string CaptionWithoutMarker() const;

    // ---- event handlers ----
    void Command1_Click(int index);
    void TabStrip1_Click();
    void TabStrip1_KeyDown(int& keyCode, int shift);
    void MSFlexGrid1_RowColChange();
    void MSFlexGrid1_Scroll();
    void MSFlexGrid1_Click();
    void MSFlexGrid1_DblClick();
    void Text1_GotFocus();
    void Text1_Change();
    void Text1_KeyDown(int& keyCode, int shift);
    void Text1_KeyPress(int& keyAscii);
    void Text1_LostFocus();
    void Text1_Validate(bool& cancel);
    void Option1_Click(int index);
    // Basic page: the numeric editors, the selection editors and the gear and pulse buttons.
    void Text8_GotFocus();
    void Text8_Validate(bool& cancel);
    void Text12_GotFocus();
    void Text12_Validate(bool& cancel);
    void Text9_GotFocus(int index);
    void Text9_Validate(int index, bool& cancel);
    void Selection_GotFocus(SelectionEditor editor, int element);
    void Selection_Validate(SelectionEditor editor, int element, bool& cancel);
    void Command3_Click();
    void Command4_Click();
    void GearPulse_GotFocus(std::int16_t focusNo);
    void GearPulse_LostFocus(std::int16_t focusNo);
    // Double-clicks that open a parameter's help: a basic-page frame (or a caption label standing
    // for it) and the block page.
    void Frame2_DblClick(int index);
    void BlockPage_DblClick();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

private:
    bool countedForHost_ = false;  // raised app::HostEditWindowCount when it loaded
    void LoadWindow();
    void BuildBasicPage();
    // Narrows the basic page's frames that reach past the page fitted to the tab strip, and the
    // editors that reach past their frames.
    void FitBasicPage();
    void WireBasicEditors();
    // A whole-number editor's validation (Text8, Text12).
    void ValidateWholeEditor(forms::TextBox& box, std::int16_t parameter, std::int16_t focusNo, std::string& saved,
                             bool& cancel);
    void RefuseEntry(forms::TextBox& box, const std::string& saved, bool& cancel);
    forms::Control* EditorOfFocusNo(std::int16_t focusNo);
    forms::ComboBox* SelectionCombo(SelectionEditor editor, int element);
    void LayOutBasicPage();
    void LayOutHostButtons();
    void ShowPageFrame(int frame);
    void PlaceEditor();
    void HandleRangeChord(int keyCode, int shift);
    void ShowRangeCheckState();
    bool OkCommand();
    void CutFileNameFromCaption();
    // The window as the transfers of buttons 0 to 4 see it.
    class TransferView;
    bool validating_ = false;
    std::string rangeOffText_;
    std::unique_ptr<app::ParamGridColumns> gridColumns_;
    std::unique_ptr<TransferView> transferView_;
};

}  // namespace twr::params
