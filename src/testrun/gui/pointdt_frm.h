// The point-table editor: a grid with one row per point, the position scale (STM) choice, the
// four transfer buttons, insert and delete, and the close button. The transfers and the grid
// work are the folder's (testrun/point_transfer.h); the window is their PointTableView.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "testrun/point_transfer.h"

namespace twr::forms {
class CommandButton;
class ComboBox;
class FlexGrid;
class Label;
class TextBox;
}  // namespace twr::forms

namespace twr::testrun {

class PointDt_frm final : public forms::Form, public PointTableView {
public:
    PointDt_frm();
    ~PointDt_frm() override;

    std::array<std::unique_ptr<forms::Label>, 2> Label1;
    std::array<std::unique_ptr<forms::Label>, 3> Label2;
    std::array<std::unique_ptr<forms::Label>, 1> Label3;
    std::array<std::unique_ptr<forms::CommandButton>, 4> Command1;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command2;
    std::unique_ptr<forms::CommandButton> Command3;
    std::unique_ptr<forms::ComboBox> Combo1;
    std::unique_ptr<forms::FlexGrid> VSFlexGrid1;
    std::vector<std::string> FormTexts;  // block "43" from 1

    bool FirstActivate = false;
    bool BusyFlag = false;
    bool ClosingFlag = false;
    std::string SavedCellText;

    // The first activation's work: STM list, range tables, grid; false when it stopped.
    bool OpPntSTM();
    void Combo1_Click();
    void Command3_Click();
    // Opens the cell editor at the cursor (with a typed character in it), keeping the cell's text.
    void StartEdit(const std::string& typed);

    // PointTableView
    int Rows() const override;
    int Cols() const override;
    void SetRows(int rows) override;
    std::string Cell(int row, int col) const override;
    void SetCell(int row, int col, const std::string& text) override;
    int CursorRow() const override;
    int CursorCol() const override;
    void SetCursor(int row, int col) override;
    void FocusGrid() override;
    int StmIndex() const override;
    int StmCodeAt(int index) const override;
    void STMSet(int code) override;
    void EnableStmChoice(bool on) override;
    void EnableTransferButtons(bool on) override;
    void ShowFileName(const std::string& name) override;
    void ShowTopLeftCell() override;
    std::string TitleCaption() const override;
    std::string FileNameCaption() const override;
    void EndCellEdit() override;
    bool Busy() const override { return BusyFlag; }
    void SetBusy(bool busy) override { BusyFlag = busy; }
    bool Closing() const override { return ClosingFlag; }
    void LetEventsRun() override;
    void SetBusyPointer(bool busy) override;
    void RunActivation() override;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

private:
    bool BuildRanges();
};

// The print-range dialog: up to which point the point table is printed.
class PointPri_frm final : public forms::Form {
public:
    PointPri_frm();
    ~PointPri_frm() override;

    std::unique_ptr<forms::Label> Label1;
    std::unique_ptr<forms::TextBox> Text1;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;
    std::vector<std::string> FormTexts;

    void Text1_Validate(bool& cancel);
    void Command1_Click(int index);

protected:
    void Form_Load() override;

private:
    int ShownPoints() const;
};

}  // namespace twr::testrun
