// The positioning programs' windows: the eight program editors (prgedit2_frm1 to prgedit2_frm8)
// and the Program Data window that holds them, with the state they share and the check sink that
// leads a program check's error entries to the editor of the program.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "testrun/program_compiler.h"
#include "testrun/program_transfer.h"

namespace twr::forms {
class CommandButton;
class ComboBox;
class Label;
class ListBox;
class MultiLineTextBox;
class TextBox;
}  // namespace twr::forms

namespace twr::testrun {

class prgedit2_frm;
class prgope2_frm;

// The editors, index = program; made by the Program Data window's load, null before.
extern std::array<prgedit2_frm*, kProgramCount> EditorWindows;
// -1 while the program's editor is loaded (shown or hidden), else 0.
extern std::array<std::int16_t, kProgramCount> EditorOpen;
// Each loaded editor's text box.
extern std::array<forms::MultiLineTextBox*, kProgramCount> EditorEditHandles;
// The editor whose line numbers UpdateLineNumbers writes.
extern std::int16_t CurrentEditorIndex;
// -1 from the Program Data window's load to its unload.
extern std::int16_t ProgramDataWindowOpen;

// Where each display line of the box starts.
std::vector<int> DisplayLineStarts(const forms::MultiLineTextBox& box);
// Refreshes the line numbers of editor CurrentEditorIndex from the box.
void UpdateLineNumbers(forms::MultiLineTextBox& box);
// Focus to the editor's box, caret to the start of display line `line` (from 1).
void GotoProgramLine(int index, int line);
// Enlarges the open editor to show its error list, the first entry selected and the caret on
// its line; nothing when the list is empty.
void ShowErrorList(int index);
// The loaded Program Data window, or null.
prgope2_frm* ProgramDataWindow();

class prgedit2_frm final : public forms::Form {
public:
    explicit prgedit2_frm(int number);
    ~prgedit2_frm() override;

    std::array<std::unique_ptr<forms::Label>, 5> Label1;
    std::array<std::unique_ptr<forms::Label>, 17> Label3;
    std::unique_ptr<forms::MultiLineTextBox> Text1;
    std::unique_ptr<forms::ListBox> List1;
    std::array<std::unique_ptr<forms::CommandButton>, 5> Command1;
    std::vector<std::string> FormTexts;

    std::int16_t ProgramIndex = 0;
    std::int16_t EditorModified = 0;
    std::int16_t PastePending = 0;

    void Command1_Click(int index);
    void List1_DblClick();
    // Turns the box's soft breaks into line ends and gives back its text.
    std::string NormalizeEditorText();
    // Cuts the box to 125 lines after a paste ("9415"), or takes the paste back.
    void LimitProgramLines();
    void HideErrorList();
    void CascadeEditorWindow();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

private:
    void Refresh();
    void Text1_Change();
    void Text1_KeyDown(int& keyCode, int shift);
    void Text1_KeyUp(int& keyCode, int shift);
    void Text1_KeyPress(int& keyAscii);
    bool loading_ = false;
    int designLabelTop_ = 0;
    std::string beforePaste_;
    int caretBeforePaste_ = 0;
};

class prgope2_frm final : public forms::Form, public ProgramCompareView {
public:
    prgope2_frm();
    ~prgope2_frm() override;

    std::array<std::unique_ptr<forms::Label>, 3> Label1;
    std::unique_ptr<forms::Label> Label2;
    std::array<std::unique_ptr<forms::Label>, 5> Label4;
    std::array<std::unique_ptr<forms::Label>, 2> Label6;
    std::array<std::unique_ptr<forms::TextBox>, 2> Text1;
    std::unique_ptr<forms::ComboBox> Combo1;
    std::unique_ptr<forms::ListBox> List1;
    std::array<std::unique_ptr<forms::CommandButton>, 5> Command1;
    std::vector<std::string> FormTexts;
    std::int16_t FirstActivation = 0;

    void Command1_Click(int index);
    void StepDsp();
    void CmpListHide();
    void EnableProgramButtons(bool enabled);
    // The transfers are open while no editor is and the link is up; true when an editor is open.
    bool FollowTheEditors();

    // ProgramCompareView
    void SetHeight(int twips) override { Form::SetHeight(twips); }
    void ShowCompareList() override;
    void AddCompareEntry(const std::string& entry) override;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

private:
    std::array<std::unique_ptr<prgedit2_frm>, kProgramCount> editors_;
};

// The check sink the windows answer; testrun::Wire() installs it.
ProgramCheckSink& ProgramWindowSink();

}  // namespace twr::testrun
