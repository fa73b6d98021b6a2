// The graph choice dialog `HeaOutPutGpf_frm` of the search pages: the user picks an evaluation
// position, a command pattern and, on the on-line page when both directions were run, a rotation
// direction; the graph file of the chosen result is checked and left in SelectedFilePath with
// HeaGraphChosen set, for the wizard to show. Closing it any other way counts as Cancel. Modal.
// GUI thread only.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "advgs/records/hea_records.h"
#include "platform/forms/form.h"

namespace twr::forms {
class ComboBox;
class CommandButton;
class Label;
}  // namespace twr::forms

namespace twr::advgs {

// A graph was chosen in the graph choice dialog.
extern bool HeaGraphChosen;

class HeaOutPutGpf_frm final : public forms::Form {
public:
    HeaOutPutGpf_frm();
    ~HeaOutPutGpf_frm() override;

    std::unique_ptr<forms::ComboBox> ComboSelectPoint, ComboSelectCommand, ComboCCWorCW;
    std::array<std::unique_ptr<forms::CommandButton>, 2> CommandOk;  // 0 OK, 1 Cancel
    std::array<std::unique_ptr<forms::Label>, 3> Label1;             // position, command, direction

    void CommandOk_Click(int index);

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    void PlaceRow(int row, int top);
    std::int32_t Page() const;
    std::vector<std::string> texts_;
    HeaData record_;
};

void ResetGraphChoiceState();

}  // namespace twr::advgs
