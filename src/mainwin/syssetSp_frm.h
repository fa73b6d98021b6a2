// The special settings dialog syssetSp_frm: in a host start with a project, each host station
// runs either the standard model or one of the special data sets of KINDSDSP_TOKU.dat that exist
// for its model. The dialog lists the stations in a grid with a drop-down list laid over the
// version cell of the current row; OK hands the choices to the system settings OK, which writes
// them into the shared station data and restarts the program.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mainwin/system_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"

namespace twr::mainwin {

class syssetSp_frm final : public forms::Form {
public:
    syssetSp_frm();
    ~syssetSp_frm() override;

    // Event handlers.
    void MSFlexGrid1_Click();
    void MSFlexGrid1_Scroll();
    void Combo1_Click();
    void Command1_Click(int index);
    // Fills the list for grid row r and lays it over the row's version cell.
    void Action_Combo(int row);

    // Controls.
    forms::FlexGrid MSFlexGrid1;
    forms::ComboBox Combo1;
    forms::CommandButton& Command1(int index) { return index == 0 ? ok_ : cancel_; }

    // The dialog's fields.
    std::vector<SpecialKindRow> SpecialRows;
    std::vector<bool> SpecialUsable;
    // Per station the chosen special number as four digits ("0000": the standard model).
    std::vector<std::string> StationChoice;
    // The special number behind each item of Combo1.
    std::vector<std::string> ListCodes;
    bool Activated = false;

    // Grid rows visible below the heading row.
    static constexpr int kVisibleRows = 8;

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void RunLoad();
    void FirstActivation();
    void Failed(int number);

    forms::CommandButton ok_;
    forms::CommandButton cancel_;
    std::vector<std::string> texts_;
    bool loadFailed_ = false;
};

// True when some entry of `list`, blanks trimmed, equals `text`, blanks trimmed.
bool find_I(const std::vector<std::string>& list, const std::string& text);

// A special number as the four-digit code the dialog compares and splits ("0123").
std::string SpecialCode(long number);

// Registers "syssetSp_frm" with the window factory.
void RegisterSpecialSettingsWindow();

}  // namespace twr::mainwin
