// The column copy of the multi-axis parameter window: the values of one axis (the source) go to
// another axis of the same kind (the target), in the multi-axis table only, for every tab group
// open on both axes. Modeless, opened by the multi-axis window's copy button ("ParMltCopy_frm");
// its closing gives that window its buttons back. The copy itself is params::CopyAxisValues.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class ComboBox;
class CommandButton;
class Label;
}  // namespace twr::forms

namespace twr::params {

class ParMltCopy_frm final : public forms::Form {
public:
    ParMltCopy_frm();
    ~ParMltCopy_frm() override;

    std::array<std::unique_ptr<forms::Label>, 2> Label1;            // source, target
    std::array<std::unique_ptr<forms::ComboBox>, 2> Combo1;         // source axis, target axis
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // copy, close

    std::vector<std::string> FormTexts;

    void Command1_Click(int index);

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    void CopyColumn();
};

void RegisterMultiAxisCopy();

}  // namespace twr::params
